#include "engine/ZANT_unit_FileOps.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"

#include <algorithm>
#include <atomic>

// ---- Progress cells ----

void TCopySafeProgress::Reset() {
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

constexpr DWORD kCopyBlock = 131072;
constexpr DWORD kProtected = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// Attributes a copy can carry over; the others belong to the file system.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
constexpr int kAttributeTries = 3;
constexpr int kZeroCodeTries = 3;

int ProtectionClass(DWORD attributes) {
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return 0;
    if (attributes & FILE_ATTRIBUTE_READONLY) return 1;
    return -1;
}

bool Missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }
bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

std::wstring TempName() {
    static std::atomic<uint32_t> counter{0};
    wchar_t buf[48];
    swprintf(buf, 48, L"~tmp~%lx_%x.tmp", GetCurrentProcessId(), counter.fetch_add(1) + 1);
    return buf;
}

int64_t InfoSize(const BY_HANDLE_FILE_INFORMATION& info) {
    return static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

}  // namespace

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

void TFileOpSteps::ClearAnswers() {
    OnlyIfNewer = false;
    for (int i = 0; i < 2; ++i) {
        OverwriteYesAll[i] = OverwriteNoAll[i] = DeleteYesAll[i] = DeleteNoAll[i] = DeleteYesOnce[i] = false;
    }
    SkipAllErrors = false;
    SkippedCodes.clear();
    IgnoredErrors.clear();
}

bool TFileOpSteps::AskCopyError(int32_t kind, DWORD code, const std::wstring& file, bool& proceed) {
    if (SkipAllErrors || std::find(SkippedCodes.begin(), SkippedCodes.end(), code) != SkippedCodes.end()) {
        proceed = false;
        return false;
    }
    if (std::find(IgnoredErrors.begin(), IgnoredErrors.end(), std::make_pair(kind, code)) != IgnoredErrors.end()) {
        proceed = true;
        return false;
    }
    FHost.Publish(false);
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
    proceed = false;
    return false;
}

bool TFileOpSteps::AskDeleteError(int32_t kind, DWORD code, const std::wstring& path) {
    if (SkipAllErrors || std::find(SkippedCodes.begin(), SkippedCodes.end(), code) != SkippedCodes.end()) return false;
    FHost.Publish(false);
    FCells.QuestionMode = 3;
    FCells.QuestionError = kind;
    FCells.QuestionCaption = FTexts.FileDeleteError + std::to_wstring(kind);
    FCells.QuestionText1 = path;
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

int TFileOpSteps::ProtectedDelete(int cls, const std::wstring& path) {
    if (DeleteYesAll[cls] || DeleteYesOnce[cls]) return 1;
    if (DeleteNoAll[cls]) return 0;
    FHost.Publish(false);
    FCells.QuestionMode = 2;
    FCells.QuestionText1 = path;
    FCells.QuestionText3 = cls == 0 ? FTexts.HiddenSystem : FTexts.ReadOnly;
    switch (FHost.Ask(1)) {
        case oaYes: DeleteYesOnce[cls] = true; return 1;
        case oaYesToAll: DeleteYesAll[cls] = true; return 1;
        case oaNoToAll: DeleteNoAll[cls] = true; return 0;
        case oaCancel: FHost.RequestTerminate(); return 0;
        default: return 0;
    }
}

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

size_t NameHash(const std::wstring& name) { return std::hash<std::wstring>{}(UpperCopy(name)); }

}  // namespace

