#include "engine/ZANT_class_ReadAhead.h"

#include <new>

namespace {

double NowSeconds() {
    static const double perSecond = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perSecond;
}

// How long a side that waits for the other spins before it sleeps: a sleeping thread takes some
// 20 us to wake under Wine, and the other side usually finishes its step sooner than this.
// Only waits on the caller's path spin; a thread with a full ring of blocks just sleeps.
constexpr double kSpinSeconds = 100e-6;

}  // namespace

TReadAhead::TReadAhead(DWORD blockSize) : FBlockSize(blockSize) {
    // Page-aligned blocks, committed once for the object's life.
    FMemory = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, kSlots * SIZE_T{blockSize}, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!FMemory) throw std::bad_alloc();
    for (int i = 0; i < kSlots; ++i) FSlots[i].Data = FMemory + i * SIZE_T{blockSize};
    FThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
}

TReadAhead::~TReadAhead() {
    End();
    if (FThread) {
        AcquireSRWLockExclusive(&FLock);
        FQuit = true;
        WakeAllConditionVariable(&FChanged);
        ReleaseSRWLockExclusive(&FLock);
        WaitForSingleObject(FThread, INFINITE);
        CloseHandle(FThread);
    }
    VirtualFree(FMemory, 0, MEM_RELEASE);
}

template <class F>
void TReadAhead::Await(bool spin, F ready) {
    if (ready()) return;
    const double until = NowSeconds() + kSpinSeconds;
    while (spin && NowSeconds() < until) {
        ReleaseSRWLockExclusive(&FLock);
        for (int i = 0; i < 32; ++i) YieldProcessor();
        AcquireSRWLockExclusive(&FLock);
        if (ready()) return;
    }
    while (!ready()) SleepConditionVariableSRW(&FChanged, &FLock, INFINITE, 0);
}

DWORD WINAPI TReadAhead::ThreadProc(void* self) {
    static_cast<TReadAhead*>(self)->Run();
    return 0;
}

bool TReadAhead::ReadBlock(TFileSystem& fs, const TFileHandle& file, uint8_t* buffer, DWORD& got, DWORD& error) {
    got = 0;
    error = 0;
    try {
        if (fs.Read(file, buffer, FBlockSize, got)) return true;
        error = GetLastError();
    } catch (...) {
        error = ERROR_NOT_ENOUGH_MEMORY;  // no exception leaves the thread
    }
    got = 0;
    if (!error) error = ERROR_READ_FAULT;
    return false;
}

void TReadAhead::Run() {
    AcquireSRWLockExclusive(&FLock);
    for (;;) {
        // Between files the next one usually comes at once.
        Await(!FFile, [&] { return FQuit || (FFile && !FFinished && !FSlots[FFill].Full); });
        if (FQuit) break;
        TSlot& slot = FSlots[FFill];
        TFileSystem& fs = *FFS;
        const TFileHandle& file = *FFile;
        FReading = true;
        ReleaseSRWLockExclusive(&FLock);
        DWORD got, error;
        ReadBlock(fs, file, slot.Data, got, error);
        AcquireSRWLockExclusive(&FLock);
        FReading = false;
        if (FFile) {  // else End came meanwhile and the block is not wanted
            slot.Got = got;
            slot.Error = error;
            slot.Full = true;
            FFill = (FFill + 1) % kSlots;
            if (error || got == 0) {
                FFinished = true;
                FLastError = error;
            }
        }
        WakeAllConditionVariable(&FChanged);
    }
    ReleaseSRWLockExclusive(&FLock);
}

void TReadAhead::ClearSlots() {
    for (TSlot& slot : FSlots) slot.Full = false;
    FFill = FTake = 0;
    FHeld = false;
    FFinished = false;
    FLastError = 0;
}

void TReadAhead::Begin(TFileSystem& fs, const TFileHandle& file) {
    AcquireSRWLockExclusive(&FLock);
    FFS = &fs;
    FFile = &file;
    ClearSlots();
    WakeAllConditionVariable(&FChanged);
    ReleaseSRWLockExclusive(&FLock);
}

bool TReadAhead::Next(const uint8_t*& data, DWORD& got, DWORD& error) {
    data = FSlots[0].Data;
    if (!FThread) {
        if (FFinished) {
            got = 0;
            error = FLastError;
        } else if (!ReadBlock(*FFS, *FFile, FSlots[0].Data, got, error) || got == 0) {
            FFinished = true;
            FLastError = error;
        }
        return error == 0;
    }
    AcquireSRWLockExclusive(&FLock);
    if (FHeld) {
        FSlots[(FTake + kSlots - 1) % kSlots].Full = false;
        FHeld = false;
        WakeAllConditionVariable(&FChanged);
    }
    // Slots fill in turn, so a finished file with an empty next slot has nothing more.
    Await(true, [&] { return FSlots[FTake].Full || FFinished; });
    TSlot& slot = FSlots[FTake];
    if (slot.Full) {
        data = slot.Data;
        got = slot.Got;
        error = slot.Error;
        FTake = (FTake + 1) % kSlots;
        FHeld = true;
    } else {
        got = 0;
        error = FLastError;
    }
    ReleaseSRWLockExclusive(&FLock);
    return error == 0;
}

void TReadAhead::End() {
    AcquireSRWLockExclusive(&FLock);
    FFile = nullptr;
    Await(true, [&] { return !FReading; });
    ClearSlots();
    ReleaseSRWLockExclusive(&FLock);
}
