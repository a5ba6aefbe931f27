/*
 * Copies and deletes single files through a file-system interface, asking the person whenever a
 * rule or an error leaves the choice open. A copy is one TCopyJob handed from opening the source,
 * through deciding on the target and moving the data, to setting times and attributes; a safe copy
 * writes a temporary file beside the target and moves it into place last. To-all answers, the
 * targets written so far and a listing of the current target folder live in TFileOpSteps, so one
 * file's outcome can depend on earlier ones. Failure reasons travel as Win32 last-error codes,
 * read before clean-up calls can overwrite them.
 */
#include "engine/ZANT_unit_FileOps.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_SafeFile.h"
#include "core/ZANT_unit_Language.h"

#include <algorithm>
#include <atomic>

// ---- Progress cells ----

void TCopySafeProgress::Reset() {
    // The question cells are not reset here; each question fills the ones it needs before it is
    // asked.
    FilesToCopy = 0;
    BytesToCopy = 0;
    FilesCopied = 0;
    BytesCopied = 0;
    CopyErrors = 0;
    CopyErrorBytes = 0;
    CurrentDone = 0;
    CurrentSize = 0;
    FilesToDelete = 0;
    BytesToDelete = 0;
    FilesDeleted = 0;
    BytesDeleted = 0;
    DeleteErrors = 0;
    DeleteErrorBytes = 0;
    CopyFromText.clear();
    CopyToText.clear();
    CurrentFileText.clear();
}

// ---- Per-file steps ----

namespace {

// 128 KiB per read; the constructor allocates one buffer of this size and all copies of the object
// reuse it, so two copies must not run on one object at once.
constexpr DWORD kCopyBlock = 131072;
// The attributes that can make Windows refuse to overwrite or delete a file. They are taken off
// before such a step and put back if the old file stays.
constexpr DWORD kProtected = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// Attributes a copy can carry over; the others belong to the file system.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
// Tries in all, not retries after the first.
constexpr int kAttributeTries = 3;
// Calls that fail without an error code are repeated until the third such failure in one file;
// reads and writes share the count.
constexpr int kZeroCodeTries = 3;

// Gives the index into the two-element answer arrays: 0 for hidden or system, 1 for read-only
// alone, -1 for unprotected. Hidden or system wins, so a file that is both read-only and hidden
// gives 0 and raises one question, not two. Test for -1 before indexing.
int ProtectionClass(DWORD attributes) {
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return 0;
    if (attributes & FILE_ATTRIBUTE_READONLY) return 1;
    return -1;
}

// Only these two codes prove that a name is absent. Other lookup failures, such as access denied,
// leave it open whether the file exists.
bool Missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }
// The last error of a call that failed; a failure is never code 0, whatever the call left.
DWORD FailureCode() {
    const DWORD code = GetLastError();
    return code ? code : ERROR_ACCESS_DENIED;
}
bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

std::wstring TempName() { return ProgramTempName(); }

// Both halves are joined as unsigned values, so a low half above 2 GiB is not sign-extended. High
// 1 and low 0 give 4294967296.
int64_t InfoSize(const BY_HANDLE_FILE_INFORMATION& info) {
    return static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

}  // namespace

