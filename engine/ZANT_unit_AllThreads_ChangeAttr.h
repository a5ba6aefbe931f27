// The attribute-change job: a worker that gives the selected files of the comparison table new
// attributes and, optionally, new time stamps, and reports to the progress window; its error
// questions go to the main window, which answers with the question dialog's result.
#pragma once

#include "base/BKM_unit_Thread.h"
#include "core/ZANT_unit_Constants.h"
#include "core/ZANT_unit_Language.h"
#include "engine/ZANT_unit_FileOps.h"
#include "engine/ZANT_unit_Messages.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TScanData;

// wParam codes of WM_ZANT_CHANGEATTR besides the end message.
enum : WPARAM {
    CHANGEATTR_PROGRESS = 1,   // posted to the progress window, lParam 2
    CHANGEATTR_QUESTION = 20,  // sent to the main window; the result is the answer
};

// Failing steps of one file.
enum : uint32_t {
    caeReadAttributes = 41,
    caeClearAttributes = 42,
    caeOpenFile = 43,
    caeReadTimes = 44,
    caeWriteTimes = 45,
    caeCloseFile = 46,
    caeSetAttributes = 47,
};

// Whether the set asks for any time to be changed: absolute times with a time chosen, or a
// shift other than 0 with a time chosen.
bool ChangeAttrTimesToChange(const TChangeAttrSet& set);
// The attributes a file with `old` gets; FILE_ATTRIBUTE_NORMAL when nothing is left.
DWORD ChangeAttrNewAttributes(const TChangeAttrSet& set, DWORD old);
// A UTC file time moved by a number of days in local time (so a shift over a change of daylight
// saving keeps the clock time). False when the time cannot be converted either way.
bool ShiftFileTimeLocal(const FILETIME& utc, double days, FILETIME& out);

class TChangeAttrThread : public TThread {
public:
    // The set is copied; the store's rows and selection are read while the job runs. The
    // caption text (s_ErrChangeAttr) is copied by the caller on the main thread. The cells are
    // written only on the main thread and must outlive the job.
    // skipAllErrors: every failure is skipped without a question.
    TChangeAttrThread(TScanData* store, const TChangeAttrSet& set, HWND mainWnd, HWND progressWnd,
                      TCopySafeProgress& cells, std::wstring errorCaption, bool skipAllErrors,
                      TFileSystem& fs = DefaultFileSystem(), std::shared_ptr<TJobControl> control = nullptr);
    ~TChangeAttrThread() override { StopAndWait(); }

    uint32_t FilesHandled() const { return FHandled; }

    // The full path of the next selected file of the chosen sides; empty when none is left.
    std::wstring NextFile();

protected:
    void Execute() override;

private:
    void ChangeOneFile(const std::wstring& path);
    // Open, read, write and close for the new times; true when the file goes on.
    bool ChangeTimes(const std::wstring& path);
    // Runs a step until it succeeds or the answer ends it; true when the file goes on.
    template <class Fn> bool RunStep(uint32_t kind, const std::wstring& path, Fn step);
    // On the main thread: the answer to a failure, or a skip without a question.
    int AskError(uint32_t kind, DWORD code, const std::wstring& path);
    bool NewTimes(const FILETIME (&old)[3], FILETIME (&out)[3]) const;
    void PublishProgress();

    TScanData* FStore;
    TChangeAttrSet FSet;
    HWND FMainWnd;
    HWND FProgressWnd;
    TCopySafeProgress& FCells;
    TFileSystem& FFS;
    std::wstring FCaption;
    bool FTimes;

    int32_t FRow = 1;  // grid row to look at next (1-based); -1 when done
    bool FRevisit = false;
    uint32_t FHandled = 0;
    std::wstring FCurrentText;
    DWORD FLastPublish = 0;
    bool FSkipAll;
    std::vector<DWORD> FSkippedCodes;
};
