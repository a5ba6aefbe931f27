/*
 * Checks the plans that the scan store builds from its grid rows: which file is copied,
 * overwritten or deleted on which side, and the counts and bytes that go with it. Files and
 * folders are made in memory through TPlanStore and paired by Pair; grid rows are then added by
 * hand, or in two cases by BuildRows. BuildSyncList or BuildDeleteList fills lstOperation and
 * PlanTotals, and Actions turns the plan into a map that can be compared whole. The order matters:
 * files first, then Pair, then rows, because pairing moves the indexes that rows refer to.
 */
#include "engine/ZANT_unit_CmpList.h"

#include "base/BKM_BaseFunctions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// File times count in units of 100 ns, so one second is 10,000,000 of them.
constexpr int64_t kSecond = 10000000;
constexpr uint64_t kBaseTime = 132223104000000000ull;  // 2020
// No real file has this size, so File can tell a missing file from an empty one of size 0.
constexpr int kAbsent = -1;
// The values double as the Side field of the store and as indexes into the two-element arrays in
// File, so they must stay 0 and 1.
constexpr uint8_t kLeft = 0, kRight = 1;

// A store of one folder pair made from files by folder, side, size and time, paired as a scan
// pairs, with grid rows added by hand so that each case sets the marks it needs.
class TPlanStore {
public:
    TScanData S;

    // Both roots exist from the start, so the recursion in Dir ends at a registered folder, and a
    // side without files still has its root.
    TPlanStore() {
        Dir(kLeft, L"");
        Dir(kRight, L"");
    }

    // Creates the folder (and its parents) on one side; "" is the root.
    void Dir(uint8_t side, const std::wstring& rel) {
        // A folder already made is left alone, which lets File ask for its folder again with each
        // file and lets a test name a folder that a file has already created.
        if (FDirs.count({side, rel})) return;
        if (rel.empty()) {
            ASSERT_EQ(S.AddDir(0, -1, 0, side ? L"C:\\R\\" : L"C:\\L\\", side), 0u);
        } else {
            // The parent is what stands before the last backslash: "Docs\Deep" gives "Docs", and
            // "Docs", which has no backslash, gives "", the root.
            size_t cut = rel.rfind(L'\\');
            std::wstring parent = cut == std::wstring::npos ? L"" : rel.substr(0, cut);
            // The parent has to be in the store before its child, since the child is added with
            // the parent's index and a depth one greater than the parent's.
            Dir(side, parent);
            const int32_t p = FDirs[{side, parent}];
            ASSERT_EQ(S.AddDir(0, p, static_cast<uint16_t>(S.lstDir[static_cast<uint32_t>(p)].Depth + 1), rel, side), 0u);
        }
        // AddDir returns an error code and not an index. The new folder is the last in the list,
        // so its index is the count less one.
        FDirs[{side, rel}] = static_cast<int32_t>(S.lstDir.Count() - 1);
    }

    // A file on each side where its size is not kAbsent; times are seconds after a fixed base.
    void File(const std::wstring& rel, const std::wstring& name, int64_t leftSize, int64_t rightSize,
              int leftSecs = 0, int rightSecs = 0) {
        const int64_t sizes[2] = {leftSize, rightSize};
        const int secs[2] = {leftSecs, rightSecs};
        for (uint8_t side = 0; side < 2; ++side) {
            if (sizes[side] == kAbsent) continue;
            // The folder is made only on a side that has the file. A test that needs the matching
            // folder on the other side, without the file in it, calls Dir for it.
            Dir(side, rel);
            // Zeroing the record keeps the high half of the size at 0 and the file name
            // terminated, because the copy below fills at most MAX_PATH - 1 characters.
            WIN32_FIND_DATAW e{};
            e.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
            uint64_t t = kBaseTime + static_cast<uint64_t>(secs[side]) * kSecond;
            // The 64-bit time is split into its halves, the low one first. With secs 5 it is the
            // base plus 50,000,000 units.
            e.ftLastWriteTime = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
            e.nFileSizeLow = static_cast<DWORD>(sizes[side]);
            wcsncpy(e.cFileName, name.c_str(), MAX_PATH - 1);
            ASSERT_EQ(S.AddFile(FDirs[{side, rel}], side, e), 0u);
        }
    }

