// The comparison report: a worker that turns the rows of the last comparison into an HTML page
// (one folder pair or several) or a CSV text, and its watcher, whose end message goes to the
// report's progress window.
//
// The report is written to a new file in the report's folder that replaces the old report only
// when it is complete: an aborted or failed report leaves the old file as it was. Every text that
// goes into HTML is escaped; a CSV field that holds the separator, a quote or a line break is
// quoted.
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Thread.h"
#include "core/ZANT_unit_Constants.h"
#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_CmpList.h"
#include "engine/ZANT_unit_FileSystem.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Phases of a run, as its progress cells show them.
enum : int32_t {
    rpFilter = 1,   // applying the file filter
    rpRows = 2,     // building the report rows
    rpWriting = 3,
    rpSaved = 7,
    rpAborted = 8,
    rpFailed = 9,
};

// Bits of the report's settings words.
enum : uint32_t {
    // header block
    rhDate = 0x01,
    rhContent = 0x02,
    rhSubdirs = 0x04,
    rhFiles = 0x08,
    rhCsv = 0x400,
    // rows
    rgFromLeft = 0x01,
    rgFromRight = 0x02,
    rgEqual = 0x04,
    rgDuplicates = 0x08,
    rgSingles = 0x10,
    rgInclude = 0x20,
    rgExclude = 0x100,
    // columns
    rcRightOwn = 0x01,  // the right side has its own choice of the optional columns
    rcLeftSize = 0x02,
    rcLeftDate = 0x04,
    rcLeftAttr = 0x08,
    rcRightSize = 0x10,
    rcRightDate = 0x20,
    rcRightAttr = 0x40,
};

// Written only on the main thread (by the worker's publisher), read by the progress window.
struct TReportSafeProgress {
    double StartTime = 0;  // local date-times
    double NowTime = 0;
    int32_t Phase = 0;
    int32_t StoredLines = 0;
    int32_t LinesToStore = 0;
    int32_t ErrorCode = 0;
    void Reset() { *this = TReportSafeProgress{}; }
};

// Indexes of the report's columns, -1 for an absent one.
struct TReportColumns {
    int32_t ColCount = 0;
    int32_t ColLeftName = -1, ColLeftExt = -1, ColLeftSize = -1, ColLeftDate = -1, ColLeftAttr = -1;
    int32_t ColMark = -1;
    int32_t ColRightName = -1, ColRightExt = -1, ColRightSize = -1, ColRightDate = -1, ColRightAttr = -1;
};

// Everything the worker reads besides the store, taken on the main thread when the job starts.
struct TReportJob {
    std::wstring ReportPath;
    bool UseInclude = false;
    bool UseExclude = false;
    std::wstring HeaderCss, DirectoriesCss, FilesLCss, FilesRCss, EqualFilesCss;
    TFileFilter Filter;
    uint32_t HeaderBits = 0;   // ReportHeaderContainer
    uint32_t GridFlags = 0;    // ReportGridFlags
    uint32_t ColumnBits = 0;   // ReportCompareContainer
    TTableSort Sort;           // the report sort
    uint32_t ComparisonRules = 0;
    int32_t VisibilityFilterIndex = 0;
    int32_t CntVisibilityFilterIndex = 0;
    // The compared roots (expanded, with their trailing backslash) and the folder exclusion
    // patterns of the last comparison.
    struct TPair {
        std::wstring LeftFull, RightFull;
    };
    std::vector<TPair> Pairs;
    std::vector<std::wstring> ExcludePatterns;
    double CompareStartTime = 0;  // local date-times
    double CompareEndTime = 0;
    std::wstring ProgramName;     // name and version for the credit line
    TLangTexts Texts;

    // The pairs and patterns of a comparison's settings.
    void TakeScanSet(const TScanSet& set);
    // Copies the report's texts from the language table. Main thread only.
    void TakeTexts();
};

class TReportThread : public TThread {
public:
    // The store is read (and its report rows and report filter bits written) while the job runs;
    // the cells are written only on the main thread and must outlive the job, as must the
    // settings record, whose Aborted flag the run sets at its end.
    TReportThread(TScanData* store, TReportJob job, HWND progressWnd, TReportSafeProgress& cells,
                  TReportSet* settings = nullptr, TFileSystem& fs = DefaultFileSystem(),
                  std::shared_ptr<TJobControl> control = nullptr);
    ~TReportThread() override { StopAndWait(); }

    static constexpr uint32_t kBufferSize = 0x80000;

    static TReportColumns LayoutColumns(uint32_t columnBits);

