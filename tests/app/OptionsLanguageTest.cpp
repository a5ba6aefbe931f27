// The options window's language sheet on language files made by the test: listing a folder,
// however it is chosen, setting a language (the main window's texts change at once, and the
// encoding it was read in goes with it) and going back to English.
#include "app/ZANT_form_Options.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

std::string Entry(TLang id, const std::string& value) {
    return "[" + std::string(LangSectionName(LangInfo(id).Section)) + "]\r\n" + LangInfo(id).Key + "=" + value + "\r\n";
}

std::string LangFile(const std::string& description, const std::string& entries = "") {
    return "[Lang]\r\nLangDescription= " + description + " \r\n" + entries;
}

// The entries a test changes get their English texts back, in the table and in the windows.
class TRestoredTexts {
public:
    explicit TRestoredTexts(std::vector<TLang> ids) {
        for (TLang id : ids) FSaved.emplace_back(id, Lang(id));
    }
    ~TRestoredTexts() {
        for (auto& [id, text] : FSaved) Lang(id) = text;
        if (form_Options) form_Options->LoadTexts();
    }

private:
    std::vector<std::pair<TLang, std::wstring>> FSaved;
};

void Click(TControl& c) { SendMessageW(c.Handle(), BM_CLICK, 0, 0); }

// Shows the options, comes to the language sheet from another one (which lists the source
// folder, as a person's click does) and runs act there.
void OnLanguageSheet(Tform_Options& f, const std::function<void()>& act) {
    ShowModalAnd(f, [&] {
        f.ShowSheet(osGeneral);
        f.ShowSheet(osLanguage);
        act();
    });
}

class OptionsLanguage : public ::testing::Test {
protected:
    TTempDir FDir{L"langs"};
    void SetUp() override {
        InitEnvironment();
        LangDirHistory.clear();
        LangBrowsePath.clear();
        CurrentLangPath.clear();
        bLangUTF8 = true;
        // OK needs a log folder that exists.
        LogFolder = FDir / L"";
    }
};

}  // namespace

// Only files named *.lng with a description are listed, by their upper-cased names; a folder
// that gave files joins the top of the history, one that gave none changes nothing.
TEST_F(OptionsLanguage, AFolderListsItsLanguageFiles) {
    const std::wstring first = FDir / L"first\\", second = FDir / L"second\\", empty = FDir / L"empty\\";
    ASSERT_TRUE(WriteTestFile(first + L"b.lng", LangFile("Beta")));
    ASSERT_TRUE(WriteTestFile(first + L"A.lng", LangFile("Alpha")));
    ASSERT_TRUE(WriteTestFile(first + L"c.lng", "[Other]\r\nLangDescription=No Lang section\r\n"));
    ASSERT_TRUE(WriteTestFile(first + L"d.lng", LangFile("")));
    ASSERT_TRUE(WriteTestFile(first + L"e.txt", LangFile("Not a language file")));
    ASSERT_TRUE(WriteTestFile(first + L"folder.lng\\x.txt", ""));
    ASSERT_TRUE(WriteTestFile(second + L"z.lng", LangFile("Zulu")));
    ASSERT_TRUE(WriteTestFile(empty + L"readme.txt", ""));
    LangBrowsePath = first;
    Tform_Options f;
    OnLanguageSheet(f, [&] {
        EXPECT_EQ(f.lbxLangList.Items(), (std::vector<std::wstring>{L" A.lng - Alpha", L" b.lng - Beta"}));
        EXPECT_EQ(f.lblLangToSet.Caption(), L"Alpha");
        EXPECT_TRUE(f.btnSetLang.Enabled());
        EXPECT_EQ(LangDirHistory, std::vector<std::wstring>{first});

        f.ScanLangFolder(L" " + empty);
        EXPECT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" There are no items in this view."});
        EXPECT_FALSE(f.lbxLangList.Enabled());
        EXPECT_FALSE(f.btnSetLang.Enabled());
        EXPECT_EQ(f.lblLangToSet.Caption(), L"No language selected");
        EXPECT_EQ(LangBrowsePath, first);
        EXPECT_EQ(LangDirHistory, std::vector<std::wstring>{first});

        f.cmbLangPath.SetText(L" " + second);
        f.ScanLangFolder(f.cmbLangPath.Text());
        EXPECT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" z.lng - Zulu"});
        EXPECT_EQ(LangBrowsePath, second);
        EXPECT_EQ(LangDirHistory, (std::vector<std::wstring>{second, first}));
        EXPECT_EQ(f.cmbLangPath.Items(), LangDirHistory);

        f.ScanLangFolder(FDir / L"missing\\");
        EXPECT_FALSE(f.btnSetLang.Enabled());
        Press(f, f.btnCancel);
    });
}