// Local time in the user's own date and time format. The buffers start empty, so a format call
// that fails adds nothing to the text.
std::wstring NowLogTimeText() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    wchar_t date[128] = L"", time[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

TFileOpSteps::TFileOpSteps(TFileSystem& fs, TOpHost host, TCopySafeProgress& cells, TOpTexts texts)
    : FFS(fs), FHost(std::move(host)), FCells(cells), FTexts(std::move(texts)), FBuffer(kCopyBlock) {
    if (!FHost.Ask) FHost.Ask = [](int) { return int(oaAbort); };
    if (!FHost.Publish) FHost.Publish = [](bool) {};
    if (!FHost.CheckPause) FHost.CheckPause = [] { return true; };
    if (!FHost.Terminated) FHost.Terminated = [] { return false; };
    if (!FHost.RequestTerminate) FHost.RequestTerminate = [] {};
    if (!FHost.LogFull) FHost.LogFull = [](const std::wstring&) {};
}

// Forgets the answers that reach beyond one file, so that the next questions are asked afresh.
// RunRule and FWrittenTargets are not touched here.
void TFileOpSteps::ClearAnswers() {
    OnlyIfNewer = false;
    for (int i = 0; i < 2; ++i) {
        OverwriteYesAll[i] = OverwriteNoAll[i] = DeleteYesAll[i] = DeleteNoAll[i] = DeleteYesOnce[i] = false;
    }
    SkipAllErrors = false;
    FRunRuleAnswered = false;
    SkippedCodes.clear();
    IgnoredErrors.clear();
}

// Returns true when the call should be tried again, and then leaves proceed alone. On false,
// proceed tells whether to go on as if the step had worked (ignored) or to give the file up.
// Remembered answers are looked at first and raise no question.
bool TFileOpSteps::AskCopyError(int32_t kind, DWORD code, const std::wstring& file, bool& proceed) {
    // A skipped code holds for every kind of step, and for deletes too, since both questions share
    // SkippedCodes. It is tested before the ignored errors, so skipping wins over ignoring.
    if (SkipAllErrors || std::find(SkippedCodes.begin(), SkippedCodes.end(), code) != SkippedCodes.end()) {
        proceed = false;
        return false;
    }
    // Ignoring is narrower than skipping: it needs the same step and the same code. After code 5
    // was ignored for kind 10, code 5 at kind 13 still asks.
    if (std::find(IgnoredErrors.begin(), IgnoredErrors.end(), std::make_pair(kind, code)) != IgnoredErrors.end()) {
        proceed = true;
        return false;
    }
    FHost.Publish(false);
    // Kinds up to 3 give mode 3, kinds 4 and 5 (read and write) mode 4, and the later steps mode
    // 5.
    FCells.QuestionMode = kind <= 3 ? 3 : kind <= 5 ? 4 : 5;
    FCells.QuestionError = kind;
    FCells.QuestionCaption = FTexts.FileCopyError + L" " + std::to_wstring(kind);
    FCells.QuestionText1 = file;
    FCells.QuestionText3 = SysErrorText(code);
    switch (FHost.Ask(0)) {
        case oaRetry: return true;
        case oaIgnore: proceed = true; return false;
        case oaIgnoreThisType:
            IgnoredErrors.emplace_back(kind, code);
            proceed = true;
            return false;
        case oaSkipAll: SkipAllErrors = true; break;
        case oaSkipThisType: SkippedCodes.push_back(code); break;
        case oaAbort: FHost.RequestTerminate(); break;
        default: break;
    }
    // Reached by the skip answers, by abort and by any answer not listed above: the file is given
    // up.
    proceed = false;
    return false;
}

// Returns true to try again and false to leave the file. Unlike a copy error, a delete error
// cannot be ignored, as there is no later step to go on to.
bool TFileOpSteps::AskDeleteError(int32_t kind, DWORD code, const std::wstring& path) {
    if (SkipAllErrors || std::find(SkippedCodes.begin(), SkippedCodes.end(), code) != SkippedCodes.end()) return false;
    FHost.Publish(false);
    FCells.QuestionMode = 3;
    FCells.QuestionError = kind;
    FCells.QuestionCaption = FTexts.FileDeleteError + std::to_wstring(kind);
    FCells.QuestionText1 = path;
    // Kind 23 is a failed move to the recycle bin; it shows a fixed text in place of the system's
    // message for the code.
    FCells.QuestionText3 = kind == 23 ? FTexts.CantDelete : SysErrorText(code);
    switch (FHost.Ask(1)) {
        case oaRetry: return true;
        case oaSkipAll: SkipAllErrors = true; break;
        case oaSkipThisType: SkippedCodes.push_back(code); break;
        case oaAbort: FHost.RequestTerminate(); break;
        default: break;
    }
    return false;
}

// Tells whether a protected target may be replaced. cls must be 0 or 1, as ProtectionClass gives
// it; each class remembers its own to-all answer, so a yes to all for read-only files does not
// cover hidden ones.
bool TFileOpSteps::ProtectedTarget(int cls, const std::wstring& path) {
    if (OverwriteYesAll[cls]) return true;
    if (OverwriteNoAll[cls]) return false;
    FHost.Publish(false);
    FCells.QuestionMode = 2;
    FCells.QuestionText1 = path;
    FCells.QuestionText3 = cls == 0 ? FTexts.HiddenSystem : FTexts.ReadOnly;
    switch (FHost.Ask(0)) {
        case oaYes: return true;
        case oaYesToAll: OverwriteYesAll[cls] = true; return true;
        case oaNoToAll: OverwriteNoAll[cls] = true; return false;
        case oaCancel: FHost.RequestTerminate(); return false;
        default: return false;
    }
}

// Returns 1 to delete and 0 to leave the file. Its to-all answers are kept apart from those for
// overwriting.
int TFileOpSteps::ProtectedDelete(int cls, const std::wstring& path) {
    if (DeleteYesAll[cls] || DeleteYesOnce[cls]) return 1;
    if (DeleteNoAll[cls]) return 0;
    FHost.Publish(false);
    FCells.QuestionMode = 2;
    FCells.QuestionText1 = path;
    FCells.QuestionText3 = cls == 0 ? FTexts.HiddenSystem : FTexts.ReadOnly;
    switch (FHost.Ask(1)) {
        // Kept for the rest of this file, so that a retry after a delete error does not ask about
        // the protection again. DeleteOneFile clears it before each file.
        case oaYes: DeleteYesOnce[cls] = true; return 1;
        case oaYesToAll: DeleteYesAll[cls] = true; return 1;
        case oaNoToAll: DeleteNoAll[cls] = true; return 0;
        case oaCancel: FHost.RequestTerminate(); return 0;
        default: return 0;
    }
}

// Builds the text for one side of the overwrite question. The version part is added only when the
// file has one.
std::wstring TFileOpSteps::DetailLine(const std::wstring& path, int64_t size, const FILETIME& write) {
    std::wstring line = L"   " + FormatBigThousands(0, 0, size) + FTexts.Bytes + FileTimeToText(write);
    std::wstring version = GetFileVersionText(path);
    if (!version.empty()) line += FTexts.Version + version;
    return line;
}

bool TFileOpSteps::ClearAttributes(const std::wstring& path) {
    for (int i = 0; i < kAttributeTries; ++i) {
        if (FFS.SetAttr(path, FILE_ATTRIBUTE_NORMAL)) return true;
    }
    return false;
}

namespace {

constexpr int kListTargetAfterMisses = 16;

// Upper case first, so that names differing only in letter case give the same hash, as Windows
// folders treat them as one name.
size_t NameHash(const std::wstring& name) { return std::hash<std::wstring>{}(UpperCopy(name)); }

}  // namespace

// Looks a target up and spares lookups in folders where most targets are new. After 16 misses in
// one folder its names are listed once; from then on a name not in the list is taken as absent
// without a call, with unchecked set. The caller must be able to cope with a file that is there
// after all.
DWORD TFileOpSteps::TargetAttributes(const std::wstring& folder, const std::wstring& name, bool& unchecked) {
    unchecked = false;
    TTargetNames& t = FTargetNames;
    std::wstring upper = UpperCopy(folder);
    // Only one folder is remembered, so changing folders drops the list and the miss count. Copies
    // ordered by folder gain the most.
    if (upper != t.Folder) {
        t = TTargetNames{};
        t.Folder = std::move(upper);
    }
    // A hash that is in the list proves nothing, as two names can share one; it only leads to the
    // real lookup below.
    if (t.Listed && !t.Names.count(NameHash(name))) {
        unchecked = true;
        return INVALID_FILE_ATTRIBUTES;
    }
    const DWORD attributes = FFS.GetAttr(folder + name);
    // The test is for exactly the 16th miss, so a listing that failed is not tried again on the
    // 17th.
    if (attributes != INVALID_FILE_ATTRIBUTES || t.Listed || ++t.Misses != kListTargetAfterMisses)
        return attributes;
    TFindHandle find;
    WIN32_FIND_DATAW data;
    bool complete = false;
    if (FFS.FindFirst(find, folder, data)) {
        do t.Names.insert(NameHash(data.cFileName));
        while (FFS.FindNext(find, data));
        // Only a listing read to its end can prove a name absent. One that broke off is thrown
        // away and single lookups go on.
        complete = GetLastError() == ERROR_NO_MORE_FILES;
    } else {
        complete = GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    t.Listed = complete;
    if (!complete) t.Names.clear();
    return attributes;
}

// Keeps the list true after this run adds a file; otherwise a second copy to the same name would
// take it as absent.
void TFileOpSteps::NoteTargetName(const std::wstring& folder, const std::wstring& name) {
    if (FTargetNames.Listed && UpperCopy(folder) == FTargetNames.Folder) FTargetNames.Names.insert(NameHash(name));
}

// Decides what happens to a target that exists: returns the rule applied, sets overwrite, and may
// change name. The loop runs at most twice: with omAsk the first pass asks and stores the answer
// in FileRule, and the second carries it out. FileRule holds for this file, RunRule for those
// after it.
int32_t TFileOpSteps::ResolveExistingTarget(const std::wstring& targetFolder, std::wstring& name,
                                            const std::wstring& sourcePath, const BY_HANDLE_FILE_INFORMATION& source,
                                            bool& overwrite) {
    const std::wstring target = targetFolder + name;
    FOverwriteAnswered = false;
    for (int asked = 0;; ++asked) {
        int32_t rule = FileRule;
        // A to-all answer was about other files: a target this run wrote is asked about itself.
        if (rule == omOverwrite && FRunRuleAnswered && asked == 0 && FWrittenTargets.count(NameHash(target)))
            rule = omAsk;
        WIN32_FILE_ATTRIBUTE_DATA t{};
        bool haveTarget = false;
        if (rule == omAsk || rule == omOverwrite) {
            // Looked up anew on each pass, since the target may have changed while the question
            // was open.
            haveTarget = FFS.GetAttrEx(target, t);
        }
        switch (rule) {
            case omSkip:
                overwrite = false;
                return omSkip;
            case omAutoRename:
                overwrite = false;
                for (int n = 1; n < 100000; ++n) {
                    // The number goes up until a name is proven absent: first [1-new], then
                    // [2-new]. A lookup that fails for another reason does not count as free. When
                    // no name up to 99999 is free, the file is skipped.
                    std::wstring candidate = InsertBeforeExt(name, L"[" + std::to_wstring(n) + L"-new]");
                    if (FFS.GetAttr(targetFolder + candidate) == INVALID_FILE_ATTRIBUTES && Missing(GetLastError())) {
                        name = candidate;
                        return omAutoRename;
                    }
                }
                return omSkip;
            case omOverwrite: {
                overwrite = true;
                // A target that cannot be read is not known to be older.
                if (OnlyIfNewer)
                    overwrite = haveTarget && CompareFileTime(&source.ftLastWriteTime, &t.ftLastWriteTime) >= 0;
                if (overwrite) {
                    DWORD attributes = haveTarget ? t.dwFileAttributes : FFS.GetAttr(target);
                    // With no attributes to go by, the target counts as unprotected here and no
                    // protection question is asked; the later open or move reports what stands in
                    // the way.
                    if (attributes == INVALID_FILE_ATTRIBUTES) attributes = 0;
                    int cls = ProtectionClass(attributes);
                    if (cls >= 0) overwrite = ProtectedTarget(cls, target);
                }
                return overwrite ? omOverwrite : omSkip;
            }
            default: {
                if (asked > 0) {  // an answer that sets no rule must not ask again
                    overwrite = false;
                    return omSkip;
                }
                FHost.Publish(false);
                FCells.QuestionMode = 1;
                FCells.QuestionText1 = target;
                FCells.QuestionText2 = sourcePath;
                FCells.QuestionText3 = DetailLine(target,
                                                  haveTarget ? (int64_t(t.nFileSizeHigh) << 32 | t.nFileSizeLow) : 0,
                                                  t.ftLastWriteTime);
                FCells.QuestionText4 = DetailLine(sourcePath, InfoSize(source), source.ftLastWriteTime);
                switch (FHost.Ask(0)) {
                    case oaAutorenameAll: RunRule = FileRule = omAutoRename; break;
                    case oaAutorename: FileRule = omAutoRename; break;
                    case oaYesAllOlder:
                        OnlyIfNewer = true;
                        RunRule = FileRule = omOverwrite;
                        FRunRuleAnswered = FOverwriteAnswered = true;
                        break;
                    case oaYes: FileRule = omOverwrite; FOverwriteAnswered = true; break;
                    case oaYesToAll:
                        RunRule = FileRule = omOverwrite;
                        FRunRuleAnswered = FOverwriteAnswered = true;
                        break;
                    case oaNoToAll: RunRule = FileRule = omSkip; overwrite = false; return omSkip;
                    // Cancel ends the whole run and not only this file.
                    case oaCancel: FHost.RequestTerminate(); overwrite = false; return omSkip;
                    default: overwrite = false; return omSkip;
                }
            }
        }
    }
}

// The state of one file's copy, handed from step to step.
struct TFileOpSteps::TCopyJob {
    explicit TCopyJob(TCopyItem& item) : Item(item) {}

    TCopyItem& Item;
    TCopyResult Result;
    // Cleared by Fail and Abort. A file skipped by rule or answer leaves it true, so a skip shows
    // in Result.Rule and not as an error.
    bool Proceed = true;
    // Planned is the size the run counted on, Size the one found when the source was opened.
    int64_t Planned = 0, Size = 0;
    std::wstring Source, Target;
    std::wstring Written;  // where the data goes: the temporary file, or the target itself
    TFileHandle In, Out;
    BY_HANDLE_FILE_INFORMATION Info{};
    FILETIME Creation{}, Access{}, Write{};
    bool Overwrite = false;
    DWORD TargetAttributes = INVALID_FILE_ATTRIBUTES;
    bool TargetCleared = false;   // the old target's protection is off for now
    bool EqualShortcut = false;   // the contents are equal: the target only gets the source's times
    // Data goes to a temporary file first; not used with EqualShortcut, which writes no data.
    bool Safe = false;
    bool CreatedWritten = false;  // this copy made or emptied `Written`
    // Set when the output is unfit to keep, so that CopySteps deletes it.
    bool RemoveWritten = false;
    bool DataComplete = false;
};

void TFileOpSteps::Fail(TCopyJob& j, int32_t kind, DWORD code, bool concernsSource) {
    j.Proceed = false;
    j.Result.FailedKind = kind;
    // A failed copy must not carry code 0, which would read as success.
    j.Result.Code = code ? code : ERROR_GEN_FAILURE;
    j.Result.ConcernsSource = concernsSource;
}

void TFileOpSteps::Abort(TCopyJob& j) {
    j.Proceed = false;
    // FailedKind stays unset, so that an abort can be told from a failed step.
    j.Result.Code = ERROR_OPERATION_ABORTED;
}

// Runs one step until it works, is ignored or is given up. True therefore means "go on", not "it
// worked": a caller that needs the result must check it, as OpenSource does with the handle. The
// call must leave its error as the last error when it returns false.
bool TFileOpSteps::RunStep(TCopyJob& j, int32_t kind, bool concernsSource, const std::wstring& file,
                           const std::function<bool()>& call) {
    for (;;) {
        if (call()) return true;
        const DWORD code = GetLastError();
        bool go = true;
        if (AskCopyError(kind, code, file, go)) continue;
        if (!go) Fail(j, kind, code, concernsSource);
        return go;
    }
}

bool TFileOpSteps::ResolveTarget(TCopyJob& j) {
    // May change Item.Name through auto-rename, so the target path is built again right after.
    j.Result.Rule = ResolveExistingTarget(j.Item.TargetFolder, j.Item.Name, j.Source, j.Info, j.Overwrite);
    j.Target = j.Item.TargetFolder + j.Item.Name;
    CurrentCopyTo = j.Target;
    // What this run wrote is replaced only on the person's answer about it, never by a rule.
    if (j.Overwrite && !FOverwriteAnswered && !FWrittenTargets.empty()) {
        const auto written = FWrittenTargets.find(NameHash(j.Target));
        if (written != FWrittenTargets.end()) {
            j.Overwrite = false;
            j.Result.WrittenInRun = true;
            j.Result.WrittenBy = written->second;
            Fail(j, 0, ERROR_ALREADY_EXISTS, false);
            return false;
        }
    }
    return j.Result.Rule != omSkip;
}

bool TFileOpSteps::ClearTarget(TCopyJob& j) {
    // TargetCleared makes a second call harmless; ReplaceTarget relies on this when its loop comes
    // round again.
    if (!j.Overwrite || !(j.TargetAttributes & kProtected) || j.TargetCleared) return true;
    if (!ClearAttributes(j.Target)) {
        Fail(j, 8, GetLastError(), false);
        return false;
    }
    j.TargetCleared = true;
    return true;
}

// Attributes taken off the old target are put back when the copy does not replace it.
void TFileOpSteps::RestoreTarget(TCopyJob& j) {
    // The lookup avoids setting attributes on a target that this copy has deleted meanwhile.
    if (j.TargetCleared && FFS.GetAttr(j.Target) != INVALID_FILE_ATTRIBUTES) FFS.SetAttr(j.Target, j.TargetAttributes);
    j.TargetCleared = false;
}

bool TFileOpSteps::OpenSource(TCopyJob& j) {
    if (!RunStep(j, 1, true, j.Source, [&] { return FFS.OpenRead(j.In, j.Source); })) return false;
    if (!j.In.Valid()) {  // an ignored open leaves nothing to copy from
        Fail(j, 1, ERROR_INVALID_HANDLE, true);
        return false;
    }
    bool haveInfo = false;
    if (!RunStep(j, 3, true, j.Source, [&] { return haveInfo = FFS.GetInfo(j.In, j.Info); })) return false;
    // These serve as fallback when reading the times below fails and the error is ignored.
    j.Creation = j.Info.ftCreationTime;
    j.Access = j.Info.ftLastAccessTime;
    j.Write = j.Info.ftLastWriteTime;
    if (!RunStep(j, 7, true, j.Source, [&] { return FFS.GetTime(j.In, j.Creation, j.Access, j.Write); })) return false;
    if (FHost.Terminated()) {
        Abort(j);
        return false;
    }
    j.Size = haveInfo ? InfoSize(j.Info) : j.Planned;
    // Corrects the run's total to the real size: planned 1000 and found 1200 adds 200. Without it
    // the copied bytes would not add up to the total.
    Counters.BytesToCopy += j.Size - j.Planned;
    j.Item.Size = j.Size;
    Counters.CurrentSize = j.Size;
    Counters.CurrentDone = 0;
    FHost.Publish(true);
    if (!FHost.CheckPause()) {
        Abort(j);
        return false;
    }
    return true;
}

bool TFileOpSteps::DecideTarget(TCopyJob& j) {
    const TCopyItem& item = j.Item;
    // A safe copy may take the target as absent on the comparison's or the folder listing's word: its
    // final move never replaces a target it did not decide on.
    bool unchecked = SafeCopy && item.TargetAbsent;
    if (!unchecked)
        j.TargetAttributes = SafeCopy ? TargetAttributes(item.TargetFolder, item.Name, unchecked) : FFS.GetAttr(j.Target);
    if (j.TargetAttributes != INVALID_FILE_ATTRIBUTES && !ResolveTarget(j)) return false;
    // The shortcut holds only while the source is what the comparison saw: same size and same
    // write time. Otherwise the equal result is out of date and the data is copied.
    j.EqualShortcut = ContentCompare && item.ContentEqual && j.Overwrite && j.Size == j.Planned &&
                      CompareFileTime(&j.Write, &item.ComparedWriteTime) == 0;
    j.Safe = SafeCopy && !j.EqualShortcut;
    if (FHost.Terminated() || !FHost.CheckPause()) {  // looked at before anything is truncated
        Abort(j);
        return false;
    }
    return true;
}

// Opens the output in one of three ways: the existing target without touching its data
// (EqualShortcut), a new temporary file (Safe), or the target itself. On failure the protection
// taken off the old target is put back.
bool TFileOpSteps::CreateWritten(TCopyJob& j) {
    constexpr DWORD kWriteFlags = FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;
    j.Written = j.Target;
    // A direct write has to clear the protection before the open. A safe copy leaves it for
    // ReplaceTarget, so the old target stays untouched while the data is copied.
    if ((j.EqualShortcut || !j.Safe) && !ClearTarget(j)) return false;
    if (j.EqualShortcut) {
        if (!RunStep(j, 2, false, j.Target, [&] {
                return FFS.Open(j.Out, j.Target, GENERIC_WRITE, FILE_SHARE_WRITE, OPEN_EXISTING, kWriteFlags);
            })) {
            RestoreTarget(j);
            return false;
        }
    } else if (j.Safe) {
        const bool opened = RunStep(j, 2, false, j.Target, [&] {
            for (int i = 0; i < 100; ++i) {
                // In the target's own folder, so that the final move is a rename on the same
                // volume. CREATE_NEW refuses a name in use, and only that error leads to another
                // name, up to 100 of them.
                j.Written = j.Item.TargetFolder + TempName();
                if (FFS.Open(j.Out, j.Written, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_NEW, kWriteFlags)) return true;
                if (!Exists(GetLastError())) return false;
            }
            return false;
        });
        if (!opened) return false;
    } else {
        // Only a target decided on is truncated: one that is there after all (made meanwhile, or
        // its lookup failed) fails CREATE_NEW and is decided on now.
        auto openTarget = [&] {
            return FFS.Open(j.Out, j.Target, GENERIC_WRITE, FILE_SHARE_WRITE, j.Overwrite ? CREATE_ALWAYS : CREATE_NEW,
                            kWriteFlags);
        };
        if (!j.Overwrite && !openTarget() && Exists(GetLastError())) {
            j.TargetAttributes = FFS.GetAttr(j.Target);
            if (j.TargetAttributes != INVALID_FILE_ATTRIBUTES && (!ResolveTarget(j) || !ClearTarget(j))) return false;
        }
        // Tries again with what was just decided: j.Target may carry a new name and j.Overwrite
        // may be set now. A handle already opened above is kept.
        if (!j.Out.Valid() && !RunStep(j, 2, false, j.Target, openTarget)) {
            RestoreTarget(j);
            return false;
        }
        j.Written = j.Target;
    }
    if (!j.Out.Valid()) {
        Fail(j, 2, ERROR_INVALID_HANDLE, false);
        RestoreTarget(j);
        return false;
    }
    // Stays false for EqualShortcut, so that DropWritten cannot delete a target that holds the
    // person's data.
    j.CreatedWritten = !j.EqualShortcut;
    return true;
}

bool TFileOpSteps::WriteBlock(TCopyJob& j, DWORD got, int& zeroCodeFailures) {
    // A write may take less than asked, so the rest is offered again: of 131072 bytes with 100000
    // taken, the next call gets the last 31072.
    for (DWORD put = 0; put < got;) {
        DWORD done = 0;
        if (!FFS.Write(j.Out, FBuffer.data() + put, got - put, done) || done == 0) {
            // No bytes written and no error code is taken as a full disk.
            const DWORD code = done == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
            if (code == 0 && ++zeroCodeFailures < kZeroCodeTries) continue;
            bool go = true;
            // The answer can set a skip rule or end the run, but this file fails either way, since
            // its data has a gap.
            AskCopyError(5, code, j.Target, go);
            Fail(j, 5, code, false);
            return false;
        }
        put += done;
        Counters.CurrentDone += done;
        Counters.BytesCopied += done;
    }
    return true;
}

void TFileOpSteps::CopyData(TCopyJob& j) {
    if (j.EqualShortcut) {
        // Counted as copied although nothing is written, so that the run's bytes still reach its
        // total.
        Counters.CurrentDone += j.Size;
        Counters.BytesCopied += j.Size;
        j.DataComplete = true;
        return;
    }
    int zeroCodeFailures = 0;
    for (;;) {
        if (FHost.Terminated()) {
            Abort(j);
            break;
        }
        DWORD got = 0;
        if (!FFS.Read(j.In, FBuffer.data(), kCopyBlock, got)) {
            const DWORD code = GetLastError();
            if (code == 0 && ++zeroCodeFailures < kZeroCodeTries) continue;
            bool go = true;
            AskCopyError(4, code, j.Source, go);
            Fail(j, 4, code ? code : ERROR_READ_FAULT, true);
            break;
        }
        // A successful read of zero bytes is the end of the file, and the only way out of this
        // loop with DataComplete set.
        if (got == 0) {
            j.DataComplete = true;
            break;
        }
        if (!WriteBlock(j, got, zeroCodeFailures)) break;
        FHost.Publish(true);
        if (!FHost.CheckPause()) {
            Abort(j);
            break;
        }
    }
    // A partial file must not stay under the target's name or as a leftover temporary file.
    if (!j.DataComplete) j.RemoveWritten = true;
}

// With safe copy a skipped step leaves the old target; without it the complete new file stays and
// the failing step is reported.
void TFileOpSteps::SetTimesAndAttributes(TCopyJob& j) {
    // Runs after a failed copy too: then these steps do nothing, but the handles are still closed.
    // That is needed because the output was opened without delete sharing and could not be deleted
    // or moved while open.
    auto lateStep = [&](int32_t kind, bool concernsSource, const std::wstring& file, const std::function<bool()>& call) {
        if (!j.Proceed) return;
        if (!RunStep(j, kind, concernsSource, file, call) && j.Safe) j.RemoveWritten = true;
    };
    // The handle is gone either way, so a retry has nothing to redo.
    auto close = [&](TFileHandle& file, int32_t kind, bool concernsSource, const std::wstring& path) {
        if (file.Close() || !j.Proceed) return;
        const DWORD code = GetLastError();
        bool go = true;
        AskCopyError(kind, code, path, go);
        if (go) return;
        Fail(j, kind, code, concernsSource);
        if (j.Safe) j.RemoveWritten = true;
    };
    close(j.In, 9, true, j.Source);
    // After the data, since each write would move the last-write time on. If the three times are
    // refused together, the write time is used for all of them.
    lateStep(10, false, j.Target, [&] {
        return FFS.SetTime(j.Out, j.Creation, j.Access, j.Write) || FFS.SetTime(j.Out, j.Write, j.Write, j.Write);
    });
    DWORD sourceAttributes = 0;
    lateStep(12, true, j.Source, [&] {
        sourceAttributes = FFS.GetAttr(j.Source);
        return sourceAttributes != INVALID_FILE_ATTRIBUTES;
    });
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES) sourceAttributes = 0;
    // Set through the open handle and last, so that a read-only source does not make the target
    // refuse an earlier step.
    lateStep(13, false, j.Target, [&] { return FFS.SetHandleAttr(j.Out, sourceAttributes & kCopiedAttributes); });
    close(j.Out, 11, false, j.Target);
}

// Moves the finished temporary file to the target's name. Each way out with false has dropped the
// temporary file. A name found taken is decided on once; a second collision without leave to
// overwrite ends as a failure.
bool TFileOpSteps::ReplaceTarget(TCopyJob& j) {
    bool collided = false;
    for (;;) {
        // Windows does not replace a read-only file by a move, so the protection goes first, and
        // only now that the new data is complete.
        if (j.Overwrite && !ClearTarget(j)) {
            DropWritten(j);
            return false;
        }
        // Without REPLACE_EXISTING the move fails on a target that came into being meanwhile.
        if (FFS.Move(j.Written, j.Target, MOVEFILE_WRITE_THROUGH | (j.Overwrite ? MOVEFILE_REPLACE_EXISTING : 0)))
            break;
        const DWORD code = GetLastError();
        if (!j.Overwrite && !collided && Exists(code)) {
            // The target came into being since, or its lookup failed: decide about it as if it
            // had been seen at first.
            collided = true;
            // The listing is out of date, as it took this name for absent.
            FTargetNames = TTargetNames{};
            j.TargetAttributes = FFS.GetAttr(j.Target);
            if (j.TargetAttributes != INVALID_FILE_ATTRIBUTES && !ResolveTarget(j)) {
                DropWritten(j);
                return false;
            }
            continue;
        }
        // The code was read above because these clean-up calls overwrite the last error.
        DropWritten(j);
        RestoreTarget(j);
        Fail(j, 0, code, false);
        return false;
    }
    j.CreatedWritten = false;  // it is the target now
    NoteTargetName(j.Item.TargetFolder, j.Item.Name);
    return true;
}

void TFileOpSteps::DropWritten(TCopyJob& j) {
    if (!j.CreatedWritten) return;
    j.CreatedWritten = false;
    // The source's attributes may already be on the file, and read-only would stop the delete.
    FFS.SetAttr(j.Written, FILE_ATTRIBUTE_NORMAL);
    if (FFS.Delete(j.Written) || j.Written == j.Target) return;
    const DWORD code = GetLastError();
    if (Missing(code)) return;
    // Told, since the next comparison would show it as one of the user's files.
    j.Result.TempLeft = j.Written;
    j.Result.TempCode = code ? code : ERROR_ACCESS_DENIED;
}

void TFileOpSteps::CopySteps(TCopyJob& j) {
    if (!OpenSource(j) || !DecideTarget(j) || !CreateWritten(j)) return;
    CopyData(j);
    SetTimesAndAttributes(j);
    // A safe copy is given up on any failed step, since the old target is still whole. A direct
    // copy is removed only when its data is incomplete.
    if (j.RemoveWritten || (j.Safe && !j.Proceed)) {
        DropWritten(j);
        RestoreTarget(j);
        if (!j.Proceed && j.Result.Code == 0) j.Result.Code = ERROR_OPERATION_ABORTED;
        return;
    }
    // The target that only was to get new times keeps its protection when a step failed.
    if (j.EqualShortcut && !j.Proceed) RestoreTarget(j);
    // Recorded only when data was written under this name, so that ResolveTarget can stop a later
    // file of the run from replacing it. emplace keeps the first writer.
    if (j.Safe ? ReplaceTarget(j) : !j.EqualShortcut) FWrittenTargets.emplace(NameHash(j.Target), j.Item.Ref);
}

// Copies one file and reports the outcome. item is changed: Name after an auto-rename, Size to the
// size found.
TCopyResult TFileOpSteps::CopyOneFile(TCopyItem& item) {
    TCopyJob j(item);
    j.Planned = item.Size;
    j.Source = item.SourceFolder + item.Name;
    j.Target = item.TargetFolder + item.Name;
    CurrentCopyFrom = j.Source;
    CurrentCopyTo = j.Target;
    // An answer given for one file must not reach the next, so each starts from the run's rule.
    FileRule = RunRule;
    try {
        CopySteps(j);
    } catch (...) {
        // A copy that broke off leaves what a failed one leaves: the old target as it was.
        if (j.Safe || !j.DataComplete) {
            try {
                // Closed first, as the open handle would block the delete.
                j.Out.Close();
                DropWritten(j);
                RestoreTarget(j);
            } catch (...) {
            }
        }
        // The first exception is the one passed on; errors in the clean-up above are swallowed so
        // they cannot hide it.
        throw;
    }
    return j.Result;
}

// Deletes one file or moves it to the recycle bin, and returns the error code, or 0. Zero alone
// does not prove the file is gone: it also comes back with skipped set when the protection
// question was refused, and when the run was stopped before the delete. A retry starts again from
// the lookup.
DWORD TFileOpSteps::DeleteOneFile(const std::wstring& path, int64_t& size, bool& skipped) {
    skipped = false;
    CurrentDeleteText = path;
    FHost.Publish(true);
    if (!FHost.CheckPause() || FHost.Terminated()) return 0;
    DeleteYesOnce[0] = DeleteYesOnce[1] = false;
    bool sized = false;
    for (;;) {
        // One lookup gives the attributes and the current size: under Wine each call by path costs
        // about as much as the delete itself.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!FFS.GetAttrEx(path, data)) {
            const DWORD code = FailureCode();
            if (AskDeleteError(21, code, path)) continue;
            return code;
        }
        if (!sized) {
            const int64_t now = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
            // Done once per file, or retries would shift the total again. With 500 planned and 800
            // found, 300 is added.
            Counters.BytesToDelete += now - size;
            size = now;
            sized = true;
        }
        const DWORD attributes = data.dwFileAttributes;
        const int cls = ProtectionClass(attributes);
        if (cls >= 0 && !ProtectedDelete(cls, path)) {
            skipped = true;
            return 0;
        }
        bool cleared = false;
        if (attributes & kProtected) {
            if (!FFS.SetAttr(path, FILE_ATTRIBUTE_NORMAL)) {
                const DWORD code = FailureCode();
                if (AskDeleteError(22, code, path)) continue;
                return code;
            }
            cleared = true;
        }
        // Paths at or over the limit are deleted for good even when the recycle bin is on.
        const bool recycle = UseRecycleBin && path.size() < kRecycleBinPathLimit;
        if (recycle ? FFS.Recycle(path) : FFS.Delete(path)) return 0;
        const DWORD code = FailureCode();
        if (cleared) FFS.SetAttr(path, attributes);  // a file that stays keeps its protection
        if (AskDeleteError(recycle ? 23 : 25, code, path)) continue;
        return code;
    }
}

