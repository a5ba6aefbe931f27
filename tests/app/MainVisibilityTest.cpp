// The visibility filter bar: the mapping between presets and show buttons in both modes, and in the
// real main window the presets of the combo box and of the Show menu, the buttons, the table they
// filter, and the switch to the content mode. The window shows a small fabricated store.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_SyncPreview.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/engine/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// Show bits by letters: L R E D S (singles), C (equal content), U (unequal content).
int32_t Bits(const char* letters) {
    int32_t bits = 0;
    for (const char* p = letters; *p; ++p) switch (*p) {
            case 'L': bits |= vbLeft; break;
            case 'R': bits |= vbRight; break;
            case 'E': bits |= vbEqual; break;
            case 'D': bits |= vbDuplicates; break;
            case 'S': bits |= vbSingles; break;
            case 'C': bits |= vbEqualContent; break;
            case 'U': bits |= vbUnequalContent; break;
            default: ADD_FAILURE() << "no show bit " << *p;
        }
    return bits;
}

std::string Letters(int32_t bits) {
    std::string out;
    for (auto [bit, letter] : {std::pair{vbLeft, 'L'}, {vbRight, 'R'}, {vbEqual, 'E'}, {vbDuplicates, 'D'},
                               {vbSingles, 'S'}, {vbEqualContent, 'C'}, {vbUnequalContent, 'U'}})
        if (bits & bit) out += letter;
    return out;
}

// ---------------------------------------------------------------- presets and show bits

TEST(VisibilityPresets, ButtonsSelectThePresetTheyMake) {
    struct TCase {
        bool Content;
        int32_t Flag;
        int32_t Preset;
    };
    const TCase cases[] = {
        // date mode: only the five date buttons count
        {false, Bits("LREDS"), 1},
        {false, Bits("LREDSCU"), 1},
        {false, Bits("LRDS"), 2},
        {false, Bits("REDS"), 3},
        {false, Bits("LEDS"), 4},
        {false, Bits("ED"), 5},
        {false, Bits("EDC"), 5},
        {false, Bits("LRD"), 6},
        {false, Bits("LDS"), 7},
        {false, Bits("RDS"), 8},
        {false, Bits("LS"), 9},
        {false, Bits("RS"), 10},
        {false, Bits("LRS"), 11},
        {false, Bits("LRED"), 12},
        {false, Bits("LR"), 21},
        {false, 0, 21},
        // content mode: the whole word
        {true, Bits("LREDSCU"), 101},
        {true, Bits("LREDS"), 122},
        {true, Bits("LRDSU"), 102},
        {true, Bits("REDSCU"), 103},
        {true, Bits("LEDSCU"), 104},
        {true, Bits("EDC"), 105},
        {true, Bits("LREDC"), 105},  // the side buttons either way
        {true, Bits("DC"), 106},
        {true, Bits("DU"), 107},
        {true, Bits("LRDU"), 107},
        {true, Bits("LDSU"), 108},
        {true, Bits("RDSU"), 109},
        {true, Bits("LS"), 110},
        {true, Bits("LSCU"), 110},  // the content buttons either way
        {true, Bits("RSC"), 111},
        {true, Bits("LRS"), 112},
        {true, Bits("LRSU"), 112},
        {true, Bits("LRSCU"), 112},
        {true, Bits("EDCU"), 113},
        {true, Bits("LEDCU"), 113},
        {true, Bits("LREDSC"), 122},
        {true, 0, 122},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Content << " " << Letters(c.Flag));
        EXPECT_EQ(VisibilityPresetOf(c.Content, c.Flag), c.Preset);
    }
}

