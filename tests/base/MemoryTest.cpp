#include "base/BKM_unit_Memory.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct TLimitGuard {
    explicit TLimitGuard(size_t bytes) { TGrowBlock::SetSizeLimit(bytes); }
    ~TLimitGuard() { TGrowBlock::SetSizeLimit(0); }
};

void Fill(TGrowBlock& b, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) b.Data()[i] = static_cast<uint8_t>(i * 7 + 3);
}

bool Holds(const TGrowBlock& b, size_t to) {
    for (size_t i = 0; i < to; ++i)
        if (b.Data()[i] != static_cast<uint8_t>(i * 7 + 3)) return false;
    return true;
}

// Growing in small steps keeps every byte, and the table moves only when a reservation twice as
// large is taken, not at every step.
TEST(GrowBlock, GrowsInStepsKeepingContentWithFewMoves) {
    TGrowBlock b;
    std::set<const uint8_t*> bases;
    size_t size = 0;
    const size_t step = 16384 * 43;  // one step of the file table
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(b.Resize(size + step), 0u);
        Fill(b, size, size + step);
        size += step;
        bases.insert(b.Data());
    }
    EXPECT_EQ(b.Size(), size);
    EXPECT_TRUE(Holds(b, size));
    EXPECT_LE(bases.size(), 7u);
    EXPECT_GE(b.Reserved(), b.Committed());
    EXPECT_GE(b.Committed(), b.Size());
}

TEST(GrowBlock, ShrinkKeepsPrefixAndReturnsPages) {
    TGrowBlock b;
    ASSERT_EQ(b.Resize(1 << 20), 0u);
    Fill(b, 0, 1 << 20);
    ASSERT_EQ(b.Resize(5000), 0u);
    EXPECT_EQ(b.Size(), 5000u);
    EXPECT_EQ(b.Committed(), 8192u);
    EXPECT_TRUE(Holds(b, 5000));
    // Growing again gives fresh pages and the kept prefix.
    ASSERT_EQ(b.Resize(100000), 0u);
    EXPECT_TRUE(Holds(b, 5000));
}

TEST(GrowBlock, FailedGrowthReportsOutOfMemoryAndChangesNothing) {
    TGrowBlock b;
    ASSERT_EQ(b.Resize(3000), 0u);
    Fill(b, 0, 3000);
    const uint8_t* base = b.Data();
    {
        TLimitGuard limit(4096);
        EXPECT_EQ(b.Resize(4097), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(b.Size(), 3000u);
        EXPECT_EQ(b.Data(), base);
        EXPECT_TRUE(Holds(b, 3000));
        EXPECT_EQ(b.Resize(4096), 0u);
    }
    // Far beyond what the machine can hold: refused, not wrapped.
    EXPECT_EQ(b.Resize(SIZE_MAX - 10), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(b.Size(), 4096u);
    EXPECT_TRUE(Holds(b, 3000));
}

TEST(RecordList, AddGrowsByStepAndFailureKeepsRecords) {
    TRecordList<uint32_t> list;
    ASSERT_EQ(list.Reset(), 0u);
    EXPECT_EQ(list.Capacity(), 1u);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(list.Add(i, 100), 0u);
    EXPECT_EQ(list.Count(), 1000u);
    EXPECT_EQ(list.Capacity(), 1001u);  // 1, then steps of 100
    {
        TLimitGuard limit(1001 * sizeof(uint32_t));
        ASSERT_EQ(list.Add(1000, 100), 0u);  // fills the last free record
        EXPECT_EQ(list.Add(1001, 100), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
    EXPECT_EQ(list.Count(), 1001u);
    EXPECT_EQ(list.Capacity(), 1001u);
    for (uint32_t i = 0; i <= 1000; ++i) ASSERT_EQ(list[i], i);
    ASSERT_EQ(list.SetCapacity(10), 0u);
    EXPECT_EQ(list.Count(), 10u);
    EXPECT_EQ(list[9], 9u);
}

}  // namespace
