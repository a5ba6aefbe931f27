// The report writer's run, its output buffer, its cells and the texts of its header block. The
// three formats are in ZANT_unit_Report_Formats.cpp.
#include "engine/ZANT_unit_Report.h"

#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_SafeFile.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_unit_CmpList_View.h"

#include <algorithm>
#include <cstring>

using namespace CmpView;

// ---------------------------------------------------------------- text helpers

std::wstring HtmlText(const std::wstring& text) {
    // Text without special characters is returned as it is. Otherwise a single pass builds the
    // result from the source characters, so the ampersand of an inserted entity is not escaped a
    // second time.
    if (text.find_first_of(L"&<>\"'") == std::wstring::npos) return text;
    std::wstring out;
    out.reserve(text.size() + 16);
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Drops braces and angle brackets, so "a{b}" becomes "ab" and the text can neither end a style
// rule nor open a tag. The separate test for 0 is needed because wcschr also finds the terminator
// of its search string; without it a zero character would be dropped too.
std::wstring CssText(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        if (!wcschr(L"{}<>", c) || c == 0) out += c;
    return out;
}

// Wraps the text in quotes and doubles each quote inside it: 5" disk becomes "5"" disk".
std::wstring CsvQuoted(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"') out += c;
        out += c;
    }
    return out + L"\"";
}

std::wstring CsvField(const std::wstring& text, const std::wstring& separator) {
    // The conditional yields a temporary string, which the const reference keeps alive until the
    // function returns.
    const std::wstring& sep = separator.empty() ? std::wstring(L",") : separator;
    // The separator is searched as a set of characters, together with the quote and both line-end
    // characters. With ";" as separator, a;b is quoted and a,b is left as it is.
    return text.find_first_of(sep + L"\"\r\n") == std::wstring::npos ? text : CsvQuoted(text);
}

// ---------------------------------------------------------------- job

void TReportJob::TakeScanSet(const TScanSet& set) {
    // Clearing first lets a second call replace the pairs instead of adding to them.
    Pairs.clear();
    for (int32_t i = 0; i < set.PairCount(); ++i)
        if (const TDirPairItem* p = set.GetPair(i)) Pairs.push_back({p->LeftFull, p->RightFull});
    ExcludePatterns = set.ExcludePatterns;
}

void TReportJob::TakeTexts() {
    // The ids that Title, GetCell and the header text methods below pass to T are all in this
    // list; a new id used there belongs here as well.
    Texts = TLangTexts{
        TLang::SGcolumn_Name,         TLang::SGcolumn_Ext,           TLang::SGcolumn_Size,
        TLang::SGcolumn_Date,         TLang::SGcolumn_Attr,          TLang::SGcolumn_M,
        TLang::StatusSG_filesKb,      TLang::StatusSG_filesb,        TLang::c_str_RPT_FullEqual,
        TLang::c_str_RPT_DifferentContent, TLang::c_str_RPT_EqualContent, TLang::c_str_RPT_NoSubdirs,
        TLang::c_str_RPT_OneSubdir,   TLang::c_str_RPT_NumberSubdirs, TLang::c_str_RPT_IncludeFiles,
        TLang::c_str_RPT_FLeft,       TLang::c_str_RPT_Equal,        TLang::c_str_RPT_FRight,
        TLang::c_str_RPT_Single,      TLang::c_str_RPT_Duplicate,    TLang::c_str_RPT_NoIncludeFiles,
        TLang::c_str_RPT_NoFiles,     TLang::c_str_RPT_NoEqualFiles, TLang::s_str_RPT_Created,
        TLang::s_str_RPT_CmpDate,     TLang::s_str_RPT_CmpTime,      TLang::s_str_RPT_TableCnt,
        TLang::s_str_RPT_SubDirs,     TLang::s_str_RPT_Files,        TLang::s_str_RPT_PaneL,
        TLang::s_str_RPT_PaneR,       TLang::s_str_RPT_Equals,       TLang::s_str_RPT_UseFilter,
        TLang::s_str_RPT_NotUseFilter, TLang::s_str_RPT_FSort,       TLang::s_str_RPT_SortName,
        TLang::s_str_RPT_SortExt,     TLang::s_str_RPT_SortSize,     TLang::s_str_RPT_SortDate,
        TLang::s_str_RPT_SortAsc,     TLang::s_str_RPT_SortDesc,     TLang::s_str_RPT_SortPaneL,
        TLang::s_str_RPT_SortPaneR,   TLang::s_str_RPT_CmpList,      TLang::s_str_RPT_FTable,
        TLang::s_strFilespec,         TLang::v115_ViewDirPatterns_Intro3};
}

