/*
 * Walks the folder tree level by level on a worker thread, with the folder table itself as the
 * queue: ScanDisk reads record after record while ReadDir appends the subfolders behind them.
 * MayEnter decides before each listing whether the folder may be entered, and MarkUnread keeps
 * those that could not be listed or would loop. Once the walk ends without error or stop, Execute
 * has the tree built on the main thread, then writes the result cells there too. The tables belong
 * to the scan until that build.
 */
#include "engine/ZANT_unit_PieTables_Scan.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_unit_Messages.h"

#include <new>

// ---------------------------------------------------------------- worker

TPieScanThread::TPieScanThread(std::wstring path, TPieTables& tables, TPieScanProgress& cells, TPieScanEvents events,
                               TLangTexts texts, std::wstring thousandSep, TFileSystem& fs,
                               std::shared_ptr<TJobControl> control)
    : TThread(std::move(control)), FPath(std::move(path)), FTables(tables), FCells(cells), FEvents(std::move(events)),
      FTexts(std::move(texts)), FSep(std::move(thousandSep)), FFS(fs) {}

// The time is stamped here, so the interval tested in ScanDisk counts from the last status of
// either kind, even when no handler is set.
void TPieScanThread::ShowStatus(const std::wstring& text) {
    FLastStatus = GetTickCount();
    if (FEvents.OnStatus) Synchronize([&] { FEvents.OnStatus(text); });
}

void TPieScanThread::ShowProgress(int32_t dirs) {
    std::wstring root = FPath;
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    ShowStatus(FormatLang(FTexts[TLang::Pie_Scan], {L"[" + root + L"] ", FormatInt64Thousands(dirs, FSep)}));
}

void TPieScanThread::MarkUnread(int32_t dir, const std::wstring& path, DWORD code) {
    FTables.UnreadDirs.push_back({dir, code});
    LogException(L"TPieScanThread.ScanDisk: " + path + L" could not be listed (" + std::to_wstring(code) + L") " +
                 TrimText(SysErrorText(code)));
}

bool TPieScanThread::MayEnter(int32_t dir, const std::wstring& path) {
    // The reference holds for the whole method because nothing here appends to lstPieDir.
    const TPieDirItem& d = FTables.lstPieDir[static_cast<uint32_t>(dir)];
    // Below a followed link every folder is checked, not only links: a plain folder met there
    // may be the scanned root itself, reached from above.
    const bool linked = (d.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                        (d.Parent >= 0 && FLinked.count(d.Parent) != 0);
    if (!linked) return true;
    TFileIdentity id;
    if (!FFS.FolderIdentity(path, id)) {
        // Where it leads cannot be told, so it is not entered.
        const DWORD code = GetLastError();
        // A code of 0 would read as no error in the unread list, hence the substitute.
        MarkUnread(dir, path, code ? code : ERROR_CANT_RESOLVE_FILENAME);
        return false;
    }
    // Climbs the Parent links until -1, the root's parent. Identities are fetched once and kept;
    // an ancestor whose identity cannot be read is passed over and asked for again next time.
    for (int32_t a = d.Parent; a >= 0; a = FTables.lstPieDir[static_cast<uint32_t>(a)].Parent) {
        auto it = FIdentities.find(a);
        if (it == FIdentities.end()) {
            TFileIdentity ancestor;
            if (!FFS.FolderIdentity(FTables.DirPath(a), ancestor)) continue;
            it = FIdentities.emplace(a, ancestor).first;
        }
        if (it->second == id) {
            MarkUnread(dir, path, ERROR_CANT_RESOLVE_FILENAME);
            return false;
        }
    }
    FIdentities.emplace(dir, id);
    // Children find this mark through their Parent, so the check is handed down level by level. It
    // works because a parent is always visited before its children.
    FLinked.emplace(dir, true);
    return true;
}

DWORD TPieScanThread::ScanDisk() {
    std::wstring root = FPath;
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    if (DWORD err = FTables.AddDir(root, FILE_ATTRIBUTE_DIRECTORY, -1, -1)) return err;
    ShowProgress(0);
    // Folders of one parent follow each other, so the parent's path is kept, not rebuilt.
    int32_t pathOf = -1;
    // pathOf starts at the root's own Parent, -1, so the root gets this empty prefix and its name
    // alone forms the path: "D:" becomes "D:\".
    std::wstring parentPath;
    // Folders found are appended behind those waiting: the walk goes level by level.
    for (uint32_t p = 0; p < FTables.lstPieDir.Count(); ++p) {
        const int32_t dir = static_cast<int32_t>(p);
        // A copy, because ReadDir appends to this same table while d is in use.
        const TPieDirItem d = FTables.lstPieDir[p];
        if (d.Parent != pathOf) {
            pathOf = d.Parent;
            parentPath = FTables.DirPath(d.Parent);
        }
        const std::wstring path = parentPath + std::wstring(FTables.PieNames.At(d.NameOffset), d.NameLength / 2) + L'\\';
        if (MayEnter(dir, path)) {
            DWORD listError = 0;
            if (DWORD err = FTables.ReadDir(FFS, path, dir, d.Depth + 1, listError)) return err;
            // Only a drive root can list with no entry at all.
            const bool emptyRoot = p == 0 && (listError == ERROR_FILE_NOT_FOUND || listError == ERROR_NO_MORE_FILES);
            if (listError && !emptyRoot) MarkUnread(dir, path, listError);
        }
        FDirsScanned = static_cast<int32_t>(p + 1);
        if (GetTickCount() - FLastStatus > kStatusIntervalMs) ShowProgress(dir);
        // A stop still returns 0; Execute tells it from a finished walk by Terminated().
        if (!CheckPause()) break;
    }
    return 0;
}

void TPieScanThread::BuildTree() {
    FBuildError = FTables.BuildTree();
}

void TPieScanThread::Execute() {
    const ULONGLONG start = GetTickCount64();
    FTables.UnreadDirs.clear();
    ShowStatus(FTexts[TLang::Pie_Status_Scan]);
    DWORD err = 0;
    try {
        err = ScanDisk();
    } catch (const std::bad_alloc&) {
        err = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!err && !Terminated()) {
        Synchronize([this] { BuildTree(); });
        err = FBuildError;
    }
    if (err) LogException(L"TPieScanThread: the scan failed (" + std::to_wstring(err) + L") " + TrimText(SysErrorText(err)));
    const bool aborted = err != 0 || Terminated();
    // FormatDuration takes days: 43200000 ms, for example, are 0.5.
    const double days = static_cast<double>(GetTickCount64() - start) / 86400000.0;
    const std::wstring duration =
        L" (" + FormatDuration(DurationHours | DurationMinutes | DurationSeconds | DurationMilliseconds, days) + L")";
    Synchronize([&] {
        FCells.Error = err;
        FCells.DirsScanned = FDirsScanned;
        FCells.Aborted = aborted;
        FCells.DurationText = aborted ? std::wstring() : duration;
    });
}

// ---------------------------------------------------------------- watcher

TRunPieScanningThread::TRunPieScanningThread(std::unique_ptr<TPieScanThread> worker, std::shared_ptr<TJobState> state,
                                             HWND wnd, std::function<void()> onTerminated)
    : TWatcherThread(std::move(worker), std::move(state), wnd, WM_ZANT_PIESCAN, 0, 0, L"TPieScanThread"),
      FOnTerminated(std::move(onTerminated)) {}

void TRunPieScanningThread::WorkerEnded(TThread&) {
    if (FOnTerminated) Synchronize(FOnTerminated);
}
