// Growable memory blocks for the large tables: address space is reserved once and committed in
// steps, so growing a table does not copy it at every step. A failed growth reports
// ERROR_NOT_ENOUGH_MEMORY and leaves the block as it was.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class TGrowBlock {
public:
    TGrowBlock() = default;
    ~TGrowBlock() { Free(); }
    TGrowBlock(TGrowBlock&& other) noexcept;
    TGrowBlock& operator=(TGrowBlock&& other) noexcept;
    TGrowBlock(const TGrowBlock&) = delete;
    TGrowBlock& operator=(const TGrowBlock&) = delete;

    // Sets the logical size; the first min(old, new) bytes are kept. Returns 0 or
    // ERROR_NOT_ENOUGH_MEMORY, in which case nothing changed.
    DWORD Resize(size_t bytes);
    // Releases everything; the size becomes 0.
    void Free();
    void Swap(TGrowBlock& other) noexcept;

    uint8_t* Data() { return FBase; }
    const uint8_t* Data() const { return FBase; }
    size_t Size() const { return FSize; }
    // Bytes backed by memory (whole pages), and address space held for growth.
    size_t Committed() const { return FCommitted; }
    size_t Reserved() const { return FReserved; }

    // Makes every block refuse a size above `bytes` (0: no limit), so that tests can reach the
    // failure paths of growth without exhausting memory.
    static void SetSizeLimit(size_t bytes);

private:
    uint8_t* FBase = nullptr;
    size_t FSize = 0;
    size_t FCommitted = 0;
    size_t FReserved = 0;
};

// A table of fixed-size records in one growable block: capacity and count in records.
template <class T>
class TRecordList {
public:
    TRecordList() = default;

    uint32_t Count() const { return FCount; }
    uint32_t Capacity() const { return FCapacity; }
    T* Data() { return reinterpret_cast<T*>(FBlock.Data()); }
    const T* Data() const { return reinterpret_cast<const T*>(FBlock.Data()); }
    T& operator[](uint32_t i) { return Data()[i]; }
    const T& operator[](uint32_t i) const { return Data()[i]; }
    T* begin() { return Data(); }
    T* end() { return Data() + FCount; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + FCount; }

    // Capacity in records; the count is cut to it. Returns 0 or ERROR_NOT_ENOUGH_MEMORY.
    DWORD SetCapacity(uint32_t capacity) {
        if (DWORD err = FBlock.Resize(static_cast<size_t>(capacity) * sizeof(T))) return err;
        FCapacity = capacity;
        if (FCount > capacity) FCount = capacity;
        return 0;
    }
    // Frees the block and starts again with capacity `capacity` and count 0.
    DWORD Reset(uint32_t capacity = 1) {
        FBlock.Free();
        FCapacity = 0;
        FCount = 0;
        return SetCapacity(capacity);
    }
    // Appends a record, growing by `step` records when full.
    DWORD Add(const T& rec, uint32_t step) {
        if (FCount == FCapacity) {
            if (step == 0 || FCapacity > UINT32_MAX - step) return ERROR_NOT_ENOUGH_MEMORY;
            if (DWORD err = SetCapacity(FCapacity + step)) return err;
        }
        Data()[FCount++] = rec;
        return 0;
    }
    void SetCount(uint32_t count) { FCount = count <= FCapacity ? count : FCapacity; }
    // Bytes of the logical capacity.
    uint64_t CapacityBytes() const { return static_cast<uint64_t>(FCapacity) * sizeof(T); }

private:
    TGrowBlock FBlock;
    uint32_t FCapacity = 0;
    uint32_t FCount = 0;
};
