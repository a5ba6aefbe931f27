/*
 * Puts the Windows file calls behind one class and derives from it a layer that makes chosen calls
 * fail. A handle object remembers the layer that opened it and the path it was given, so closing
 * it goes back through that layer's virtual close method. Open and FindFirst do the shared
 * bookkeeping and leave the system call to virtual Do methods. The faulty layer's overrides ask
 * Hit, under one mutex, whether a planted failure matches, and otherwise run the base call. It can
 * also hold threads at one path and make real folders look like links.
 */
#include "engine/ZANT_unit_FileSystem.h"

#include "base/BKM_BaseFunctions.h"

// A handle that was never opened or is already closed counts as success, so the destructor can
// follow an explicit Close without closing twice.
bool TFileHandle::Close() {
    if (!Valid()) return true;
    HANDLE h = FHandle;
    // Cleared before the system call: a failed close must not be tried again on a handle value
    // that Windows may already have given to something else.
    FHandle = INVALID_HANDLE_VALUE;
    return FFS->DoClose(h, FPath);
}

bool TFileSystem::Open(TFileHandle& file, const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                       DWORD flags) {
    // A reused object closes its old file first, through the layer that opened it. FFS and FPath
    // may change only afterwards, because Close still needs both.
    file.Close();
    file.FFS = this;
    file.FPath = path;
    // On failure the object keeps the path but is not Valid, and the last error left by DoOpen is
    // the one the caller reads.
    file.FHandle = DoOpen(path, access, share, disposition, flags);
    return file.Valid();
}

HANDLE TFileSystem::DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    return CreateFileW(LongPathName(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

bool TFileSystem::DoClose(HANDLE handle, const std::wstring&) { return CloseHandle(handle) != 0; }

// Reading at the end of a file succeeds with done 0, so a caller has to look at done, not only at
// the result, to know when to stop.
bool TFileSystem::Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done) {
    done = 0;
    return ReadFile(file.Handle(), buf, size, &done, nullptr) != 0;
}

bool TFileSystem::Write(const TFileHandle& file, const void* buf, DWORD size, DWORD& done) {
    done = 0;
    return WriteFile(file.Handle(), buf, size, &done, nullptr) != 0;
}

bool TFileSystem::Flush(const TFileHandle& file) { return FlushFileBuffers(file.Handle()) != 0; }

bool TFileSystem::GetInfo(const TFileHandle& file, BY_HANDLE_FILE_INFORMATION& info) {
    // Not GetFileInformationByHandle: its volume serial number costs milliseconds a file under Wine.
    FILE_BASIC_INFO basic;
    // Two queries stand in for the one call: the first gives attributes and times, the second size
    // and link count. info is written only after both succeeded, so a failure leaves the caller's
    // record as it was.
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(file.Handle(), FileBasicInfo, &basic, sizeof(basic)) ||
        !GetFileInformationByHandleEx(file.Handle(), FileStandardInfo, &standard, sizeof(standard)))
        return false;
    auto fileTime = [](const LARGE_INTEGER& v) { return FILETIME{v.LowPart, static_cast<DWORD>(v.HighPart)}; };
    info = BY_HANDLE_FILE_INFORMATION{};
    info.dwFileAttributes = basic.FileAttributes;
    info.ftCreationTime = fileTime(basic.CreationTime);
    info.ftLastAccessTime = fileTime(basic.LastAccessTime);
    info.ftLastWriteTime = fileTime(basic.LastWriteTime);
    // A size of 4294967301 bytes splits into high part 1 and low part 5.
    info.nFileSizeHigh = static_cast<DWORD>(standard.EndOfFile.QuadPart >> 32);
    info.nFileSizeLow = static_cast<DWORD>(standard.EndOfFile.QuadPart);
    info.nNumberOfLinks = standard.NumberOfLinks;
    return true;
}

bool TFileSystem::GetTime(const TFileHandle& file, FILETIME& creation, FILETIME& access, FILETIME& write) {
    return GetFileTime(file.Handle(), &creation, &access, &write) != 0;
}

namespace {

LARGE_INTEGER FileTimeValue(const FILETIME& t) {
    LARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = static_cast<LONG>(t.dwHighDateTime);
    return v;
}

}  // namespace

