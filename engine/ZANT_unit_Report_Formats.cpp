// The report's three formats: a CSV text, an HTML page of one folder pair and an HTML page of
// several. Markup is written line by line, the rows' cells and rows left unclosed as browsers
// accept them.
#include "engine/ZANT_unit_Report.h"

#include "engine/ZANT_unit_CmpList_View.h"

#include <climits>

using namespace CmpView;

namespace {

// A count of zero or less gives an empty text, so folderLine in CsvReport adds no separators after
// the right folder when the mark is the last column (n - m - 1 = 0).
std::wstring Repeat(const std::wstring& text, int32_t count) {
    std::wstring out;
    for (int32_t i = 0; i < count; ++i) out += text;
    return out;
}

std::wstring Num(int64_t n) { return std::to_wstring(n); }

// A cell that holds nothing visible still shows its frame.
std::wstring Filled(const std::wstring& text) { return TrimText(text).empty() ? L"&nbsp;" : text; }

}  // namespace

// The CSV and HTML writers both come through here, so they show the same totals in the same order.
// The getters run only for the blocks asked for.
void TReportThread::ForEachTotals(const TTotalsWriter& write) const {
    // Both blocks fill the same three strings, so the writer has to use or copy its arguments
    // before it returns.
    std::wstring l, r, e;
    if (FJob.HeaderBits & rhSubdirs) {
        GetDirTotals(l, r, e);
        write(TLang::s_str_RPT_SubDirs, l, r, e);
    }
    if (FJob.HeaderBits & rhFiles) {
        GetFileTotals(l, r, e);
        write(TLang::s_str_RPT_Files, l, r, e);
    }
}

// ---------------------------------------------------------------- CSV

void TReportThread::WriteCsvHeaderLine(const std::wstring& text) {
    WriteLine(CsvQuoted(text) + std::wstring(static_cast<size_t>(FCols.ColCount), L','));
}

// Writes the optional header block first, then the column titles, then one line per report row.
// Titles and file rows share fileLine and folder rows use folderLine, which keeps their fields
// aligned: each gives n + 2 fields when at least one column follows the mark.
void TReportThread::CsvReport() {
    const int32_t n = FCols.ColCount, m = FCols.ColMark;
    const std::wstring& s = FListSep;
    const uint32_t h = FJob.HeaderBits;
    if (h & rhDate)
        WriteCsvHeaderLine(T(TLang::s_str_RPT_CmpDate) + CompareDateText() + L" " + T(TLang::s_str_RPT_CmpTime) +
                           CompareDurationText() + L")");
    if (h & rhContent) {
        std::wstring content, sort;
        GetContentDescription(content, sort);
        WriteCsvHeaderLine(T(TLang::s_str_RPT_TableCnt));
        WriteCsvHeaderLine(content);
        WriteCsvHeaderLine(sort);
        if (!FJob.ExcludePatterns.empty()) WriteCsvHeaderLine(PatternList());
    }
    ForEachTotals([&](TLang title, const std::wstring& l, const std::wstring& r, const std::wstring& e) {
        WriteCsvHeaderLine(T(title));
        WriteCsvHeaderLine(T(TLang::s_str_RPT_PaneL) + l);
        WriteCsvHeaderLine(T(TLang::s_str_RPT_PaneR) + r);
        WriteCsvHeaderLine(T(TLang::s_str_RPT_Equals) + e);
    });
    // The spacer line appears only if one of the four blocks above was asked for; rhCsv alone
    // doesn't bring it.
    if (h & (rhDate | rhContent | rhSubdirs | rhFiles)) WriteCsvHeaderLine(L"");

    // Field 0 and field m + 2 hold the folders; the file columns sit around the mark.
    auto fileLine = [&](auto cellText) {
        // The leading separator leaves field 0 empty. With n = 3, m = 1 and ';' as separator, a
        // file line is ";L;=;;R": cells 0 and 1 in fields 1 and 2, field 3 empty for the right
        // folder, cell 2 in field 4.
        std::wstring line = s;
        for (int32_t c = 0; c <= m; ++c) line += CsvField(cellText(c), s) + s;
        line += s;
        // The first cell after the mark takes no separator of its own, because the one added just
        // above already ended the empty folder field.
        for (int32_t c = m + 1; c < n; ++c) line += (c > m + 1 ? s : L"") + CsvField(cellText(c), s);
        return line;
    };
    auto folderLine = [&](const std::wstring& left, const std::wstring& right) {
        // The m + 2 separators carry the right folder to field m + 2, and the rest pad the line to
        // the length of a file line. With n = 3 and m = 1 that is "left;;;right;", which is five
        // fields, the last one empty.
        return CsvField(left, s) + Repeat(s, m + 2) + CsvField(right, s) + Repeat(s, n - m - 1);
    };
    WriteLine(fileLine([&](int32_t c) { return Title(c); }));
    // With one pair the two roots get a folder line of their own ahead of the rows; with several
    // pairs the roots show only through FolderText in the folder rows.
    if (SinglePair()) WriteLine(folderLine(PairLeft(0), PairRight(0)));
    const int32_t rows = RowCount();
    for (int32_t row = 1; row <= rows; ++row) {
        const TCmpRowItem& item = Row(row);
        if (IsHeader(item)) WriteLine(folderLine(FolderText(item, true), FolderText(item, false)));
        else WriteLine(fileLine([&](int32_t c) { return GetCell(c, row, false).Text; }));
        if (Terminated()) return;
    }
}