// Returns the indices of those names that are still in the folder after a delete, in no promised
// order. One listing answers for all of them; an absent folder means all are gone.
std::vector<size_t> TFileOpSteps::StillThere(const std::wstring& folder, const std::vector<std::wstring>& names) {
    std::vector<size_t> left;
    if (names.empty()) return left;
    // By the exact names: a name that differs only in letter case is another file.
    std::unordered_map<std::wstring, size_t> deleted;
    for (size_t i = 0; i < names.size(); ++i) deleted.emplace(names[i], i);
    TFindHandle find;
    WIN32_FIND_DATAW data;
    bool complete = false;
    if (FFS.FindFirst(find, folder, data)) {
        do {
            const auto it = deleted.find(data.cFileName);
            if (it != deleted.end()) left.push_back(it->second);
        } while (FFS.FindNext(find, data));
        complete = GetLastError() == ERROR_NO_MORE_FILES;
    } else {
        complete = Missing(GetLastError());
    }
    if (complete) return left;
    // The listing broke off: each name is looked up, and one that cannot be ruled out stays.
    left.clear();
    for (size_t i = 0; i < names.size(); ++i)
        if (FFS.GetAttr(folder + names[i]) != INVALID_FILE_ATTRIBUTES || !Missing(GetLastError())) left.push_back(i);
    return left;
}