bool TFileSystem::SetTime(const TFileHandle& file, const FILETIME& creation, const FILETIME& access,
                          const FILETIME& write) {
    FILE_BASIC_INFO info{};  // zero fields and attributes stay as they are
    info.CreationTime = FileTimeValue(creation);
    info.LastAccessTime = FileTimeValue(access);
    info.LastWriteTime = FileTimeValue(write);
    // The change time has no parameter of its own and follows the write time; left at zero it
    // would not be set by this call. In the same way, a zero creation, access or write time from
    // the caller leaves that time as it is.
    info.ChangeTime = FileTimeValue(write);
    return SetFileInformationByHandle(file.Handle(), FileBasicInfo, &info, sizeof(info)) != 0;
}

bool TFileSystem::SetHandleAttr(const TFileHandle& file, DWORD attributes) {
    FILE_BASIC_INFO info{};
    // Zero tells this call to leave the attributes alone, so removing them all has to be asked for
    // with FILE_ATTRIBUTE_NORMAL. The times in info are zero and therefore stay unchanged.
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file.Handle(), FileBasicInfo, &info, sizeof(info)) != 0;
}

DWORD TFileSystem::GetAttr(const std::wstring& path) { return GetFileAttributesW(LongPathName(path).c_str()); }

bool TFileSystem::GetAttrEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(LongPathName(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool TFileSystem::SetAttr(const std::wstring& path, DWORD attributes) {
    return SetFileAttributesW(LongPathName(path).c_str(), attributes) != 0;
}

bool TFileSystem::Delete(const std::wstring& path) { return DeleteFileW(LongPathName(path).c_str()) != 0; }

// The flags decide the edge cases: without MOVEFILE_REPLACE_EXISTING an existing target makes the
// move fail, and without MOVEFILE_COPY_ALLOWED a file cannot go to another volume.
bool TFileSystem::Move(const std::wstring& from, const std::wstring& to, DWORD flags) {
    return MoveFileExW(LongPathName(from).c_str(), LongPathName(to).c_str(), flags) != 0;
}

bool TFileSystem::CreateDir(const std::wstring& path) {
    return CreateDirectoryW(LongPathName(path).c_str(), nullptr) != 0;
}

bool TFileSystem::RemoveDir(const std::wstring& path) {
    return RemoveDirectoryW(LongPathName(path).c_str()) != 0;
}

bool TFileSystem::Recycle(const std::wstring& path) { return RecycleBinDelete(path); }

bool TFileSystem::OpenRead(TFileHandle& file, const std::wstring& path) {
    // Sharing for writing lets the open succeed while another program is writing the file, so its
    // content can change during the read. Deleting is not shared, so the file cannot be deleted or
    // renamed while this handle is open.
    return Open(file, path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                FILE_FLAG_SEQUENTIAL_SCAN);
}

// A search handle must end with FindClose, not CloseHandle, hence a class and a virtual closing
// method apart from those of files.
void TFindHandle::Close() {
    if (!Valid()) return;
    HANDLE h = FHandle;
    FHandle = INVALID_HANDLE_VALUE;
    FFS->DoFindClose(h, FPath);
}

bool TFileSystem::FindFirst(TFindHandle& find, const std::wstring& folder, WIN32_FIND_DATAW& data) {
    find.Close();
    find.FFS = this;
    find.FPath = folder;
    // Reset for each listing, since the object may last have served a layer that set it.
    // DoFindFirst gets it by reference; the base version leaves it false, and FindNext then calls
    // Windows directly.
    find.FEachEntry = false;
    find.FHandle = DoFindFirst(folder, data, find.FEachEntry);
    return find.Valid();
}

// The pattern is simply appended, so folder must end with a backslash: "C:\x\" becomes "C:\x\*.*",
// which also matches names without a dot.
HANDLE TFileSystem::DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool&) {
    // The basic information leaves out the short names, which nothing here reads.
    return FindFirstFileExW(LongPathName(folder + L"*.*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                            nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

bool TFileSystem::DoFindNext(TFindHandle& find, WIN32_FIND_DATAW& data) {
    return FindNextFileW(find.FHandle, &data) != 0;
}

void TFileSystem::DoFindClose(HANDLE handle, const std::wstring&) { ::FindClose(handle); }

bool TFileSystem::FolderIdentity(const std::wstring& folder, TFileIdentity& id) {
    std::wstring unused;
    // The qualified name binds to this class's version even in a derived object. A layer that
    // overrides FolderTarget must therefore override this method too, or the two will disagree.
    return TFileSystem::FolderTarget(folder, id, unused);
}

namespace {

// "\\?\C:\x" and "\\?\UNC\server\share\x" as the paths the program uses, with a trailing backslash.
std::wstring PlainFinalPath(const wchar_t* text, DWORD length) {
    std::wstring p(text, length);
    // The UNC form is tested first because it also begins with the shorter prefix. Dropping 8
    // characters from "\\?\UNC\srv\s" leaves "srv\s", which gets its two backslashes back.
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0)
        p = L"\\\\" + p.substr(8);
    else if (p.rfind(L"\\\\?\\", 0) == 0)
        p = p.substr(4);
    return AppendPathDelim(p);
}

}  // namespace

bool TFileSystem::FolderTarget(const std::wstring& folder, TFileIdentity& id, std::wstring& finalPath) {
    finalPath.clear();
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Asking for attributes alone
    // and sharing everything keeps other users of the folder undisturbed, and without
    // FILE_FLAG_OPEN_REPARSE_POINT a link leads to its target.
    HANDLE h = CreateFileW(LongPathName(folder).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    // The call that GetInfo avoids is needed here, because volume serial number and file index
    // together make up the identity.
    const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
    // Saved at once: CloseHandle below may change the last error before the failure is reported.
    const DWORD code = GetLastError();
    if (ok) {
        std::wstring buf(MAX_PATH, L'\0');
        DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
        // For a buffer that is too small the call returns the size needed with the terminator, on
        // success the length without it. A result of 300 against 260 characters thus leads to a
        // second try with 301. If that fails too, finalPath stays empty and the method still
        // returns true, as the identity is known.
        if (n >= buf.size()) {
            buf.resize(n + 1);
            n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
        }
        if (n > 0 && n < buf.size()) finalPath = PlainFinalPath(buf.data(), n);
    }
    CloseHandle(h);
    if (!ok) {
        SetLastError(code);
        return false;
    }
    id.Volume = info.dwVolumeSerialNumber;
    // High part 1 and low part 2 give 4294967298. id is written only when the query succeeded.
    id.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

TFileSystem& DefaultFileSystem() {
    // Built on first use, which the language makes safe between threads. The class has no data
    // members, so all callers can share the one object.
    static TFileSystem fs;
    return fs;
}

// ---- The layer with planted failures ----

TFaultyFileSystem::TFaultyFileSystem() : FReleased(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

// Held calls sleep on this event, so no thread may still be inside a call when the object goes.
TFaultyFileSystem::~TFaultyFileSystem() { CloseHandle(FReleased); }

// Entries are kept in the order they were planted, and Hit takes the first one that is due. A code
// of 0 fails nothing, because Hit reads 0 as no fault found.
void TFaultyFileSystem::Fail(TFsCall call, const std::wstring& pathPart, DWORD code, int times, int pass) {
    std::lock_guard<std::mutex> lock(FLock);
    FFaults.push_back({call, UpperCopy(pathPart), code, times, pass});
}

void TFaultyFileSystem::Clear() {
    std::lock_guard<std::mutex> lock(FLock);
    FFaults.clear();
}

// With pass 1 and times 2, the first matching call lowers Pass to 0 and succeeds, the next two
// lower Times to 0 and fail, and the fourth skips the spent entry. Times of -1 is never lowered,
// so that entry lasts until Clear.
bool TFaultyFileSystem::Hit(TFsCall call, const std::wstring& path) {
    DWORD code = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        std::wstring upper;
        for (TFault& f : FFaults) {
            if (f.Call != call || f.Times == 0) continue;
            if (upper.empty()) upper = UpperCopy(path);
            if (upper.find(f.PathPart) == std::wstring::npos) continue;
            // An entry that lets this call pass does not end the search: a later entry can still
            // fail the same call, and several entries can count down on it together.
            if (f.Pass > 0) {
                --f.Pass;
                continue;
            }
            if (f.Times > 0) --f.Times;
            code = f.Code;
            break;
        }
    }
    if (!code) return false;
    SetLastError(code);  // after the unlock, which may touch it
    return true;
}

void TFaultyFileSystem::Hold(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(FLock);
    FHeld = UpperCopy(path);
    ResetEvent(FReleased);
}

// Woken threads go round the loop in WaitWhileHeld, take the lock and find no held path. The event
// stays set until the next Hold, so a thread that was about to wait does not sleep.
void TFaultyFileSystem::Release() {
    std::lock_guard<std::mutex> lock(FLock);
    FHeld.clear();
    SetEvent(FReleased);
}

// FWaiting rises just before the wait begins and falls after it, so the result can stay true for a
// moment after Release.
bool TFaultyFileSystem::HeldReached() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FWaiting > 0;
}

// Compares the whole path, ignoring case, where Hit looks for a part of it: holding "C:\a\" does
// not stop a call for "C:\a\b\".
void TFaultyFileSystem::WaitWhileHeld(const std::wstring& path) {
    const std::wstring upper = UpperCopy(path);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FHeld.empty() || FHeld != upper) return;
            ++FWaiting;
        }
        // Waits without the lock, which Release needs to set the event. Afterwards the loop checks
        // again, because the same path may have been held anew in the meantime.
        WaitForSingleObject(FReleased, INFINITE);
        std::lock_guard<std::mutex> lock(FLock);
        --FWaiting;
    }
}

void TFaultyFileSystem::Link(const std::wstring& link, const std::wstring& target) {
    std::lock_guard<std::mutex> lock(FLock);
    // Only the key is upper-cased, for the lookups; the target keeps its case as it becomes part
    // of a real path. Planting the same link again replaces its target.
    FLinks[UpperCopy(link)] = target;
}

void TFaultyFileSystem::MarkLink(const std::wstring& folder, WIN32_FIND_DATAW& data) const {
    std::lock_guard<std::mutex> lock(FLock);
    // Rebuilds the key in the form Link stores: entry "b" in folder "C:\a\" is looked up as
    // "C:\A\B\".
    if (!FLinks.empty() && FLinks.count(UpperCopy(folder + data.cFileName + L"\\")))
        data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
}

uint32_t TFaultyFileSystem::FindFirstCount(const std::wstring& folder) const {
    std::lock_guard<std::mutex> lock(FLock);
    auto it = FFindFirstCounts.find(UpperCopy(folder));
    return it == FFindFirstCounts.end() ? 0 : it->second;
}

HANDLE TFaultyFileSystem::DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool& eachEntry) {
    WaitWhileHeld(folder);
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Counted after the hold and before the fault: a listing that is made to fail counts, one
        // still waiting does not yet.
        ++FFindFirstCounts[UpperCopy(folder)];
    }
    if (Hit(TFsCall::FindFirst, folder)) return INVALID_HANDLE_VALUE;
    // Sends the later entries through DoFindNext, without which neither FindNext faults nor link
    // marks would reach them.
    eachEntry = true;
    HANDLE h = TFileSystem::DoFindFirst(folder, data, eachEntry);
    if (h != INVALID_HANDLE_VALUE) MarkLink(folder, data);
    return h;
}