TEST(VisibilityPresets, PresetsSetTheButtons) {
    constexpr int32_t S = 0x01, T = 0x02, A = 0x04;
    struct TCase {
        bool Content;
        int32_t Preset;
        const char* Flag;  // the buttons before
        int32_t Rules;
        const char* Buttons;
    };
    const TCase cases[] = {
        // date mode: the content buttons stay as they were
        {false, 1, "", 0, "LREDS"},
        {false, 1, "CU", 0, "LREDSCU"},
        {false, 2, "C", 0, "LRDSC"},
        {false, 5, "U", 0, "EDU"},
        {false, 9, "", 0, "LS"},
        {false, 10, "", 0, "RS"},
        {false, 11, "", 0, "LRS"},
        {false, 12, "", 0, "LRED"},
        {false, 13, "", T, "LRED"},
        {false, 13, "", S, "ED"},
        {false, 13, "", A, "LRED"},
        {false, 14, "", S, "LRED"},
        {false, 14, "", T, "ED"},
        {false, 15, "", S, "LRD"},
        {false, 15, "", T, "LRED"},
        {false, 15, "", 0, "ED"},
        {false, 16, "", S | T, "LRD"},
        {false, 16, "", S, "LRED"},
        {false, 17, "", S | T, "LD"},
        {false, 18, "", A, "RED"},
        {false, 19, "", T, "LRD"},
        {false, 20, "", S, "LRED"},
        {false, 20, "", 0, "RED"},
        {false, 21, "RDC", 0, "RDC"},
        {false, 50, "", 0, "LREDS"},  // an id outside the list: all down
        // content mode: the content buttons start down
        {true, 101, "", 0, "LREDSCU"},
        {true, 102, "", 0, "LRDSU"},
        {true, 105, "", 0, "EDC"},
        {true, 106, "", 0, "DC"},
        {true, 107, "", 0, "LRDU"},
        {true, 110, "", 0, "LS"},
        {true, 112, "", 0, "LRS"},
        {true, 112, "C", 0, "LRSC"},
        {true, 112, "LREDSU", 0, "LRSU"},
        {true, 114, "", T, "LREDCU"},
        {true, 116, "", S, "LRD"},
        {true, 116, "", T, "LREDCU"},
        {true, 117, "", S, "LREDCU"},
        {true, 122, "LC", 0, "LC"},
        {true, 150, "", 0, "LREDSCU"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Content << " " << c.Preset << " " << c.Flag << " " << c.Rules);
        EXPECT_EQ(Letters(VisibilityPresetBits(c.Content, c.Preset, Bits(c.Flag), c.Rules)), c.Buttons);
    }
}

// Every preset that the buttons can name is found again from the buttons it sets, whatever the
// buttons were before.
TEST(VisibilityPresets, EachNamedPresetIsFoundAgainFromItsButtons) {
    for (const char* before : {"", "LREDSCU", "CU", "C", "U", "LRS"}) {
        for (int32_t preset = 1; preset <= 12; ++preset)
            EXPECT_EQ(VisibilityPresetOf(false, VisibilityPresetBits(false, preset, Bits(before), 0x5B)), preset)
                << preset << " " << before;
        for (int32_t preset = 101; preset <= 113; ++preset)
            EXPECT_EQ(VisibilityPresetOf(true, VisibilityPresetBits(true, preset, Bits(before), 0x5B)), preset)
                << preset << " " << before;
    }
}

// ---------------------------------------------------------------- the bar in the main window

// One pair: an equal pair (a), a pair whose left file is newer (b), a left single (c), a right
// single (d), a pair of other sizes (g); the folder Sub holds a pair whose right file is newer (e).
class VisibilityBar : public TMainFormTest {
protected:
    void SetUp() override {
        ComparisonRules = 0x5B;
        ContentComparison = false;
        ShadowGridFlag = 0xDF;
        VisibilityFilterIndex = 1;
        CntVisibilityFilterIndex = 101;
        TMainFormTest::SetUp();
        TableSort = TTableSort{};
        RecompareCheckContainer = 0;
        CreateDirectoryW(LeftRoot().c_str(), nullptr);
        CreateDirectoryW(RightRoot().c_str(), nullptr);
        ScanSet->Pairs.AddPair(LeftRoot(), RightRoot(), 1);
        FillStore();
        Form->actShowCompare->Execute();
        Form->Show();
        Form->InitColumnKinds();
        Form->BuildCompareView(Store());
        Form->FillCompareTable();
        ProcessMessages();
        Form->UpdateActions();
    }
    void TearDown() override {
        TPopupMenu::ChooseForTest = nullptr;
        TMainFormTest::TearDown();
        ComparisonRules = 0x5B;
        ContentComparison = false;
        ShadowGridFlag = 0xDF;
        VisibilityFilterIndex = 1;
        CntVisibilityFilterIndex = 101;
    }