// Makes each missing folder of relative below root, from the top down. relative must end in a
// backslash for its last folder to be made: "a\b\" gives "a\" and then "a\b\", while "a\b" gives
// only "a\". One line is logged for the whole chain, and none when all folders were there.
void TFileOpSteps::CreateFolderChain(const std::wstring& root, const std::wstring& relative,
                                     const std::wstring& sourceFolder) {
    bool created = false;
    DWORD code = 0;
    for (size_t pos = relative.find(L'\\'); pos != std::wstring::npos; pos = relative.find(L'\\', pos + 1)) {
        std::wstring folder = root + relative.substr(0, pos + 1);
        if (IsFolder(FFS.GetAttr(folder))) continue;
        if (FFS.CreateDir(folder)) {
            created = true;
            continue;
        }
        DWORD last = GetLastError();
        // Made meanwhile by someone else; a file of that name is no folder.
        if (last == ERROR_ALREADY_EXISTS && IsFolder(FFS.GetAttr(folder))) continue;
        code = last;
        break;  // nothing below a missing folder can be made
    }
    if (!created && code == 0) return;
    const std::wstring full = root + relative;
    if (code != 0) {
        FHost.LogFull(FormatLang(FTexts.ErrorFolderCreating + L" %s: '%s'", {NowLogTimeText(), SysErrorText(code), full}));
    } else {
        FHost.LogFull(FormatLang(FTexts.OkFolderCreating + L" '%s'", {NowLogTimeText(), full}));
        // Noted only when the chain is complete and something was made, so folders that already
        // existed are not listed as new.
        FolderTimePairs.emplace_back(sourceFolder, full);
    }
}