DWORD TFileOpSteps::TargetAttributes(const std::wstring& folder, const std::wstring& name, bool& unchecked) {
    unchecked = false;
    TTargetNames& t = FTargetNames;
    std::wstring upper = UpperCopy(folder);
    if (upper != t.Folder) {
        t = TTargetNames{};
        t.Folder = std::move(upper);
    }
    if (t.Listed && !t.Names.count(NameHash(name))) {
        unchecked = true;
        return INVALID_FILE_ATTRIBUTES;
    }
    const DWORD attributes = FFS.GetAttr(folder + name);
    if (attributes != INVALID_FILE_ATTRIBUTES || t.Listed || ++t.Misses != kListTargetAfterMisses)
        return attributes;
    TFindHandle find;
    WIN32_FIND_DATAW data;
    bool complete = false;
    if (FFS.FindFirst(find, folder, data)) {
        do t.Names.insert(NameHash(data.cFileName));
        while (FFS.FindNext(find, data));
        complete = GetLastError() == ERROR_NO_MORE_FILES;
    } else {
        complete = GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    t.Listed = complete;
    if (!complete) t.Names.clear();
    return attributes;
}

void TFileOpSteps::NoteTargetName(const std::wstring& folder, const std::wstring& name) {
    if (FTargetNames.Listed && UpperCopy(folder) == FTargetNames.Folder) FTargetNames.Names.insert(NameHash(name));
}

int32_t TFileOpSteps::ResolveExistingTarget(const std::wstring& targetFolder, std::wstring& name,
                                            const std::wstring& sourcePath, const BY_HANDLE_FILE_INFORMATION& source,
                                            bool& overwrite) {
    const std::wstring target = targetFolder + name;
    for (int asked = 0;; ++asked) {
        WIN32_FILE_ATTRIBUTE_DATA t{};
        bool haveTarget = false;
        if (FileRule == omAsk || FileRule == omOverwrite) {
            haveTarget = FFS.GetAttrEx(target, t);
        }
        switch (FileRule) {
            case omSkip:
                overwrite = false;
                return omSkip;
            case omAutoRename:
                overwrite = false;
                for (int n = 1; n < 100000; ++n) {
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
                    case oaYesAllOlder: OnlyIfNewer = true; RunRule = FileRule = omOverwrite; break;
                    case oaYes: FileRule = omOverwrite; break;
                    case oaYesToAll: RunRule = FileRule = omOverwrite; break;
                    case oaNoToAll: RunRule = FileRule = omSkip; overwrite = false; return omSkip;
                    case oaCancel: FHost.RequestTerminate(); overwrite = false; return omSkip;
                    default: overwrite = false; return omSkip;
                }
            }
        }
    }
}

