// The comparison report on real trees compared into the run controller's store, run as the
// progress window runs it: through the run controller, to its end message. Each format's whole
// text; the columns, rows and files that the settings choose; and an old report that stays as it
// was when a run is stopped or cannot write.
#include "engine/ZANT_unit_Report.h"
#include "engine/ZANT_unit_DoRun.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/JobTestSupport.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string U8(const std::wstring& w) { return WideToUtf8(w); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        const size_t e = text.find("\r\n", p);
        if (e == std::string::npos) {
            out.push_back(text.substr(p) + "<no CR LF>");
            break;
        }
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Replaces every "{L}", "{R}"... of a golden text by its value.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

FILETIME Utc(WORD y, WORD mo, WORD d, WORD h, WORD mi) {
    SYSTEMTIME st{y, mo, 0, d, h, mi, 0, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

const FILETIME kT0 = Utc(2026, 12, 15, 10, 0);
const FILETIME kT1 = Utc(2026, 12, 16, 10, 0);

// A layer that lets a test act on the job (stop it, pause it) when the writer opens its file.
class TOpeningFs : public TFaultyFileSystem {
public:
    std::function<void()> OnOpen;

protected:
    HANDLE DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override {
        if (OnOpen) OnOpen();
        return TFaultyFileSystem::DoOpen(path, access, share, disposition, flags);
    }
};

class ReportRun : public ::testing::Test {
protected:
    void SetUp() override {
        Run.FileSystem = &Fs;
        // Tests run with the en-US formats: both separators are commas.
        wchar_t sep[8] = {}, list[8] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8);
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, list, 8);
        ASSERT_EQ(std::wstring(sep), L",");
        ASSERT_EQ(std::wstring(list), L",");
    }
    void TearDown() override { Run.StopAll(); }

    void File(const std::wstring& path, size_t size, const FILETIME& time, DWORD attr = FILE_ATTRIBUTE_ARCHIVE) {
        ASSERT_TRUE(WriteTestFile(path, std::string(size, 'x'))) << U8(path);
        HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &time);
        CloseHandle(h);
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), attr));
    }

    // One pair: equal, newer on the left, a single on each side (names that need quoting and
    // escaping), and a subfolder with an equal file.
    void MakeOnePair() {
        File(Left + L"equal.txt", 5, kT0);
        File(Right + L"equal.txt", 5, kT0);
        File(Left + L"newer.txt", 7, kT1);
        File(Right + L"newer.txt", 6, kT0, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
        File(Left + L"one, two.txt", 3, kT0);
        File(Right + L"Tom & Jerry's.txt", 1200, kT0);
        File(Left + L"sub\\inner.txt", 4, kT0);
        File(Right + L"sub\\inner.txt", 4, kT0);
        Compare({{Left, Right}});
    }

    void Compare(const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
        for (const auto& [l, r] : pairs) {
            CreateDirectoryW(l.c_str(), nullptr);
            CreateDirectoryW(r.c_str(), nullptr);
            Set.Pairs.AddPair(l, r, 1);
        }
        ASSERT_TRUE(CompareToEnd(Run, Set, Wnd));
        Job.TakeScanSet(Set);
    }

    // The settings of the golden texts: every header part, every column, every kind of row.
    void FullSettings(bool csv) {
        Job.ReportPath = Path;
        Job.HeaderBits = rhDate | rhContent | rhSubdirs | rhFiles | (csv ? uint32_t{rhCsv} : 0u);
        Job.GridFlags = 0x1F;
        Job.ColumnBits = 0x7F;
        Job.ComparisonRules = 0x5B;
        Job.VisibilityFilterIndex = 1;
        Job.CntVisibilityFilterIndex = 101;
        Job.ExcludePatterns = {L"tmp", L"*.bak"};
        SYSTEMTIME end{2026, 12, 2, 15, 14, 3, 22, 0};
        Job.CompareEndTime = SystemTimeToDateTime(end);
        Job.CompareStartTime = Job.CompareEndTime - 1.5 / 86400;
        Job.ProgramName = L"ZANT 2.0";
        Job.HeaderCss = L"color:#000000;";
        Job.DirectoriesCss = L"color:#000080;";
        Job.FilesLCss = L"color:#008000;";
        Job.FilesRCss = L"color:#800000;";
        Job.EqualFilesCss = L"color:#808080;";
    }

    // A CSV without header block, of names and extensions only.
    void PlainCsvSettings() {
        Job.ReportPath = Path;
        Job.HeaderBits = rhCsv;
        Job.GridFlags = 0x1F;
        Job.ComparisonRules = 0x5B;
        Job.VisibilityFilterIndex = 1;
    }

    size_t Ends() const { return Wnd.CountOf(WM_ZANT_REPORTDONE, 0); }

    // Starts the report and waits for its end message; the controller's slot is then emptied.
    void RunToEnd() {
        const size_t before = Ends();
        ASSERT_TRUE(Run.StartReport(Wnd.Handle(), Job, &Settings));
        ASSERT_TRUE(PumpUntil([&] { return Ends() > before; }));
        Run.ReportFinished();
        EXPECT_FALSE(Run.ReportSlot.Set());
        EXPECT_FALSE(Run.IsBusy());
        EXPECT_EQ(Run.ScanData->lstReport.Count(), 0u);
    }

    std::string Report() const {
        std::string s;
        return ReadTestFile(Path, s) ? s : "<no file>";
    }
    // The report's lines with the credit line's time of writing taken out.
    std::string ReportLines() const {
        std::vector<std::string> lines = Lines(Report());
        for (std::string& l : lines)
            if (l.rfind("Report created by ZANT 2.0 ", 0) == 0 && l.size() > 7 &&
                l.compare(l.size() - 7, 7, "<p></p>") == 0)
                l = "Report created by ZANT 2.0 {NOW}<p></p>";
        return Joined(lines);
    }
    std::vector<std::wstring> Leftovers() const {
        std::vector<std::wstring> out;
        for (const std::wstring& f : FilesIn(Dir.Path()))
            if (f != L"report.txt") out.push_back(f);
        return out;
    }

    TTempDir Dir{L"report"};
    std::wstring Left = Dir / L"left\\";
    std::wstring Right = Dir / L"right\\";
    std::wstring Path = Dir / L"report.txt";
    TOpeningFs Fs;
    TDoRun Run;
    TMessageRecorder Wnd;
    TScanSet Set;
    TReportJob Job;
    TReportSet Settings;
};