    int32_t Phase() const { return FPhase; }
    int32_t ErrorCode() const { return FErrorCode; }
    int32_t StoredLines() const { return FStoredLines; }
    int32_t RowsToStore() const { return FRowsToStore; }
    const TReportColumns& Columns() const { return FCols; }

protected:
    void Execute() override;

private:
    struct TCell {
        std::wstring Text;
        bool Equal = false;
        bool Folder = false;
    };

    DWORD OpenReportFile();
    // Closes the new file and puts it in the report's place when the run is complete; removes it
    // otherwise. Returns the code of a failed close or replacement.
    DWORD CloseReportFile(bool keep);
    DWORD PrepareTable();
    DWORD BuildReportRows();
    DWORD WriteReport();
    void PublishProgress();

    // -- output
    void WriteLine(const std::wstring& text);
    DWORD Flush();
    DWORD WriteBytes(const char* p, size_t n);

    // -- texts
    const std::wstring& T(TLang id) const { return FJob.Texts[id]; }
    // Row 0 is the header; rows 1..n are the report rows.
    TCell GetCell(int32_t col, int32_t row, bool html) const;
    std::wstring Title(int32_t col) const;
    // A folder row's text of one side: its full path, or the pair's root with the relative path in
    // brackets when the folder is on the other side only.
    std::wstring FolderText(const TCmpRowItem& r, bool left) const;
    std::wstring PairLeft(int32_t pair) const;
    std::wstring PairRight(int32_t pair) const;
    void GetFileTotals(std::wstring& left, std::wstring& right, std::wstring& equal) const;
    void GetDirTotals(std::wstring& left, std::wstring& right, std::wstring& equal) const;
    // The folder totals, then the file totals, as far as the header bits ask for them.
    using TTotalsWriter = std::function<void(TLang title, const std::wstring& left, const std::wstring& right,
                                             const std::wstring& equal)>;
    void ForEachTotals(const TTotalsWriter& write) const;
    void GetContentDescription(std::wstring& content, std::wstring& sort) const;
    std::wstring PatternList() const;
    std::wstring CompareDateText() const;
    std::wstring CompareDurationText() const;
    const TCmpRowItem& Row(int32_t row) const { return FStore->lstReport[static_cast<uint32_t>(row - 1)]; }
    int32_t RowCount() const { return static_cast<int32_t>(FStore->lstReport.Count()); }
    bool SinglePair() const { return FJob.Pairs.size() == 1; }

    // -- formats
    void CsvReport();
    void WriteCsvHeaderLine(const std::wstring& text);
    void HtmlSinglePairReport();
    void HtmlPairsReport();
    void WriteHtmlHead();
    void WriteHtmlColumns();
    void WriteHtmlTitleRow();
    std::wstring HtmlHeading(int32_t span, const std::wstring& text) const;
    std::wstring HtmlFileRow(int32_t row) const;

    TScanData* FStore;
    TReportJob FJob;
    HWND FWnd;
    TReportSafeProgress& FCells;
    TReportSet* FSettings;
    TFileSystem& FFS;
    TReportColumns FCols;
    std::wstring FThousandSep;
    std::wstring FListSep;

    double FStartTime = 0;
    int32_t FPhase = 0;
    int32_t FRowsToStore = 0;
    int32_t FStoredLines = 0;
    int32_t FErrorCode = 0;
    DWORD FLastPublish = 0;

    TFileHandle FFile;
    std::wstring FTempPath;
    std::unique_ptr<char[]> FBuffer;
    size_t FBuffered = 0;
    DWORD FWriteError = 0;  // the first failed write; nothing more is written after it
};

// Starts the writer, waits for it, frees it and posts WM_ZANT_REPORTDONE (0, 0) to the progress
// window, also when the writer ended by an exception.
class TRunReportThread : public TWatcherThread {
public:
    TRunReportThread(std::unique_ptr<TReportThread> worker, std::shared_ptr<TJobState> state, HWND progressWnd);
};

// A local date-time as "5 Mar 2019 14:03:22".
std::wstring ReportDateTimeText(double localDateTime);
// Escapes & < > " ' for HTML text.
std::wstring HtmlText(const std::wstring& text);
// A CSS declaration text without what could end its rule or the style block.
std::wstring CssText(const std::wstring& text);
// The text in double quotes, inner quotes doubled.
std::wstring CsvQuoted(const std::wstring& text);
// The field as is, or in double quotes (inner quotes doubled) when it holds a character of the
// separator, a quote, CR or LF.
std::wstring CsvField(const std::wstring& text, const std::wstring& separator);