TCopyResult TFileOpSteps::CopyOneFile(TCopyItem& item) {
    TCopyResult r;
    const int64_t planned = item.Size;
    const std::wstring source = item.SourceFolder + item.Name;
    std::wstring target = item.TargetFolder + item.Name;
    CurrentCopyFrom = source;
    CurrentCopyTo = target;
    FileRule = RunRule;

    bool proceed = true;
    auto failed = [&](int32_t kind, DWORD code, bool concernsSource) {
        proceed = false;
        r.FailedKind = kind;
        r.Code = code ? code : ERROR_GEN_FAILURE;
        r.ConcernsSource = concernsSource;
    };
    // Runs a step until it succeeds, is ignored or is skipped; false when the file is to end.
    auto step = [&](int32_t kind, bool concernsSource, const std::wstring& file, const std::function<bool()>& call) {
        for (;;) {
            if (call()) return true;
            DWORD code = GetLastError();
            bool go = true;
            if (AskCopyError(kind, code, file, go)) continue;
            if (!go) failed(kind, code, concernsSource);
            return go;
        }
    };
    auto aborted = [&] {
        proceed = false;
        r.Code = ERROR_OPERATION_ABORTED;
    };

    TFileHandle in;
    if (!step(1, true, source, [&] { return FFS.OpenRead(in, source); })) return r;
    if (!in.Valid()) {  // an ignored open leaves nothing to copy from
        failed(1, ERROR_INVALID_HANDLE, true);
        return r;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool haveInfo = false;
    if (!step(3, true, source, [&] { return haveInfo = FFS.GetInfo(in, info); })) return r;
    FILETIME creation = info.ftCreationTime, access = info.ftLastAccessTime, write = info.ftLastWriteTime;
    if (!step(7, true, source, [&] { return FFS.GetTime(in, creation, access, write); })) return r;
    if (FHost.Terminated()) {
        aborted();
        return r;
    }

    const int64_t size = haveInfo ? InfoSize(info) : planned;
    Counters.BytesToCopy += size - planned;
    item.Size = size;
    Counters.CurrentSize = size;
    Counters.CurrentDone = 0;
    FHost.Publish(true);
    if (!FHost.CheckPause()) {
        aborted();
        return r;
    }

    bool overwrite = false;
    // A safe copy may take the target as absent on the comparison's or the folder listing's word: its
    // final move never replaces a target it did not decide on.
    bool unchecked = SafeCopy && item.TargetAbsent;
    DWORD targetAttributes = INVALID_FILE_ATTRIBUTES;
    if (!unchecked)
        targetAttributes = SafeCopy ? TargetAttributes(item.TargetFolder, item.Name, unchecked) : FFS.GetAttr(target);
    auto resolveTarget = [&] {
        r.Rule = ResolveExistingTarget(item.TargetFolder, item.Name, source, info, overwrite);
        target = item.TargetFolder + item.Name;
        CurrentCopyTo = target;
        return r.Rule != omSkip;
    };
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && !resolveTarget()) return r;
    const bool equalShortcut = ContentCompare && item.ContentEqual && overwrite && size == planned &&
                               CompareFileTime(&write, &item.ComparedWriteTime) == 0;
    const bool safe = SafeCopy && !equalShortcut;

    // Attributes taken off the old target are put back when the copy does not replace it.
    bool targetCleared = false;
    auto restoreTarget = [&] {
        if (targetCleared && FFS.GetAttr(target) != INVALID_FILE_ATTRIBUTES) FFS.SetAttr(target, targetAttributes);
        targetCleared = false;
    };
    auto clearTarget = [&] {
        if (!overwrite || !(targetAttributes & kProtected) || targetCleared) return true;
        if (!ClearAttributes(target)) {
            failed(8, GetLastError(), false);
            return false;
        }
        targetCleared = true;
        return true;
    };

    if (FHost.Terminated() || !FHost.CheckPause()) {  // looked at before anything is truncated
        aborted();
        return r;
    }

    std::wstring written = target;
    bool createdWritten = false;  // this copy made or emptied `written`
    TFileHandle out;
    if (equalShortcut || !safe) {
        if (!clearTarget()) return r;
    }
    if (equalShortcut) {
        if (!step(2, false, target, [&] {
                return FFS.Open(out, target, GENERIC_WRITE, FILE_SHARE_WRITE, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL);
            })) {
            restoreTarget();
            return r;
        }
    } else if (safe) {
        bool opened = step(2, false, target, [&] {
            for (int i = 0; i < 100; ++i) {
                written = item.TargetFolder + TempName();
                if (FFS.Open(out, written, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_NEW,
                             FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL))
                    return true;
                if (!Exists(GetLastError())) return false;
            }
            return false;
        });
        if (!opened) return r;
    } else {
        // Only a target decided on is truncated: one that is there after all (made meanwhile, or
        // its lookup failed) fails CREATE_NEW and is decided on now.
        auto openTarget = [&] {
            return FFS.Open(out, target, GENERIC_WRITE, FILE_SHARE_WRITE, overwrite ? CREATE_ALWAYS : CREATE_NEW,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL);
        };
        if (!overwrite && !openTarget() && Exists(GetLastError())) {
            targetAttributes = FFS.GetAttr(target);
            if (targetAttributes != INVALID_FILE_ATTRIBUTES && (!resolveTarget() || !clearTarget())) return r;
        }
        if (!out.Valid() && !step(2, false, target, openTarget)) {
            restoreTarget();
            return r;
        }
        written = target;
    }
    if (!out.Valid()) {
        failed(2, ERROR_INVALID_HANDLE, false);
        restoreTarget();
        return r;
    }
    createdWritten = !equalShortcut;
    bool removeWritten = false;
    bool dataComplete = false;

    if (equalShortcut) {
        Counters.CurrentDone += size;
        Counters.BytesCopied += size;
        dataComplete = true;
    } else {
        int zeroCodeFailures = 0;
        for (;;) {
            if (FHost.Terminated()) {
                aborted();
                break;
            }
            DWORD got = 0;
            if (!FFS.Read(in, FBuffer.data(), kCopyBlock, got)) {
                DWORD code = GetLastError();
                if (code == 0 && ++zeroCodeFailures < kZeroCodeTries) continue;
                bool go = true;
                AskCopyError(4, code, source, go);
                failed(4, code ? code : ERROR_READ_FAULT, true);
                break;
            }
            if (got == 0) {
                dataComplete = true;
                break;
            }
            DWORD put = 0;
            bool writeFailed = false;
            while (put < got) {
                DWORD done = 0;
                if (!FFS.Write(out, FBuffer.data() + put, got - put, done) || done == 0) {
                    DWORD code = done == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
                    if (code == 0 && ++zeroCodeFailures < kZeroCodeTries) continue;
                    bool go = true;
                    AskCopyError(5, code, target, go);
                    failed(5, code, false);
                    writeFailed = true;
                    break;
                }
                put += done;
                Counters.CurrentDone += done;
                Counters.BytesCopied += done;
            }
            if (writeFailed) break;
            FHost.Publish(true);
            if (!FHost.CheckPause()) {
                aborted();
                break;
            }
        }
        if (!dataComplete) removeWritten = true;
    }

    // Time and attribute steps: with safe copy a skip leaves the old target; without it the
    // complete new file stays and the failing step is reported.
    auto lateStep = [&](int32_t kind, bool concernsSource, const std::wstring& file, const std::function<bool()>& call) {
        if (!proceed) return;
        if (!step(kind, concernsSource, file, call) && safe) removeWritten = true;
    };
    if (!in.Close() && proceed) {
        DWORD code = GetLastError();
        bool go = true;
        AskCopyError(9, code, source, go);  // the handle is gone, so a retry has nothing to redo
        if (!go) {
            failed(9, code, true);
            if (safe) removeWritten = true;
        }
    }
    lateStep(10, false, target, [&] {
        return FFS.SetTime(out, creation, access, write) || FFS.SetTime(out, write, write, write);
    });
    DWORD sourceAttributes = 0;
    lateStep(12, true, source, [&] {
        sourceAttributes = FFS.GetAttr(source);
        return sourceAttributes != INVALID_FILE_ATTRIBUTES;
    });
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES) sourceAttributes = 0;
    lateStep(13, false, target, [&] { return FFS.SetHandleAttr(out, sourceAttributes & kCopiedAttributes); });
    if (!out.Close() && proceed) {
        DWORD code = GetLastError();
        bool go = true;
        AskCopyError(11, code, target, go);
        if (!go) {
            failed(11, code, false);
            if (safe) removeWritten = true;
        }
    }

    auto dropWritten = [&] {
        if (!createdWritten) return;
        FFS.SetAttr(written, FILE_ATTRIBUTE_NORMAL);
        FFS.Delete(written);
    };
    if (removeWritten || (safe && !proceed)) {
        dropWritten();
        restoreTarget();
        if (!proceed && r.Code == 0) r.Code = ERROR_OPERATION_ABORTED;
        return r;
    }
    // The target that only was to get new times keeps its protection when a step failed.
    if (equalShortcut && !proceed) restoreTarget();
    if (safe) {
        bool collided = false;
        for (;;) {
            if (overwrite && !clearTarget()) {
                dropWritten();
                return r;
            }
            // Without REPLACE_EXISTING the move fails on a target that came into being meanwhile.
            if (FFS.Move(written, target, MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0)))
                break;
            DWORD code = GetLastError();
            if (!overwrite && !collided && Exists(code)) {
                // The target came into being since, or its lookup failed: decide about it as if it
                // had been seen at first.
                collided = true;
                FTargetNames = TTargetNames{};
                targetAttributes = FFS.GetAttr(target);
                if (targetAttributes != INVALID_FILE_ATTRIBUTES && !resolveTarget()) {
                    dropWritten();
                    return r;
                }
                continue;
            }
            dropWritten();
            restoreTarget();
            failed(0, code, false);
            return r;
        }
        NoteTargetName(item.TargetFolder, item.Name);
    }
    return r;
}