    // The files are real, for the content comparison; the store is made as a scan would make it.
    void FillStore() {
        for (auto [path, size] : {std::pair{L"L\\a.txt", 10}, {L"R\\a.txt", 10}, {L"L\\b.txt", 20}, {L"R\\b.txt", 20},
                                  {L"L\\c.txt", 30}, {L"R\\d.txt", 40}, {L"L\\g.dat", 50}, {L"R\\g.dat", 51},
                                  {L"L\\Sub\\e.txt", 60}, {L"R\\Sub\\e.txt", 60}}) {
            const std::wstring file = Dir.Path() + path;
            CreateDirectoryW(file.substr(0, file.rfind(L'\\')).c_str(), nullptr);
            ASSERT_TRUE(WriteTestFile(file, std::string(static_cast<size_t>(size), 'x')));
        }
        TScanData& s = Store();
        s.ClearScanData();
        TStoreBuilder b(s);
        const int l = b.Root(0, 0, LeftRoot()), r = b.Root(0, 1, RightRoot());
        b.File(l, L"a.txt", 10);
        b.File(r, L"a.txt", 10);
        b.File(l, L"b.txt", 20, kBaseTime + 3 * kHour);
        b.File(r, L"b.txt", 20);
        b.File(l, L"c.txt", 30);
        b.File(r, L"d.txt", 40);
        b.File(l, L"g.dat", 50);
        b.File(r, L"g.dat", 51);
        const int ls = b.Dir(l, L"Sub"), rs = b.Dir(r, L"Sub");
        b.File(ls, L"e.txt", 60);
        b.File(rs, L"e.txt", 60, kBaseTime + 3 * kHour);
        ASSERT_TRUE(b.Finish());
    }

    std::wstring LeftRoot() const { return Dir.Path() + L"L\\"; }
    std::wstring RightRoot() const { return Dir.Path() + L"R\\"; }
    TScanData& Store() { return *DoRun->ScanData; }

    // The first letters of the files the table shows, in its order.
    std::string Files() {
        std::string out;
        for (int32_t row = 1; row <= Store().RowCount(); ++row) {
            if (Store().IsFolderRow(row)) continue;
            std::wstring n = Store().GetRowFileName(row, true);
            if (n.empty()) n = Store().GetRowFileName(row, false);
            out += static_cast<char>(n[0]);
        }
        return out;
    }
    // The buttons down on the bar, by the letters of their bits.
    std::string ButtonsDown() {
        TToolBar& bar = Form->tbVisFiltersButtons;
        int32_t bits = 0;
        for (int i = 0; i < bar.ButtonCount(); ++i) {
            TAction* a = bar.Button(i).Action;
            const int32_t bit = a == Form->actFromLeft    ? vbLeft
                                : a == Form->actFromRight ? vbRight
                                : a == Form->actEqual || a == Form->actEqualContent ? vbEqual
                                : a == Form->actDuplicates                          ? vbDuplicates
                                : a == Form->actSingles                             ? vbSingles
                                : a == Form->actEqualContentOnly                    ? vbEqualContent
                                                                                    : vbUnequalContent;
            if (bar.ButtonChecked(i)) bits |= bit;
        }
        return Letters(bits);
    }
    int ButtonOf(TAction* action) {
        TToolBar& bar = Form->tbVisFiltersButtons;
        for (int i = 0; i < bar.ButtonCount(); ++i)
            if (bar.Button(i).Action == action) return i;
        ADD_FAILURE() << "no button for " << std::string(action->Name().begin(), action->Name().end());
        return -1;
    }
    // A click on the bar's button, as the user makes it.
    void Press(TAction* action) {
        TToolBar& bar = Form->tbVisFiltersButtons;
        const int i = ButtonOf(action);
        RECT r = bar.ButtonRect(i);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(bar.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(bar.Handle(), WM_LBUTTONUP, 0, at);
        ProcessMessages();
    }
    // The user picks the combo box's entry of that caption.
    void Choose(const std::wstring& caption) {
        TComboBox& combo = Form->cmbVisibilityFilter;
        const auto& items = combo.Items();
        const auto at = std::find(items.begin(), items.end(), caption);
        ASSERT_NE(at, items.end());
        SendMessageW(combo.Handle(), CB_SETCURSEL, static_cast<WPARAM>(at - items.begin()), 0);
        SendMessageW(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo.Handle()));
        ProcessMessages();
    }
    std::wstring ComboText() {
        const int i = Form->cmbVisibilityFilter.ItemIndex();
        return i < 0 ? L"(none)" : Form->cmbVisibilityFilter.Items()[static_cast<size_t>(i)];
    }