// ---------------------------------------------------------------- columns

TReportColumns TReportThread::LayoutColumns(uint32_t bits) {
    // Present columns are numbered in the order of the take calls, and an absent one keeps its
    // default. With only rcLeftSize set, the left name, extension and size get 0, 1 and 2, the
    // mark 3, the right name, extension and size 4, 5 and 6, and ColCount is 7. The order matters:
    // GetCell takes every column below ColMark as belonging to the left side.
    TReportColumns c;
    int32_t next = 0;
    auto take = [&](int32_t& col, bool present) {
        if (present) col = next++;
    };
    take(c.ColLeftName, true);
    take(c.ColLeftExt, true);
    take(c.ColLeftSize, bits & rcLeftSize);
    take(c.ColLeftDate, bits & rcLeftDate);
    take(c.ColLeftAttr, bits & rcLeftAttr);
    take(c.ColMark, true);
    take(c.ColRightName, true);
    take(c.ColRightExt, true);
    // Without rcRightOwn the right side repeats the choice made for the left, and the right-hand
    // bits are not looked at.
    const bool own = bits & rcRightOwn;
    take(c.ColRightSize, bits & (own ? rcRightSize : rcLeftSize));
    take(c.ColRightDate, bits & (own ? rcRightDate : rcLeftDate));
    take(c.ColRightAttr, bits & (own ? rcRightAttr : rcLeftAttr));
    c.ColCount = next;
    return c;
}

// ---------------------------------------------------------------- the run

TReportThread::TReportThread(TScanData* store, TReportJob job, HWND progressWnd, TReportSafeProgress& cells,
                             TReportSet* settings, TFileSystem& fs, std::shared_ptr<TJobControl> control)
    : TThread(std::move(control)), FStore(store), FJob(std::move(job)), FWnd(progressWnd), FCells(cells),
      FSettings(settings), FFS(fs) {}

namespace {
// Gives an empty text when the call fails or the value does not fit 16 characters with its
// terminator. Execute replaces an empty list separator by a comma but leaves an empty thousands
// separator as it is.
std::wstring LocaleText(LCTYPE what) {
    wchar_t text[16] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, what, text, 16) > 0 ? std::wstring(text) : std::wstring();
}
}  // namespace

// Each step runs only when the one before returned 0, and the first error is the one that stays in
// FErrorCode. Closing, clearing the rows and the last progress message follow in every case, also
// after an exception.
void TReportThread::Execute() {
    FStartTime = NowDateTime();
    FLastPublish = GetTickCount();
    FThousandSep = LocaleText(LOCALE_STHOUSAND);
    FListSep = LocaleText(LOCALE_SLIST);
    if (FListSep.empty()) FListSep = L",";
    FStoredLines = 0;
    // One line to store against none stored: until WriteReport sets the real number, the run
    // counts as short of its lines in the final test.
    FRowsToStore = 1;
    FPhase = rpFilter;
    PublishProgress();
    bool opened = false;
    try {
        DWORD code = OpenReportFile();
        opened = code == 0;
        if (code == 0) code = PrepareTable();
        if (code == 0) code = WriteReport();
        FErrorCode = static_cast<int32_t>(code);
    } catch (...) {
        LogException(L"TReportThread: the report failed");
        if (FErrorCode == 0) FErrorCode = ERROR_GEN_FAILURE;
    }
    if (opened) {
        // A stopped run is not complete, so its temporary file is discarded and an existing report
        // stays untouched.
        const bool complete = FErrorCode == 0 && !Terminated();
        const DWORD code = CloseReportFile(complete);
        if (FErrorCode == 0 && code) FErrorCode = static_cast<int32_t>(code);
    }
    FStore->ClearReportRows();
    // The stop is tested first, so a run that was stopped and also met an error ends as aborted,
    // not as failed.
    if (Terminated()) FPhase = rpAborted;
    else if (FErrorCode != 0 || FStoredLines < FRowsToStore) FPhase = rpFailed;
    else FPhase = rpSaved;
    PublishProgress();
}