    // Takes the store from scanned to paired, the steps in the order a build needs them. Call it
    // once, after the last Dir and File: the folder map is emptied here, so a later Dir would no
    // longer find the root and would add a second one. Both shifts are in file time units and
    // default to one hour, 36,000,000,000.
    void Pair(int64_t dstShift = 3600 * kSecond, int64_t hourShift = 3600 * kSecond) {
        ASSERT_EQ(S.PackScannedDirs(), 0u);
        ASSERT_EQ(S.PackScanned(), 0u);
        ASSERT_EQ(S.PreparelstNameUpper(), 0u);
        ASSERT_EQ(S.PrepareSortlstDir(), 0u);
        ASSERT_EQ(S.PrepareSortlstFile(false, dstShift, hourShift), 0u);
        FDirs.clear();  // indexes moved; found by name from here on
    }

    // Searches by name, so it also works after pairing has moved the indexes. The root is known by
    // its missing parent, because its stored name is the full path and not "". Gives -1 when the
    // side has no such folder, which the row fields use in the same sense.
    int32_t FindDir(uint8_t side, const std::wstring& rel) const {
        for (uint32_t d = 0; d < S.lstDir.Count(); ++d)
            if (S.lstDir[d].Side == side && (rel.empty() ? S.lstDir[d].Parent < 0 : S.GetDirName(d) == rel))
                return static_cast<int32_t>(d);
        return -1;
    }

    int32_t FindFile(uint8_t side, const std::wstring& rel, const std::wstring& name) const {
        const int32_t dir = FindDir(side, rel);
        for (uint32_t f = 0; f < S.lstFile.Count(); ++f)
            if (S.lstFile[f].Side == side && S.lstFile[f].DirIndex == dir && S.GetFileName(f) == name)
                return static_cast<int32_t>(f);
        return -1;
    }

    // Adds the grid row that stands for a folder. Both file indexes are -1, and that is how
    // Actions tells it from a file row. Kind is 2 when both sides have the folder and 0 when one
    // side lacks it. It belongs before the rows of the folder's files.
    void Header(const std::wstring& rel) {
        TCmpRowItem r{};
        r.LeftDir = FindDir(kLeft, rel);
        r.RightDir = FindDir(kRight, rel);
        r.Dir = r.LeftDir >= 0 ? r.LeftDir : r.RightDir;
        r.LeftFile = r.RightFile = -1;
        r.Mark = 1;
        r.Kind = r.LeftDir >= 0 && r.RightDir >= 0 ? 2 : 0;
        Append(r);
    }

    // A file row with the given mark; kind as the row builder gives it under the default rules.
    void Row(const std::wstring& rel, const std::wstring& name, uint8_t mark, uint8_t selected = 0) {
        TCmpRowItem r{};
        r.LeftDir = r.RightDir = -1;
        r.LeftFile = FindFile(kLeft, rel, name);
        r.RightFile = FindFile(kRight, rel, name);
        // A misspelt name in a test stops here. Without this check the index -1 would be used to
        // read the file list below.
        ASSERT_TRUE(r.LeftFile >= 0 || r.RightFile >= 0) << WideToUtf8(name);
        // For a pair the left file speaks for both; a file without a partner speaks for itself.
        const TCmpFileItem& f = S.lstFile[static_cast<uint32_t>(r.LeftFile >= 0 ? r.LeftFile : r.RightFile)];
        r.Dir = f.DirIndex;
        r.Flags = f.Flags;
        // 0 is a file without a partner, 1 a pair that differs and 2 a pair that is equal under
        // the rules 0x5B. In the totals test below "a" gets 0 and "c", with sizes 50 and 300, gets
        // 1.
        r.Kind = !(f.Flags & cfPaired) ? 0 : PairIsEqual(f.Flags, 0x5B) ? 2 : 1;
        r.Mark = mark;
        r.Selected = selected;
        Append(r);
    }

    // Sets the flag by hand in place of a listing that failed. The folder must exist on that side,
    // so tests create it with Dir when no file of theirs does.
    void SetUnread(uint8_t side, const std::wstring& rel) { S.lstDir[static_cast<uint32_t>(FindDir(side, rel))].Unread = 1; }