// ---------------------------------------------------------------- HTML

void TReportThread::WriteHtmlHead() {
    auto css = [](const std::wstring& text) { return CssText(text); };
    WriteLine(L"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    WriteLine(L"<style type=\"text/css\">");
    // In LL, LR, RL and RR the first letter picks the side's configured style and the second the
    // alignment. WriteHtmlColumns hands these classes out, so a renamed class must change in both
    // places.
    WriteLine(L"col.LL {" + css(FJob.FilesLCss) + L" text-align:left;}");
    WriteLine(L"col.LR {" + css(FJob.FilesLCss) + L" text-align:right;}");
    WriteLine(L"col.RL {" + css(FJob.FilesRCss) + L" text-align:left;}");
    WriteLine(L"col.RR {" + css(FJob.FilesRCss) + L" text-align:right;}");
    WriteLine(L"col.eq {" + css(FJob.EqualFilesCss) + L" text-align:center;}");
    WriteLine(L"th.hdL {" + css(FJob.HeaderCss) + L" text-align:left;}");
    WriteLine(L"th.hdC {" + css(FJob.HeaderCss) + L" text-align:center;}");
    WriteLine(L"td.dr {" + css(FJob.DirectoriesCss) + L" text-align:left;}");
    WriteLine(L"td.eq {" + css(FJob.EqualFilesCss) + L"}");
    // Fixed colours, independent of the settings: HtmlFileRow gives this class to cells that state
    // a content result, and td.eq to the other cells flagged Equal.
    WriteLine(L"td.eqr {color:#FF0000; background:#FFFFFF; font-family:Verdana; font-size:8pt; font-weight:bold;}");
    WriteLine(L"</style></head>");
    WriteLine(L"<body style=\"font-family:Verdana,Arial; font-size:10pt; font-weight:bold;\">");
    // The time here is the moment the page is written, not that of the comparison, which the
    // rhDate block gives.
    WriteLine(HtmlText(T(TLang::s_str_RPT_Created) + L" " + FJob.ProgramName + L" " + ReportDateTimeText(NowDateTime())) +
              L"<p></p>");
    auto H = [](const std::wstring& text) { return HtmlText(text); };
    const std::wstring title = L"<p><font size=+1>";
    const uint32_t h = FJob.HeaderBits;
    if (h & rhDate)
        WriteLine(title + H(T(TLang::s_str_RPT_CmpDate)) + L"</font><br> " + H(CompareDateText()) +
                  H(T(TLang::s_str_RPT_CmpTime)) + H(CompareDurationText()) + L")</p>");
    if (h & rhContent) {
        std::wstring content, sort;
        GetContentDescription(content, sort);
        WriteLine(title + H(T(TLang::s_str_RPT_TableCnt)) + L"</font><br>");
        WriteLine(H(content) + L"<br>");
        // The last line of the block has to close the paragraph, so the sort line ends with </p>
        // only when no pattern line follows it.
        if (FJob.ExcludePatterns.empty()) {
            WriteLine(H(sort) + L"</p>");
        } else {
            WriteLine(H(sort) + L"<br>");
            WriteLine(H(PatternList()) + L"</p>");
        }
    }
    ForEachTotals([&](TLang caption, const std::wstring& l, const std::wstring& r, const std::wstring& e) {
        WriteLine(title + H(T(caption)) + L"</font><br>");
        WriteLine(H(T(TLang::s_str_RPT_PaneL) + l) + L"<br>");
        WriteLine(H(T(TLang::s_str_RPT_PaneR) + r) + L"<br>");
        WriteLine(H(T(TLang::s_str_RPT_Equals) + e) + L"</p>");
    });
}