    TTempDir Dir{L"visibility"};
};

TEST_F(VisibilityBar, APresetOfTheComboBoxFiltersTheTableAndSetsTheButtons) {
    EXPECT_EQ(ComboText(), L"All files");
    EXPECT_EQ(Files(), "abcdge");
    // The content buttons keep their state in the date mode.
    EXPECT_EQ(ButtonsDown(), "LREDSCU");
    struct TCase {
        const wchar_t* Preset;
        const char* Files;
        const char* Buttons;
        int32_t Index;
    };
    const TCase cases[] = {
        {L"Single files on left pane", "c", "LSCU", 9},
        {L"Single files on right pane", "d", "RSCU", 10},
        {L"Single files on both panes", "cd", "LRSCU", 11},
        {L"Equal files", "a", "EDCU", 5},
        {L"All files except equal files", "bcdge", "LRDSCU", 2},
        {L"Not equal Duplicate files", "bge", "LRDCU", 6},
        {L"All files", "abcdge", "LREDSCU", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Files) + " " + c.Buttons);
        Choose(c.Preset);
        EXPECT_EQ(VisibilityFilterIndex, c.Index);
        EXPECT_EQ(Files(), c.Files);
        EXPECT_EQ(ButtonsDown(), c.Buttons);
        EXPECT_EQ(ShadowGridFlag, Bits(c.Buttons));
        EXPECT_EQ(ComboText(), c.Preset);
    }
}

TEST_F(VisibilityBar, PressedButtonsSelectThePresetTheyMake) {
    Press(Form->actEqual);
    EXPECT_EQ(ComboText(), L"All files except equal files");
    EXPECT_EQ(VisibilityFilterIndex, 2);
    EXPECT_EQ(Files(), "bcdge");
    Press(Form->actSingles);
    EXPECT_EQ(ComboText(), L"Not equal Duplicate files");
    EXPECT_EQ(Files(), "bge");
    EXPECT_EQ(ButtonsDown(), "LRDCU");
    // No preset has these buttons.
    Press(Form->actFromLeft);
    EXPECT_EQ(ComboText(), L"Custom");
    EXPECT_EQ(VisibilityFilterIndex, 21);
    EXPECT_EQ(ButtonsDown(), "RDCU");
    // The keyboard's way to the same command.
    Form->actFromLeft->Execute();
    Form->actSingles->Execute();
    Form->actEqual->Execute();
    EXPECT_EQ(ComboText(), L"All files");
    EXPECT_EQ(Files(), "abcdge");
    EXPECT_EQ(ButtonsDown(), "LREDSCU");
}

TEST_F(VisibilityBar, DatePresetsLeaveTheContentButtonsAsTheyWere) {
    // The content buttons cannot be pressed in the date mode.
    EXPECT_FALSE(Form->actEqualContentOnly->Enabled());
    EXPECT_FALSE(Form->actUnequalContent->Enabled());
    EXPECT_FALSE(Form->tbVisFiltersButtons.ButtonEnabled(ButtonOf(Form->actUnequalContent)));
    EXPECT_TRUE(Form->tbVisFiltersButtons.ButtonEnabled(ButtonOf(Form->actFromLeft)));
    EXPECT_EQ(ShadowGridFlag, Bits("LREDSCU"));
    Choose(L"Equal files");
    Choose(L"All files");
    EXPECT_EQ(ShadowGridFlag, Bits("LREDSCU"));
    ShadowGridFlag = Bits("LREDSC");
    Choose(L"Custom");
    EXPECT_EQ(ShadowGridFlag, Bits("LREDSC"));
    Choose(L"Single files on left pane");
    EXPECT_EQ(ShadowGridFlag, Bits("LSC"));
}