    // The plan's file rows as (left action, right action) by "folder\name" of the row's file.
    std::map<std::wstring, std::pair<int, int>> Actions() const {
        std::map<std::wstring, std::pair<int, int>> m;
        for (const TCmpRowItem& p : S.lstOperation) {
            // Header rows have no action to compare. Tests that care about them look at the count
            // of lstOperation or at the row itself.
            if (p.LeftFile < 0 && p.RightFile < 0) continue;
            const uint32_t f = static_cast<uint32_t>(p.LeftFile >= 0 ? p.LeftFile : p.RightFile);
            const int32_t d = S.lstFile[f].DirIndex;
            std::wstring rel = S.lstDir[static_cast<uint32_t>(d)].Parent < 0 ? L"" : S.GetDirName(static_cast<uint32_t>(d));
            // A plan row reuses grid fields: Kind holds the action for the left file and Selected
            // the one for the right. Files of the root get keys such as "\top", others such as
            // "Docs\a". Two rows with the same key would merge here, which is why several tests
            // also check the count.
            m[rel + L"\\" + S.GetFileName(f)] = {p.Kind, p.Selected};
        }
        return m;
    }

private:
    // Returns nothing, as the ASSERT macros need. A failure ends this helper but not the test that
    // called it.
    void Append(const TCmpRowItem& r) {
        ASSERT_EQ(S.lstShadow.Add(r, 64), 0u);
    }
    // Folder index by side and relative name, valid until Pair.
    std::map<std::pair<uint8_t, std::wstring>, int32_t> FDirs;
};

using TActions = std::map<std::wstring, std::pair<int, int>>;

// Gives the failure messages a readable form, with the actions as numbers, left before right: a
// key, "=", the two values with a slash between them, and a blank.
std::string Describe(const TActions& a) {
    std::string s;
    for (const auto& [k, v] : a) s += WideToUtf8(k) + "=" + std::to_string(v.first) + "/" + std::to_string(v.second) + " ";
    return s;
}

// ---------------------------------------------------------------- by marks

TEST(SyncPlan, MarksPlanOnlyTheAllowedDirections) {
    // Mark 2 plans a copy to the right and mark 3 a copy to the left; marks 1 and 4 plan nothing.
    // The same six rows are planned under the four combinations of allowed directions, and a row
    // whose direction is not allowed drops out.
    TPlanStore t;
    t.File(L"", L"pairLR", 10, 20, 5, 0);
    t.File(L"", L"pairRL", 10, 20, 0, 5);
    t.File(L"", L"singleL", 10, kAbsent);
    t.File(L"", L"singleR", kAbsent, 10);
    t.File(L"", L"none", 10, 20);
    t.File(L"", L"equal", 10, 10);
    t.Pair();
    t.Row(L"", L"pairLR", 2);
    t.Row(L"", L"pairRL", 3);
    t.Row(L"", L"singleL", 2);
    t.Row(L"", L"singleR", 3);
    t.Row(L"", L"none", 1);
    t.Row(L"", L"equal", 4);

    const std::pair<int, int> lr{saCopyFrom, saOverwritten}, rl{saOverwritten, saCopyFrom};
    const std::pair<int, int> fromL{saCopyFrom, saNone}, fromR{saNone, saCopyFrom};
    struct TCase {
        bool LeftToRight, RightToLeft;
        TActions Expected;
    };
    const TCase cases[] = {
        {true, true, {{L"\\pairLR", lr}, {L"\\pairRL", rl}, {L"\\singleL", fromL}, {L"\\singleR", fromR}}},
        {true, false, {{L"\\pairLR", lr}, {L"\\singleL", fromL}}},
        {false, true, {{L"\\pairRL", rl}, {L"\\singleR", fromR}}},
        {false, false, {}},
    };
    // The store is reused, so each build must replace the plan before it. The last case shows
    // this: it expects an empty plan after a filled one.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.LeftToRight) + std::to_string(c.RightToLeft));
        // Rules are ignored in marks mode.
        TSyncRules rules = TSyncRules::FromContainer(0x1FFFFF);
        // The rules passed here have all 21 bits set, that is seven codes of 7, so any influence
        // on the marks plan would show.
        ASSERT_EQ(t.S.BuildSyncList(true, c.LeftToRight, rules, c.RightToLeft), 0u);
        EXPECT_EQ(t.Actions(), c.Expected) << Describe(t.Actions());
        // The list has room for one row beyond the plan whatever the plan's size, the empty plan
        // included.
        EXPECT_EQ(t.S.lstOperation.Capacity(), t.S.lstOperation.Count() + 1);
    }
}

TEST(SyncPlan, MarkNeverOverwritesWithoutACopy) {
    // A row marked against its only file would replace that file with nothing.
    TPlanStore t;
    t.File(L"", L"onlyRight", kAbsent, 10);
    t.Pair();
    t.Row(L"", L"onlyRight", 2);
    ASSERT_EQ(t.S.BuildSyncList(true, true, {}, true), 0u);
    // Both directions are allowed in this build, so it is the missing left file alone that keeps
    // the row out.
    EXPECT_EQ(t.S.lstOperation.Count(), 0u);
}

