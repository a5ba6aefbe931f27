// A small comparison with a file in every state a synchronisation rule looks at.
#pragma once

#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

// One pair: a.txt newer on the left, b.txt newer on the right, c.txt the same time but another
// size, d.txt equal, e.txt single on the left, f.txt single on the right (when asked for), and
// g.txt single on the left in the left-only folder Sub.
struct TSyncStore {
    // Owned here until a test hands it to a run controller; S stays valid either way.
    std::unique_ptr<TScanData> Own = std::make_unique<TScanData>();
    TScanData& S = *Own;
    explicit TSyncStore(bool singleRight = true) {
        TStoreBuilder b(S);
        const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
        b.File(l, L"a.txt", 10, kBaseTime + 100 * kSecond);
        b.File(r, L"a.txt", 11, kBaseTime);
        b.File(l, L"b.txt", 20, kBaseTime);
        b.File(r, L"b.txt", 21, kBaseTime + 100 * kSecond);
        b.File(l, L"c.txt", 30, kBaseTime);
        b.File(r, L"c.txt", 31, kBaseTime);
        b.File(l, L"d.txt", 40, kBaseTime);
        b.File(r, L"d.txt", 40, kBaseTime);
        b.File(l, L"e.txt", 50);
        if (singleRight) b.File(r, L"f.txt", 60);
        b.File(b.Dir(l, L"Sub"), L"g.txt", 70);
        EXPECT_TRUE(b.Finish());
        EXPECT_EQ(TRowsCall{}.Run(S), 0u);
        S.CalcStats(true);
    }
    // Takes every copy mark off (the rows of equal files keep theirs).
    void Unmark() {
        for (int32_t row = 1; row <= S.RowCount(); ++row)
            for (int i = 0; i < 8 && (S.GetRowMark(row) == mkLeftToRight || S.GetRowMark(row) == mkRightToLeft); ++i)
                S.CycleRowMark(row);
        S.CalcStats(true);
    }
    // Gives the rows of these files the mark (mkNone, mkLeftToRight, mkRightToLeft).
    void Mark(const std::vector<const wchar_t*>& names, uint8_t mark) {
        for (const wchar_t* name : names) {
            const int32_t row = RowOf(S, name);
            ASSERT_GT(row, 0);
            for (int i = 0; i < 8 && S.GetRowMark(row) != mark; ++i) S.CycleRowMark(row);
            ASSERT_EQ(S.GetRowMark(row), mark) << WideToUtf8(name);
        }
        S.CalcStats(true);
    }
};

// The plan's counts: copies from left and right, deletes left and right, overwrites left and right.
using TCounts = std::array<int32_t, 6>;
inline TCounts CountsOf(const TSyncPlanTotals& t) {
    return {t.CopyFromLeftCount, t.CopyFromRightCount, t.DeleteLeftCount,
            t.DeleteRightCount, t.OverwriteLeftCount, t.OverwriteRightCount};
}
