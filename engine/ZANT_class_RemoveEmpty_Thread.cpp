/*
 * Deletes empty folders below one main folder or below the roots queued by a synchronisation, and
 * puts a report in front of the log. The settings become a job of the thread's own, and Execute
 * prepares the filters and walks each root. RemoveTree judges a folder only after its subfolders,
 * so a parent emptied by the run can go too, while anything that stays marks its parent as held.
 * Publish carries the counters to the window's cells, and the log is written once at the end,
 * after an abort as well.
 */
#include "engine/ZANT_class_RemoveEmpty_Thread.h"

#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_Functions.h"
#include "engine/ZANT_class_FolderLister.h"
#include "engine/ZANT_unit_FileOps.h"

#include <algorithm>

namespace {

// What RemoveFolder puts back after a refusal; other bits, such as the directory one, cannot be
// set this way.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// inner lies in outer or is outer; both upper case with a trailing backslash.
bool Within(const std::wstring& inner, const std::wstring& outer) {
    // The trailing backslashes matter: without them C:\DATA2 would count as lying in C:\DATA.
    return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

std::wstring Dec(uint32_t n) { return std::to_wstring(n); }

}  // namespace

TRemoveJob TRemoveJob::From(const TRemoveEmpty& settings, const std::wstring& logFolder) {
    TRemoveJob job;
    job.AfterSync = settings.AfterSync != 0;
    bool storeLog = settings.StoreLog != 0;
    if (job.AfterSync) {
        // The user's switches do not apply after a synchronisation; the main folder and the masks
        // stay empty as well.
        job.SubFolders = job.AllowHidden = job.AllowSystem = storeLog = true;
        for (const std::wstring& r : settings.QueuedFolders)
            if (!TrimText(r).empty()) job.Roots.push_back(AppendPathDelim(TrimText(r)));
        for (const std::wstring& p : settings.QueuedFolders2)
            if (!TrimText(p).empty()) job.Patterns.push_back(TrimText(p));
    } else {
        job.SubFolders = settings.SubFolders != 0;
        job.AllowHidden = settings.AllowRemoveHidden != 0;
        job.AllowSystem = settings.AllowRemoveSystem != 0;
        job.MainFolder = AppendPathDelim(ExpandEnvText(TrimText(settings.MainFolder)));
        job.IncludeMasks = settings.IncludeMasks;
        job.ExcludeMasks = settings.ExcludeMasks;
    }
    const std::wstring folder = TrimText(ExpandEnvText(logFolder));
    // An empty LogPath means no log, and Execute tests just that.
    if (storeLog && !folder.empty()) job.LogPath = AppendPathDelim(folder) + kRemovedFoldersLog;
    return job;
}

// ---------------------------------------------------------------- worker

TRemoveThread::TRemoveThread(TRemoveJob job, HWND wnd, TRemoveEmptyProgress& cells, TFileSystem& fs,
                             std::shared_ptr<TJobControl> control)
    : TThread(std::move(control)), FJob(std::move(job)), FWnd(wnd), FCells(cells), FFS(fs) {}

void TRemoveThread::PrepareFilters() {
    if (FJob.AfterSync) {
        for (const std::wstring& p : FJob.Patterns) CompileMaskList(p, FPatterns);
        return;
    }
    // A line names a folder below the main folder; its "*.*" stands for everything in it.
    const std::wstring base = StripPathDelim(FJob.MainFolder);
    // With the main folder C:\Data\, the line Temp\*.* loses its *.*, gains a leading backslash
    // and ends as C:\DATA\TEMP\, the form that Within compares.
    auto prepare = [&](const std::vector<std::wstring>& masks, std::vector<std::wstring>& out) {
        for (std::wstring m : masks) {
            const size_t star = m.find(L"*.*");
            if (star != std::wstring::npos) m.erase(star, 3);
            m = TrimText(m);
            // A line of only *.* ends here. If it was the sole include, FIncludes stays empty,
            // which means no limit.
            if (m.empty()) continue;
            if (m.front() != L'\\') m.insert(m.begin(), L'\\');
            out.push_back(UpperCopy(AppendPathDelim(base + m)));
        }
    };
    prepare(FJob.IncludeMasks, FIncludes);
    prepare(FJob.ExcludeMasks, FExcludes);
}

// Decides only whether a folder is entered; MayRemove decides on its deletion. After a
// synchronisation the patterns are matched against the bare name, otherwise the whole path counts,
// and an exclude wins over an include.
bool TRemoveThread::Visits(const std::wstring& upperPath, const std::wstring& name) const {
    if (FJob.AfterSync) return !MatchMaskList(name, FPatterns, false);
    for (const std::wstring& x : FExcludes)
        if (Within(upperPath, x)) return false;
    if (FIncludes.empty()) return true;
    // Inside an included folder, or on the way to one.
    for (const std::wstring& i : FIncludes)
        if (Within(upperPath, i) || Within(i, upperPath)) return true;
    return false;
}

bool TRemoveThread::MayRemove(const TFrame& f) const {
    // The main folder itself counts as hidden and system; a link is never removed.
    const bool hidden = f.IsRoot || (f.Attr & FILE_ATTRIBUTE_HIDDEN);
    const bool system = f.IsRoot || (f.Attr & FILE_ATTRIBUTE_SYSTEM);
    // The root counts as both, so it goes only when both switches are on.
    if ((hidden && !FJob.AllowHidden) || (system && !FJob.AllowSystem)) return false;
    // INVALID_FILE_ATTRIBUTES has every bit set and would pass for a link. Only a root can carry
    // it, from a failed GetAttr.
    if (f.Attr != INVALID_FILE_ATTRIBUTES && (f.Attr & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    // A compared root stays even when the run emptied it: the comparison is refreshed on it next.
    if (FJob.AfterSync) return !f.IsRoot;
    const std::wstring upper = UpperCopy(f.Path);
    for (const std::wstring& x : FExcludes)
        if (Within(upper, x)) return false;
    if (FIncludes.empty()) return true;
    for (const std::wstring& i : FIncludes)
        if (Within(upper, i)) return true;
    return false;
}

// Sorts the entries into Subs, the folders to walk, and Holds, the mark that something stays in
// this one.
void TRemoveThread::ListFolder(TFrame& f) {
    WIN32_FIND_DATAW fd;
    TFindHandle find;
    DWORD code = 0;
    if (!FFS.FindFirst(find, f.Path, fd)) {
        code = GetLastError();
    } else {
        do {
            if (IsDotName(fd.cFileName)) continue;
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                !f.Recurse) {
                // A file, a link (not entered), or a subfolder where none may be.
                f.Holds = true;
                // Without Recurse one entry settles the matter; otherwise the listing goes on, as
                // more subfolders may follow.
                if (!f.Recurse) return;
                continue;
            }
            const std::wstring name = fd.cFileName;
            if (Visits(UpperCopy(f.Path + name + L"\\"), name))
                f.Subs.push_back({name, fd.dwFileAttributes});
            else
                f.Holds = true;  // a folder the filters keep out is kept, and so is what holds it
        } while (FFS.FindNext(find, fd));
        // FindNext answers false both at the end and on a failure; only the error code tells them
        // apart.
        code = GetLastError();
        if (code == ERROR_NO_MORE_FILES) code = 0;
    }
    if (code == 0) return;
    // Not listed to its end: what it holds is unknown, so it is kept.
    f.Holds = true;
    // Subfolders found before the failure remain in Subs and are still walked.
    ++FUnread;
    AddLine(NowLogTimeText() + L" - Failed to read folder " + f.Path + L" - " + SysErrorText(code));
}

bool TRemoveThread::RemoveFolder(const TFrame& f) {
    // Counted before the attempt, so found less removed gives the folders that were refused.
    ++FFound;
    const DWORD old = f.Attr == INVALID_FILE_ATTRIBUTES ? 0 : (f.Attr & kSettableAttributes);
    // Windows refuses to remove a read-only folder, so the attributes are cleared first. cleared
    // is true only if there was something to clear and that worked, and only then is old put back.
    const bool cleared = (old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) &&
                         FFS.SetAttr(f.Path, FILE_ATTRIBUTE_NORMAL);
    if (FFS.RemoveDir(f.Path)) {
        ++FRemoved;
        AddLine(NowLogTimeText() + L" - Deleted empty folder " + f.Path);
        return true;
    }
    // Refused (something appeared in it, or it is in use): logged once, not tried again.
    DWORD code = GetLastError();
    if (code == 0) code = ERROR_GEN_FAILURE;
    // The error code was read beforehand, as this call may change it.
    if (cleared) FFS.SetAttr(f.Path, old);
    AddLine(NowLogTimeText() + L" - Failed to delete folder " + f.Path + L" - " + SysErrorText(code));
    return false;
}

bool TRemoveThread::RemoveTree(const std::wstring& root) {
    // A stack in place of recursion: a tree may be thousands of folders deep.
    std::vector<TFrame> stack;
    TFrame top;
    top.Path = root;
    top.Attr = FFS.GetAttr(root);
    top.IsRoot = true;
    top.Recurse = true;
    stack.push_back(std::move(top));
    while (!stack.empty()) {
        // A frame passes through three stages: listed, its subfolders walked one by one, then
        // judged and popped. push_back may move the frames, so after each push the loop starts
        // over and fetches this reference anew.
        TFrame& f = stack.back();
        if (!f.Listed) {
            if (!CheckPause()) return false;
            Publish(false);
            ListFolder(f);
            f.Listed = true;
            continue;
        }
        if (f.Next < f.Subs.size()) {
            // Next moves on before the child is walked, so the loop resumes with the following one
            // when the child is popped.
            const TFolderEntry& e = f.Subs[f.Next++];
            TFrame sub;
            sub.Path = f.Path + e.Name + L"\\";
            sub.Attr = e.Attr;
            sub.Recurse = FJob.SubFolders;
            stack.push_back(std::move(sub));
            continue;
        }
        if (Terminated()) return false;  // asked while it was listed: nothing more goes
        ++FScanned;
        // The order matters: RemoveFolder runs only for a folder that holds nothing and that the
        // rules let go. The result is kept because f is gone after pop_back.
        const bool removed = !f.Holds && MayRemove(f) && RemoveFolder(f);
        stack.pop_back();
        if (!removed && !stack.empty()) stack.back().Holds = true;
        if (Terminated()) return false;
    }
    return true;
}

void TRemoveThread::ScanAndLog(const std::wstring& root) {
    AddLine(L"----- on " + NowLogTimeText() + L" -----");
    AddLine(L"Search for empty folders in " + root);
    if (FJob.SubFolders) AddLine(L"Include sub folders");
    if (FJob.AllowHidden) AddLine(L"Remove folders with HIDDEN attribute");
    if (FJob.AllowSystem) AddLine(L"Remove folders with SYSTEM attribute");
    const std::wstring rule(71, L'=');
    AddLine(rule);
    // The answer is not needed, since Terminated() tells an aborted walk from a full one just
    // below.
    RemoveTree(root);
    if (Terminated()) AddLine(L"ATTENTION: scanning was aborted");
    AddLine(L"Found " + Dec(FFound) + L" in scanned " + Dec(FScanned) + L" folders, " + Dec(FRemoved) +
            L" empty folders have been deleted");
    if (FUnread) AddLine(Dec(FUnread) + L" folders could not be read and were kept");
    AddLine(rule);
    AddLine(L"");
}

void TRemoveThread::Execute() {
    FLastPublish = GetTickCount();
    try {
        PrepareFilters();
        if (FJob.AfterSync) {
            for (const std::wstring& root : FJob.Roots) {
                // Counted anew for each root, so the log gives totals per root and the window
                // shows those of the current one.
                FScanned = FFound = FRemoved = FUnread = 0;
                ShowRoot(root);
                ScanAndLog(root);
                if (Terminated()) break;
            }
        } else {
            ShowRoot(FJob.MainFolder);
            ScanAndLog(FJob.MainFolder);
        }
    } catch (...) {
        // The exception ends the walk but not the report: the lines gathered so far are still
        // written to the log, if one is kept.
        LogException(L"TRemoveThread: the removal failed");
        AddLine(L"ATTENTION: scanning was aborted");
    }
    if (!FJob.LogPath.empty()) WriteLog();
    // Forced, so the final counts and the log's outcome arrive even within 100 ms of the last
    // update.
    Publish(true);
}

void TRemoveThread::ShowRoot(const std::wstring& root) {
    FRoot = root;
    Publish(true);
}

void TRemoveThread::Publish(bool force) {
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (!force && GetTickCount() - FLastPublish <= 100) return;
    FLastPublish = GetTickCount();
    // The cells are filled before the message is posted, so its handler finds these values or
    // newer ones.
    Synchronize([&] {
        FCells.Scanned = FScanned;
        FCells.Found = FFound;
        FCells.Removed = FRemoved;
        FCells.Unread = FUnread;
        FCells.Root = FRoot;
        FCells.LogPath = FJob.LogPath;
        FCells.LogWritten = FLogWritten;
        FCells.LogError = FLogError;
        if (RealWindow(FWnd)) PostMessageW(FWnd, WM_ZANT_REMOVEDONE, REMOVE_PROGRESS, 0);
    });
}

// ---------------------------------------------------------------- log

void TRemoveThread::WriteLog() {
    FLogError = WriteLogFile();
    FLogWritten = FLogError == 0;
    if (!FLogWritten)
        LogException(L"cannot write \"" + FJob.LogPath + L"\" - " + SysErrorText(FLogError) +
                     L"; it stays as it was");
}

// This run's lines, then the old log unchanged, into a new file that replaces the old one only
// when it is complete.
DWORD TRemoveThread::WriteLogFile() {
    // The + 1 keeps the backslash, so the temporary name can be appended directly.
    const std::wstring folder = FJob.LogPath.substr(0, FJob.LogPath.find_last_of(L'\\') + 1);
    DWORD code = 0;
    if (!FolderExists(folder) && !ForceFolders(folder, code)) return code ? code : ERROR_PATH_NOT_FOUND;
    wchar_t unique[40];
    // Both ids in hex keep runs going on at the same time apart: process 4660 and thread 22136
    // give 1234_5678.tmp.
    swprintf(unique, 40, L"%lx_%lx.tmp", GetCurrentProcessId(), GetCurrentThreadId());
    // Placed beside the log because the Move below lacks MOVEFILE_COPY_ALLOWED, without which a
    // file cannot change volumes.
    const std::wstring temp = folder + L"~$tempfileEmpty" + unique;
    TFileHandle out;
    // The error comes in as an argument, read before Close and Delete can change it. out is closed
    // first, as its open handle would block the deletion.
    auto fail = [&](DWORD e) {
        if (e == 0) e = ERROR_WRITE_FAULT;
        out.Close();
        FFS.Delete(temp);
        return e;
    };
    {
        if (!FFS.Open(out, temp, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL)) return GetLastError();
        auto write = [&](const char* p, size_t n) {
            while (n > 0) {
                DWORD done = 0;
                // Written in pieces of at most 1 MiB, moving on by what was really taken, so a
                // short write continues where it stopped.
                const DWORD piece = static_cast<DWORD>(std::min<size_t>(n, 1u << 20));
                if (!FFS.Write(out, p, piece, done)) return false;
                // A write that succeeds but takes nothing would repeat forever. It counts as a
                // failure and needs an error code set, as the call left none.
                if (done == 0) {
                    SetLastError(ERROR_WRITE_FAULT);
                    return false;
                }
                p += done;
                n -= done;
            }
            return true;
        };
        std::string text;
        for (const std::wstring& l : FLines) text += WideToUtf8(l) + "\r\n";
        if (!write(text.data(), text.size())) return fail(GetLastError());
        TFileHandle old;
        // The old log is copied as bytes and not decoded, so whatever encoding it has is kept.
        if (FFS.OpenRead(old, FJob.LogPath)) {
            std::vector<char> chunk(1u << 16);
            for (;;) {
                DWORD got = 0;
                if (!FFS.Read(old, chunk.data(), static_cast<DWORD>(chunk.size()), got)) return fail(GetLastError());
                if (got == 0) break;
                if (!write(chunk.data(), got)) return fail(GetLastError());
            }
            // Closed before Move replaces this file, since an open handle can block that.
            if (!old.Close()) return fail(GetLastError());
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            // Only a missing log means there are no old lines. Going on after another error would
            // replace a log whose lines were not copied.
            return fail(GetLastError());
        }
        // Closing can still report a failure, so it is tested before the old log is given up.
        if (!out.Close()) return fail(GetLastError());
    }
    if (!FFS.Move(temp, FJob.LogPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return fail(GetLastError());
    return 0;
}

// ---------------------------------------------------------------- watcher

TRunRemoveThread::TRunRemoveThread(std::shared_ptr<TJobControl> control, std::unique_ptr<TRemoveThread> worker,
                                   std::shared_ptr<TJobState> state, HWND wnd)
    : TWatcherThread(std::move(worker), std::move(state), wnd, WM_ZANT_REMOVEDONE, REMOVE_COMPLETED, 0,
                     L"TRemoveThread"),
      FControl(std::move(control)) {}

// Rests on the stop request alone: a folder that was refused or a log that was not written still
// ends as REMOVE_COMPLETED, and the cells tell the rest.
WPARAM TRunRemoveThread::EndCode() const { return FControl->Stopped() ? REMOVE_TERMINATED : REMOVE_COMPLETED; }
