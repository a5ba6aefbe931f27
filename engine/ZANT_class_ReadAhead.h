// Reads one file after another, block by block, on a thread of its own, a few blocks ahead of
// its caller: the content comparison reads the other file and compares meanwhile, so the two
// files are read side by side instead of in turn.
//
// The thread waits between files and lives as long as the object: starting a thread costs Wine
// as much as reading several megabytes, so one object serves many passes.
#pragma once

#include "engine/ZANT_unit_FileSystem.h"

#include <windows.h>

#include <cstdint>

class TReadAhead {
public:
    // When the thread cannot be started, the blocks are read by the caller's thread.
    explicit TReadAhead(DWORD blockSize);
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // Starts reading file through fs from its current position; the caller keeps it open until End.
    void Begin(TFileSystem& fs, const TFileHandle& file);
    // The next block: got 0 at the end of the file; false (error set) when its read failed, and
    // then at every later call. The data stay valid until the next call of Next or End.
    bool Next(const uint8_t*& data, DWORD& got, DWORD& error);
    // Stops reading the file begun; when it returns, the thread no longer touches the file.
    void End();

private:
    static constexpr int kSlots = 4;
    struct TSlot {
        uint8_t* Data = nullptr;
        DWORD Got = 0;
        DWORD Error = 0;
        bool Full = false;
    };

    static DWORD WINAPI ThreadProc(void* self);
    void Run();
    // One block read into buffer; false (error set, never 0) when it failed.
    bool ReadBlock(TFileSystem& fs, const TFileHandle& file, uint8_t* buffer, DWORD& got, DWORD& error);
    // Waits, holding FLock, until ready() holds; spins a while first when spin is set.
    template <class F>
    void Await(bool spin, F ready);
    void ClearSlots();

    const DWORD FBlockSize;
    uint8_t* FMemory = nullptr;
    HANDLE FThread = nullptr;

    // All below under FLock; FChanged wakes both sides.
    SRWLOCK FLock = SRWLOCK_INIT;
    CONDITION_VARIABLE FChanged = CONDITION_VARIABLE_INIT;
    TFileSystem* FFS = nullptr;
    const TFileHandle* FFile = nullptr;  // the file begun, null between files
    bool FQuit = false;
    bool FReading = false;   // the thread reads into a slot outside the lock
    bool FFinished = false;  // the end or a failure was read: nothing more to read of this file
    DWORD FLastError = 0;    // of the failure that finished the file
    TSlot FSlots[kSlots];
    int FFill = 0;       // the slot the thread fills next
    int FTake = 0;       // the slot Next hands out next
    bool FHeld = false;  // the caller holds the slot before FTake
};