bool TFaultyFileSystem::DoFindNext(TFindHandle& find, WIN32_FIND_DATAW& data) {
    // The planted code decides what the caller sees: ERROR_NO_MORE_FILES looks like the normal
    // end, another code like a listing that broke off.
    if (Hit(TFsCall::FindNext, find.Path())) return false;
    if (!TFileSystem::DoFindNext(find, data)) return false;
    MarkLink(find.Path(), data);
    return true;
}

bool TFaultyFileSystem::FolderIdentity(const std::wstring& folder, TFileIdentity& id) {
    std::wstring unused;
    // Goes through the virtual FolderTarget, so planted links and FolderIdentity faults apply here
    // too, and one call uses up a fault only once.
    return FolderTarget(folder, id, unused);
}

bool TFaultyFileSystem::FolderTarget(const std::wstring& folder, TFileIdentity& id, std::wstring& finalPath) {
    if (Hit(TFsCall::FolderIdentity, folder)) return false;
    // A folder below a planted link lies in the link's target, as it would below a real one.
    std::wstring target = folder;
    {
        std::lock_guard<std::mutex> lock(FLock);
        const std::wstring upper = UpperCopy(folder);
        // The longest matching link wins, whatever order the map gives. With links "C:\A\" and
        // "C:\A\B\", folder "C:\a\b\c\" takes the second one's target followed by "c\". The
        // replacement happens once: a link inside the target is not looked up again.
        size_t best = 0;
        for (const auto& [link, to] : FLinks)
            if (link.size() > best && upper.compare(0, link.size(), link) == 0) {
                best = link.size();
                target = AppendPathDelim(to) + folder.substr(link.size());
            }
    }
    return TFileSystem::FolderTarget(target, id, finalPath);
}

