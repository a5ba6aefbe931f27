/*
 * Checks a basket of left and right folder pairs through its public calls, on made-up paths. The
 * existence tests replace FolderTest and ProcessMessages with lambdas, so they need no real drive
 * and can re-enter the basket in the middle of a check. CheckAllExist has to run before
 * AssignExisting, which picks pairs by the Exists marks that the check leaves.
 */
#include "engine/ZANT_unit_Basket.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(Basket, NewPairRules) {
    SetEnvironmentVariableW(L"ZANT_BASKET_ROOT", L"C:\\Data");
    struct Case { const wchar_t* left; const wchar_t* right; bool added; };
    const Case cases[] = {
        {L"C:\\A", L"D:\\B", true},
        {L"D:\\B", L"C:\\A", false},            // swapped
        {L"c:\\a\\", L"d:\\b", false},          // case and trailing backslash
        {L"C:\\A", L"", false},                 // an empty side is never new in a filled basket
        {L"%ZANT_BASKET_ROOT%", L"E:\\X", true},
        {L"c:\\data\\", L"e:\\x\\", false},     // variables expanded first
        {L"C:\\A", L"D:\\C", true},
    };
    TBasket b;
    for (const Case& c : cases) EXPECT_EQ(b.AddPair(c.left, c.right, 1), c.added) << c.left << " " << c.right;
    EXPECT_EQ(b.Count(), 3);
    // The second accepted pair keeps its text as typed in LeftPath, while the derived fields hold
    // the expanded folder with a closing backslash.
    EXPECT_EQ(b.Item(1)->LeftFull, L"C:\\Data\\");
    EXPECT_EQ(b.Item(1)->LeftUpper, L"C:\\DATA\\");
    EXPECT_EQ(b.Item(1)->LeftName, L"DATA");
    EXPECT_EQ(b.Item(1)->LeftPath, L"%ZANT_BASKET_ROOT%");
    EXPECT_EQ(b.Item(3), nullptr);
    EXPECT_EQ(b.Item(-1), nullptr);
    EXPECT_TRUE(b.PairEquals(b.Item(0), L"  d:\\b\\ ", L"C:\\A"));

    TBasket empty;
    EXPECT_TRUE(empty.AddPair(L"C:\\A", L"", 0));
}

TEST(Basket, SortByNameFallsBackToPaths) {
    TBasket b;
    b.AddPair(L"D:\\Two\\Same", L"X:\\b", 1);
    b.AddPair(L"C:\\One\\Same", L"X:\\c", 1);
    b.AddPair(L"E:\\Alpha", L"X:\\a", 1);
    // The two folders named Same tie on name, so their full paths decide: C:\One comes before
    // D:\Two although it was added later.
    b.Sort(0x01 | 0x02);  // ascending, left first, by name
    EXPECT_EQ(b.SortKey, 2);
    EXPECT_EQ(b.Item(0)->LeftPath, L"E:\\Alpha");
    EXPECT_EQ(b.Item(1)->LeftPath, L"C:\\One\\Same");
    EXPECT_EQ(b.Item(2)->LeftPath, L"D:\\Two\\Same");

    b.Sort(0x04);  // descending, right first, by path
    EXPECT_EQ(b.Item(0)->RightPath, L"X:\\c");
    EXPECT_EQ(b.Item(2)->RightPath, L"X:\\a");
}

TEST(Basket, CurrentFollowsDeleteAndClear) {
    TBasket b;
    b.AddPair(L"C:\\1", L"C:\\2", 1);
    b.AddPair(L"C:\\3", L"C:\\4", 1);
    b.SetCurrent(1);
    EXPECT_EQ(b.CurrentIndex(), 1);
    // The current pair stays the same one and moves from index 1 to 0; deleting that pair itself
    // then leaves none current.
    b.Delete(0);
    EXPECT_EQ(b.CurrentIndex(), 0);
    b.Delete(0);
    EXPECT_EQ(b.Current, nullptr);
    EXPECT_EQ(b.CurrentIndex(), -1);
    b.Delete(5);  // outside: nothing
    b.SetCurrent(7);
    EXPECT_EQ(b.Current, nullptr);
}

TEST(Basket, CheckAllExistProbesAMissingDriveOnce) {
    TBasket b;
    for (int i = 0; i < 10; ++i) b.AddPair(L"Q:\\pair" + std::to_wstring(i), L"C:\\x" + std::to_wstring(i), 1);
    b.AddPair(L"C:\\here", L"C:\\there", 1);
    std::map<std::wstring, int> probes;
    b.FolderTest = [&](const std::wstring& p) {
        ++probes[p];
        return p.rfind(L"Q:", 0) != 0;
    };
    int pumps = 0;
    b.ProcessMessages = [&] {
        ++pumps;
        // Without a guard against re-entry this would recurse and raise the probe counts checked
        // below.
        b.CheckAllExist();  // a nested call while pumping does nothing
    };
    b.CheckAllExist();
    EXPECT_EQ(probes[L"Q:\\"], 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b.Item(i)->Exists, 0);
    EXPECT_EQ(b.Item(10)->Exists, 1);
    // Either spelling may reach FolderTest; the sum accepts one probe in one of them.
    EXPECT_EQ(probes[L"C:\\HERE\\"] + probes[L"C:\\here\\"], 1);
    EXPECT_GT(pumps, 0);

    TBasket scan;
    scan.AssignExisting(b);
    ASSERT_EQ(scan.Count(), 1);
    EXPECT_EQ(scan.Item(0)->LeftPath, L"C:\\here");
    // Source and target are the same basket here, so the ten missing pairs must go without losing
    // the existing one.
    b.AssignExisting(b);
    EXPECT_EQ(b.Count(), 1);
}

TEST(Basket, CheckAllExistSurvivesADeleteWhilePumping) {
    TBasket b;
    b.AddPair(L"C:\\a", L"C:\\b", 1);
    b.AddPair(L"C:\\c", L"C:\\d", 1);
    b.FolderTest = [](const std::wstring&) { return true; };
    bool once = false;
    b.ProcessMessages = [&] {
        // Deletes only on the first pump, so one of the two pairs must remain after the list
        // shrinks during the check.
        if (!once) {
            once = true;
            b.Delete(0);
        }
    };
    b.CheckAllExist();
    EXPECT_EQ(b.Count(), 1);
}

}  // namespace