// ---------------------------------------------------------------- by rules

TEST(SyncPlan, EachRuleCodeForEachFileState) {
    // Sets one rule at a time and leaves the others at their default, which plans nothing, so a
    // plan holds at most the one file whose state the rule covers. Marks are given to the rows and
    // both directions are off, yet copies are planned: neither counts when planning by rules.
    TPlanStore t;
    t.File(L"", L"leftNewer", 10, 10, 60, 0);
    t.File(L"", L"rightNewer", 10, 10, 0, 60);
    t.File(L"", L"sameTime", 10, 20);
    t.File(L"", L"equal", 10, 10);
    t.File(L"", L"singleL", 10, kAbsent);
    t.File(L"", L"singleR", kAbsent, 10);
    t.Pair();
    t.Row(L"", L"leftNewer", 2);
    t.Row(L"", L"rightNewer", 3);
    t.Row(L"", L"sameTime", 1);
    t.Row(L"", L"equal", 4);
    t.Row(L"", L"singleL", 2);
    t.Row(L"", L"singleR", 3);

    const std::pair<int, int> none{-1, -1};  // no plan row
    const std::pair<int, int> lr{saCopyFrom, saOverwritten}, rl{saOverwritten, saCopyFrom};
    const std::pair<int, int> delL{saDelete, saNone}, delR{saNone, saDelete}, delBoth{saDelete, saDelete};
    // Directional codes 0..5 give the same actions in every directional state.
    const std::pair<int, int> directional[6] = {none, lr, rl, delL, delR, delBoth};
    // Pairs a file with the rule that governs it. The pointer to member lets one loop set a
    // different rule for each state.
    struct TState {
        const wchar_t* File;
        TSyncRuleCode TSyncRules::*Code;
    };
    const TState states[] = {
        {L"\\leftNewer", &TSyncRules::LeftNewer},
        {L"\\rightNewer", &TSyncRules::RightNewer},
        {L"\\sameTime", &TSyncRules::SameTime},
    };
    for (const TState& st : states)
        for (TSyncRuleCode code = 0; code <= 5; ++code) {
            SCOPED_TRACE(WideToUtf8(st.File) + " code " + std::to_string(code));
            TSyncRules rules;
            rules.*st.Code = code;
            ASSERT_EQ(t.S.BuildSyncList(false, false, rules, false), 0u);
            TActions expected;
            // Code 0 leaves the expected map empty; the other codes index the table above, so code
            // 1 copies left over right and code 5 deletes both files.
            if (directional[code] != none) expected[st.File] = directional[code];
            EXPECT_EQ(t.Actions(), expected) << Describe(t.Actions());
        }

    struct TOther {
        TSyncRuleCode TSyncRules::*Code;
        TSyncRuleCode Value;
        TActions Expected;
    };
    // Equal pairs and single files use smaller code sets. For an equal pair, 1 deletes the file on
    // the side the rule names. For a single file, 1 copies it across and 2 deletes it. The values
    // 2 and 3 with empty results show that a code beyond its set plans nothing.
    const TOther others[] = {
        {&TSyncRules::EqualLeft, 1, {{L"\\equal", delL}}},
        {&TSyncRules::EqualRight, 1, {{L"\\equal", delR}}},
        {&TSyncRules::EqualLeft, 2, {}},
        {&TSyncRules::SingleLeft, 1, {{L"\\singleL", {saCopyFrom, saNone}}}},
        {&TSyncRules::SingleLeft, 2, {{L"\\singleL", delL}}},
        {&TSyncRules::SingleRight, 1, {{L"\\singleR", {saNone, saCopyFrom}}}},
        {&TSyncRules::SingleRight, 2, {{L"\\singleR", delR}}},
        {&TSyncRules::SingleRight, 3, {}},
    };
    for (const TOther& o : others) {
        SCOPED_TRACE(Describe(o.Expected) + " value " + std::to_string(o.Value));
        TSyncRules rules;
        rules.*o.Code = o.Value;
        ASSERT_EQ(t.S.BuildSyncList(false, false, rules, false), 0u);
        EXPECT_EQ(t.Actions(), o.Expected) << Describe(t.Actions());
    }
}