// The table's start, its column group and the head up to its caption.
void TReportThread::WriteHtmlColumns() {
    const TReportColumns& c = FCols;
    WriteLine(L"<table align=center border=\"1\" cellPadding=\"2\" cellSpacing=\"0\" width=\"98%\" "
              L"bordercolor=\"#000080\" bordercolorlight=\"#0\" bordercolordark=\"#FFFFFF\">");
    WriteLine(L"<COLGROUP>");
    std::wstring line;
    // The mark and size columns are tested before the side, since a left size column also lies
    // before the mark and would otherwise get LL. An absent column has index -1 and so matches no
    // col.
    for (int32_t col = 0; col < c.ColCount; ++col) {
        const wchar_t* cls = col == c.ColMark ? L"eq"
                             : col == c.ColLeftSize ? L"LR"
                             : col == c.ColRightSize ? L"RR"
                             : col < c.ColMark ? L"LL" : L"RL";
        line += L"<COL class=\"" + std::wstring(cls) + L"\">";
    }
    WriteLine(line);
    // The head stays open on return: the caller adds its two headings and the mark's empty one,
    // then WriteHtmlTitleRow adds the titles and starts the body.
    WriteLine(L"<THEAD>");
    WriteLine(L"<caption><h2 style=\"FONT-FAMILY: Verdana, Arial, Sans-Serif;\">" +
              HtmlText(T(TLang::s_str_RPT_FTable)) + L"</h2></caption>");
}

// Takes plain text and escapes it here, so callers must not escape it first. The callers' spans m
// and n - m - 1, with one column for the mark between them, add up to the table's width: with n =
// 11 and m = 5, 5 + 1 + 5.
std::wstring TReportThread::HtmlHeading(int32_t span, const std::wstring& text) const {
    return L"<th colspan=\"" + Num(span) +
           L"\" style=\"FONT-FAMILY: Verdana, Arial, Sans-Serif; FONT-SIZE: 12pt;\"><b>&nbsp;" + HtmlText(text) +
           L"</b></th>";
}

void TReportThread::WriteHtmlTitleRow() {
    const TReportColumns& c = FCols;
    std::wstring line = L"<tr>";
    for (int32_t col = 0; col < c.ColCount; ++col) {
        const bool centred = col == c.ColMark || col == c.ColLeftAttr || col == c.ColRightAttr;
        // Escaping comes before Filled; the other way round, the &nbsp; put into an empty title
        // would itself be escaped and show as text.
        line += (centred ? L"<th class=\"hdC\">" : L"<th class=\"hdL\">&nbsp;") + Filled(HtmlText(Title(col)));
    }
    WriteLine(line);
    WriteLine(L"<TBODY>");
}

std::wstring TReportThread::HtmlFileRow(int32_t row) const {
    // GetCell is asked for HTML text below, so the two texts to compare with it are escaped as
    // well. Otherwise a translation holding & or a quote would not match.
    const std::wstring eqContent = HtmlText(T(TLang::c_str_RPT_EqualContent));
    const std::wstring difContent = HtmlText(T(TLang::c_str_RPT_DifferentContent));
    std::wstring line = L"<tr>";
    for (int32_t col = 0; col < FCols.ColCount; ++col) {
        const TCell cell = GetCell(col, row, true);
        const std::wstring text = Filled(cell.Text);
        // This test has to precede the plain Equal one, which would also accept these cells. It
        // looks at cell.Text, not at the filled text that is written.
        if (cell.Equal && (cell.Text == eqContent || cell.Text == difContent)) line += L"<td class=\"eqr\">";
        else if (cell.Equal) line += L"<td class=\"eq\">";
        else line += L"<td>";
        line += text;
    }
    return line;
}

// Goes over the rows twice, first for the linked contents list and then for the table. Both passes
// number the folder rows in the same order, which is what makes each link find its anchor.
void TReportThread::HtmlSinglePairReport() {
    const int32_t n = FCols.ColCount, m = FCols.ColMark, rows = RowCount();
    const std::wstring left = PairLeft(0), right = PairRight(0);
    WriteHtmlHead();
    WriteLine(L"<a name=theContent></a>");
    WriteLine(L"<p><font size=+1>" + HtmlText(T(TLang::s_str_RPT_CmpList)) + L"</font><br>");
    WriteLine(L"<UL class=TopicList>");
    WriteLine(L"<a href=\"#theDir0\">" + HtmlText(left) + L" - " + HtmlText(right) + L"</a>");
    WriteLine(L"<OL class=TopicList>");
    // Number 0 belongs to the pair's own heading, so folder rows count from 1: the first is
    // theDir1 in the list and in the table.
    int32_t k = 0;
    for (int32_t row = 1; row <= rows; ++row)
        if (IsHeader(Row(row)))
            WriteLine(L"<LI><a href=\"#theDir" + Num(++k) + L"\">" + HtmlText(FStore->GetDirRelPath(Row(row).Dir)) +
                      L"</a>");
    WriteLine(L"</OL>");
    WriteLine(L"</UL>");
    WriteHtmlColumns();
    WriteLine(L"<a name=theDir0></a>");
    WriteLine(HtmlHeading(m, left));
    WriteLine(L"<th colspan=\"1\"> &nbsp; </th>");
    WriteLine(HtmlHeading(n - m - 1, right));
    WriteHtmlTitleRow();
    // Without this reset the table's anchors would go on from the list's last number and no folder
    // link would match.
    k = 0;
    for (int32_t row = 1; row <= rows; ++row) {
        const TCmpRowItem& item = Row(row);
        if (IsHeader(item))
            WriteLine(L"<a name=theDir" + Num(++k) + L"></a><tr><td colspan=\"" + Num(n) + L"\" class=\"dr\">" +
                      HtmlText(FStore->GetDirRelPath(item.Dir)));
        else
            WriteLine(HtmlFileRow(row));
        // Leaves the loop but not the method, so the closing tags are still written.
        if (Terminated()) break;
    }
    WriteLine(L"</table></body>");
}