// ---------------------------------------------------------------- golden texts

TEST_F(ReportRun, CsvOfOnePairHoldsHeaderBlockTitlesPairAndRows) {
    MakeOnePair();
    FullSettings(true);
    RunToEnd();
    const std::string expected = Fill(R"G(
"Comparison date: 15 Dec 2026 14:03:22 (comparison takes 1 second 500 milliseconds)",,,,,,,,,,,
"Table content:",,,,,,,,,,,
"Include files: from left, equal, from right, single, duplicate, filter was not defined",,,,,,,,,,,
"Files sorted as: by Name, ascending, on left panel",,,,,,,,,,,
"Applied directory exclusion patterns list: tmp; *.bak",,,,,,,,,,,
"Subdirectories:",,,,,,,,,,,
"on left panel: 1 subdirectory",,,,,,,,,,,
"on right panel: 1 subdirectory",,,,,,,,,,,
"are equal: 1 subdirectory",,,,,,,,,,,
"Files: ",,,,,,,,,,,
"on left panel: 19 bytes in 4 file(s)",,,,,,,,,,,
"on right panel: 1 Kb in 4 file(s)",,,,,,,,,,,
"are equal: 9 bytes in 2 file(s)",,,,,,,,,,,
"",,,,,,,,,,,
,*Name,Ext,Size,Date,Attr,M,,*Name,Ext,Size,Date,Attr
{L},,,,,,,{R},,,,,
,equal,txt,5,{T0},a---,=,,equal,txt,5,{T0},a---
,newer,txt,7,{T1},a---,>,,newer,txt,6,{T0},a-r-
,"one, two",txt,3,{T0},a---,>,,,,,,
,,,,,,<,,Tom & Jerry's,txt,"1,200",{T0},a---
{L}sub\,,,,,,,{R}sub\,,,,,
,inner,txt,4,{T0},a---,=,,inner,txt,4,{T0},a---
)G",
                                      {{"{L}", U8(Left)},
                                       {"{R}", U8(Right)},
                                       {"{T0}", "12/15/2026 10:00:00 AM"},
                                       {"{T1}", "12/16/2026 10:00:00 AM"}});
    EXPECT_EQ("\n" + Joined(Lines(Report())), expected);
    EXPECT_EQ(Report().substr(0, 1), "\"") << "no byte-order mark";
    const TReportSafeProgress& p = Run.ReportProgress;
    EXPECT_EQ(p.Phase, rpSaved);
    EXPECT_EQ(p.ErrorCode, 0);
    EXPECT_EQ(p.LinesToStore, 6);   // the report rows
    EXPECT_EQ(p.StoredLines, 22);   // every line of the file
    EXPECT_FALSE(Settings.Aborted);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_GT(Wnd.CountOf(WM_ZANT_REPORTPROGRESS, 0), 0u);
}

