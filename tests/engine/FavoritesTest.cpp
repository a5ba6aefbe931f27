/*
 * Tests the list of favourites: single folders and folder pairs, each kept with a title, paths and
 * optional shell identifier lists. A test fills a TFavorites through AddSingle and AddPair,
 * changes it, then checks the surviving titles in order. Two of the tests write identifier lists
 * as text, so that copies can be compared by content as well as by pointer. Singles and pairs are
 * separate vectors, and an operation on one must leave the other alone.
 */
#include "engine/ZANT_class_RemoveEmpty.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::wstring>;

// Keeps list order, so comparing the result checks the count, the order and the identity of the
// entries at once.
Strings Titles(const std::vector<TFavorItem>& list) {
    Strings t;
    for (const TFavorItem& f : list) t.push_back(f.Title);
    return t;
}

TEST(Favorites, AddDuplicatesTheCallersIdentifierLists) {
    TFavorites fav;
    {
        TPidl mine = TextToPidl("4 0 171 205 0 0 ");
        TPidl right = TextToPidl("3 0 7 0 0 ");
        ASSERT_TRUE(mine && right);
        fav.AddSingle(L"Docs", L"C:\\Docs\\", mine.Get());
        fav.AddSingle(L"Plain", L"C:\\Plain\\", nullptr);
        fav.AddPair(L"Sync", L"C:\\L\\", L"D:\\R\\", mine.Get(), right.Get());
        // Different pointers alone prove little; together with the content checks after the block
        // they show a deep copy.
        EXPECT_NE(fav.SingleItem(0).Pidl.Get(), mine.Get());
        EXPECT_NE(fav.PairItem(0).RightPidl.Get(), right.Get());
    }  // the caller's lists are freed here; the copies must live on
    EXPECT_EQ(PidlToText(fav.SingleItem(0).Pidl.Get()), "4 0 171 205 0 0 ");
    EXPECT_FALSE(fav.SingleItem(1).Pidl);
    EXPECT_FALSE(fav.SingleItem(0).RightPidl);
    EXPECT_EQ(fav.SingleItem(0).RightPath, L"");
    const TFavorItem& pair = fav.PairItem(0);
    EXPECT_EQ(pair.Path, L"C:\\L\\");
    EXPECT_EQ(pair.RightPath, L"D:\\R\\");
    EXPECT_EQ(PidlToText(pair.Pidl.Get()), "4 0 171 205 0 0 ");
    EXPECT_EQ(PidlToText(pair.RightPidl.Get()), "3 0 7 0 0 ");
    EXPECT_EQ(pair.IsCurrent, 0);
    EXPECT_EQ(pair.MenuIndex, -1);
}

TEST(Favorites, AssignGivesIndependentCopies) {
    TFavorites a;
    TPidl p = TextToPidl("4 0 1 2 0 0 ");
    TPidl q = TextToPidl("3 0 9 0 0 ");
    a.AddSingle(L"One", L"C:\\One\\", p.Get());
    a.AddPair(L"Pair", L"C:\\L\\", L"D:\\R\\", p.Get(), q.Get());
    a.SingleItem(0).IsCurrent = 1;
    a.SingleItem(0).MenuIndex = 4;

    TFavorites b;
    // This entry must be gone after Assign, which replaces the contents and does not append.
    b.AddSingle(L"Stale", L"C:\\Stale\\", nullptr);
    b.Assign(a);
    ASSERT_EQ(Titles(b.Singles), (Strings{L"One"}));
    ASSERT_EQ(Titles(b.Pairs), (Strings{L"Pair"}));
    EXPECT_EQ(b.SingleItem(0).IsCurrent, 1);
    EXPECT_EQ(b.SingleItem(0).MenuIndex, 4);
    EXPECT_EQ(b.PairItem(0).RightPath, L"D:\\R\\");
    EXPECT_NE(b.SingleItem(0).Pidl.Get(), a.SingleItem(0).Pidl.Get());
    EXPECT_NE(b.PairItem(0).Pidl.Get(), a.PairItem(0).Pidl.Get());
    EXPECT_NE(b.PairItem(0).RightPidl.Get(), a.PairItem(0).RightPidl.Get());

    // Changing or freeing the source's lists leaves the copy intact.
    reinterpret_cast<BYTE*>(a.SingleItem(0).Pidl.Get())[2] = 99;
    // The byte changed above lies after the two-byte item size, so a's list stays well formed and
    // differs from b's in content alone. Deleting the pair frees a's other two lists.
    a.DeletePair(0);
    EXPECT_EQ(PidlToText(b.SingleItem(0).Pidl.Get()), "4 0 1 2 0 0 ");
    EXPECT_EQ(PidlToText(b.PairItem(0).Pidl.Get()), "4 0 1 2 0 0 ");
    EXPECT_EQ(PidlToText(b.PairItem(0).RightPidl.Get()), "3 0 9 0 0 ");

    // Assigning a list to itself must not empty it before it is read.
    b.Assign(b);
    EXPECT_EQ(Titles(b.Singles), (Strings{L"One"}));
    EXPECT_EQ(PidlToText(b.SingleItem(0).Pidl.Get()), "4 0 1 2 0 0 ");
}

