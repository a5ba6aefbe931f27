/*
 * Checks the table of interface texts: its English defaults, how language files overwrite them,
 * and how placeholders are filled. Lang gives access to the current text of an entry, while
 * LangInfo describes its key, section, flags and English text. The table and the function called
 * after a load are global, so the fixture resets both around each test. Most tests write a small
 * file, load it with LoadLanguage and compare the table. The last test shows how a worker thread
 * uses its own copies of the texts.
 */
#include "core/ZANT_unit_Language.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

namespace {

TLang At(size_t i) { return static_cast<TLang>(i); }

// Global because the table takes a plain function, which cannot reach the fixture. SetUp sets it
// back to 0.
int AppliedCount = 0;
void CountApply() { ++AppliedCount; }

// Every test starts from the English table and leaves it so.
class Language : public testing::Test {
protected:
    void SetUp() override {
        Restore();
        AppliedCount = 0;
        SetLanguageApplier(&CountApply);
    }
    void TearDown() override {
        SetLanguageApplier(nullptr);
        Restore();
    }
    // Writes the table directly and not through LoadLanguage, so it does not add to AppliedCount.
    static void Restore() {
        for (size_t i = 0; i < LangEntryCount; ++i) Lang(At(i)) = LangInfo(At(i)).English;
    }
    // Numbers the files lang0.lng, lang1.lng and so on, so a second file in one test does not
    // overwrite the first. The bytes are written as given, which lets a test choose the encoding.
    std::wstring Write(const std::string& bytes) {
        std::wstring path = FDir / (L"lang" + std::to_wstring(FCount++) + L".lng");
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    TTempDir FDir{L"lang"};
    int FCount = 0;
};

TEST_F(Language, EntriesAreReachableByNameWithTheirEnglishTexts) {
    EXPECT_EQ(Lang(TLang::mnu_File), L"&File");
    EXPECT_EQ(Lang(TLang::cap_btnOk), L"&Ok");
    EXPECT_EQ(Lang(TLang::confirmDelete), L"Do you really want to delete %s selected files?");
    // The escape ends at the h, which is no hex digit. The letter is therefore U+0441, a Cyrillic
    // one that looks like a Latin c, and a search for "change" would not find this text.
    EXPECT_EQ(Lang(TLang::s_ErrChangeAttr), L"Error \x0441hange file attributes/datetime ");
    EXPECT_STREQ(LangInfo(TLang::v200_Gb).Key, "v200_Gb");
    EXPECT_EQ(LangInfo(TLang::v200_Gb).Section, TLangSection::v200_Section);
    EXPECT_STREQ(LangSectionName(TLangSection::AboutFormSection), "AboutFormSection");
    // An entry in section None cannot be set by a language file and keeps its English text.
    EXPECT_EQ(LangInfo(TLang::FavoritesCaption).Section, TLangSection::None);
}

// A window that shows an entry before any language file was read shows words, never an empty
// caption or message.
TEST_F(Language, EveryEntryHasAnEnglishText) {
    for (size_t i = 0; i < LangEntryCount; ++i)
        EXPECT_FALSE(std::wstring(LangInfo(At(i)).English).empty()) << LangInfo(At(i)).Key;
}

// The formatter fills only %s and %d; an English text with any other placeholder would show it raw.
TEST_F(Language, EnglishTextsUseOnlyThePlaceholdersTheFormatterFills) {
    for (size_t i = 0; i < LangEntryCount; ++i) {
        const std::wstring text = LangInfo(At(i)).English;
        // Steps over two characters at a time, so the second percent sign of %% is not taken for
        // the start of another placeholder.
        for (size_t p = text.find(L'%'); p != std::wstring::npos; p = text.find(L'%', p + 2)) {
            // A percent sign at the very end gives the null character, which fails the check
            // below.
            const wchar_t next = p + 1 < text.size() ? text[p + 1] : L'\0';
            EXPECT_TRUE(next == L's' || next == L'd' || next == L'%') << LangInfo(At(i)).Key;
        }
        // Flagged entries are held to %s alone: a %d passes the loop above but fails here.
        if (LangInfo(At(i)).Flags & LF_FORMAT) {
            EXPECT_EQ(text.find(L"%d"), std::wstring::npos) << LangInfo(At(i)).Key;
        }
    }
}

TEST_F(Language, FileSettingEveryKeyToItsNameChangesEveryKeyedEntryAndNoOther) {
    // Sections in reverse order and in lower case: sections are found by name in any case.
    std::string text = "[Lang]\r\nLangDescription=Keys\r\n";
    // The test comes before the decrement, so s runs from the last section down to 0 and the
    // unsigned value never wraps inside the loop.
    for (size_t s = LangSectionCount; s-- > 0;) {
        std::string name = LangSectionName(static_cast<TLangSection>(s));
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        text += "\r\n[" + name + "]\r\n";
        for (size_t i = 0; i < LangEntryCount; ++i)
            if (LangInfo(At(i)).Section == static_cast<TLangSection>(s))
                text += std::string(LangInfo(At(i)).Key) + "=" + LangInfo(At(i)).Key + "\r\n";
    }
    // Keys of entries without a key, and an unknown one, are ignored.
    text += "[MessageSection]\r\nqstCopyError=x\r\nFavoritesCaption=x\r\nNoSuchKey=x\r\n";
    LoadLanguage(Write(text), true);

    size_t changed = 0;
    for (size_t i = 0; i < LangEntryCount; ++i) {
        const TLangInfo& info = LangInfo(At(i));
        if (info.Section == TLangSection::None) {
            EXPECT_EQ(Lang(At(i)), info.English) << info.Key;
        } else {
            // Each key was set to its own name, so a value that landed in the wrong entry would
            // show up.
            EXPECT_EQ(Lang(At(i)), Utf8ToWide(info.Key));
            ++changed;
        }
    }
    // The number of entries that a file can set. Adding or removing an entry with a section
    // changes it, and this line has to follow.
    EXPECT_EQ(changed, 1183u);
    // The texts are applied once per load, not once per entry.
    EXPECT_EQ(AppliedCount, 1);
}

TEST_F(Language, SecondFileReplacesOnlyWhatItDefines) {
    LoadLanguage(Write("[MainSection]\r\nmnu_File=&Datei\r\nact_Exit=Beenden\r\n"), true);
    LoadLanguage(Write("[MainSection]\r\nmnu_File=&Fichier\r\nact_Exit=   \r\n[ButtonsSection]\r\n"
                       "cap_btnOk=\r\n[MiscSection]\r\ncap_btnCancel=misplaced\r\n"),
                 true);
    EXPECT_EQ(Lang(TLang::mnu_File), L"&Fichier");
    EXPECT_EQ(Lang(TLang::act_Exit), L"Beenden");  // blank in B: A's text stays
    EXPECT_EQ(Lang(TLang::cap_btnOk), L"&Ok");     // empty value keeps English
    EXPECT_EQ(Lang(TLang::cap_btnCancel), LangInfo(TLang::cap_btnCancel).English);  // wrong section
    EXPECT_EQ(AppliedCount, 2);
}

TEST_F(Language, AboutNoticesAlwaysTakeTheFileValue) {
    Lang(TLang::c_str_lblNotice_1) = L"one";
    Lang(TLang::c_str_lblNotice_2) = L"two";
    Lang(TLang::c_str_lblNotice_3) = L"three";
    // Other entries keep their text when the file leaves them blank or out. These three are
    // emptied instead: the second is blank here and the third is missing.
    LoadLanguage(Write("[AboutFormSection]\r\nc_str_lblNotice_1=Neu\r\nc_str_lblNotice_2=  \r\n"), true);
    EXPECT_EQ(Lang(TLang::c_str_lblNotice_1), L"Neu");
    EXPECT_EQ(Lang(TLang::c_str_lblNotice_2), L"");
    EXPECT_EQ(Lang(TLang::c_str_lblNotice_3), L"");
}

TEST_F(Language, UnreadableFileChangesNothingButStillApplies) {
    Lang(TLang::c_str_lblNotice_1) = L"kept";
    LoadLanguage(FDir / L"missing.lng", true);
    // The notices are not emptied either, since that happens only when a file could be read.
    EXPECT_EQ(Lang(TLang::c_str_lblNotice_1), L"kept");
    EXPECT_EQ(Lang(TLang::mnu_File), L"&File");
    EXPECT_EQ(AppliedCount, 1);
}

TEST_F(Language, ValuesDecodeAsUtf8OrInTheAnsiCodePage) {
    // C3 AA is the UTF-8 form of U+00EA. In a single-byte code page the same two bytes become two
    // characters, which is why the second load gives another text.
    const std::string bytes = "Fen\xC3\xAAtre";
    const std::wstring path = Write("[MainSection]\r\nmnu_View=" + bytes + "\r\n");
    LoadLanguage(path, true);
    EXPECT_EQ(Lang(TLang::mnu_View), L"Fen\x00EAtre");
    LoadLanguage(path, false);
    EXPECT_EQ(Lang(TLang::mnu_View), AnsiToWide(bytes));
    EXPECT_NE(Lang(TLang::mnu_View), L"Fen\x00EAtre");
}

TEST_F(Language, IntFormatsBecomeStringFormatsOnFormatEntriesOnly) {
    LoadLanguage(Write("[MessageSection]\r\nconfirmDelete=Wirklich %d Dateien l\xC3\xB6schen? %d%%\r\n"
                       "confirmDeleteDir=Ordner %d?\r\n"),
                 true);
    // A separate step after loading, since LoadLanguage leaves %d as it is. The %% is kept, so the
    // text still ends in a percent sign once formatted.
    ReplaceLanguageIntFormats();
    EXPECT_EQ(Lang(TLang::confirmDelete), L"Wirklich %s Dateien l\x00F6schen? %s%%");
    EXPECT_EQ(Lang(TLang::confirmDeleteDir), L"Ordner %d?");
    // With %s in place a number can be passed as ready text, such as one with a thousands
    // separator, next to a plain integer.
    EXPECT_EQ(FormatLang(Lang(TLang::confirmDelete), {L"1,234", 7}), L"Wirklich 1,234 Dateien l\x00F6schen? 7%");
}

TEST(FormatLang, PlaceholdersAndArguments) {
    struct Case {
        const wchar_t* text;
        // Stays valid as long as the array of cases, because aggregate initialization extends the
        // life of the list's hidden array. A constructor taking the list would leave it dangling.
        std::initializer_list<TLangArg> args;
        const wchar_t* expected;
    };
    // %s and %d each take texts and numbers alike. In the last case -12 is followed at once by
    // 2^40 = 1099511627776, so numbers beyond 32 bits are not cut.
    const Case cases[] = {
        {L"%s bytes in %s file(s)", {L"12", L"3"}, L"12 bytes in 3 file(s)"},
        {L"%d of %s", {5, L"9"}, L"5 of 9"},
        {L"Copy %s %s %s", {L"a"}, L"Copy a  "},              // missing arguments are empty
        {L"only %s", {L"a", L"b", L"c"}, L"only a"},           // surplus ones ignored
        {L"100%% of %s", {L"x"}, L"100% of x"},
        {L"%n %x %08X %ls %1 %", {L"a"}, L"%n %x %08X %ls %1 %"},  // nothing else is read
        {L"%s", {L"%s %d %%"}, L"%s %d %%"},                   // inserted texts are not scanned again
        {L"", {L"a"}, L""},
        {L"%s%s", {-12, static_cast<int64_t>(1) << 40}, L"-121099511627776"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        EXPECT_EQ(FormatLang(c.text, c.args), c.expected);
    }
}

TEST(ReplaceIntFormats, EveryIntFormatBecomesAString) {
    std::wstring s = L"%d%d and %s, %d";
    ReplaceIntFormats(s);
    EXPECT_EQ(s, L"%s%s and %s, %s");
}

TEST_F(Language, WorkerCopiesStayWhenTheTableChanges) {
    Lang(TLang::v120_Error) = L"Fehler";
    // Copies the listed texts when it is built, so the later change to the table does not reach
    // it. An entry that is not listed reads as empty, so a worker must name every text it needs.
    TLangTexts texts{TLang::v120_Error, TLang::s_errFileCopy};
    Lang(TLang::v120_Error) = L"changed";
    std::wstring seen, notCopied = L"x";
    std::thread worker([&] {
        seen = texts[TLang::v120_Error];
        notCopied = texts[TLang::mnu_File];
    });
    // The strings written by the worker may be read only after the join.
    worker.join();
    EXPECT_EQ(seen, L"Fehler");
    EXPECT_EQ(notCopied, L"");
}

}  // namespace