HANDLE TFaultyFileSystem::DoOpen(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                                 DWORD flags) {
    // Waits before asking for a fault, so a failure planted while the thread is held still strikes
    // this open.
    WaitWhileHeld(path);
    if (Hit(TFsCall::Open, path)) return INVALID_HANDLE_VALUE;
    return TFileSystem::DoOpen(path, access, share, disposition, flags);
}

bool TFaultyFileSystem::DoClose(HANDLE handle, const std::wstring& path) {
    bool ok = TFileSystem::DoClose(handle, path);  // the handle goes whatever is planted
    if (Hit(TFsCall::Close, path)) return false;
    return ok;
}

// Expands to two statements, so it fits only as the end of a method returning bool. expr runs only
// when no fault matches: a planted failure never touches the disk.
#define ZANT_FAULT_OR(call, path, expr) \
    if (Hit(TFsCall::call, path)) return false; \
    return expr

bool TFaultyFileSystem::Read(const TFileHandle& file, void* buf, DWORD size, DWORD& done) {
    // Set here because a planted failure returns before the base call could do it.
    done = 0;
    ZANT_FAULT_OR(Read, file.Path(), TFileSystem::Read(file, buf, size, done));
}
bool TFaultyFileSystem::Write(const TFileHandle& file, const void* buf, DWORD size, DWORD& done) {
    done = 0;
    ZANT_FAULT_OR(Write, file.Path(), TFileSystem::Write(file, buf, size, done));
}
bool TFaultyFileSystem::Flush(const TFileHandle& file) {
    ZANT_FAULT_OR(Flush, file.Path(), TFileSystem::Flush(file));
}
bool TFaultyFileSystem::GetInfo(const TFileHandle& file, BY_HANDLE_FILE_INFORMATION& info) {
    ZANT_FAULT_OR(GetInfo, file.Path(), TFileSystem::GetInfo(file, info));
}
bool TFaultyFileSystem::GetTime(const TFileHandle& file, FILETIME& c, FILETIME& a, FILETIME& w) {
    ZANT_FAULT_OR(GetTime, file.Path(), TFileSystem::GetTime(file, c, a, w));
}
bool TFaultyFileSystem::SetTime(const TFileHandle& file, const FILETIME& c, const FILETIME& a, const FILETIME& w) {
    ZANT_FAULT_OR(SetTime, file.Path(), TFileSystem::SetTime(file, c, a, w));
}
bool TFaultyFileSystem::SetHandleAttr(const TFileHandle& file, DWORD attributes) {
    ZANT_FAULT_OR(SetHandleAttr, file.Path(), TFileSystem::SetHandleAttr(file, attributes));
}
DWORD TFaultyFileSystem::GetAttr(const std::wstring& path) {
    // Written out because failure is INVALID_FILE_ATTRIBUTES here; the macro's false would read as
    // attributes of 0.
    if (Hit(TFsCall::GetAttr, path)) return INVALID_FILE_ATTRIBUTES;
    return TFileSystem::GetAttr(path);
}
bool TFaultyFileSystem::GetAttrEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    ZANT_FAULT_OR(GetAttrEx, path, TFileSystem::GetAttrEx(path, data));
}
bool TFaultyFileSystem::SetAttr(const std::wstring& path, DWORD attributes) {
    ZANT_FAULT_OR(SetAttr, path, TFileSystem::SetAttr(path, attributes));
}
bool TFaultyFileSystem::Delete(const std::wstring& path) {
    ZANT_FAULT_OR(Delete, path, TFileSystem::Delete(path));
}
bool TFaultyFileSystem::Move(const std::wstring& from, const std::wstring& to, DWORD flags) {
    // Faults are matched against the destination; a path part found only in the source does not
    // strike.
    ZANT_FAULT_OR(Move, to, TFileSystem::Move(from, to, flags));
}
bool TFaultyFileSystem::CreateDir(const std::wstring& path) {
    ZANT_FAULT_OR(CreateDir, path, TFileSystem::CreateDir(path));
}
bool TFaultyFileSystem::RemoveDir(const std::wstring& path) {
    ZANT_FAULT_OR(RemoveDir, path, TFileSystem::RemoveDir(path));
}
bool TFaultyFileSystem::Recycle(const std::wstring& path) {
    ZANT_FAULT_OR(Recycle, path, TFileSystem::Recycle(path));
}

#undef ZANT_FAULT_OR

