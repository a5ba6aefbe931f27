/*
 * Checks the functions that turn counts and byte sizes into display text, and the helpers that
 * read and write bit fields in a 32-bit word. The wording comes from a language table shared by
 * these functions, and one test overwrites entries to show that they are looked up at each call.
 */
#include "core/ZANT_unit_Functions.h"

#include "core/ZANT_unit_Language.h"

#include <gtest/gtest.h>

namespace {

// "none" needs both count and size to be zero; if either is set, both figures are written out. The
// given separator applies to both numbers.
TEST(CountTexts, CountsAndSizes) {
    EXPECT_EQ(CountToText(0), L"none");
    EXPECT_EQ(CountToText(1234567), L"1,234,567");
    EXPECT_EQ(CountToText(1234, L"."), L"1.234");
    EXPECT_EQ(CountSizeToText(0, 0), L"none");
    EXPECT_EQ(CountSizeToText(0, 5), L"0 [5 bytes]");
    EXPECT_EQ(CountSizeToText(3, 0), L"3 [0 bytes]");
    EXPECT_EQ(CountSizeToText(1200, 1048576, L" "), L"1 200 [1 048 576 bytes]");
}

TEST(CountTexts, ShortSizesUseStrictThresholdsAndTruncate) {
    struct Case { uint64_t size; std::wstring text; };
    const Case cases[] = {
        {0, L"0"},
        {1024, L"1,024"},
        {1025, L"1Kb"},
        {1536, L"1Kb"},
        {1048575, L"1,023Kb"},
        {1048576, L"1,024Kb"},
        {1048577, L"1Mb"},
        {1073741824, L"1,024Mb"},
        {1073741825, L"1Gb"},
        {5ull << 40, L"5,120Gb"},
    };
    // A unit starts just above its limit: 1024 stays in bytes and 1025 becomes 1Kb. Fractions are
    // cut off, so 1,048,575 gives 1,023Kb. Gb is the largest unit, hence 5,120Gb.
    for (const Case& c : cases) EXPECT_EQ(SizeToShortText(c.size), c.text) << c.size;
}

TEST(CountTexts, TranslatedUnitsAreUsed) {
    Lang(TLang::s_fnc_Kb) = L"%s KiB";
    Lang(TLang::s_None) = L"keine";
    EXPECT_EQ(SizeToShortText(2048), L"2 KiB");
    EXPECT_EQ(CountToText(0), L"keine");
    // A translation that lost its placeholder reads no argument it does not have.
    Lang(TLang::fmtStats) = L"%s [%s bytes] %s";
    // Two values fill the first two placeholders and the third becomes empty, which leaves the
    // space at the end.
    EXPECT_EQ(CountSizeToText(1, 2), L"1 [2 bytes] ");
}

// SelectionSummaryText reads these fields by name, so renaming one breaks the call.
struct TStats {
    int32_t FileCount = 0, MarkedCount = 0, SelectedCount = 0;
    uint64_t FileBytes = 0, MarkedBytes = 0, SelectedBytes = 0;
};

TEST(CountTexts, SelectionSummary) {
    TStats s;
    EXPECT_EQ(SelectionSummaryText(s), L"");
    s.FileCount = 3;
    s.FileBytes = 1024;
    s.SelectedCount = 1;
    s.SelectedBytes = 10;
    EXPECT_EQ(SelectionSummaryText(s), L"1,024 bytes in 3 file(s); 10 bytes in 1 selected file(s)");
    // 1,049,600 bytes. SizeToShortText would say 1Mb, but the summary goes no further than Kb.
    s.FileBytes = 1025 * 1024;
    s.MarkedCount = 2;
    s.MarkedBytes = 2047;
    EXPECT_EQ(SelectionSummaryText(s),
              L"1,025 Kb in 3 file(s); 1 Kb in 2 marked file(s); 10 bytes in 1 selected file(s)");
    // Marked or selected files alone, with no file counted, still show, from their first figure.
    TStats marked;
    marked.MarkedCount = 1;
    marked.MarkedBytes = 5;
    EXPECT_EQ(SelectionSummaryText(marked), L"5 bytes in 1 marked file(s)");
    marked.SelectedCount = 1;
    marked.SelectedBytes = 9;
    EXPECT_EQ(SelectionSummaryText(marked), L"5 bytes in 1 marked file(s); 9 bytes in 1 selected file(s)");
    TStats selected;
    selected.SelectedCount = 1;
    selected.SelectedBytes = 9;
    EXPECT_EQ(SelectionSummaryText(selected), L"9 bytes in 1 selected file(s)");
}

TEST(BitFields, RuleCodesOfTheSettingsWord) {
    // 83 is 1010011 in binary; mask 56 keeps bits 3 to 5, which is 16, and shifting by 3 gives 2.
    EXPECT_EQ(GetBitField(83, 56, 3), 2u);
    const uint32_t masks[7] = {7, 56, 448, 3584, 0x7000, 0x38000, 0x1C0000};
    uint32_t word = 0;
    // Masks are given in their final position. The seven fields are 3 bits wide and adjoin, so
    // field i starts at bit 3*i and the values 1 to 7 just fit.
    for (int i = 0; i < 7; ++i) word = SetBitField(word, static_cast<uint32_t>(i + 1), masks[i], 3 * i);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(GetBitField(word, masks[i], 3 * i), static_cast<uint32_t>(i + 1)) << i;
    // Replacing one field leaves the others.
    word = SetBitField(word, 0, 448, 6);
    EXPECT_EQ(GetBitField(word, 448, 6), 0u);
    EXPECT_EQ(GetBitField(word, 56, 3), 2u);
    EXPECT_EQ(GetBitField(word, 3584, 9), 4u);
    // A value too wide for its field does not spill into the next one.
    EXPECT_EQ(SetBitField(0, 9, 7, 0), 1u);
    // Writing 0 clears bits 3 to 5 alone, even with all the others set.
    EXPECT_EQ(SetBitField(0xFFFFFFFF, 0, 56, 3), 0xFFFFFFC7u);
}

TEST(CountTexts, OutOfMemoryMessage) {
    const std::wstring text = OutOfMemoryText(ERROR_NOT_ENOUGH_MEMORY, 300ull << 20);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // beginning of the text.
    EXPECT_EQ(text.rfind(L"An error occured:\r\n\r\n" + SysErrorText(ERROR_NOT_ENOUGH_MEMORY) + L"\r\n\r\n", 0), 0u)
        << WideToUtf8(text);
    // 300 MB is 307,200 KB. The usage figures change from run to run, so only the words around
    // them are compared.
    EXPECT_NE(text.find(L"\r\nAllowed Memory Peak is 307,200 KBytes\r\nZANT memory usage: "), std::wstring::npos);
    EXPECT_NE(text.find(L" KB; usage peak: "), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 3), L" KB");
}

}  // namespace