void TReportThread::PublishProgress() {
    FLastPublish = GetTickCount();
    // The cells are written together on the main thread, so a reader there does not see a phase
    // from one moment with line counts from another.
    Synchronize([&] {
        FCells.StartTime = FStartTime;
        FCells.NowTime = NowDateTime();
        FCells.Phase = FPhase;
        FCells.StoredLines = FStoredLines;
        FCells.LinesToStore = FRowsToStore;
        FCells.ErrorCode = FErrorCode;
        // Before rpSaved the flag in the settings is left alone; from there on it is true only for
        // rpAborted.
        if (FSettings && FPhase >= rpSaved) FSettings->Aborted = FPhase == rpAborted;
        if (RealWindow(FWnd)) PostMessageW(FWnd, WM_ZANT_REPORTPROGRESS, 0, 0);
    });
}

// The report is written under a name of its own in the report's folder, and replaces the old
// report when it is complete. The name is the program's short temporary one, not the report's
// with a suffix: a report name that just fits the folder would not fit with one.
DWORD TReportThread::OpenReportFile() {
    const size_t slash = FJob.ReportPath.find_last_of(L'\\');
    // Keeps the trailing backslash: "D:\out\r.html" gives "D:\out\". A path without a backslash
    // gives an empty folder, and the temporary file then goes to the current directory, as the
    // report itself would.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : FJob.ReportPath.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTempPath = folder + ProgramTempName();
        // CREATE_NEW fails when the name is taken, so no existing file is overwritten. Only that
        // failure leads to another name, for at most 100 tries; any other error ends the attempt
        // at once.
        if (FFS.Open(FFile, FTempPath, GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN)) break;
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return code ? code : ERROR_OPEN_FAILED;
    }
    if (!FFile.Valid()) return ERROR_FILE_EXISTS;
    FBuffer.reset(new (std::nothrow) char[kBufferSize]);
    if (!FBuffer) {
        // Execute closes the file only when this method returned 0, so the file just created has
        // to be removed here.
        CloseReportFile(false);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    FBuffered = 0;
    FWriteError = 0;
    return 0;
}

// Drops the buffer without writing it, so with keep set Flush must have run before. WriteReport
// sees to that after its last line.
DWORD TReportThread::CloseReportFile(bool keep) {
    FBuffer.reset();
    FBuffered = 0;
    TSafeReplaceCalls calls;
    calls.Flush = [this] { return FFS.Flush(FFile); };
    calls.Close = [this] { return FFile.Close(); };
    calls.Move = [this](const std::wstring& from, const std::wstring& to) {
        // Replacing in the move itself means the old report need not be deleted first, and
        // write-through makes the call wait until the move has reached the disk.
        return FFS.Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    };
    calls.Delete = [this](const std::wstring& path) { FFS.Delete(path); };
    // Not kept: the new file goes, and what made it go was reported already.
    const DWORD code = SafeReplace(calls, FTempPath, FJob.ReportPath, keep ? 0 : ERROR_CANCELLED);
    return keep ? code : 0;
}

DWORD TReportThread::PrepareTable() {
    FPhase = rpFilter;
    PublishProgress();
    // With the include filter off, a pattern that lets all names through takes the place of
    // whatever the job carried. The job is the thread's own, so the change stays in this run.
    if (!FJob.UseInclude) FJob.Filter.Include = L"*.*";
    FJob.Filter.bUseExclude = FJob.UseExclude;
    FStore->ApplyFileFilter(FJob.Filter, 2, 1);
    FCols = LayoutColumns(FJob.ColumnBits);
    FPhase = rpRows;
    PublishProgress();
    return BuildReportRows();
}