TEST_F(ReportRun, HtmlOfOnePairEscapesNamesAndMarksEqualCells) {
    MakeOnePair();
    FullSettings(false);
    Job.FilesLCss = L"color:#008000;} body {display:none;</style>";
    RunToEnd();
    const std::string expected = Fill(R"G(
<head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style type="text/css">
col.LL {color:#008000; body display:none;/style text-align:left;}
col.LR {color:#008000; body display:none;/style text-align:right;}
col.RL {color:#800000; text-align:left;}
col.RR {color:#800000; text-align:right;}
col.eq {color:#808080; text-align:center;}
th.hdL {color:#000000; text-align:left;}
th.hdC {color:#000000; text-align:center;}
td.dr {color:#000080; text-align:left;}
td.eq {color:#808080;}
td.eqr {color:#FF0000; background:#FFFFFF; font-family:Verdana; font-size:8pt; font-weight:bold;}
</style></head>
<body style="font-family:Verdana,Arial; font-size:10pt; font-weight:bold;">
Report created by ZANT 2.0 {NOW}<p></p>
<p><font size=+1>Comparison date: </font><br> 15 Dec 2026 14:03:22(comparison takes 1 second 500 milliseconds)</p>
<p><font size=+1>Table content:</font><br>
Include files: from left, equal, from right, single, duplicate, filter was not defined<br>
Files sorted as: by Name, ascending, on left panel<br>
Applied directory exclusion patterns list: tmp; *.bak</p>
<p><font size=+1>Subdirectories:</font><br>
on left panel: 1 subdirectory<br>
on right panel: 1 subdirectory<br>
are equal: 1 subdirectory</p>
<p><font size=+1>Files: </font><br>
on left panel: 19 bytes in 4 file(s)<br>
on right panel: 1 Kb in 4 file(s)<br>
are equal: 9 bytes in 2 file(s)</p>
<a name=theContent></a>
<p><font size=+1>List of compared directories</font><br>
<UL class=TopicList>
<a href="#theDir0">{L} - {R}</a>
<OL class=TopicList>
<LI><a href="#theDir1">sub\</a>
</OL>
</UL>
<table align=center border="1" cellPadding="2" cellSpacing="0" width="98%" bordercolor="#000080" bordercolorlight="#0" bordercolordark="#FFFFFF">
<COLGROUP>
<COL class="LL"><COL class="LL"><COL class="LR"><COL class="LL"><COL class="LL"><COL class="eq"><COL class="RL"><COL class="RL"><COL class="RR"><COL class="RL"><COL class="RL">
<THEAD>
<caption><h2 style="FONT-FAMILY: Verdana, Arial, Sans-Serif;">Table of compared files</h2></caption>
<a name=theDir0></a>
<th colspan="5" style="FONT-FAMILY: Verdana, Arial, Sans-Serif; FONT-SIZE: 12pt;"><b>&nbsp;{L}</b></th>
<th colspan="1"> &nbsp; </th>
<th colspan="5" style="FONT-FAMILY: Verdana, Arial, Sans-Serif; FONT-SIZE: 12pt;"><b>&nbsp;{R}</b></th>
<tr><th class="hdL">&nbsp;*Name<th class="hdL">&nbsp;Ext<th class="hdL">&nbsp;Size<th class="hdL">&nbsp;Date<th class="hdC">Attr<th class="hdC">M<th class="hdL">&nbsp;*Name<th class="hdL">&nbsp;Ext<th class="hdL">&nbsp;Size<th class="hdL">&nbsp;Date<th class="hdC">Attr
<TBODY>
<tr><td class="eq">equal<td class="eq">txt<td class="eq">5<td class="eq">{T0}<td class="eq">a---<td class="eq">=<td class="eq">equal<td class="eq">txt<td class="eq">5<td class="eq">{T0}<td class="eq">a---
<tr><td class="eq">newer<td class="eq">txt<td>7<td>{T1}<td>a---<td>&gt;<td class="eq">newer<td class="eq">txt<td>6<td>{T0}<td>a-r-
<tr><td>one, two<td>txt<td>3<td>{T0}<td>a---<td>&gt;<td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&nbsp;
<tr><td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&lt;<td>Tom &amp; Jerry&#39;s<td>txt<td>1,200<td>{T0}<td>a---
<a name=theDir1></a><tr><td colspan="11" class="dr">sub\
<tr><td class="eq">inner<td class="eq">txt<td class="eq">4<td class="eq">{T0}<td class="eq">a---<td class="eq">=<td class="eq">inner<td class="eq">txt<td class="eq">4<td class="eq">{T0}<td class="eq">a---
</table></body>
)G",
                                      {{"{L}", U8(Left)},
                                       {"{R}", U8(Right)},
                                       {"{T0}", "12/15/2026 10:00:00 AM"},
                                       {"{T1}", "12/16/2026 10:00:00 AM"}});
    EXPECT_EQ("\n" + ReportLines(), expected);
    EXPECT_EQ(Run.ReportProgress.Phase, rpSaved);
}

TEST_F(ReportRun, PagesOfSeveralPairsAnchorEachPairAndNameTheOtherSidesRoot) {
    const std::wstring l1 = Dir / L"l1\\", r1 = Dir / L"r1\\", l2 = Dir / L"l2\\", r2 = Dir / L"r2\\";
    File(l1 + L"a.txt", 10, kT0);
    File(r1 + L"a.txt", 10, kT0);
    File(l1 + L"sub\\b.txt", 20, kT0);
    File(r2 + L"c.txt", 2000, kT0);
    Compare({{l1, r1}, {l2, r2}});
    Job.ReportPath = Path;
    Job.GridFlags = 0x1F;
    Job.ComparisonRules = 0x5B;
    Job.VisibilityFilterIndex = 1;
    Job.ProgramName = L"ZANT 2.0";
    const std::vector<std::pair<std::string, std::string>> roots = {
        {"{L1}", U8(l1)}, {"{R1}", U8(r1)}, {"{L2}", U8(l2)}, {"{R2}", U8(r2)}};

    Job.HeaderBits = rhSubdirs | rhFiles;
    RunToEnd();
    const std::string head = R"G(
<head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style type="text/css">
col.LL { text-align:left;}
col.LR { text-align:right;}
col.RL { text-align:left;}
col.RR { text-align:right;}
col.eq { text-align:center;}
th.hdL { text-align:left;}
th.hdC { text-align:center;}
td.dr { text-align:left;}
td.eq {}
td.eqr {color:#FF0000; background:#FFFFFF; font-family:Verdana; font-size:8pt; font-weight:bold;}
</style></head>
<body style="font-family:Verdana,Arial; font-size:10pt; font-weight:bold;">
Report created by ZANT 2.0 {NOW}<p></p>
)G";
    EXPECT_EQ("\n" + ReportLines(), Fill(head + R"G(<p><font size=+1>Subdirectories:</font><br>
on left panel: 3 subdirectories<br>
on right panel: 2 subdirectories<br>
are equal: 2 subdirectories</p>
<p><font size=+1>Files: </font><br>
on left panel: 30 bytes in 2 file(s)<br>
on right panel: 1 Kb in 2 file(s)<br>
are equal: 10 bytes in 1 file(s)</p>
<a name=theContent></a>
<p><font size=+1>List of compared directories</font><br>
<UL class=TopicList>
<LI><a href="#thePair0">{L1} - {R1}</a>
<OL class=TopicList>
<LI><a href="#theDir1">sub\</a>
</OL><br>
<LI><a href="#thePair1">{L2} - {R2}</a>
</UL>
<table align=center border="1" cellPadding="2" cellSpacing="0" width="98%" bordercolor="#000080" bordercolorlight="#0" bordercolordark="#FFFFFF">
<COLGROUP>
<COL class="LL"><COL class="LL"><COL class="eq"><COL class="RL"><COL class="RL">
<THEAD>
<caption><h2 style="FONT-FAMILY: Verdana, Arial, Sans-Serif;">Table of compared files</h2></caption>
<th colspan="2" style="FONT-FAMILY: Verdana, Arial, Sans-Serif; FONT-SIZE: 12pt;"><b>&nbsp;Filespec: *.* ()</b></th>
<th colspan="1"> &nbsp; </th>
<th colspan="2" style="FONT-FAMILY: Verdana, Arial, Sans-Serif; FONT-SIZE: 12pt;"><b>&nbsp;Filespec: *.* ()</b></th>
<tr><th class="hdL">&nbsp;*Name<th class="hdL">&nbsp;Ext<th class="hdC">M<th class="hdL">&nbsp;*Name<th class="hdL">&nbsp;Ext
<TBODY>
<a name=thePair0></a><tr><td colspan="3" class="dr">{L1}<td colspan="2" class="dr">{R1}
<tr><td class="eq">a<td class="eq">txt<td class="eq">=<td class="eq">a<td class="eq">txt
<a name=theDir1></a><tr><td colspan="3" class="dr">{L1}sub\<td colspan="2" class="dr">{R1}[sub\]
<tr><td>b<td>txt<td>&gt;<td>&nbsp;<td>&nbsp;
<a name=thePair1></a><tr><td colspan="3" class="dr">{L2}<td colspan="2" class="dr">{R2}
<tr><td>&nbsp;<td>&nbsp;<td>&lt;<td>c<td>txt
</table></body>
)G",
                                          roots));

    // The CSV has no pair line: each pair's root is a folder row.
    Job.HeaderBits = rhCsv;
    RunToEnd();
    EXPECT_EQ("\n" + Joined(Lines(Report())), Fill(R"G(
,*Name,Ext,M,,*Name,Ext
{L1},,,,{R1},,
,a,txt,=,,a,txt
{L1}sub\,,,,{R1}[sub\],,
,b,txt,>,,,
{L2},,,,{R2},,
,,,<,,c,txt
)G",
                                                    roots));
}

// The file rows of an HTML report.
std::string HtmlFileRows(const std::string& report) {
    std::vector<std::string> rows;
    for (const std::string& l : Lines(report))
        if (l.rfind("<tr><td", 0) == 0) rows.push_back(l);
    return Joined(rows);
}

TEST_F(ReportRun, ContentResultsShowInTheMarkColumnAndAResultThatTheDatesDoNotTellStandsOut) {
    File(Left + L"same.txt", 5, kT0);
    File(Right + L"same.txt", 5, kT0);
    File(Left + L"touched.txt", 5, kT1);
    File(Right + L"touched.txt", 5, kT0);
    File(Left + L"changed.txt", 5, kT1);
    File(Right + L"changed.txt", 5, kT0);
    Compare({{Left, Right}});
    SetContentResult(*Run.ScanData, L"SAME.TXT", true);
    SetContentResult(*Run.ScanData, L"TOUCHED.TXT", true);
    SetContentResult(*Run.ScanData, L"CHANGED.TXT", false);
    Job.ReportPath = Path;
    Job.GridFlags = 0xDF;
    Job.ComparisonRules = 0x5B | 0x20;
    Job.CntVisibilityFilterIndex = 101;
    RunToEnd();
    EXPECT_EQ(HtmlFileRows(Report()),
              "<tr><td class=\"eq\">changed<td class=\"eq\">txt<td class=\"eqr\">dif cnt"
              "<td class=\"eq\">changed<td class=\"eq\">txt\n"
              "<tr><td class=\"eq\">same<td class=\"eq\">txt<td class=\"eq\">full eq"
              "<td class=\"eq\">same<td class=\"eq\">txt\n"
              "<tr><td class=\"eq\">touched<td class=\"eq\">txt<td class=\"eqr\">eq cnt"
              "<td class=\"eq\">touched<td class=\"eq\">txt\n");
    Job.HeaderBits = rhCsv;
    RunToEnd();
    const std::vector<std::string> csv = Lines(Report());
    ASSERT_EQ(csv.size(), 5u);
    EXPECT_EQ(csv[2], ",changed,txt,dif cnt,,changed,txt");
    EXPECT_EQ(csv[3], ",same,txt,full eq,,same,txt");
    EXPECT_EQ(csv[4], ",touched,txt,eq cnt,,touched,txt");
}

TEST_F(ReportRun, DateCellsAreEqualWithinTheToleranceTheRulesAllow) {
    FILETIME oneSecond = kT0, oneHour = kT0;
    ULARGE_INTEGER t{{kT0.dwLowDateTime, kT0.dwHighDateTime}};
    ULARGE_INTEGER a{.QuadPart = t.QuadPart + kSecond}, b{.QuadPart = t.QuadPart + kHour};
    oneSecond = {a.LowPart, a.HighPart};
    oneHour = {b.LowPart, b.HighPart};
    File(Left + L"a.txt", 5, oneSecond);
    File(Right + L"a.txt", 5, kT0);
    File(Left + L"b.txt", 5, oneHour);
    File(Right + L"b.txt", 5, kT0);
    Set.HourShift = static_cast<int64_t>(kHour);
    Compare({{Left, Right}});
    Job.ReportPath = Path;
    Job.GridFlags = 0x1F;
    Job.ColumnBits = rcLeftDate;  // the right side repeats it
    Job.Sort.Column = 2;
    Job.VisibilityFilterIndex = 1;
    const std::string kA = "<tr><td class=\"eq\">a<td class=\"eq\">txt";
    const std::string kB = "<tr><td class=\"eq\">b<td class=\"eq\">txt";
    const std::string aNewer = kA + "<td>12/15/2026 10:00:01 AM<td>&gt;" + kA.substr(4) + "<td>12/15/2026 10:00:00 AM\n";
    const std::string aEqual = kA + "<td class=\"eq\">12/15/2026 10:00:01 AM<td class=\"eq\">=" + kA.substr(4) +
                               "<td class=\"eq\">12/15/2026 10:00:00 AM\n";
    const std::string bNewer = kB + "<td>12/15/2026 11:00:00 AM<td>&gt;" + kB.substr(4) + "<td>12/15/2026 10:00:00 AM\n";
    const std::string bEqual = kB + "<td class=\"eq\">12/15/2026 11:00:00 AM<td class=\"eq\">=" + kB.substr(4) +
                               "<td class=\"eq\">12/15/2026 10:00:00 AM\n";
    const std::pair<uint32_t, std::string> cases[] = {
        {crSize | crTimestamps, aNewer + bNewer},
        {crSize | crTimestamps | crTime2s, aEqual + bNewer},
        {crSize | crTimestamps | crTimezone, aNewer + bEqual},
    };
    for (const auto& [rules, rows] : cases) {
        Job.ComparisonRules = rules;
        RunToEnd();
        EXPECT_EQ(HtmlFileRows(Report()), rows) << "rules 0x" << std::hex << rules;
    }
    // Sorted by date: both date columns carry the mark of the sort key.
    EXPECT_NE(Report().find("\r\n<tr><th class=\"hdL\">&nbsp;Name<th class=\"hdL\">&nbsp;Ext<th class=\"hdL\">&nbsp;*Date"
                            "<th class=\"hdC\">M<th class=\"hdL\">&nbsp;Name<th class=\"hdL\">&nbsp;Ext"
                            "<th class=\"hdL\">&nbsp;*Date\r\n"),
              std::string::npos);
}

// ---------------------------------------------------------------- what the settings choose

TEST(ReportColumns, OptionalColumnsFollowTheBitsAndTheRightSideRepeatsTheLeftUnlessItHasItsOwn) {
    struct TCase {
        uint32_t Bits;
        std::vector<int32_t> Expected;  // count, then the left five, the mark, the right five
    };
    const TCase cases[] = {
        {0x00, {5, 0, 1, -1, -1, -1, 2, 3, 4, -1, -1, -1}},
        {0x7F, {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0x0E, {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0x74, {7, 0, 1, -1, 2, -1, 3, 4, 5, -1, 6, -1}},
        {0x71, {8, 0, 1, -1, -1, -1, 2, 3, 4, 5, 6, 7}},
        {0x2B, {8, 0, 1, 2, -1, 3, 4, 5, 6, -1, 7, -1}},
    };
    for (const TCase& c : cases) {
        const TReportColumns l = TReportThread::LayoutColumns(c.Bits);
        const std::vector<int32_t> got = {l.ColCount,    l.ColLeftName,  l.ColLeftExt,  l.ColLeftSize,
                                          l.ColLeftDate, l.ColLeftAttr,  l.ColMark,     l.ColRightName,
                                          l.ColRightExt, l.ColRightSize, l.ColRightDate, l.ColRightAttr};
        EXPECT_EQ(got, c.Expected) << "bits 0x" << std::hex << c.Bits;
    }
}

// The files of a plain CSV report (no header block, names and extensions only), in row order;
// a folder row shows as its last folder name.
std::string RowNames(const std::string& report) {
    const std::vector<std::string> lines = Lines(report);
    std::string out;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        std::string name;
        if (l.rfind(",", 0) != 0) name = l.find("sub\\") != std::string::npos ? "sub" : "?";
        for (const char* n : {"equal", "newer", "\"one, two\"", "Tom & Jerry's", "inner"})
            if (l.find(n) != std::string::npos) name = n;
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

TEST_F(ReportRun, RowBitsChooseTheKindsOfRows) {
    MakeOnePair();
    PlainCsvSettings();
    const std::pair<uint32_t, std::string> cases[] = {
        {0x1F, "equal newer \"one, two\" Tom & Jerry's sub inner"},
        {rgDuplicates | rgEqual, "equal sub inner"},
        {rgDuplicates | rgFromLeft, "newer"},
        {rgSingles | rgFromLeft, "\"one, two\""},
        {rgSingles | rgFromRight, "Tom & Jerry's"},
        {0, ""},
    };
    for (const auto& [bits, names] : cases) {
        Job.GridFlags = bits;
        RunToEnd();
        EXPECT_EQ(RowNames(Report()), names) << "bits 0x" << std::hex << bits;
        EXPECT_EQ(Run.ReportProgress.Phase, rpSaved);
    }
    // No rows at all: the title line and the pair line.
    EXPECT_EQ(Lines(Report()).size(), 2u);
}

TEST_F(ReportRun, FileFilterChoosesFilesAndLeavesTheTablesFilterAlone) {
    MakeOnePair();
    PlainCsvSettings();
    std::vector<uint8_t> tableBits;
    for (const TCmpFileItem& f : Run.ScanData->lstFile) tableBits.push_back(f.FilterBits & 1);
    struct TCase {
        bool UseInclude, UseExclude;
        const wchar_t* Include;
        const wchar_t* Exclude;
        int32_t SizeAtLeast;  // -1: no size condition
        const char* Names;
    };
    const TCase cases[] = {
        {true, false, L"e*;t*", L"tom*", -1, "equal Tom & Jerry's"},
        {true, true, L"e*;t*", L"tom*", -1, "equal"},
        {false, false, L"e*", L"", -1, "equal newer \"one, two\" Tom & Jerry's sub inner"},
        {false, true, L"e*", L"*.txt", -1, ""},
        {false, false, L"*.*", L"*.txt", -1, "equal newer \"one, two\" Tom & Jerry's sub inner"},
        // A pair stays when either file passes.
        {false, false, L"*.*", L"", 7, "newer Tom & Jerry's"},
    };
    for (const TCase& c : cases) {
        Job.UseInclude = c.UseInclude;
        Job.UseExclude = c.UseExclude;
        Job.Filter.Include = c.Include;
        Job.Filter.Exclude = c.Exclude;
        Job.Filter.bUseSize = c.SizeAtLeast >= 0;
        Job.Filter.SizeA = c.SizeAtLeast;
        Job.Filter.SizePos = spAtLeast;
        RunToEnd();
        EXPECT_EQ(RowNames(Report()), c.Names) << U8(c.Include) << " / " << U8(c.Exclude) << " / " << c.SizeAtLeast;
    }
    std::vector<uint8_t> after;
    for (const TCmpFileItem& f : Run.ScanData->lstFile) after.push_back(f.FilterBits & 1);
    EXPECT_EQ(after, tableBits);
}

TEST(ReportBuffer, ReportsLargerThanTheBufferAreWrittenWholeLineByLine) {
    InitMainThreadSync();
    TTempDir dir(L"reportbig");
    TScanData store;
    TStoreBuilder b(store);
    const int root = b.Root(0, 0, L"C:\\l\\");
    b.Root(0, 1, L"C:\\r\\");
    // Lines of about 220 bytes: 3000 of them fill the buffer more than once.
    const std::wstring filler(200, L'x');
    std::string expected = ",*Name,Ext,M,,*Name,Ext\nC:\\l\\,,,,C:\\r\\,,\n";
    for (int i = 0; i < 3000; ++i) {
        wchar_t name[16];
        swprintf(name, 16, L"%04d", i);
        b.File(root, std::wstring(name) + filler + L".txt", 1);
        expected += "," + U8(name + filler) + ",txt,>,,,\n";
    }
    ASSERT_TRUE(b.Finish());
    TReportJob job;
    job.ReportPath = dir / L"big.csv";
    job.HeaderBits = rhCsv;
    job.GridFlags = 0x1F;
    job.VisibilityFilterIndex = 1;
    job.Pairs = {{L"C:\\l\\", L"C:\\r\\"}};
    job.TakeTexts();
    TReportSafeProgress cells;
    TReportThread writer(&store, job, NoWindow, cells);
    ASSERT_TRUE(writer.Resume());
    ASSERT_EQ(WaitPumping(writer.Handle(), 30000), WAIT_OBJECT_0);
    std::string text;
    ASSERT_TRUE(ReadTestFile(job.ReportPath, text));
    ASSERT_GT(text.size(), size_t{TReportThread::kBufferSize});
    EXPECT_TRUE(Joined(Lines(text)) == expected) << "the file differs from the rows";
    EXPECT_EQ(cells.Phase, rpSaved);
    EXPECT_EQ(cells.StoredLines, 3002);
    EXPECT_EQ(cells.LinesToStore, 3000);
}

// ---------------------------------------------------------------- the old report stays

TEST_F(ReportRun, StoppedRunLeavesTheOldReport) {
    MakeOnePair();
    for (const bool csv : {true, false}) {
        FullSettings(csv);
        ASSERT_TRUE(WriteTestFile(Path, "old report"));
        Fs.OnOpen = [this] { Run.ReportSlot.Stop(); };
        RunToEnd();
        Fs.OnOpen = nullptr;
        EXPECT_EQ(Run.ReportProgress.Phase, rpAborted) << csv;
        EXPECT_TRUE(Settings.Aborted);
        EXPECT_EQ(Report(), "old report");
        EXPECT_TRUE(Leftovers().empty()) << U8(Leftovers().front());
    }
}

TEST_F(ReportRun, FailedOpenWriteOrReplaceIsReportedWithItsCodeAndLeavesTheOldReport) {
    MakeOnePair();
    struct TCase {
        const char* What;
        std::wstring Path;
        TFsCall Call;  // planted to fail with Code; Open: nothing planted
        const wchar_t* PathPart;
        DWORD Code;
        int32_t StoredLines;
    };
    // The new report is written under the program's temporary name and moved to the report's.
    const TCase cases[] = {
        {"missing folder", Dir / L"missing\\report.txt", TFsCall::Open, L"", ERROR_PATH_NOT_FOUND, 0},
        {"write", Path, TFsCall::Write, L"\\~tmp~", ERROR_DISK_FULL, 22},
        {"flush to the disk", Path, TFsCall::Flush, L"\\~tmp~", ERROR_DISK_FULL, 22},
        {"replace", Path, TFsCall::Move, L"report.txt", ERROR_ACCESS_DENIED, 22},
    };
    for (const TCase& c : cases) {
        FullSettings(true);
        Job.ReportPath = c.Path;
        ASSERT_TRUE(WriteTestFile(Path, "old report"));
        Fs.Clear();
        if (c.Call != TFsCall::Open) Fs.Fail(c.Call, c.PathPart, c.Code);
        RunToEnd();
        const TReportSafeProgress& p = Run.ReportProgress;
        EXPECT_EQ(p.Phase, rpFailed) << c.What;
        EXPECT_EQ(p.ErrorCode, static_cast<int32_t>(c.Code)) << c.What;
        EXPECT_EQ(p.StoredLines, c.StoredLines) << c.What;
        EXPECT_FALSE(Settings.Aborted);
        EXPECT_EQ(Report(), "old report") << c.What;
        EXPECT_TRUE(Leftovers().empty()) << c.What;
    }
    Fs.Clear();
}

// A report name that the folder takes (the report dialog made it) is written and replaces the old
// report, however little room the name leaves for anything added to it.
TEST_F(ReportRun, AReportNameThatJustFitsItsFolderIsSaved) {
    MakeOnePair();
    FullSettings(true);
    const std::wstring name = std::wstring(246, L'r') + L".csv";
    Job.ReportPath = Dir / name;
    ASSERT_TRUE(WriteTestFile(Job.ReportPath, "old report"));
    RunToEnd();
    EXPECT_EQ(Run.ReportProgress.Phase, rpSaved);
    EXPECT_EQ(Run.ReportProgress.ErrorCode, 0);
    std::string text;
    ASSERT_TRUE(ReadTestFile(Job.ReportPath, text));
    EXPECT_NE(text, "old report");
    EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::wstring>{name}) << "no temporary file left";
}

// ---------------------------------------------------------------- the run controller

TEST_F(ReportRun, PausedReportHoldsItsFileKeepsTheControllerBusyAndGoesOnWhenResumed) {
    MakeOnePair();
    FullSettings(false);
    ASSERT_TRUE(WriteTestFile(Path, "old report"));
    Fs.OnOpen = [this] { Run.ReportSlot.Pause(); };
    ASSERT_TRUE(Run.StartReport(Wnd.Handle(), Job, &Settings));
    ASSERT_EQ(WaitPumping(Run.ReportSlot.Control->HeldEvent(), 10000), WAIT_OBJECT_0);
    // Held at its flush: everything written, nothing replaced yet.
    EXPECT_TRUE(Run.IsBusy());
    EXPECT_EQ(Run.ReportProgress.Phase, rpWriting);
    EXPECT_EQ(Report(), "old report");
    EXPECT_FALSE(Run.StartReport(Wnd.Handle(), Job, &Settings));
    EXPECT_FALSE(Run.StartScan(Set, Wnd.Handle(), ScanModeCompare));
    EXPECT_FALSE(Run.StartContent(Wnd.Handle()));
    EXPECT_FALSE(Run.StartDelete(Wnd.Handle(), Wnd.Handle()));
    TChangeAttrSet attr;
    EXPECT_FALSE(Run.StartChangeAttr(Wnd.Handle(), Wnd.Handle(), attr, false));
    Fs.OnOpen = nullptr;
    Run.ResumeReport();
    ASSERT_TRUE(PumpUntil([&] { return Ends() > 0; }));
    EXPECT_TRUE(Run.IsBusy()) << "until the end message is handed on";
    Run.ReportFinished();
    EXPECT_FALSE(Run.IsBusy());
    EXPECT_EQ(Run.ReportProgress.Phase, rpSaved);
    EXPECT_EQ(Report().rfind("<head>", 0), 0u);
    // A report is refused while a job may change the store.
    const size_t scans = Wnd.CountOf(WM_ZANT_SCAN, SCAN_FINISHED);
    ASSERT_TRUE(Run.StartScan(Set, Wnd.Handle(), ScanModeCompare));
    EXPECT_FALSE(Run.StartReport(Wnd.Handle(), Job, &Settings));
    ASSERT_TRUE(PumpUntil([&] { return Wnd.CountOf(WM_ZANT_SCAN, SCAN_FINISHED) > scans; }));
    Run.ScanFinished();
}

TEST(ReportTexts, CsvFieldsAreQuotedOnlyWhenTheyMustAndHtmlIsEscaped) {
    const std::pair<std::wstring, std::wstring> csv[] = {
        {L"plain", L"plain"},
        {L"one, two", L"\"one, two\""},
        {L"say \"hi\"", L"\"say \"\"hi\"\"\""},
        {L"two\r\nlines", L"\"two\r\nlines\""},
        {L"semi;colon", L"\"semi;colon\""},
    };
    for (const auto& [in, out] : csv) EXPECT_EQ(CsvField(in, L";,"), out) << U8(in);
    EXPECT_EQ(CsvField(L"a,b", L""), L"\"a,b\"");
    EXPECT_EQ(HtmlText(L"<a href=\"x\">Tom & Jerry's</a>"),
              L"&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;");
}

}  // namespace
