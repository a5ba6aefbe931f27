// The file operations worker's per-file steps (copy one file, decide about an existing target,
// delete one file, create a folder chain) over a thin file-system layer, and the progress and
// question cells that the worker shares with the windows.
//
// Every file-system call of the steps goes through TFileSystem (engine/ZANT_unit_FileSystem.h).
#pragma once

#include "engine/ZANT_unit_FileSystem.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// ---- Progress and question cells ----

// Lives as long as the process: the worker's publish step and the windows address the same cells.
class TCopySafeProgress {
public:
    virtual ~TCopySafeProgress() = default;
    // Zeroes the counters and empties the three progress texts; DeleteDirty, ShownStamp and the
    // question cells stay.
    void Reset();

    int32_t FilesToCopy = 0;
    int64_t BytesToCopy = 0;
    int32_t FilesCopied = 0;
    int64_t BytesCopied = 0;
    int32_t CopyErrors = 0;
    int64_t CopyErrorBytes = 0;
    int64_t CurrentDone = 0;
    int64_t CurrentSize = 0;
    int32_t FilesToDelete = 0;
    int64_t BytesToDelete = 0;
    int32_t FilesDeleted = 0;
    int64_t BytesDeleted = 0;
    int32_t DeleteErrors = 0;
    int64_t DeleteErrorBytes = 0;
    int32_t DeleteDirty = 0;
    // The operation worker's last update in place here: its updates reach the main thread without
    // waiting, so one that comes after a newer one is passed over. Never reset, as stamps only grow.
    uint64_t ShownStamp = 0;
    // Updates still on their way look here first, so they leave cells that are gone alone.
    const std::shared_ptr<const int> Alive = std::make_shared<const int>(0);
    std::wstring CopyFromText;
    std::wstring CopyToText;
    std::wstring CurrentFileText;
    int32_t QuestionMode = 0;
    int32_t QuestionError = 0;
    std::wstring QuestionCaption;
    std::wstring QuestionText1;
    std::wstring QuestionText2;
    std::wstring QuestionText3;
    std::wstring QuestionText4;
};

// ---- Per-file steps ----

// Answers of the question dialog (its modal results).
enum TOpAnswer : int {
    oaAbort = 2, oaSkipAll = 3, oaAutorename = 4, oaIgnore = 5, oaRetry = 6, oaSkip = 7,
    oaSkipThisType = 9, oaIgnoreThisType = 10,
    // the same results under their overwrite-question captions
    oaCancel = 2, oaAutorenameAll = 3, oaYesAllOlder = 5, oaYes = 6, oaNo = 7, oaNoToAll = 9, oaYesToAll = 10,
};

enum TOverwriteMode : int32_t { omSkip = 1, omAutoRename = 2, omOverwrite = 3, omAsk = 4 };

// Counters of one run, published into TCopySafeProgress.
struct TOpCounters {
    int32_t FilesToCopy = 0, FilesHandled = 0;
    int64_t BytesToCopy = 0, BytesCopied = 0, CurrentDone = 0, CurrentSize = 0;
    int32_t FilesToDelete = 0, FilesProcessed = 0;
    int64_t BytesToDelete = 0, BytesProcessed = 0;
};

// What the steps need from the worker around them.
struct TOpHost {
    // Fills nothing itself: the steps have filled the question cells. lParam 0 copy, 1 delete.
    std::function<int(int lParam)> Ask;
    // Publishes the progress; `throttled` publishes only after more than 100 ms.
    std::function<void(bool throttled)> Publish;
    // Waits while paused; false when the run is to stop.
    std::function<bool()> CheckPause;
    std::function<bool()> Terminated;
    std::function<void()> RequestTerminate;
    std::function<void(const std::wstring& line)> LogFull;
};

// Texts the steps put into questions and log lines (copied from the language table at the start).
struct TOpTexts {
    std::wstring FileCopyError = L"File copy error";
    std::wstring FileDeleteError = L"Error file delete ";
    std::wstring HiddenSystem = L"has either the attribute HIDDEN or SYSTEM!";
    std::wstring ReadOnly = L"is READ ONLY!";
    std::wstring CantDelete = L"Can't delete file!";
    std::wstring Bytes = L" bytes, ";
    std::wstring Version = L" version ";
    std::wstring OkFolderCreating = L"%s - Ok Folder creating:";
    std::wstring ErrorFolderCreating = L"%s - error Folder creating:";
};

// One file to copy.
struct TCopyItem {
    std::wstring SourceFolder, TargetFolder;  // with trailing backslashes
    std::wstring Name;                        // out: the name used (auto-rename)
    int64_t Size = 0;                         // in: from the comparison; out: the size copied
    FILETIME ComparedWriteTime{};             // last-write time of the compared source record
    bool ContentEqual = false;                // the plan row marks the contents as equal
    // The comparison found no target: a safe copy looks it up no more (the final move checks).
    bool TargetAbsent = false;
    // The caller's number for this file, told back when a later copy of the run would replace
    // what this one wrote.
    uint64_t Ref = 0;
};

struct TCopyResult {
    DWORD Code = 0;            // 0: copied or skipped by rule
    int32_t Rule = 0;          // 1 skipped, 2 copied under a new name, else copied
    bool ConcernsSource = false;
    int32_t FailedKind = 0;    // the error kind of the failure, 0 when none
    // The temporary file of a failed safe copy that could not be removed, and why.
    std::wstring TempLeft;
    DWORD TempCode = 0;
    // The target holds what an earlier copy of this run wrote (the one numbered WrittenBy): it
    // is not replaced by a rule, only on the answer to a question about it, and the copy fails
    // with ERROR_ALREADY_EXISTS.
    bool WrittenInRun = false;
    uint64_t WrittenBy = 0;
};