TEST_F(VisibilityBar, TheShowMenuChoosesAPreset) {
    TMenuItem& items = Form->pupShow.Items();
    ASSERT_EQ(items.Count(), 21);
    EXPECT_EQ(items.Item(0).Caption(), L"All files");
    EXPECT_EQ(items.Item(20).Caption(), L"Custom");
    TPopupMenu::ChooseForTest = [](TPopupMenu& menu) -> TMenuItem* {
        for (int i = 0; i < menu.Items().Count(); ++i)
            if (menu.Items().Item(i).Tag == 10) return &menu.Items().Item(i);
        return nullptr;
    };
    TMenuItem* chosen = Form->pupShow.Popup(Form->Handle(), 0, 0);
    ASSERT_NE(chosen, nullptr);
    chosen->Click();
    ProcessMessages();
    EXPECT_EQ(ComboText(), L"Single files on right pane");
    EXPECT_EQ(Files(), "d");
    // The synchronisation preview names the filter the table shows.
    Tform_SyncPreview preview;
    Form->BindSyncPreview(preview);
    EXPECT_EQ(preview.VisibilityFilterText(), L"Single files on right pane");
}

TEST_F(VisibilityBar, TheContentModeHasItsOwnPresetsAndContentButtons) {
    EXPECT_EQ(Form->actEqual->ShortCut(), ShortCut('E', scAlt));
    EXPECT_EQ(Form->actEqualContent->ShortCut(), 0);
    EXPECT_EQ(Form->pnlVisibilityFilter.HelpContext(), 230);
    ButtonOf(Form->actEqual);

    Form->actContentComparison->Execute();
    // The content comparison runs on the compared files: the filter waits for its end.
    Form->UpdateActions();
    EXPECT_TRUE(DoRun->IsBusy());
    EXPECT_FALSE(Form->actEqualContentOnly->Enabled());
    EXPECT_TRUE(Form->actContentComparison->Checked());
    EXPECT_EQ(ComparisonRules & 0x20, 0x20);
    EXPECT_EQ(Form->cmbVisibilityFilter.Items().size(), 22u);
    EXPECT_EQ(ComboText(), L"All files");
    EXPECT_EQ(Form->pupShow.Items().Item(1).Caption(), L"All files except equal by content files");
    EXPECT_EQ(Form->pupShow.Items().Item(1).Tag, 102);
    EXPECT_EQ(ButtonsDown(), "LREDSCU");
    // The equal button now stands for the content action, which takes the shortcut.
    ButtonOf(Form->actEqualContent);
    EXPECT_EQ(Form->actEqual->ShortCut(), 0);
    EXPECT_EQ(Form->actEqualContent->ShortCut(), ShortCut('E', scAlt));
    EXPECT_EQ(Form->pnlVisibilityFilter.HelpContext(), 240);
    ASSERT_TRUE(WaitUntil([] { ProcessMessages(); return !DoRun->IsBusy(); }));
    ProcessMessages();
    EXPECT_TRUE(Form->actEqualContentOnly->Enabled());
    EXPECT_TRUE(Form->tbVisFiltersButtons.ButtonEnabled(ButtonOf(Form->actUnequalContent)));
    Press(Form->actUnequalContent);
    EXPECT_EQ(ComboText(), L"Custom");
    EXPECT_EQ(CntVisibilityFilterIndex, 122);
    Choose(L"Equal by content files");
    EXPECT_EQ(ButtonsDown(), "EDC");
    EXPECT_EQ(CntVisibilityFilterIndex, 105);

    Form->actContentComparison->Execute();
    ProcessMessages();
    EXPECT_FALSE(Form->actContentComparison->Checked());
    EXPECT_EQ(Form->cmbVisibilityFilter.Items().size(), 21u);
    EXPECT_EQ(ComboText(), L"All files");
    EXPECT_EQ(Form->actEqual->ShortCut(), ShortCut('E', scAlt));
    ButtonOf(Form->actEqual);
    EXPECT_EQ(Files(), "abcdge");
    // The date presets leave the content buttons as the content mode left them.
    EXPECT_EQ(Letters(ShadowGridFlag), "LREDSC");
}