TEST(SyncPlan, RuleWordHoldsSevenCodesInOrder) {
    // left newer 1, right newer 2, same time 3, equal left 1, equal right 0, single left 2, single right 1
    const uint32_t word = 1 | 2 << 3 | 3 << 6 | 1 << 9 | 0 << 12 | 2 << 15 | 1 << 18;
    const TSyncRules r = TSyncRules::FromContainer(word);
    EXPECT_EQ(std::make_tuple(r.LeftNewer, r.RightNewer, r.SameTime, r.EqualLeft, r.EqualRight, r.SingleLeft, r.SingleRight),
              std::make_tuple(1, 2, 3, 1, 0, 2, 1));
}

TEST(SyncPlan, HeaderStandsOnceBeforeTheFirstPlannedFileOfItsFolder) {
    // Three planned files in Docs would reveal a header repeated for each file, and Empty, whose
    // only file is not planned, a header written too early.
    TPlanStore t;
    t.File(L"", L"top", 10, kAbsent);
    for (const wchar_t* n : {L"a", L"b", L"c"}) t.File(L"Docs", n, 10, kAbsent);
    t.File(L"Docs", L"d", kAbsent, 10);
    t.File(L"Empty", L"e", kAbsent, 10);
    t.Pair();
    t.Row(L"", L"top", 2);  // one pair: the root has no header row
    t.Header(L"Docs");
    t.Row(L"Docs", L"d", 3);  // not planned: comes before the planned ones
    for (const wchar_t* n : {L"a", L"b", L"c"}) t.Row(L"Docs", n, 2);
    t.Header(L"Empty");
    t.Row(L"Empty", L"e", 3);

    TSyncRules copyLeftSingles;
    copyLeftSingles.SingleLeft = 1;
    ASSERT_EQ(t.S.BuildSyncList(false, false, copyLeftSingles, false), 0u);
    const auto& plan = t.S.lstOperation;
    // The top file, the header of Docs and the files a, b and c.
    ASSERT_EQ(plan.Count(), 5u);
    EXPECT_EQ(plan[0].LeftFile, t.FindFile(kLeft, L"", L"top"));
    const TCmpRowItem& header = plan[1];
    EXPECT_EQ(std::make_tuple(header.LeftFile, header.RightFile, header.Kind, header.Selected), std::make_tuple(-1, -1, 0, 0));
    EXPECT_EQ(header.LeftDir, t.FindDir(kLeft, L"Docs"));
    EXPECT_EQ(header.RightDir, t.FindDir(kRight, L"Docs"));
    // Grid rows of files carry no folder indexes, but plan rows do, one for each file they hold.
    // The right index is -1 although Docs exists on the right, because these rows have no right
    // file.
    for (uint32_t i = 2; i < 5; ++i) {
        EXPECT_EQ(plan[i].LeftDir, t.FindDir(kLeft, L"Docs"));
        EXPECT_EQ(plan[i].RightDir, -1);
        EXPECT_EQ(plan[i].RightFile, -1);
        EXPECT_EQ(plan[i].Mark, 0) << "Mark holds the grid row's kind: single";
    }
}

// ---------------------------------------------------------------- totals

TEST(SyncPlan, TotalsCountFilesAndBytesPerSide) {
    TPlanStore t;
    t.File(L"", L"a", kAbsent, 100);
    t.File(L"", L"b", kAbsent, 200);
    t.File(L"", L"c", 50, 300, 0, 10);
    t.File(L"", L"d", 1000, kAbsent);
    t.Pair();
    for (const wchar_t* n : {L"a", L"b", L"c"}) t.Row(L"", n, 3);
    t.Row(L"", L"d", 2);
    ASSERT_EQ(t.S.BuildSyncList(true, true, {}, true), 0u);
    // A reference and not a copy, so the checks after the second build see that build's totals.
    const TSyncPlanTotals& p = t.S.PlanTotals;
    EXPECT_EQ(std::make_tuple(p.CopyFromRightCount, p.CopyFromRightBytes, p.OverwriteLeftCount, p.OverwriteLeftBytes),
              std::make_tuple(3, 600ull, 1, 50ull));
    EXPECT_EQ(std::make_tuple(p.CopyFromLeftCount, p.CopyFromLeftBytes, p.OverwriteRightCount, p.DeleteLeftCount,
                              p.DeleteRightCount),
              std::make_tuple(1, 1000ull, 0, 0, 0));
    // An overwritten file is replaced and not added: three files come to the left and one of them
    // takes the place of c, so the count grows by 2. In bytes this is 600 - 50 = 550.
    EXPECT_EQ(p.LeftFileChange, 2);
    EXPECT_EQ(p.RightFileChange, 1);
    EXPECT_EQ(p.LeftByteChange, 550);
    EXPECT_EQ(p.RightByteChange, 1000);

    // Deleting turns the changes negative.
    TSyncRules deleteAll = TSyncRules::FromContainer(5 | 5 << 3 | 5 << 6 | 1 << 9 | 1 << 12 | 2 << 15 | 2 << 18);
    // Code 5 deletes both files of a pair that differs, so c goes on both sides. The left loses 50
    // + 1000 bytes and the right 100 + 200 + 300. Totals carried over from the first build would
    // give -500 for the left and not -1050.
    ASSERT_EQ(t.S.BuildSyncList(false, false, deleteAll, false), 0u);
    EXPECT_EQ(std::make_tuple(p.DeleteLeftCount, p.DeleteLeftBytes, p.DeleteRightCount, p.DeleteRightBytes),
              std::make_tuple(2, 1050ull, 3, 600ull));
    EXPECT_EQ(std::make_tuple(p.LeftFileChange, p.RightFileChange, p.LeftByteChange, p.RightByteChange),
              std::make_tuple(-2, -3, -1050ll, -600ll));
    t.S.ClearPlanTotals();
    EXPECT_EQ(p.DeleteLeftCount, 0);
}