DWORD TFileOpSteps::DeleteOneFile(const std::wstring& path, int64_t& size, bool& skipped) {
    skipped = false;
    CurrentDeleteText = path;
    FHost.Publish(true);
    if (!FHost.CheckPause() || FHost.Terminated()) return 0;
    {
        TFileHandle file;
        BY_HANDLE_FILE_INFORMATION info;
        if (FFS.OpenRead(file, path) && FFS.GetInfo(file, info)) {
            int64_t now = InfoSize(info);
            Counters.BytesToDelete += now - size;
            size = now;
        }
    }  // closed before the delete
    DeleteYesOnce[0] = DeleteYesOnce[1] = false;
    for (;;) {
        DWORD attributes = FFS.GetAttr(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            DWORD code = GetLastError();
            if (AskDeleteError(21, code, path)) continue;
            return code;
        }
        int cls = ProtectionClass(attributes);
        if (cls >= 0 && !ProtectedDelete(cls, path)) {
            skipped = true;
            return 0;
        }
        bool cleared = false;
        if (attributes & kProtected) {
            if (!FFS.SetAttr(path, FILE_ATTRIBUTE_NORMAL)) {
                DWORD code = GetLastError();
                if (AskDeleteError(22, code, path)) continue;
                return code;
            }
            cleared = true;
        }
        const bool recycle = UseRecycleBin && path.size() < 248;
        if (recycle ? FFS.Recycle(path) : FFS.Delete(path)) return 0;
        DWORD code = GetLastError();
        if (cleared) FFS.SetAttr(path, attributes);  // a file that stays keeps its protection
        if (recycle && code == 0) return 0;
        if (AskDeleteError(recycle ? 23 : 25, code, path)) continue;
        return code;
    }
}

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
        FolderTimePairs.emplace_back(sourceFolder, full);
    }
}