// Switched off, the content mode gives back the date mode's rows with the current file still
// current, the navigator on its folder and the selection's figures in the status bar.
TEST_F(VisibilityBar, SwitchingTheContentModeOffKeepsTheCurrentFileNavigatorAndStatusInStep) {
    auto rowOf = [&](const wchar_t* name) {
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            if (!Store().IsFolderRow(row) && Store().GetRowFileName(row, true) == name) return row;
        return -1;
    };
    Form->actContentComparison->Execute();
    ASSERT_TRUE(WaitUntil([] { ProcessMessages(); return !DoRun->IsBusy(); }));
    ProcessMessages();
    Choose(L"Equal by content files");
    const int32_t e = rowOf(L"e.txt");
    ASSERT_GT(e, 0);
    Form->SG1->SetCursorRow(e);
    Form->SyncNavigatorRow();
    Store().SetRowSelected(e, true);
    Form->UpdateSelectionStatus();

    Form->actContentComparison->Execute();
    ProcessMessages();
    ASSERT_FALSE(Form->actContentComparison->Checked());
    const int32_t now = Form->SG1->CursorRow();
    EXPECT_EQ(Store().GetRowFileName(now, true), L"e.txt") << "the current file moved";
    EXPECT_NE(now, e) << "the rows did not change: nothing is shown by this test";
    EXPECT_EQ(Form->SG2->Row(), Store().FindTreeRow(Store().GetRowDir(now)));
    // Both files of the row are selected, and the figures are those of the rows shown now.
    const std::wstring status = Form->GetLeftStatusText();
    EXPECT_NE(status.find(L"in 2 selected file(s)"), std::wstring::npos) << WideToUtf8(status);
    Form->UpdateSelectionStatus();
    EXPECT_EQ(Form->GetLeftStatusText(), status);
}

TEST_F(VisibilityBar, WithoutAComparisonTheContentSwitchOnlyChangesTheBar) {
    Store().ClearScanData();
    Form->ShowComparisonRows();
    Form->UpdateActions();
    Form->actContentComparison->Execute();
    EXPECT_FALSE(DoRun->IsBusy());
    EXPECT_EQ(Form->cmbVisibilityFilter.Items().size(), 22u);
    EXPECT_EQ(ComboText(), L"All files");
    EXPECT_EQ(ButtonsDown(), "LREDSCU");
}

TEST_F(VisibilityBar, AStoredPresetOutsideTheListsSelectsNothing) {
    VisibilityFilterIndex = 50;
    Form->FillVisibilityFilterMenus(false);
    EXPECT_EQ(ComboText(), L"(none)");
    Form->ApplyVisibilityFilter(true);
    EXPECT_EQ(ButtonsDown(), "LREDSCU");
    EXPECT_EQ(Files(), "abcdge");
}

// At the window's smallest width the bar is whole: every button and the combo box inside the window.
TEST_F(VisibilityBar, TheBarIsWholeAtTheSmallestWidth) {
    for (bool content : {false, true}) {
        SCOPED_TRACE(content);
        if (content) Form->actContentComparison->Execute();
        ASSERT_TRUE(WaitUntil([] { ProcessMessages(); return !DoRun->IsBusy(); }));
        Form->SetBounds(Form->Left(), Form->Top(), Form->MinWidth(), 500);
        ProcessMessages();
        RECT client{};
        GetClientRect(Form->Handle(), &client);
        for (HWND part : {Form->tbVisFiltersButtons.Handle(), Form->cmbVisibilityFilter.Handle()}) {
            RECT r{};
            GetWindowRect(part, &r);
            MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, client.right);
        }
        KeepPicture(Form->Handle(), content ? L"visibility_bar_content" : L"visibility_bar_date");
    }
    Form->SetBounds(Form->Left(), Form->Top(), 1200, 500);
    ProcessMessages();
    EXPECT_EQ(Form->cmbVisibilityFilter.Width(), Form->VisibilityComboWidth);
    KeepPicture(Form->Handle(), L"visibility_bar_wide");
}

}  // namespace