TEST(Favorites, PurgeDropsEveryUntitledOrPathlessEntry) {
    TFavorites fav;
    // Neighbours to be removed in a row, and the last entry untitled.
    fav.AddSingle(L"", L"C:\\a\\", nullptr);
    fav.AddSingle(L"keep1", L"C:\\b\\", nullptr);
    fav.AddSingle(L"nopath", L"", nullptr);
    fav.AddSingle(L"", L"", nullptr);
    fav.AddSingle(L"keep2", L"C:\\c\\", nullptr);
    fav.AddSingle(L"", L"C:\\d\\", nullptr);
    // Entries 0, 2, 3 and 5 must go. After 2 is erased, entry 3 moves into its place, so a loop
    // that steps on regardless would miss it.
    fav.PurgeSingle();
    EXPECT_EQ(Titles(fav.Singles), (Strings{L"keep1", L"keep2"}));

    fav.AddPair(L"noright", L"C:\\l\\", L"", nullptr, nullptr);
    fav.AddPair(L"noleft", L"", L"D:\\r\\", nullptr, nullptr);
    fav.AddPair(L"keep", L"C:\\l\\", L"D:\\r\\", nullptr, nullptr);
    fav.AddPair(L"", L"C:\\l\\", L"D:\\r\\", nullptr, nullptr);
    // A pair needs its title and both paths to stay.
    fav.PurgePairs();
    EXPECT_EQ(Titles(fav.Pairs), (Strings{L"keep"}));
    EXPECT_EQ(Titles(fav.Singles), (Strings{L"keep1", L"keep2"}));
}

TEST(Favorites, RemoveCurrentAndDelete) {
    TFavorites fav;
    for (const wchar_t* t : {L"a", L"b", L"c", L"d"}) fav.AddSingle(t, L"C:\\x\\", nullptr);
    fav.RemoveCurrentSingle();  // none is current
    fav.SingleItem(1).IsCurrent = 1;
    fav.SingleItem(3).IsCurrent = 1;
    // Entries b and d are both marked, but one call removes just the first marked one, so d stays.
    fav.RemoveCurrentSingle();
    EXPECT_EQ(Titles(fav.Singles), (Strings{L"a", L"c", L"d"}));
    // With three entries left, -1 and 3 are out of range and ignored; 0 then removes a.
    fav.DeleteSingle(-1);
    fav.DeleteSingle(3);
    fav.DeleteSingle(0);
    EXPECT_EQ(Titles(fav.Singles), (Strings{L"c", L"d"}));

    fav.AddPair(L"p", L"C:\\l\\", L"D:\\r\\", nullptr, nullptr);
    fav.AddPair(L"q", L"C:\\l\\", L"D:\\r\\", nullptr, nullptr);
    fav.PairItem(1).IsCurrent = 1;
    fav.RemoveCurrentPair();
    EXPECT_EQ(Titles(fav.Pairs), (Strings{L"p"}));
    fav.DeletePair(0);
    EXPECT_TRUE(fav.Pairs.empty());
    // Unlike the delete calls, item access reports a bad index by throwing.
    EXPECT_THROW(fav.PairItem(0), std::out_of_range);
}

}  // namespace