namespace {

class MainLanguage : public TMainFormTest {
protected:
    TTempDir FDir{L"langset"};
    void SetUp() override {
        TMainFormTest::SetUp();
        LangDirHistory.clear();
        CurrentLangPath.clear();
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) == L"form_Options") w.Create();
        ASSERT_TRUE(form_Options);
    }
    // A French language file in ANSI (not UTF-8) in folder, listed with the UTF-8 box ticked;
    // sets its language with the box cleared, as the file needs, and cancels the options.
    // Returns the options caption the file gives, as the program reads it.
    std::wstring SetAnsiLanguage(const std::wstring& folder) {
        const std::string ansi = "Param\xE8tres";
        EXPECT_TRUE(WriteTestFile(folder + L"fr.lng", LangFile("Fran\xE7" "ais", Entry(TLang::cap_Options, ansi))));
        const std::wstring expected = AnsiBufToWide(ansi.data(), ansi.size(), CP_ACP);
        LangBrowsePath = folder;
        bLangUTF8 = true;
        Tform_Options& f = *form_Options;
        OnLanguageSheet(f, [&] {
            Click(f.chkLangUTF8);  // the file is not UTF-8
            ASSERT_FALSE(f.chkLangUTF8.Checked());
            ASSERT_TRUE(f.btnSetLang.Enabled());
            Click(f.btnSetLang);
            EXPECT_EQ(Lang(TLang::cap_Options), expected);
            Press(f, f.btnCancel);
        });
        return expected;
    }
};

}  // namespace

// A language set on the sheet reaches the main window at once and stays whatever closes the
// options; "Reset default" goes back to English only at the next start.
TEST_F(MainLanguage, SetLanguageChangesTheTextsAtOnce) {
    TRestoredTexts restore({TLang::MNU_Options, TLang::cap_Options, TLang::cap_tbsRules});
    const std::wstring folder = FDir / L"";
    ASSERT_TRUE(WriteTestFile(folder + L"test.lng",
                              LangFile("Testish", Entry(TLang::MNU_Options, "Einstellungen...") +
                                                      Entry(TLang::cap_Options, "Einstellungen") +
                                                      Entry(TLang::cap_tbsRules, "Vergleichsregeln"))));
    LangBrowsePath = folder;
    Tform_Options& f = *form_Options;
    OnLanguageSheet(f, [&] {
        ASSERT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" test.lng - Testish"});
        Click(f.btnSetLang);
        EXPECT_EQ(Form->actOptions->Caption(), L"Einstellungen...");
        EXPECT_EQ(f.Caption(), L"Einstellungen");
        EXPECT_NE(std::find(f.lbxOptionsSheets.Items().begin(), f.lbxOptionsSheets.Items().end(), L"Vergleichsregeln"),
                  f.lbxOptionsSheets.Items().end());
        EXPECT_EQ(f.pnlCurLangDescription.Caption(), L" Testish");
        EXPECT_EQ(CurrentLangPath, folder + L"test.lng");
        CaptureDialog(f, L"Options_language_set");
        Press(f, f.btnCancel);
    });
    EXPECT_EQ(CurrentLangPath, folder + L"test.lng");
    ShowModalAnd(f, [&] {
        f.ShowSheet(osLanguage);
        Click(f.btnLangResetDefault);
        EXPECT_EQ(f.pnlCurLangDescription.Caption(), L" Internal language (English)");
        EXPECT_EQ(f.pnlCurLangPath.Caption(), L" none");
        EXPECT_EQ(CurrentLangPath, L"");
        EXPECT_EQ(Form->actOptions->Caption(), L"Einstellungen...") << "English comes back at the next start";
        Press(f, f.btnCancel);
    });
}

