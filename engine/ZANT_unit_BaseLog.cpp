#include "engine/ZANT_unit_BaseLog.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "engine/ZANT_unit_CmpList.h"

#include <cstring>

namespace {

constexpr wchar_t kProduct[] = L"ZANT";
constexpr wchar_t kTempPrefix[] = L"~$file_";
constexpr int kTempTries = 100;

std::wstring CodeText(DWORD code) { return L" (error " + std::to_wstring(code) + L")"; }

struct THandle {
    HANDLE H = INVALID_HANDLE_VALUE;
    explicit THandle(HANDLE h) : H(h) {}
    ~THandle() {
        if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    bool Valid() const { return H != INVALID_HANDLE_VALUE; }
    // Closes now; false when closing failed (a write that the system deferred may fail here).
    bool Close() {
        bool ok = H == INVALID_HANDLE_VALUE || CloseHandle(H);
        H = INVALID_HANDLE_VALUE;
        return ok;
    }
};

bool WriteAll(HANDLE h, const char* p, size_t n) {
    while (n > 0) {
        DWORD part = static_cast<DWORD>(n < TBaseLog::kChunk ? n : TBaseLog::kChunk), done = 0;
        if (!WriteFile(h, p, part, &done, nullptr) || done != part) return false;
        p += part;
        n -= part;
    }
    return true;
}

HANDLE CreateNew(const std::wstring& path) {
    return CreateFileW(LongPathName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TBaseLog::TBaseLog(std::wstring kind)
    : Kind(std::move(kind)), OnFailure([](const std::wstring& text) { LogException(text); }) {}

TBaseLog::~TBaseLog() { Clear(); }

void TBaseLog::Configure(const std::wstring& folder, bool use, bool createNew, bool overwrite, uint32_t maxSizeKB) {
    LogFolder = folder;
    bUse = use;
    bCreateNew = createNew;
    bOverwrite = overwrite;
    MaxSize = maxSizeKB;
}

void TBaseLog::Report(const std::wstring& text) {
    if (OnFailure) {
        OnFailure(L"TBaseLog (" + Kind + L"): " + text);
    }
}

void TBaseLog::ClearLocked() {
    FUsed = 0;
    FBuffer.Free();
}

void TBaseLog::Clear() {
    std::lock_guard<std::mutex> g(FLock);
    ClearLocked();
}

void TBaseLog::Open() {
    std::lock_guard<std::mutex> g(FLock);
    ClearLocked();
    // Without the buffer every line goes straight to the file: slower, but nothing is lost.
    if (FBuffer.Resize(kLineBufferSize)) FBuffer.Free();
    Flushed = MergePending = OverSize = Written = 0;
    FKeepOld = false;
    FFlushReported = false;
    FFolderError = 0;
    TargetPath.clear();

    std::wstring folder = AppendPathDelim(ExpandEnvText(TrimText(LogFolder)));
    DWORD code = 0;
    if (TrimText(LogFolder).empty() || (!FolderExists(folder) && !ForceFolders(folder, code))) {
        // No stale names from an earlier run: the flushes must not write into another folder.
        FFolderError = code ? code : ERROR_PATH_NOT_FOUND;
        LogName.clear();
        LogPath.clear();
        TempPath.clear();
        return;
    }
    std::wstring stamp = NowFileNameText();
    LogName = bCreateNew ? std::wstring(kProduct) + L"_" + Kind + L" (" + stamp + L").log"
                         : std::wstring(kProduct) + L"_" + Kind + L".log";
    LogPath = folder + LogName;
    // The kind keeps the temporary files of the two logs of one run apart.
    TempPath = folder + kTempPrefix + stamp + L"_" + Kind;
}

void TBaseLog::AddLine(std::string_view utf8) {
    size_t z = utf8.find('\0');
    if (z != std::string_view::npos) utf8 = utf8.substr(0, z);
    std::lock_guard<std::mutex> g(FLock);
    PutLine(utf8.data(), utf8.size());
}

void TBaseLog::AddLine(const std::wstring& text) { AddLine(std::string_view(WideToUtf8(text))); }

void TBaseLog::PutLine(const char* p, size_t n) {
    static const char kCrLf[] = "\r\n";
    size_t capacity = FBuffer.Size();
    if (FUsed + n + 2 > capacity) FlushLocked();
    if (n + 2 > capacity) {
        // Longer than the whole buffer: straight to the file, behind what was buffered.
        WriteOut({{p, n}, {kCrLf, 2}});
        return;
    }
    std::memcpy(FBuffer.Data() + FUsed, p, n);
    std::memcpy(FBuffer.Data() + FUsed + n, kCrLf, 2);
    FUsed += n + 2;
}

void TBaseLog::Flush() {
    std::lock_guard<std::mutex> g(FLock);
    FlushLocked();
}

void TBaseLog::FlushLocked() {
    if (FUsed == 0) return;
    WriteOut({{reinterpret_cast<const char*>(FBuffer.Data()), FUsed}});
    FUsed = 0;
}

// The first flush of a run decides where the run goes; later flushes append to the same file.
HANDLE TBaseLog::OpenTarget() {
    if (Flushed) {
        HANDLE h = CreateFileW(LongPathName(TargetPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER zero{};
        if (h != INVALID_HANDLE_VALUE && !SetFilePointerEx(h, zero, nullptr, FILE_END)) {
            DWORD code = GetLastError();
            CloseHandle(h);
            SetLastError(code);
            return INVALID_HANDLE_VALUE;
        }
        return h;
    }

    MergePending = 0;
    OverSize = 0;
    FKeepOld = false;
    TargetPath = LogPath;
    WIN32_FILE_ATTRIBUTE_DATA fa;
    if (!GetFileAttributesExW(LongPathName(LogPath).c_str(), GetFileExInfoStandard, &fa)) return CreateNew(LogPath);

    if (bCreateNew) {
        // A file of this run's stamp is an earlier run of the same second: keep its lines.
        FKeepOld = true;
    } else if (!bOverwrite) {
        uint64_t size = (static_cast<uint64_t>(fa.nFileSizeHigh) << 32) | fa.nFileSizeLow;
        OverSize = size > static_cast<uint64_t>(MaxSize) * 1024u;
        FKeepOld = !OverSize;
    }
    // The old log stays untouched until Finish has the complete new file.
    for (int i = 1; i <= kTempTries; ++i) {
        std::wstring name = i == 1 ? TempPath : TempPath + L" (" + std::to_wstring(i) + L")";
        HANDLE h = CreateNew(name);
        if (h != INVALID_HANDLE_VALUE) {
            TempPath = TargetPath = name;
            MergePending = 1;
            return h;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    TargetPath = TempPath;
    return INVALID_HANDLE_VALUE;
}

void TBaseLog::WriteOut(std::initializer_list<TSpan> spans) {
    if (LogPath.empty()) {
        if (!FFlushReported)
            Report(L"the log folder \"" + LogFolder + L"\" could not be made" + CodeText(FFolderError) +
                   L"; the lines of this run are lost");
        FFlushReported = true;
        return;
    }
    THandle h(OpenTarget());
    if (!h.Valid()) {
        DWORD code = GetLastError();
        if (!FFlushReported)
            Report(L"cannot open \"" + TargetPath + L"\"" + CodeText(code) + L"; lines of this run are lost");
        FFlushReported = true;
        return;
    }
    Flushed = 1;
    Written = 1;
    bool ok = true;
    for (const TSpan& s : spans) ok = ok && WriteAll(h.H, s.Data, s.Size);
    DWORD code = GetLastError();
    ok = h.Close() && ok;
    if (!ok && !FFlushReported) {
        Report(L"cannot write \"" + TargetPath + L"\"" + CodeText(code) + L"; lines of this run are lost");
        FFlushReported = true;
    }
}

// Appends the old log behind this run's lines in the temporary file. On failure the temporary file
// is cut back to this run's lines.
bool TBaseLog::MergeOldLog(HANDLE temp) {
    LARGE_INTEGER zero{}, runEnd{};
    if (!SetFilePointerEx(temp, zero, &runEnd, FILE_END)) {
        Report(L"cannot append to \"" + TempPath + L"\"" + CodeText(GetLastError()));
        return false;
    }
    THandle old(CreateFileW(LongPathName(LogPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!old.Valid()) {
        DWORD code = GetLastError();
        // Gone since the first flush: nothing to keep.
        if (code == ERROR_FILE_NOT_FOUND) return true;
        Report(L"cannot read \"" + LogPath + L"\"" + CodeText(code) + L"; it stays as it was and this run's lines are in \"" +
               TempPath + L"\"");
        return false;
    }
    TGrowBlock chunk;
    bool ok = chunk.Resize(kChunk) == 0;
    DWORD code = ok ? 0 : ERROR_NOT_ENOUGH_MEMORY;
    while (ok) {
        DWORD got = 0;
        if (!ReadFile(old.H, chunk.Data(), static_cast<DWORD>(kChunk), &got, nullptr)) {
            code = GetLastError();
            ok = false;
        } else if (got == 0) {
            break;
        } else if (!WriteAll(temp, reinterpret_cast<const char*>(chunk.Data()), got)) {
            code = GetLastError();
            ok = false;
        }
    }
    if (!ok) {
        SetFilePointerEx(temp, runEnd, nullptr, FILE_BEGIN);
        SetEndOfFile(temp);
        Report(L"cannot merge \"" + LogPath + L"\" into \"" + TempPath + L"\"" + CodeText(code) +
               L"; the log stays as it was and this run's lines are in the temporary file");
    }
    return ok;
}

void TBaseLog::Finish() {
    std::lock_guard<std::mutex> g(FLock);
    if (!MergePending) return;
    MergePending = 0;
    THandle temp(CreateFileW(LongPathName(TempPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!temp.Valid()) {
        Report(L"cannot open \"" + TempPath + L"\"" + CodeText(GetLastError()) + L"; the log stays as it was");
        return;
    }
    bool ok = !FKeepOld || MergeOldLog(temp.H);
    if (!temp.Close() && ok) {
        Report(L"cannot complete \"" + TempPath + L"\"" + CodeText(GetLastError()) + L"; the log stays as it was");
        return;
    }
    if (!ok) return;
    if (!MoveFileExW(LongPathName(TempPath).c_str(), LongPathName(LogPath).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Report(L"cannot replace \"" + LogPath + L"\"" + CodeText(GetLastError()) +
               L"; it stays as it was and the new log is \"" + TempPath + L"\"");
    }
}

void TScanData::ClearLogs() {
    LogFull.Clear();
    LogError.Clear();
}