// ---------------------------------------------------------------- unread folders

TEST(SyncPlan, UnreadFolderHoldsBackEverythingBelowIt) {
    TPlanStore t;
    t.File(L"", L"top", kAbsent, 10);
    t.File(L"Docs", L"a", kAbsent, 10);
    t.File(L"Docs", L"b", 10, 10, 0, 60);
    t.File(L"Docs\\Deep", L"c", kAbsent, 10);  // its left folder was never listed
    t.File(L"Other", L"d", kAbsent, 10);
    t.File(L"Out", L"e", 10, kAbsent);
    // Docs and Out need a folder on the unread side to carry the flag. Other exists on the left
    // and was read, so the lack of d there is a fact and its deletion may be planned.
    t.Dir(kLeft, L"Docs");
    t.Dir(kLeft, L"Other");
    t.Dir(kRight, L"Out");
    t.Pair();
    t.SetUnread(kLeft, L"Docs");   // listing failed on the left
    t.SetUnread(kRight, L"Out");   // and on the right
    t.Row(L"", L"top", 3);
    t.Header(L"Docs");
    t.Row(L"Docs", L"a", 3);
    t.Row(L"Docs", L"b", 3);
    t.Header(L"Docs\\Deep");
    t.Row(L"Docs\\Deep", L"c", 3);
    t.Header(L"Other");
    t.Row(L"Other", L"d", 3);
    t.Header(L"Out");
    t.Row(L"Out", L"e", 2);

    // Mirror left to right: copies left files and deletes what the left lacks.
    const TSyncRules mirror = TSyncRules::FromContainer(1 | 1 << 3 | 1 << 6 | 1 << 15 | 2 << 18);
    // Without the unread flags this would plan all six files. For c the store has no left folder
    // at all, so the hold has to come from Docs above it.
    ASSERT_EQ(t.S.BuildSyncList(false, false, mirror, false), 0u);
    const TActions expected = {{L"\\top", {saNone, saDelete}}, {L"Other\\d", {saNone, saDelete}}};
    EXPECT_EQ(t.Actions(), expected) << Describe(t.Actions());
    // The four are a, b and c below Docs, and e in Out. A copy is held back like a deletion: e
    // would have been copied to the unread right side.
    EXPECT_EQ(t.S.PlanTotals.HeldBackCount, 4);
    EXPECT_EQ(t.S.PlanTotals.DeleteRightCount, 2);
    // Held-back folders leave no header row behind: top, the header of Other, d.
    EXPECT_EQ(t.S.lstOperation.Count(), 3u);

    // Marks are held back the same way; with every folder read nothing is.
    ASSERT_EQ(t.S.BuildSyncList(true, true, {}, true), 0u);
    EXPECT_EQ(t.S.PlanTotals.HeldBackCount, 4);
    // The same store with the flags cleared plans all six files, which shows that nothing but the
    // flags held the four back.
    for (uint32_t d = 0; d < t.S.lstDir.Count(); ++d) t.S.lstDir[d].Unread = 0;
    ASSERT_EQ(t.S.BuildSyncList(false, false, mirror, false), 0u);
    EXPECT_EQ(t.S.PlanTotals.HeldBackCount, 0);
    EXPECT_EQ(t.Actions().size(), 6u);
}