// At start a language file that is gone gives the English texts and stays the setting.
TEST_F(OptionsLanguage, AMissingLanguageFileAtStartLeavesEnglish) {
    CurrentLangPath = FDir / L"gone.lng";
    Tform_Options f;
    EXPECT_EQ(f.pnlCurLangDescription.Caption(), L" Internal language (English)");
    EXPECT_EQ(f.pnlCurLangPath.Caption(), L" none");
    EXPECT_EQ(CurrentLangPath, FDir / L"gone.lng");
    EXPECT_EQ(Lang(TLang::cap_Options), L"Options");
}

// The UTF-8 choice decides how descriptions are read, and is a change of the options.
TEST_F(OptionsLanguage, TheUtf8ChoiceReadsTheDescriptionsAgain) {
    const std::wstring folder = FDir / L"";
    ASSERT_TRUE(WriteTestFile(folder + L"fr.lng", "[Lang]\r\nLangDescription=Fran\xC3\xA7" "ais\r\n"));
    LangBrowsePath = folder;
    bLangUTF8 = true;
    Tform_Options f;
    OnLanguageSheet(f, [&] {
        EXPECT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" fr.lng - Fran\u00E7ais"});
        EXPECT_FALSE(f.btnApply.Enabled());
        Click(f.chkLangUTF8);
        EXPECT_NE(f.lbxLangList.Items(), std::vector<std::wstring>{L" fr.lng - Fran\u00E7ais"});
        EXPECT_TRUE(f.btnApply.Enabled());
        Press(f, f.btnOk);
    });
    EXPECT_FALSE(bLangUTF8);
}

// "Set language" stores the encoding it read the file in with the file, whatever closes the
// options: the next start reads the file the same way.
TEST_F(MainLanguage, TheLanguageKeepsTheEncodingItWasSetWith) {
    TRestoredTexts restore({TLang::cap_Options});
    const std::wstring folder = FDir / L"ansi\\";
    const std::wstring expected = SetAnsiLanguage(folder);
    EXPECT_EQ(CurrentLangPath, folder + L"fr.lng");
    EXPECT_FALSE(bLangUTF8);
    // The next start loads the language from the settings as they are now.
    Tform_Options next;
    EXPECT_EQ(Lang(TLang::cap_Options), expected);
    EXPECT_EQ(next.pnlCurLangDescription.Caption(), L" " + AnsiBufToWide("Fran\xE7" "ais", 8, CP_ACP));
}

// The box ticked again after the language was set only changes how the list is read: OK keeps
// the encoding the language in use was read with, so the next start does not garble it.
TEST_F(MainLanguage, TheUtf8BoxDoesNotChangeTheEncodingOfTheLanguageInUse) {
    TRestoredTexts restore({TLang::cap_Options});
    const std::wstring folder = FDir / L"ansi2\\";
    const std::wstring expected = SetAnsiLanguage(folder);
    ASSERT_FALSE(bLangUTF8);
    Tform_Options& f = *form_Options;
    LogFolder = FDir / L"";  // OK needs a log folder that exists
    OnLanguageSheet(f, [&] {
        ASSERT_FALSE(f.chkLangUTF8.Checked());
        Click(f.chkLangUTF8);
        EXPECT_FALSE(f.btnApply.Enabled()) << "nothing that OK would store changed";
        Press(f, f.btnOk);
    });
    EXPECT_FALSE(bLangUTF8);
    EXPECT_EQ(CurrentLangPath, folder + L"fr.lng");
    Tform_Options next;
    EXPECT_EQ(Lang(TLang::cap_Options), expected);
}