DWORD TReportThread::BuildReportRows() {
    // The run controller starts no report while a job may change the store, and no such job
    // while a report runs: the rows can always be built.
    FStore->ClearReportRows();
    const bool content = (FJob.ComparisonRules & 0x20) != 0;
    // The comparison mode decides which of the two visibility choices counts for the general flag;
    // both are still handed to BuildRows.
    const int32_t item = content ? FJob.CntVisibilityFilterIndex : FJob.VisibilityFilterIndex;
    // The flag is false only inside the range of the active mode: 114 to 121 for content, 13 to 20
    // otherwise. Without content, 13 gives false while 12 and 21 give true.
    const bool general = content ? (item < 114 || item > 121) : (item < 13 || item > 20);
    return FStore->BuildRows(static_cast<uint8_t>(FJob.ComparisonRules), static_cast<uint8_t>(FJob.GridFlags),
                             FJob.Sort, SinglePair(), content, false, false, general, 2,
                             FJob.CntVisibilityFilterIndex, FJob.VisibilityFilterIndex);
}

DWORD TReportThread::WriteReport() {
    FPhase = rpWriting;
    // The number of rows is known only now that PrepareTable has built them, and it is published
    // before the first line is written so that progress has its total.
    FRowsToStore = RowCount();
    PublishProgress();
    if (FJob.HeaderBits & rhCsv) CsvReport();
    else if (SinglePair()) HtmlSinglePairReport();
    else HtmlPairsReport();
    // WriteLine returns nothing, so this last Flush does two jobs: it writes what is still
    // buffered and brings back the first write error of the whole run.
    const DWORD code = Flush();
    PublishProgress();
    return code;
}

// ---------------------------------------------------------------- output

void TReportThread::WriteLine(const std::wstring& text) {
    std::string line = WideToUtf8(text);
    line += "\r\n";
    // Flushing comes before either branch, so a long line written directly still lands behind the
    // lines buffered earlier. A line of exactly kBufferSize bytes still goes through the emptied
    // buffer.
    if (line.size() + FBuffered > kBufferSize) Flush();
    if (line.size() > kBufferSize) {
        // Longer than the whole buffer: straight to the file.
        if (FWriteError == 0) FWriteError = WriteBytes(line.data(), line.size());
    } else {
        memcpy(FBuffer.get() + FBuffered, line.data(), line.size());
        FBuffered += line.size();
    }
    // Counts lines handed over, also after a failed write; such a run ends as failed through its
    // error code, not through this count.
    ++FStoredLines;
}

// A write may take fewer bytes than offered, so the loop goes on behind those taken: of 10 bytes
// with 4 done, the last 6 are offered again.
DWORD TReportThread::WriteBytes(const char* p, size_t n) {
    while (n > 0) {
        DWORD done = 0;
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(n, kBufferSize));
        if (!FFS.Write(FFile, p, piece, done)) return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        // A write that succeeds with 0 bytes would otherwise repeat forever.
        if (done == 0) return ERROR_WRITE_FAULT;
        p += done;
        n -= done;
    }
    return 0;
}

DWORD TReportThread::Flush() {
    // After a failed write nothing more goes to the file; the run ends as failed.
    if (FBuffered > 0 && FWriteError == 0) FWriteError = WriteBytes(FBuffer.get(), FBuffered);
    // Emptied even after an error, because WriteLine counts on having the whole buffer free after
    // a Flush.
    FBuffered = 0;
    // Progress is tied to flushing and held to one message in 200 ms. The unsigned difference
    // stays right when the tick count wraps around.
    if (GetTickCount() - FLastPublish > 200) PublishProgress();
    CheckPause();
    return FWriteError;
}

// ---------------------------------------------------------------- cells

std::wstring TReportThread::Title(int32_t col) const {
    const TReportColumns& c = FCols;
    std::wstring t;
    if (col == c.ColLeftName || col == c.ColRightName) t = T(TLang::SGcolumn_Name);
    else if (col == c.ColLeftExt || col == c.ColRightExt) t = T(TLang::SGcolumn_Ext);
    else if (col == c.ColLeftSize || col == c.ColRightSize) t = T(TLang::SGcolumn_Size);
    else if (col == c.ColLeftDate || col == c.ColRightDate) t = T(TLang::SGcolumn_Date);
    else if (col == c.ColLeftAttr || col == c.ColRightAttr) t = T(TLang::SGcolumn_Attr);
    else if (col == c.ColMark) t = T(TLang::SGcolumn_M);
    else return L"???";
    // The sort keys do not follow the column order: 2 is the date and 3 the size.
    // GetContentDescription uses the same numbers.
    const int32_t key = FJob.Sort.Column;
    const bool sorted = (key == 0 && (col == c.ColLeftName || col == c.ColRightName)) ||
                        (key == 1 && (col == c.ColLeftExt || col == c.ColRightExt)) ||
                        (key == 2 && (col == c.ColLeftDate || col == c.ColRightDate)) ||
                        (key == 3 && (col == c.ColLeftSize || col == c.ColRightSize));
    // The star goes on the sorted column's title on both sides, whichever side the sort is based
    // on.
    return sorted ? L"*" + t : t;
}

