#include "base/BKM_unit_Memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace {

std::atomic<size_t> GSizeLimit{0};

constexpr size_t kPage = 4096;
constexpr size_t kGranularity = 65536;
// Small blocks reserve this much at once, so most tables never move.
constexpr size_t kMinReserve = 1u << 20;
// A block that outgrows that is a large table: it reserves far ahead (address space costs
// nothing until committed), so it moves once or twice in its life, not at every doubling.
constexpr size_t kLargeReserve = 256u << 20;
constexpr size_t kLargeFactor = 8;

size_t RoundUp(size_t v, size_t unit) { return (v + unit - 1) / unit * unit; }

}  // namespace

void TGrowBlock::SetSizeLimit(size_t bytes) { GSizeLimit.store(bytes); }

TGrowBlock::TGrowBlock(TGrowBlock&& other) noexcept { Swap(other); }

TGrowBlock& TGrowBlock::operator=(TGrowBlock&& other) noexcept {
    if (this != &other) {
        Free();
        Swap(other);
    }
    return *this;
}

void TGrowBlock::Swap(TGrowBlock& other) noexcept {
    std::swap(FBase, other.FBase);
    std::swap(FSize, other.FSize);
    std::swap(FCommitted, other.FCommitted);
    std::swap(FReserved, other.FReserved);
}

void TGrowBlock::Free() {
    if (FBase) VirtualFree(FBase, 0, MEM_RELEASE);
    FBase = nullptr;
    FSize = FCommitted = FReserved = 0;
}

DWORD TGrowBlock::Resize(size_t bytes) {
    size_t limit = GSizeLimit.load();
    if (limit && bytes > limit) return ERROR_NOT_ENOUGH_MEMORY;
    if (bytes > SIZE_MAX / 4) return ERROR_NOT_ENOUGH_MEMORY;
    size_t need = RoundUp(bytes, kPage);

    if (need <= FCommitted) {
        // Shrinking gives the pages back but keeps the address space for later growth.
        if (need < FCommitted) VirtualFree(FBase + need, FCommitted - need, MEM_DECOMMIT);
        FCommitted = need;
        FSize = bytes;
        return 0;
    }
    if (need <= FReserved) {
        if (!VirtualAlloc(FBase + FCommitted, need - FCommitted, MEM_COMMIT, PAGE_READWRITE))
            return ERROR_NOT_ENOUGH_MEMORY;
        FCommitted = need;
        FSize = bytes;
        return 0;
    }

    // Out of reserved space: move to a reservation several times as large, so the total copied
    // over a table's life stays a small part of its final size.
    size_t reserve = need <= kMinReserve && FReserved == 0
                         ? kMinReserve
                         : std::max({need * 2, FReserved * kLargeFactor, kLargeReserve});
    reserve = RoundUp(reserve, kGranularity);
    auto* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_NOACCESS));
    if (!base && reserve > need) {
        reserve = RoundUp(need, kGranularity);
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_NOACCESS));
    }
    if (!base) return ERROR_NOT_ENOUGH_MEMORY;
    if (!VirtualAlloc(base, need, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (FBase) {
        std::memcpy(base, FBase, std::min(FSize, bytes));
        VirtualFree(FBase, 0, MEM_RELEASE);
    }
    FBase = base;
    FCommitted = need;
    FReserved = reserve;
    FSize = bytes;
    return 0;
}