// A source folder written with an environment reference lists its files, and the file chosen
// there is found through the same reference, now and at the next start.
TEST_F(MainLanguage, ASourceFolderWithAnEnvironmentReferenceSetsItsLanguage) {
    TRestoredTexts restore({TLang::cap_Options});
    const std::wstring folder = FDir / L"env";
    ASSERT_TRUE(WriteTestFile(folder + L"\\de.lng", LangFile("Deutsch", Entry(TLang::cap_Options, "Einstellungen"))));
    SetEnvironmentVariableW(L"ZANT_LANG_TEST", folder.c_str());
    LangBrowsePath = L"%ZANT_LANG_TEST%\\";
    Tform_Options& f = *form_Options;
    OnLanguageSheet(f, [&] {
        ASSERT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" de.lng - Deutsch"});
        Click(f.btnSetLang);
        EXPECT_EQ(f.pnlCurLangDescription.Caption(), L" Deutsch");
        EXPECT_EQ(Lang(TLang::cap_Options), L"Einstellungen");
        Press(f, f.btnCancel);
    });
    EXPECT_EQ(CurrentLangPath, L"%ZANT_LANG_TEST%\\de.lng");
    Lang(TLang::cap_Options) = L"Options";
    Tform_Options next;
    EXPECT_EQ(Lang(TLang::cap_Options), L"Einstellungen");
    SetEnvironmentVariableW(L"ZANT_LANG_TEST", nullptr);
}

// The folder is listed however it is chosen: by Browse, or from the folder history; "Reset
// default" says in its tip that English comes with the next start.
TEST_F(MainLanguage, AFolderChosenByBrowseOrFromTheHistoryIsListed) {
    const std::wstring first = FDir / L"First\\", second = FDir / L"Second\\";
    ASSERT_TRUE(WriteTestFile(first + L"a.lng", LangFile("Alpha")));
    ASSERT_TRUE(WriteTestFile(second + L"b.lng", LangFile("Beta")));
    LangBrowsePath = first;
    LangDirHistory = {first, second};
    TBrowsingDialogs dialogs;
    dialogs.Chosen = second;
    Tform_Options& f = *form_Options;
    OnLanguageSheet(f, [&] {
        ASSERT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" a.lng - Alpha"});

        Click(f.btnBrowse);
        EXPECT_EQ(dialogs.Title, L"Locate language folder:");
        EXPECT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" b.lng - Beta"});
        EXPECT_EQ(LangBrowsePath, second);
        EXPECT_EQ(LangDirHistory.front(), TrimText(f.cmbLangPath.Text()));

        // The first folder chosen again from the history, with the arrow key in the box.
        ASSERT_EQ(f.cmbLangPath.ItemIndex(), 0);
        ASSERT_EQ(f.cmbLangPath.Items().at(1), first);
        HWND edit = FindWindowExW(f.cmbLangPath.Handle(), nullptr, L"Edit", nullptr);
        SetFocus(edit);
        SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_EQ(f.lbxLangList.Items(), std::vector<std::wstring>{L" a.lng - Alpha"});
        EXPECT_EQ(LangBrowsePath, first);

        // The tip of "Reset default" is the button's.
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = f.Handle();
        tool.uId = reinterpret_cast<UINT_PTR>(f.btnLangResetDefault.Handle());
        wchar_t tip[128] = L"";
        tool.lpszText = tip;
        SendMessageW(f.LangResetHint().Handle(), TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(tip, L"Restore internal language (English). Requires restart.");
        CaptureDialog(f, L"Options_language_browsed");
        Press(f, f.btnCancel);
    });
}