// Local date and time in the system's short-date and long-time format.
std::wstring NowLogTimeText();

class TFileOpSteps {
public:
    TFileOpSteps(TFileSystem& fs, TOpHost host, TCopySafeProgress& cells, TOpTexts texts = {});

    // Settings of the run.
    int32_t RunRule = omAsk;
    bool SafeCopy = true;
    bool ContentCompare = false;
    bool UseRecycleBin = false;

    // Answer memories of one phase.
    int32_t FileRule = omAsk;
    bool OnlyIfNewer = false;
    bool OverwriteYesAll[2] = {false, false};  // [0] hidden/system, [1] read-only
    bool OverwriteNoAll[2] = {false, false};
    bool DeleteYesAll[2] = {false, false};
    bool DeleteNoAll[2] = {false, false};
    bool DeleteYesOnce[2] = {false, false};
    bool SkipAllErrors = false;
    std::vector<DWORD> SkippedCodes;
    std::vector<std::pair<int32_t, DWORD>> IgnoredErrors;
    // Clears every answer memory (the phase start presets what it needs afterwards).
    void ClearAnswers();

    TOpCounters Counters;
    std::wstring CurrentCopyFrom, CurrentCopyTo, CurrentDeleteText;
    std::vector<std::pair<std::wstring, std::wstring>> FolderTimePairs;

    TCopyResult CopyOneFile(TCopyItem& item);
    // out: overwrite; returns the rule applied (1 skipped, 2 new name in `name`, 3 overwrite).
    int32_t ResolveExistingTarget(const std::wstring& targetFolder, std::wstring& name,
                                  const std::wstring& sourcePath, const BY_HANDLE_FILE_INFORMATION& source,
                                  bool& overwrite);
    // 0 when deleted or declined (skipped := true), else the Windows error code. size in/out.
    DWORD DeleteOneFile(const std::wstring& path, int64_t& size, bool& skipped);
    // Of names deleted from folder (with its trailing backslash), the positions of those it still
    // lists. Under Wine a delete can answer success and leave the file (one that another program
    // holds open, or that the host made immutable), and a lookup of a name that is gone reads the
    // whole folder: so the deletes of a folder are made sure of by one listing after them.
    std::vector<size_t> StillThere(const std::wstring& folder, const std::vector<std::wstring>& names);
    void CreateFolderChain(const std::wstring& root, const std::wstring& relative, const std::wstring& sourceFolder);

private:
    // One file's copy, as its steps: open the source, decide about the target, create the
    // temporary file (or open the target), copy the data, set times and attributes, replace
    // the target, and clean up what a failed copy wrote.
    struct TCopyJob;
    void Fail(TCopyJob& j, int32_t kind, DWORD code, bool concernsSource);
    void Abort(TCopyJob& j);
    // Runs a step until it succeeds, is ignored or is skipped; false when the file is to end.
    bool RunStep(TCopyJob& j, int32_t kind, bool concernsSource, const std::wstring& file,
                 const std::function<bool()>& call);
    bool OpenSource(TCopyJob& j);
    bool DecideTarget(TCopyJob& j);
    bool ResolveTarget(TCopyJob& j);
    bool ClearTarget(TCopyJob& j);
    void RestoreTarget(TCopyJob& j);
    bool CreateWritten(TCopyJob& j);
    void CopyData(TCopyJob& j);
    bool WriteBlock(TCopyJob& j, DWORD got, int& zeroCodeFailures);
    void SetTimesAndAttributes(TCopyJob& j);
    bool ReplaceTarget(TCopyJob& j);
    void DropWritten(TCopyJob& j);
    void CopySteps(TCopyJob& j);

    // The answer to a failing copy step: true retry; otherwise proceed says skip or ignore.
    bool AskCopyError(int32_t kind, DWORD code, const std::wstring& file, bool& proceed);
    bool AskDeleteError(int32_t kind, DWORD code, const std::wstring& path);
    // The protected-target question of class 0 or 1; true to overwrite.
    bool ProtectedTarget(int cls, const std::wstring& path);
    int ProtectedDelete(int cls, const std::wstring& path);  // 1 delete, 0 skip
    std::wstring DetailLine(const std::wstring& path, int64_t size, const FILETIME& write);
    bool ClearAttributes(const std::wstring& path);
    // The attributes of folder + name, INVALID_FILE_ATTRIBUTES when it does not exist; unchecked
    // is set when only the folder's listing said it does not, so that the final move must check.
    DWORD TargetAttributes(const std::wstring& folder, const std::wstring& name, bool& unchecked);
    void NoteTargetName(const std::wstring& folder, const std::wstring& name);

    TFileSystem& FFS;
    TOpHost FHost;
    TCopySafeProgress& FCells;
    TOpTexts FTexts;
    std::vector<char> FBuffer;
    // The names in the last target folder, listed once a few lookups there found nothing: under
    // Wine every lookup of a missing name reads the whole folder.
    struct TTargetNames {
        std::wstring Folder;  // upper case
        int Misses = 0;
        bool Listed = false;
        std::unordered_set<size_t> Names;  // hashes of the upper-cased names
    };
    TTargetNames FTargetNames;
    // The targets this run wrote, by the hash of the upper-cased path, with the number of the
    // copy that wrote each: two sources whose names differ only in letter case (or two folders
    // copied flat into one) meet at one target, and the second must not replace the first.
    std::unordered_map<size_t, uint64_t> FWrittenTargets;
    // The run rule to overwrite came from an answer (to all), not from the run's settings.
    bool FRunRuleAnswered = false;
    // The current target is overwritten on the answer to the question about it.
    bool FOverwriteAnswered = false;
};