TEST(SyncPlan, DefaultMarksOfTheBuiltRowsPlanTheNewerSide) {
    TPlanStore t;
    t.File(L"", L"newerLeft", 10, 20, 60, 0);
    t.File(L"", L"same", 10, 10);
    t.File(L"Docs", L"newerRight", 10, 20, 0, 60);
    t.File(L"Docs", L"onlyLeft", 10, kAbsent);
    t.File(L"Quiet", L"same", 10, 10);
    t.Pair();
    // The store makes the rows here, so the marks are those a user would find before changing any.
    ASSERT_EQ(t.S.BuildRows(0x5B, 0xDF, TTableSort{}, true, false, true, false, true, 1, 1, 1), 0u);
    ASSERT_EQ(t.S.BuildSyncList(true, true, {}, true), 0u);
    const TActions expected = {{L"\\newerLeft", {saCopyFrom, saOverwritten}},
                               {L"Docs\\newerRight", {saOverwritten, saCopyFrom}},
                               {L"Docs\\onlyLeft", {saCopyFrom, saNone}}};
    EXPECT_EQ(t.Actions(), expected) << Describe(t.Actions());
    // The root of a single pair has no header; Docs has one, Quiet (nothing planned) none.
    EXPECT_EQ(t.S.lstOperation.Count(), 4u);
}

// A pair of different files that the table shows as of the same time, by the 2-second, the
// daylight or the hour-shift rule, is planned by the same-time rule and counted as of the same time
// (the figures the Synchronize dialog offers its rules by); a pair outside every window the rules
// allow is planned and counted by which file is newer.
TEST(SyncPlan, PairsTheTableShowsAsOfTheSameTimeArePlannedAsOfTheSameTime) {
    constexpr int kHour = 3600;
    // Sizes 10 and 20 differ in each case, so the pair is never equal and the times alone decide
    // which rule applies.
    constexpr uint8_t kBase = crSize | crTimestamps;
    struct TCase {
        const char* Name;
        uint8_t Rules;
        int LeftSecs, RightSecs;
        bool SameTime;
    };
    // The cases sit on both edges of each window: 2 s is inside and 3 s outside. The shifted
    // windows have the same tolerance even without the 2-second rule: with the daylight rule 3602
    // s counts as the same time and 3603 s does not.
    const TCase cases[] = {
        {"2 s apart, FAT rounding, within 2 s", kBase | crTime2s, 2, 0, true},
        {"right 2 s newer, within 2 s", kBase | crTime2s, 0, 2, true},
        {"2 s apart, exact times", kBase, 2, 0, false},
        {"3 s apart, within 2 s", kBase | crTime2s, 3, 0, false},
        {"the daylight hour", kBase | crDaylight, kHour, 0, true},
        {"the daylight hour and 2 s", kBase | crDaylight, 0, kHour + 2, true},
        {"the daylight hour and 3 s", kBase | crDaylight, kHour + 3, 0, false},
        {"an hour, no rule", kBase | crTime2s, kHour, 0, false},
        {"the hour shift of two", kBase | crTimezone, 2 * kHour, 0, true},
        {"the hour shift and 3 s", kBase | crTimezone, 2 * kHour + 3, 0, false},
        {"two hours, the daylight rule only", kBase | crDaylight, 2 * kHour, 0, false},
        {"an hour, the hour shift of two", kBase | crTimezone | crTime2s, kHour, 0, false},
    };
    // Newer on either side: copy left to right; the same time: delete the right file.
    TSyncRules rules;
    // Both newer rules copy to the right while the same-time rule deletes the right file, so the
    // planned action tells which kind of rule was used.
    rules.LeftNewer = rules.RightNewer = 1;
    rules.SameTime = 4;
    const std::pair<int, int> byAge{saCopyFrom, saOverwritten}, asSameTime{saNone, saDelete};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlanStore t;
        t.File(L"", L"f.txt", 10, 20, c.LeftSecs, c.RightSecs);
        // The two shifts differ, one hour and two, so that a case for one rule cannot pass by way
        // of the other.
        t.Pair(kHour * kSecond, 2 * kHour * kSecond);
        ASSERT_EQ(t.S.BuildRows(c.Rules, 0xDF, TTableSort{}, true, false, true, false, true, 1, 1, 1), 0u);
        ASSERT_EQ(t.S.RowCount(), 1);
        const uint8_t newerMark = c.LeftSecs > c.RightSecs ? mkLeftToRight : mkRightToLeft;
        // Row numbers start at 1 here. This ties the plan and the counts below to the mark that
        // the table gives the same pair.
        ASSERT_EQ(t.S.GetRowMark(1), c.SameTime ? mkNone : newerMark) << "what the table shows";
        ASSERT_EQ(t.S.BuildSyncList(false, false, rules, false), 0u);
        EXPECT_EQ(t.Actions(), (TActions{{L"\\f.txt", c.SameTime ? asSameTime : byAge}})) << Describe(t.Actions());
        t.S.CalcStats(true);
        for (const TCmpStats* side : {&t.S.LeftStats, &t.S.RightStats}) {
            // A pair outside the windows counts once on each side, as newer or as older; the sum
            // leaves open which of the two it is.
            EXPECT_EQ(side->SameTimeCount, c.SameTime ? 1 : 0);
            EXPECT_EQ(side->NewerCount + side->OlderCount, c.SameTime ? 0 : 1);
        }
    }
}

