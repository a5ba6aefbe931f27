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

DWORD LastCode(DWORD fallback) {
    const DWORD code = GetLastError();
    return code ? code : fallback;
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
    FFailed = false;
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

bool TBaseLog::WriteAll(const TFileHandle& file, const char* p, size_t n) {
    while (n > 0) {
        DWORD part = static_cast<DWORD>(n < kChunk ? n : kChunk), done = 0;
        if (!FileSystem->Write(file, p, part, done)) return false;
        if (done != part) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        p += part;
        n -= part;
    }
    return true;
}

// The first flush of a run decides where the run goes; later flushes append to the same file.
bool TBaseLog::OpenTarget(TFileHandle& file) {
    TFileSystem& fs = *FileSystem;
    const auto createNew = [&](const std::wstring& path) {
        return fs.Open(file, path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    };
    if (Flushed) {
        if (!fs.Open(file, TargetPath, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL))
            return false;
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(file.Handle(), zero, nullptr, FILE_END)) {
            const DWORD code = GetLastError();
            file.Close();
            SetLastError(code);
            return false;
        }
        return true;
    }

    MergePending = 0;
    OverSize = 0;
    FKeepOld = false;
    TargetPath = LogPath;
    WIN32_FILE_ATTRIBUTE_DATA fa;
    if (!fs.GetAttrEx(LogPath, fa)) return createNew(LogPath);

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
        if (createNew(name)) {
            TempPath = TargetPath = name;
            MergePending = 1;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    TargetPath = TempPath;
    return false;
}

void TBaseLog::WriteOut(std::initializer_list<TSpan> spans) {
    if (FFailed) return;
    if (LogPath.empty()) {
        if (!FFlushReported)
            Report(L"the log folder \"" + LogFolder + L"\" could not be made" + CodeText(FFolderError) +
                   L"; the lines of this run are lost");
        FFlushReported = true;
        return;
    }
    TFileHandle file;
    if (!OpenTarget(file)) {
        const DWORD code = LastCode(ERROR_OPEN_FAILED);
        if (!FFlushReported)
            Report(L"cannot open \"" + TargetPath + L"\"" + CodeText(code) + L"; lines of this run are lost");
        FFlushReported = true;
        return;
    }
    Flushed = 1;
    bool ok = true;
    for (const TSpan& s : spans) ok = ok && WriteAll(file, s.Data, s.Size);
    DWORD code = ok ? 0 : LastCode(ERROR_WRITE_FAULT);
    if (!file.Close() && ok) {
        ok = false;
        code = LastCode(ERROR_WRITE_FAULT);
    }
    if (ok) {
        Written = 1;
        return;
    }
    // A log with a gap is no log of the run: the file this run made goes, the old log stays, and
    // the history does not take it.
    FFailed = true;
    Written = 0;
    MergePending = 0;
    FileSystem->Delete(TargetPath);
    Report(L"cannot write \"" + TargetPath + L"\"" + CodeText(code) + L"; the lines of this run are lost" +
           (TargetPath == LogPath ? L"" : L" and \"" + LogPath + L"\" stays as it was"));
    FFlushReported = true;
}

// Appends the old log behind this run's lines in the temporary file. On failure the temporary file
// is cut back to this run's lines.
bool TBaseLog::MergeOldLog(TFileHandle& temp) {
    LARGE_INTEGER zero{}, runEnd{};
    if (!SetFilePointerEx(temp.Handle(), zero, &runEnd, FILE_END)) {
        Report(L"cannot append to \"" + TempPath + L"\"" + CodeText(GetLastError()));
        return false;
    }
    TFileHandle old;
    if (!FileSystem->OpenRead(old, LogPath)) {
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
        if (!FileSystem->Read(old, chunk.Data(), static_cast<DWORD>(kChunk), got)) {
            code = LastCode(ERROR_READ_FAULT);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (!WriteAll(temp, reinterpret_cast<const char*>(chunk.Data()), got)) {
            code = LastCode(ERROR_WRITE_FAULT);
            ok = false;
        }
    }
    if (!ok) {
        SetFilePointerEx(temp.Handle(), runEnd, nullptr, FILE_BEGIN);
        SetEndOfFile(temp.Handle());
        Report(L"cannot merge \"" + LogPath + L"\" into \"" + TempPath + L"\"" + CodeText(code) +
               L"; the log stays as it was and this run's lines are in the temporary file");
    }
    return ok;
}

void TBaseLog::Finish() {
    std::lock_guard<std::mutex> g(FLock);
    if (!MergePending) return;
    MergePending = 0;
    // Until the run's file is in the log's place, the log holds none of this run.
    const uint8_t written = Written;
    Written = 0;
    TFileHandle temp;
    if (!FileSystem->Open(temp, TempPath, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)) {
        Report(L"cannot open \"" + TempPath + L"\"" + CodeText(GetLastError()) + L"; the log stays as it was");
        return;
    }
    bool ok = !FKeepOld || MergeOldLog(temp);
    if (!temp.Close() && ok) {
        Report(L"cannot complete \"" + TempPath + L"\"" + CodeText(GetLastError()) + L"; the log stays as it was");
        return;
    }
    if (!ok) return;
    if (!FileSystem->Move(TempPath, LogPath, MOVEFILE_REPLACE_EXISTING)) {
        Report(L"cannot replace \"" + LogPath + L"\"" + CodeText(GetLastError()) +
               L"; it stays as it was and the new log is \"" + TempPath + L"\"");
        return;
    }
    Written = written;
}

void TScanData::ClearLogs() {
    LogFull.Clear();
    LogError.Clear();
}