// Works in two passes like the single-pair page, but groups folder rows by pair. It relies on the
// rows of a pair standing together: a pair that came up again later would get a second entry and a
// second anchor of the same name.
void TReportThread::HtmlPairsReport() {
    const int32_t n = FCols.ColCount, m = FCols.ColMark, rows = RowCount();
    const TStoreView v = ViewOf(*FStore);
    // A row without a valid folder counts as pair -1. The starting value INT_MIN differs from that
    // too, so the first folder row opens a group even then.
    auto pairOf = [&](const TCmpRowItem& r) { return v.ValidDir(r.Dir) ? v.Dirs[r.Dir].PairIndex : -1; };
    WriteHtmlHead();
    WriteLine(L"<a name=theContent></a>");
    WriteLine(L"<p><font size=+1>" + HtmlText(T(TLang::s_str_RPT_CmpList)) + L"</font><br>");
    WriteLine(L"<UL class=TopicList>");
    // The first folder row of a pair stands for the pair; its further folder rows are listed
    // below it. The table's anchors follow the same rule.
    int32_t last = INT_MIN, k = 0;
    // True while a pair's inner list is open. The list is started only at the pair's second folder
    // row, so a pair with a single one gets no empty list.
    bool open = false;
    for (int32_t row = 1; row <= rows; ++row) {
        const TCmpRowItem& item = Row(row);
        if (!IsHeader(item)) continue;
        const int32_t pair = pairOf(item);
        if (pair != last) {
            if (open) WriteLine(L"</OL><br>");
            open = false;
            last = pair;
            WriteLine(L"<LI><a href=\"#thePair" + Num(pair) + L"\">" + HtmlText(PairLeft(pair)) + L" - " +
                      HtmlText(PairRight(pair)) + L"</a>");
            continue;
        }
        if (!open) WriteLine(L"<OL class=TopicList>");
        open = true;
        // k runs on across pairs, which keeps the names unique on the page. Folder rows of pairs
        // 0, 0, 0, 1, 1 give thePair0, theDir1, theDir2, thePair1, theDir3.
        WriteLine(L"<LI><a href=\"#theDir" + Num(++k) + L"\">" + HtmlText(FStore->GetDirRelPath(item.Dir)) + L"</a>");
    }
    if (open) WriteLine(L"</OL>");
    WriteLine(L"</UL>");
    WriteHtmlColumns();
    // No single root fits above a table of several pairs, so both headings show the file filter,
    // with the exclude part in brackets; the folder rows carry the paths.
    const std::wstring filter = T(TLang::s_strFilespec) + FJob.Filter.Include + L" (" + FJob.Filter.Exclude + L")";
    WriteLine(HtmlHeading(m, filter));
    WriteLine(L"<th colspan=\"1\"> &nbsp; </th>");
    WriteLine(HtmlHeading(n - m - 1, filter));
    WriteHtmlTitleRow();
    // Both values start afresh so that the table repeats the decisions of the contents list row
    // for row.
    last = INT_MIN;
    k = 0;
    for (int32_t row = 1; row <= rows; ++row) {
        const TCmpRowItem& item = Row(row);
        if (IsHeader(item)) {
            const int32_t pair = pairOf(item);
            // k grows only when the row is not the first of its pair, as in the list above;
            // counting pair rows too would shift the later folder anchors away from their links.
            std::wstring line = pair != last ? L"<a name=thePair" + Num(pair) : L"<a name=theDir" + Num(++k);
            last = pair;
            // The left cell also covers the mark column, so the two spans m + 1 and n - m - 1 fill
            // the n columns.
            line += L"></a><tr><td colspan=\"" + Num(m + 1) + L"\" class=\"dr\">" + HtmlText(FolderText(item, true));
            line += L"<td colspan=\"" + Num(n - m - 1) + L"\" class=\"dr\">" + HtmlText(FolderText(item, false));
            WriteLine(line);
        } else {
            WriteLine(HtmlFileRow(row));
        }
        if (Terminated()) break;
    }
    WriteLine(L"</table></body>");
}
