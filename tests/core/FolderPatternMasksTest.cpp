/*
 * Checks how folder masks are compiled from a list separated by semicolons and then matched
 * against whole folder names, ignoring case.
 */
#include "core/ZANT_unit_Functions.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderPatternMasks, CompiledListAppendsAndMatchesFolderNames) {
    TMaskList masks;
    CompileMaskList(L";Temp", masks);
    // Adds to the list instead of replacing it. Empty items are dropped and blanks trimmed, so
    // this text adds two masks to the one already there.
    CompileMaskList(L";Cache; *_old ;", masks);
    ASSERT_EQ(masks.size(), 3u);
    EXPECT_EQ(masks[2].Mask, L"*_OLD");
    for (const wchar_t* name : {L"TEMP", L"temp", L"cache", L"projects_old"}) EXPECT_TRUE(MatchMaskList(name, masks, false)) << name;
    for (const wchar_t* name : {L"old", L"Temporary", L"src"}) EXPECT_FALSE(MatchMaskList(name, masks, false)) << name;
    FreeMaskList(masks);
    EXPECT_TRUE(masks.empty());
    EXPECT_FALSE(MatchMaskList(L"temp", masks, false));
}

TEST(FolderPatternMasks, MatchAllPatternLeavesOutNoFolder) {
    TMaskList masks;
    CompileMaskList(L";Temp;*", masks);
    // Once a mask that matches everything is in the list, this call matches nothing, not even a
    // name that an earlier mask names exactly.
    EXPECT_FALSE(MatchMaskList(L"temp", masks, false));
}

TEST(FolderPatternMasks, CompileMaskOfOneMask) {
    TPartFilterItem part;
    CompileMask(L"A*B?C*", part);
    // The stars split the mask into "A", tied to the start, and "B?C", which may stand anywhere
    // after it. The question mark stays inside its token.
    ASSERT_EQ(part.Tokens.size(), 2u);
    EXPECT_TRUE(part.Tokens[0].Anchored);
    EXPECT_FALSE(part.Tokens[1].Anchored || part.Tokens[1].AtEnd);
    EXPECT_EQ(part.Tokens[1].Text, L"B?C");
    EXPECT_FALSE(part.MatchAll);
    CompileMask(L"***", part);
    EXPECT_TRUE(part.MatchAll);
}

}  // namespace