// An index out of range, such as the -1 FolderText passes for an unknown folder, gives an empty
// text.
std::wstring TReportThread::PairLeft(int32_t pair) const {
    return pair >= 0 && static_cast<size_t>(pair) < FJob.Pairs.size() ? FJob.Pairs[pair].LeftFull : std::wstring();
}

std::wstring TReportThread::PairRight(int32_t pair) const {
    return pair >= 0 && static_cast<size_t>(pair) < FJob.Pairs.size() ? FJob.Pairs[pair].RightFull : std::wstring();
}

std::wstring TReportThread::FolderText(const TCmpRowItem& r, bool left) const {
    const int32_t dir = left ? r.LeftDir : r.RightDir;
    // A side that has the folder shows its real path. Otherwise the pair's root on that side is
    // followed by the relative path in brackets: root "E:\b\" and path "sub" give "E:\b\[sub]".
    if (dir >= 0) return FStore->GetDirFullPath(dir);
    const TStoreView v = ViewOf(*FStore);
    const int32_t pair = v.ValidDir(r.Dir) ? v.Dirs[r.Dir].PairIndex : -1;
    return (left ? PairLeft(pair) : PairRight(pair)) + L"[" + FStore->GetDirRelPath(r.Dir) + L"]";
}

// Row 0 holds the column titles, which are returned without HTML escaping even when html is set.
// Other rows are either folder rows or file rows, and a file row's cell depends on the column and
// its side.
TReportThread::TCell TReportThread::GetCell(int32_t col, int32_t row, bool html) const {
    TCell cell;
    if (row == 0) {
        cell.Text = Title(col);
        return cell;
    }
    const TCmpRowItem& r = Row(row);
    const TReportColumns& c = FCols;
    if (IsHeader(r)) {
        // Folder is set for every cell of the row, but only two carry text: the left name column,
        // and the column just after the right name, which is the right extension.
        cell.Folder = true;
        if (col == c.ColLeftName) cell.Text = FolderText(r, true);
        else if (col == c.ColRightName + 1) cell.Text = FolderText(r, false);
        return cell;
    }
    if (col == c.ColMark) {
        switch (r.Mark) {
        case mkNone: cell.Text = L" "; break;
        case mkLeftToRight: cell.Text = html ? L"&gt;" : L">"; break;
        case mkRightToLeft: cell.Text = html ? L"&lt;" : L"<"; break;
        case mkEqual: cell.Text = L"="; break;
        case mkEqualContent: cell.Text = T(TLang::c_str_RPT_FullEqual); break;
        case mkNoneContentEqual: cell.Text = T(TLang::c_str_RPT_EqualContent); break;
        case mkNoneContentDiffer: cell.Text = T(TLang::c_str_RPT_DifferentContent); break;
        default: break;
        }
        // Both this range and the test below rest on the order of the mark values, so a new mark
        // must be placed with care.
        cell.Equal = r.Mark >= mkEqual && r.Mark <= mkNoneContentDiffer;
        // The arrows were already written in escaped form above; only the marks from
        // mkEqualContent on, whose words come from the language texts, still need it.
        if (html && r.Mark >= mkEqualContent) cell.Text = HtmlText(cell.Text);
        return cell;
    }
    const bool left = col < c.ColMark;
    const TStoreView v = ViewOf(*FStore);
    const TCmpFileItem* f = FileOfRow(v, r, left);
    // A row without a file on this side leaves the cell empty and not marked equal.
    if (!f) return cell;
    const uint16_t flags = r.Flags;
    if (col == c.ColLeftName || col == c.ColRightName || col == c.ColLeftExt || col == c.ColRightExt) {
        // NameLength counts bytes and a UTF-16 unit has two, so 16 bytes are 8 characters.
        const std::wstring name(v.FileName(*f), f->NameLength / 2);
        const bool isName = col == c.ColLeftName || col == c.ColRightName;
        cell.Text = isName ? StripFileExt(name) : ExtractExtNoDot(name);
        cell.Equal = (flags & cfPaired) != 0;
    } else if (col == c.ColLeftSize || col == c.ColRightSize) {
        cell.Text = FormatInt64Sep(static_cast<int64_t>(f->Size), FThousandSep);
        cell.Equal = (flags & cfSameSize) != 0;
    } else if (col == c.ColLeftDate || col == c.ColRightDate) {
        cell.Text = FileTimeToText(f->WriteTime);
        // Identical times always count as equal. The two looser matches count only when the
        // comparison rules of the job allow them, so the same row flags can give different results
        // in two reports.
        cell.Equal = (flags & cfSameTime) || ((flags & cfTime2s) && (FJob.ComparisonRules & crTime2s)) ||
                     ((flags & cfTimeHour) && (FJob.ComparisonRules & crTimezone));
    } else if (col == c.ColLeftAttr || col == c.ColRightAttr) {
        const DWORD a = f->Attributes;
        // Four fixed places, with a dash for an attribute not set: archive and read-only together
        // give "a-r-".
        cell.Text = {a & FILE_ATTRIBUTE_ARCHIVE ? L'a' : L'-', a & FILE_ATTRIBUTE_HIDDEN ? L'h' : L'-',
                     a & FILE_ATTRIBUTE_READONLY ? L'r' : L'-', a & FILE_ATTRIBUTE_SYSTEM ? L's' : L'-'};
        cell.Equal = (flags & cfSameAttr) != 0;
    } else {
        cell.Text = L"???";
        return cell;
    }
    // Sizes need this as well as names: the thousands separator comes from the user's locale and
    // can be an apostrophe.
    if (html) cell.Text = HtmlText(cell.Text);
    return cell;
}

