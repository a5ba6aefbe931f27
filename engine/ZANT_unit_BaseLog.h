// Operation logs: UTF-8 lines collected in memory under a lock and written to the log file in large
// chunks, so that the newest run's block stands first in the file.
//
// A run is Open, AddLine..., Flush, Finish (or Clear to drop the run). A log that already holds
// older runs is never written in place: the run goes into a temporary file of its own beside it,
// and Finish puts that file in the log's place only once it is complete.
#pragma once

#include "base/BKM_unit_Memory.h"
#include "engine/ZANT_unit_FileSystem.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class TBaseLog {
public:
    static constexpr size_t kLineBufferSize = 1u << 20;  // lines collect here until it is full
    static constexpr size_t kChunk = 0x20000;            // bytes per write to the file

    explicit TBaseLog(std::wstring kind);
    ~TBaseLog();
    TBaseLog(const TBaseLog&) = delete;
    TBaseLog& operator=(const TBaseLog&) = delete;

    // -- settings, given by the run controller before each run
    std::wstring LogFolder;  // may hold environment references
    std::wstring Kind;       // "full" or "error": part of the file names
    uint8_t bUse = 1;        // the worker writes lines only when set
    uint8_t bCreateNew = 0;  // each run writes a new time-stamped file
    uint8_t bOverwrite = 0;  // each run replaces the file
    uint32_t MaxSize = 1000; // KB; a larger existing log is started anew
    void Configure(const std::wstring& folder, bool use, bool createNew, bool overwrite, uint32_t maxSizeKB);
    // The layer every file call goes through (tests fail calls there).
    TFileSystem* FileSystem = &DefaultFileSystem();

    // -- this run, from Open on
    std::wstring LogName;    // file name without folder
    std::wstring LogPath;    // folder + LogName; empty when the folder could not be made
    std::wstring TempPath;   // the run's temporary file when older runs must be kept or replaced
    std::wstring TargetPath; // the file the flushes write to, decided by the first flush
    uint8_t Flushed = 0;     // the first flush of the run has been done
    uint8_t MergePending = 0;// the run went into TempPath; Finish moves it into the log's place
    uint8_t OverSize = 0;    // the existing log was over MaxSize and is replaced
    uint8_t Written = 0;     // the run's lines reached the log whole; a failed log is never Written

    // Starts a run: drops what was buffered, allocates the buffer, makes the folder, builds the names.
    void Open();
    // Appends the text up to its first NUL byte, plus CR LF.
    void AddLine(std::string_view utf8);
    void AddLine(const std::wstring& text);
    // Writes the buffered lines to the file. A write that fails ends the run's log: the file this
    // run made is removed, later lines are dropped, and the old log stays as it was.
    void Flush();
    // Completes the run's file: the older runs are appended behind this run and the result replaces
    // the log. On any failure the old log stays as it was, the run's lines stay in TempPath, and
    // the log is not Written.
    void Finish();
    // Drops the buffered lines and frees the buffer; nothing is written.
    void Clear();

    // Receives a text for every failure (the program's error log unless replaced, as tests do).
    std::function<void(const std::wstring&)> OnFailure;

private:
    struct TSpan {
        const char* Data;
        size_t Size;
    };
    void ClearLocked();
    void PutLine(const char* p, size_t n);
    void FlushLocked();
    void WriteOut(std::initializer_list<TSpan> spans);
    bool OpenTarget(TFileHandle& file);
    bool MergeOldLog(TFileHandle& temp);
    bool WriteAll(const TFileHandle& file, const char* p, size_t n);
    void Report(const std::wstring& text);

    std::mutex FLock;
    TGrowBlock FBuffer;
    size_t FUsed = 0;
    bool FKeepOld = false;     // Finish appends the old log's lines behind this run
    bool FFlushReported = false;
    bool FFailed = false;      // a write of this run failed: nothing more is written
    DWORD FFolderError = 0;
};