// ---------------------------------------------------------------- delete plan and failures

TEST(DeletePlan, SelectedFilesOfTheChosenSides) {
    TPlanStore t;
    t.File(L"", L"pair", 10, 20);
    t.File(L"", L"left", 30, kAbsent);
    t.File(L"", L"right", kAbsent, 40);
    t.File(L"", L"unselected", 50, 60);
    t.File(L"Sub", L"deep", 70, kAbsent);
    t.Pair();
    // In a grid row the last argument selects the row. The marks differ from row to row and must
    // have no effect on a delete plan.
    t.Row(L"", L"pair", 2, 1);
    t.Row(L"", L"left", 2, 1);
    t.Row(L"", L"right", 3, 1);
    t.Row(L"", L"unselected", 1, 0);
    t.Header(L"Sub");
    t.Row(L"Sub", L"deep", 2, 1);
    struct TCase {
        bool Left, Right;
        TActions Expected;
    };
    const std::pair<int, int> delL{saDelete, saNone}, delR{saNone, saDelete};
    // A side that is not chosen keeps its file even in a selected pair, and a row whose only file
    // is on that side drops out.
    const TCase cases[] = {
        {true, true, {{L"\\pair", {saDelete, saDelete}}, {L"\\left", delL}, {L"\\right", delR}, {L"Sub\\deep", delL}}},
        {true, false, {{L"\\pair", delL}, {L"\\left", delL}, {L"Sub\\deep", delL}}},
        {false, true, {{L"\\pair", delR}, {L"\\right", delR}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Left) + std::to_string(c.Right));
        ASSERT_EQ(t.S.BuildDeleteList(c.Left, c.Right), 0u);
        EXPECT_EQ(t.Actions(), c.Expected) << Describe(t.Actions());
        EXPECT_EQ(t.S.lstOperation.Count(), c.Expected.size()) << "no header rows";
        // A delete row carries neither mark nor flags, unlike a synchronisation row, whose Mark
        // holds the grid row's kind.
        for (const TCmpRowItem& p : t.S.lstOperation) EXPECT_EQ(p.Mark + p.Flags, 0);
    }
    // The totals are those of the last case, the right side alone: pair with 20 bytes and right
    // with 40.
    const TSyncPlanTotals& p = t.S.PlanTotals;
    EXPECT_EQ(std::make_tuple(p.DeleteRightCount, p.DeleteRightBytes, p.RightFileChange, p.RightByteChange),
              std::make_tuple(2, 60ull, -2, -60ll));
}

TEST(SyncPlan, FailedAllocationLeavesThePlanAsItWas) {
    TPlanStore t;
    for (int i = 0; i < 40; ++i) t.File(L"", L"f" + std::to_wstring(i), 10, kAbsent);
    t.Pair();
    for (int i = 0; i < 40; ++i) t.Row(L"", L"f" + std::to_wstring(i), 2);
    ASSERT_EQ(t.S.BuildSyncList(true, true, {}, true), 0u);
    const TSyncPlanTotals before = t.S.PlanTotals;
    // One byte less than 40 rows need. The next build has no rule set and would plan nothing, yet
    // it must fail, so the room is asked for by the number of grid rows before any row is judged.
    TGrowBlock::SetSizeLimit(40 * sizeof(TCmpRowItem) - 1);
    const DWORD sync = t.S.BuildSyncList(false, false, {}, false);
    // The limit belongs to the class and not to this store, so it is reset before the checks and
    // cannot reach later tests.
    TGrowBlock::SetSizeLimit(0);
    EXPECT_EQ(sync, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(t.S.lstOperation.Count(), 40u);
    EXPECT_EQ(t.S.PlanTotals.CopyFromLeftCount, before.CopyFromLeftCount);
}

}  // namespace