// ---------------------------------------------------------------- header block texts

void TReportThread::GetFileTotals(std::wstring& left, std::wstring& right, std::wstring& equal) const {
    TCmpStats l, r;
    // The totals cover the rows of the report, not the whole store, so they must be taken before
    // Execute clears those rows.
    FStore->CalcListStats(FStore->lstReport, l, r);
    auto text = [&](int32_t count, uint64_t bytes, TLang none) {
        if (count <= 0) return T(none);
        const std::wstring n = FormatInt64Thousands(count, FThousandSep);
        // Up to 1024 the size is given in bytes; above that it is divided by 1024 and rounded
        // down, so 1025 and 2047 both show as 1.
        if (bytes <= 1024)
            return FormatLang(T(TLang::StatusSG_filesb), {FormatInt64Thousands(static_cast<int64_t>(bytes), FThousandSep), n});
        return FormatLang(T(TLang::StatusSG_filesKb),
                          {FormatInt64Thousands(static_cast<int64_t>(bytes / 1024), FThousandSep), n});
    };
    left = text(l.FileCount, l.FileBytes, TLang::c_str_RPT_NoFiles);
    right = text(r.FileCount, r.FileBytes, TLang::c_str_RPT_NoFiles);
    // The equal files are taken from the left side's figures alone.
    equal = text(l.EqualCount, l.EqualBytes, TLang::c_str_RPT_NoEqualFiles);
}

void TReportThread::GetDirTotals(std::wstring& left, std::wstring& right, std::wstring& equal) const {
    const TStoreView v = ViewOf(*FStore);
    int64_t l = 0, r = 0, e = 0;
    for (const TCmpRowItem& row : FStore->lstReport) {
        if (!IsHeader(row) || !v.ValidDir(row.Dir)) continue;
        const TCmpDirItem& d = v.Dirs[row.Dir];
        // A paired folder counts on both sides and as equal. One paired folder and one found only
        // on side 0 give 2 left, 1 right and 1 equal.
        if (d.Paired) ++l, ++r, ++e;
        else if (d.Side == 0) ++l;
        else ++r;
    }
    auto text = [&](int64_t n) {
        if (n == 0) return T(TLang::c_str_RPT_NoSubdirs);
        if (n == 1) return T(TLang::c_str_RPT_OneSubdir);
        return FormatLang(T(TLang::c_str_RPT_NumberSubdirs), {FormatInt64Thousands(n, FThousandSep)});
    };
    left = text(l);
    right = text(r);
    equal = text(e);
}

void TReportThread::GetContentDescription(std::wstring& content, std::wstring& sort) const {
    const uint32_t g = FJob.GridFlags;
    std::wstring kinds;
    const std::pair<uint32_t, TLang> parts[] = {{rgFromLeft, TLang::c_str_RPT_FLeft},
                                                {rgEqual, TLang::c_str_RPT_Equal},
                                                {rgFromRight, TLang::c_str_RPT_FRight},
                                                {rgSingles, TLang::c_str_RPT_Single},
                                                {rgDuplicates, TLang::c_str_RPT_Duplicate}};
    for (const auto& [bit, text] : parts)
        if (g & bit) kinds += T(text);
    // With none of the five kinds chosen a text of its own is used, so the list never appears as
    // an introduction with nothing behind it.
    content = kinds.empty() ? T(TLang::c_str_RPT_NoIncludeFiles) : T(TLang::c_str_RPT_IncludeFiles) + kinds;
    const bool inc = g & rgInclude, exc = g & rgExclude;
    const TFileFilter& f = FJob.Filter;
    if (!inc && !exc) content += T(TLang::s_str_RPT_NotUseFilter);
    else if (inc && exc) content += T(TLang::s_str_RPT_UseFilter) + f.Include + L" (" + f.Exclude + L")";
    else if (exc) content += T(TLang::s_str_RPT_UseFilter) + L"(" + f.Exclude + L")";
    else content += T(TLang::s_str_RPT_UseFilter) + f.Include;

    sort = T(TLang::s_str_RPT_FSort);
    // An unknown column adds no name, but the direction and the pane are still appended.
    switch (FJob.Sort.Column) {
    case 0: sort += T(TLang::s_str_RPT_SortName); break;
    case 1: sort += T(TLang::s_str_RPT_SortExt); break;
    case 3: sort += T(TLang::s_str_RPT_SortSize); break;
    case 2: sort += T(TLang::s_str_RPT_SortDate); break;
    default: break;
    }
    sort += T(FJob.Sort.Ascending ? TLang::s_str_RPT_SortAsc : TLang::s_str_RPT_SortDesc);
    sort += T(FJob.Sort.LeftSide ? TLang::s_str_RPT_SortPaneL : TLang::s_str_RPT_SortPaneR);
}

std::wstring TReportThread::PatternList() const {
    std::wstring text = T(TLang::v115_ViewDirPatterns_Intro3);
    for (const std::wstring& p : FJob.ExcludePatterns) text += L" " + p + L";";
    // Takes off the last semicolon: patterns a and b end up as " a; b" behind the introduction.
    // With no patterns there is none to remove, and the introduction would lose its last
    // character.
    if (!FJob.ExcludePatterns.empty()) text.pop_back();
    return text;
}

std::wstring ReportDateTimeText(double value) {
    SYSTEMTIME st;
    if (!DateTimeToSystemTime(value, st)) return L"??";
    wchar_t date[64] = {};
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"d MMM yyyy", date, 64)) return L"??";
    wchar_t time[16];
    swprintf(time, 16, L" %02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    return std::wstring(date) + time;
}

std::wstring TReportThread::CompareDateText() const { return ReportDateTimeText(FJob.CompareEndTime); }

std::wstring TReportThread::CompareDurationText() const {
    // Both times are day numbers, so their difference is the duration in days that FormatDuration
    // takes.
    return FormatDuration(DurationHours | DurationMinutes | DurationSeconds | DurationMilliseconds,
                          FJob.CompareEndTime - FJob.CompareStartTime);
}

// ---------------------------------------------------------------- watcher

TRunReportThread::TRunReportThread(std::unique_ptr<TReportThread> worker, std::shared_ptr<TJobState> state,
                                   HWND progressWnd)
    : TWatcherThread(std::move(worker), std::move(state), progressWnd, WM_ZANT_REPORTDONE, 0, 0, L"TReportThread") {}
