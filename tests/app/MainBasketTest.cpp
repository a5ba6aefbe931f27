// The basket and groups panels of the main window on real folders: adding, sorting, editing,
// saving groups, the settings file and comparing the basket.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_SaveGroup.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

using Strings = std::vector<std::wstring>;

class MainBasket : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            for (const wchar_t* name : {L"form_ConfirmSimple", L"form_SaveGroup", L"form_EditPair"})
                if (std::wstring(w.Global) == name) w.Create();
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        ConfirmationsContainer |= 0x80;  // no pattern hint before a basket comparison
        SavedAppData = LocalAppDataFolder;
        LocalAppDataFolder = Dir / L"appdata";
        DWORD code = 0;
        ASSERT_TRUE(ForceFolders(Dir / L"prog", code));
        Form->ProgramPath = Program;
        for (const std::wstring& d : {Alpha, AlphaR, Zeta, ZetaR, Other})
            ASSERT_TRUE(WriteTestFile(d + L"\\f.txt", "x"));
        Basket->Clear();
        DirGroupList.clear();
        BasketContainer = 7;
        Form->actShowTrees->Execute();
        MiscCheckContainer |= 0x0C;
        Form->ShowBasketPanel(true);
        Form->ApplyGroupsPanel();
        Form->Show();
        ProcessMessages();
    }
    void TearDown() override {
        TPopupMenu::ChooseForTest = nullptr;
        SettingsSectionProbe = nullptr;
        if (DoRun) {
            DoRun->StopAll();
            PumpUntil([] { return !DoRun->IsBusy(); }, 10000);
        }
        for (TForm* f : std::initializer_list<TForm*>{form_ConfirmSimple, form_SaveGroup, form_EditPair})
            if (f) f->OnShow = nullptr;
        Basket->Clear();
        DirGroupList.clear();
        LocalAppDataFolder = SavedAppData;
        TMainFormTest::TearDown();
    }
    void Pick(const std::wstring& left, const std::wstring& right) {
        Form->TreeViewL->SelectPath(left, nullptr);
        Form->TreeViewR->SelectPath(right, nullptr);
        ASSERT_EQ(UpperCopy(Form->TreeViewL->GetSelectedPath()), UpperCopy(left));
        Form->UpdateActions();
    }
    void Add(const std::wstring& left, const std::wstring& right, bool subfolders) {
        Pick(left, right);
        TAction* add = subfolders ? Form->actAddPairSubdirs : Form->actAddPair;
        ASSERT_TRUE(add->Enabled());
        add->Execute();
    }
    // The pair of the folders L and R made in dir, one file each.
    void AddPairMadeIn(const TTempDir& dir) {
        ASSERT_TRUE(WriteTestFile(dir / L"L\\f.txt", "x"));
        ASSERT_TRUE(WriteTestFile(dir / L"R\\f.txt", "x"));
        Add(dir / L"L", dir / L"R", false);
    }
    // The basket's pairs in their order: "left|right|subfolders" with the folders' last names.
    Strings Pairs() {
        Strings s;
        for (const auto& p : Basket->Items)
            s.push_back(LastName(p->LeftFull) + L"|" + LastName(p->RightFull) + L"|" + std::to_wstring(p->Subfolders));
        return s;
    }
    static std::wstring LastName(const std::wstring& path) {
        std::wstring p = path;
        while (!p.empty() && p.back() == L'\\') p.pop_back();
        return p.substr(p.find_last_of(L'\\') + 1);
    }
    Strings Groups() {
        Strings s;
        for (const auto& g : DirGroupList) s.push_back(g->Caption + L":" + std::to_wstring(g->Pairs.size()));
        return s;
    }
    // Opens the sort menu on a header column, chooses the item of that tag (0: none) and tells
    // which item was checked.
    int SortMenu(int col, int tag) {
        int checked = 0;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            EXPECT_EQ(&menu, &Form->pupBasketSorting);
            TMenuItem* chosen = nullptr;
            for (int i = 0; i < menu.Items().Count(); ++i) {
                TMenuItem& item = menu.Items().Item(i);
                if (item.Checked()) checked = static_cast<int>(item.Tag);
                if (item.Tag == tag) chosen = &item;
            }
            return chosen;
        };
        const RECT cell = Form->SGBasket->CellRect(col, 0);
        SendMessageW(Form->SGBasket->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 5, cell.top + 2));
        SendMessageW(Form->SGBasket->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 5, cell.top + 2));
        TPopupMenu::ChooseForTest = nullptr;
        return checked;
    }
    // Saves the basket as a group of this name through the dialog (empty: cancelled).
    void SaveGroup(const std::wstring& name) {
        WhenShown(*form_SaveGroup, [&] {
            form_SaveGroup->edtGroupName.SetText(name);
            ClickButton(name.empty() ? form_SaveGroup->btnCancel : form_SaveGroup->btnOk);
        });
        Form->actSaveGroup->Execute();
    }
    std::wstring SettingsFile() { return SettingsDataFolder(Program) + L"zant.ini"; }

    TTempDir Dir{L"mbasket"};
    std::wstring Program = Dir / L"prog\\zant.exe";
    std::wstring Alpha = Dir / L"Alpha", AlphaR = Dir / L"AlphaR", Zeta = Dir / L"Zeta", ZetaR = Dir / L"ZetaR",
                 Other = Dir / L"Other";
    std::wstring SavedAppData;
    TAnsweringDialogs Boxes;
};

}  // namespace

TEST_F(MainBasket, PairsAreAddedSortedEditedSavedAsAGroupAndComeBackFromTheSettings) {
    EXPECT_EQ(Form->SGBasket->RowCount(), 2);
    EXPECT_EQ(Form->SGBasket->FixedRows(), 0);
    EXPECT_FALSE(Form->actCompareBasket->Enabled());
    Add(Zeta, ZetaR, false);
    Add(Alpha, AlphaR, true);
    // Ascending by the left path: the pair added last comes first.
    EXPECT_EQ(Pairs(), (Strings{L"Alpha|AlphaR|1", L"Zeta|ZetaR|0"}));
    EXPECT_EQ(Form->SGBasket->RowCount(), 3);
    EXPECT_EQ(Form->SGBasket->FixedRows(), 1);
    EXPECT_EQ(Form->BasketCellText(0, 1, 1000), L" " + Alpha);
    EXPECT_EQ(Form->BasketCellText(2, 2, 1000), L" " + ZetaR);
    EXPECT_EQ(Form->SGBasket->Row(), 1) << "the added pair stays current after the sort";

    // The sort menu on the right header: nothing checked there, then that side sorts.
    EXPECT_EQ(SortMenu(0, 0), 1) << "ascending by full path on the left";
    EXPECT_EQ(SortMenu(2, 0), 0) << "not the sort side";
    EXPECT_EQ(SortMenu(2, 2), 0);
    EXPECT_EQ(BasketContainer, 0x04);
    EXPECT_EQ(Pairs(), (Strings{L"Zeta|ZetaR|0", L"Alpha|AlphaR|1"}));
    EXPECT_EQ(SortMenu(2, 0), 2);

    // A press in the middle column switches the subfolders of that row's pair.
    const RECT mid = Form->SGBasket->CellRect(1, 1);
    SendMessageW(Form->SGBasket->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid.left + 2, mid.top + 2));
    SendMessageW(Form->SGBasket->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(mid.left + 2, mid.top + 2));
    EXPECT_EQ(Pairs(), (Strings{L"Zeta|ZetaR|1", L"Alpha|AlphaR|1"}));

    // Edit the Zeta pair: its right side becomes Other.
    Form->SGBasket->SetRow(1);
    Form->UpdateActions();
    ASSERT_TRUE(Form->actEditBasketPair->Enabled());
    WhenShown(*form_EditPair, [&] {
        EXPECT_EQ(UpperCopy(form_EditPair->cmbPathR.Text()), UpperCopy(ZetaR));
        form_EditPair->cmbPathR.SetText(Other);
        CaptureDialog(*form_EditPair, L"main_basket_edit_pair");
        ClickButton(form_EditPair->btnOk);
    });
    Form->actEditBasketPair->Execute();
    EXPECT_EQ(Pairs(), (Strings{L"Zeta|Other|1", L"Alpha|AlphaR|1"}));
    EXPECT_EQ(Basket->Item(0)->RightFull, AppendPathDelim(Other));
    EXPECT_EQ(Basket->Item(0)->Exists, 1);

    SaveGroup(L"Both pairs");
    EXPECT_EQ(Groups(), Strings{L"Both pairs:2"});
    EXPECT_EQ(Form->SGDirGroups->Row(), 0);
    Form->UpdateActions();
    EXPECT_TRUE(Form->actCopyGroupContents->Enabled());
    CaptureDialog(*Form, L"main_basket_filled");

    // Restart-equivalent: the settings file written by the save is read back.
    Basket->Clear();
    DirGroupList.clear();
    BasketContainer = 7;
    LoadSettings(Program);
    EXPECT_EQ(BasketContainer, 0x04);
    EXPECT_EQ(Pairs(), (Strings{L"Zeta|Other|1", L"Alpha|AlphaR|1"}));
    ASSERT_EQ(Groups(), Strings{L"Both pairs:2"});
    EXPECT_EQ(DirGroupList[0]->Pairs[0]->RightPath, Other);

    // Compare the basket: the scan gets its pairs.
    Form->BasketPanelShown();
    Form->UpdateActions();
    ASSERT_TRUE(Form->actCompareBasket->Enabled());
    ASSERT_TRUE(Form->actCompareBasket->Execute());
    ASSERT_TRUE(PumpUntil([] { return !DoRun->IsBusy(); }));
    ASSERT_EQ(ScanSet->PairCount(), 2);
    Strings scanned;
    for (int i = 0; i < ScanSet->PairCount(); ++i)
        scanned.push_back(LastName(ScanSet->GetPair(i)->LeftFull) + L"|" + LastName(ScanSet->GetPair(i)->RightFull));
    EXPECT_EQ(scanned, (Strings{L"Zeta|Other", L"Alpha|AlphaR"}));
    EXPECT_TRUE(DoRun->ScanData->Completed);
}

TEST_F(MainBasket, APairAlreadyInTheBasketInEitherOrientationIsRefusedWithAWarning) {
    Add(Alpha, AlphaR, false);
    for (auto [left, right] : {std::pair{Alpha, AlphaR}, std::pair{AlphaR, Alpha}}) {
        std::wstring text, caption;
        WhenShown(*form_ConfirmSimple, [&] {
            text = form_ConfirmSimple->lblInfo.Caption();
            caption = form_ConfirmSimple->Caption();
            ClickButton(form_ConfirmSimple->btnOk);
        });
        Add(left, right, true);
        EXPECT_EQ(caption, L"Warning");
        EXPECT_NE(text.find(L"is already in basket!"), std::wstring::npos) << WideToUtf8(text);
        EXPECT_NE(UpperCopy(text).find(UpperCopy(left + L" <-> " + right)), std::wstring::npos) << WideToUtf8(text);
        EXPECT_EQ(Pairs(), Strings{L"Alpha|AlphaR|0"});
    }
}

TEST_F(MainBasket, PairsWhoseFoldersAreGoneAreGreyAndCannotBeCompared) {
    TTempDir gone(L"mbgone");
    AddPairMadeIn(gone);
    Form->UpdateActions();
    EXPECT_TRUE(Form->actCompareBasket->Enabled());
    EXPECT_TRUE(Form->actGotoBasketPair->Enabled());
    RemoveTree(gone / L"L");
    ASSERT_EQ(GetFileAttributesW((gone / L"L").c_str()), INVALID_FILE_ATTRIBUTES);
    Form->actRefreshBasket->Execute();
    EXPECT_TRUE(Form->PairIsMissing(1));
    EXPECT_FALSE(Form->actCompareBasket->Enabled());
    EXPECT_FALSE(Form->actGotoBasketPair->Enabled());

    // Deleting the last pair leaves the empty basket.
    Form->SGBasket->SetFocus();
    Form->SGBasket->SetRow(1);
    Form->UpdateActions();
    Form->actDeletePair->Execute();
    EXPECT_TRUE(Pairs().empty());
    EXPECT_EQ(Form->SGBasket->RowCount(), 2);
    EXPECT_EQ(Form->SGBasket->FixedRows(), 0);
    EXPECT_EQ(Form->GetLeftStatusText(), L"The basket is empty.");
    Form->UpdateActions();
    for (TAction* a : {Form->actEditBasketPair, Form->actDeletePair, Form->actClearBasket, Form->actSaveGroup})
        EXPECT_FALSE(a->Enabled()) << WideToUtf8(a->Name());
}

TEST_F(MainBasket, GroupsAreReplacedRenamedLoadedAndDeleted) {
    Add(Alpha, AlphaR, false);
    SaveGroup(L"Music");
    Add(Zeta, ZetaR, true);
    SaveGroup(L"Backup");
    EXPECT_EQ(Groups(), (Strings{L"Backup:2", L"Music:1"})) << "sorted by caption";

    // Over an existing group, by its name in other letters: asked first. Refused, the dialog
    // stays open and the group as it was; agreed, it takes the new caption, its place by that
    // caption and the basket's pairs.
    Form->SGBasket->SetRow(1);
    Form->actDeletePair->Execute();  // Alpha goes
    std::vector<std::wstring> asked;
    for (bool ok : {false, true}) {
        WhenShown(*form_ConfirmSimple, [&, ok] {
            asked.push_back(form_ConfirmSimple->Caption() + L"|" + form_ConfirmSimple->lblInfo.Caption());
            if (!ok) CaptureDialog(*form_ConfirmSimple, L"MainBasket_replace_group");
            ClickButton(ok ? form_ConfirmSimple->btnOk : form_ConfirmSimple->btnCancel);
            // Refused, the dialog is still there to be cancelled.
            if (!ok) ClickButton(form_SaveGroup->btnCancel);
        });
        WhenShown(*form_SaveGroup, [&] {
            form_SaveGroup->edtGroupName.SetText(L"music");
            ClickButton(form_SaveGroup->btnOk);
        });
        Form->actSaveGroup->Execute();
        EXPECT_EQ(Groups(), ok ? (Strings{L"Backup:2", L"music:1"}) : (Strings{L"Backup:2", L"Music:1"}));
    }
    EXPECT_EQ(asked, Strings(2, L"Confirm replacing existing group|Do you really want to replace the pairs of the "
                                L"group \"Music\" with the 1 pair(s) of the basket?"));
    EXPECT_EQ(LastName(DirGroupList[1]->Pairs[0]->LeftFull), L"Zeta");
    form_ConfirmSimple->OnShow = nullptr;

    // Cancelled, the settings are written still.
    DeleteFileW(SettingsFile().c_str());
    SaveGroup(L"");
    EXPECT_EQ(GetFileAttributesW(SettingsFile().c_str()) != INVALID_FILE_ATTRIBUTES, true);

    // Loading replaces the basket and sorts it.
    Form->SGDirGroups->SetRow(0);
    Form->UpdateActions();
    BasketContainer = 6;  // descending by the left path
    Form->actCopyGroupContents->Execute();
    EXPECT_EQ(Pairs(), (Strings{L"Zeta|ZetaR|1", L"Alpha|AlphaR|0"}));

    // Rename, then delete after the question.
    Form->SGDirGroups->SetRow(0);
    WhenShown(*form_SaveGroup, [&] {
        EXPECT_EQ(form_SaveGroup->edtGroupName.Text(), L"Backup");
        EXPECT_FALSE(form_SaveGroup->btnOk.Enabled());
        form_SaveGroup->edtGroupName.SetText(L"Weekly");
        ClickButton(form_SaveGroup->btnOk);
    });
    Form->actRenameGroup->Execute();
    EXPECT_EQ(Groups(), (Strings{L"music:1", L"Weekly:2"}));
    EXPECT_EQ(Form->SGDirGroups->Row(), 1) << "the renamed group stays current";
    for (bool ok : {false, true}) {
        std::wstring text;
        WhenShown(*form_ConfirmSimple, [&] {
            text = form_ConfirmSimple->lblInfo.Caption();
            ClickButton(ok ? form_ConfirmSimple->btnOk : form_ConfirmSimple->btnCancel);
        });
        Form->actDeleteGroup->Execute();
        EXPECT_EQ(text, L"Do you really want to delete the pairs group \"Weekly\" ?");
    }
    EXPECT_EQ(Groups(), Strings{L"music:1"});
}

TEST_F(MainBasket, AFailedSaveKeepsTheStoredGroups) {
    Add(Alpha, AlphaR, false);
    SaveGroup(L"Kept");
    std::string before;
    ASSERT_TRUE(ReadTestFile(SettingsFile(), before));
    SettingsSectionProbe = [](const std::wstring& section) {
        if (section == L"DirGroups") throw std::bad_alloc();
    };
    Add(Zeta, ZetaR, false);
    SaveGroup(L"Lost?");
    SettingsSectionProbe = nullptr;
    std::string after;
    ASSERT_TRUE(ReadTestFile(SettingsFile(), after));
    EXPECT_EQ(after, before) << "the old file stays";
    EXPECT_EQ(Groups(), (Strings{L"Kept:1", L"Lost?:2"})) << "and the window keeps both";
    DirGroupList.clear();
    LoadSettings(Program);
    EXPECT_EQ(Groups(), Strings{L"Kept:1"});
}

TEST_F(MainBasket, ShiftF6RenamesTheGroupFromTheGroupsAndTheFolderFromATree) {
    Add(Alpha, AlphaR, false);
    SaveGroup(L"Weekly");
    ASSERT_EQ(DirGroupList.size(), 1u);
    // Both commands carry the key; the one of the focused control takes it.
    ASSERT_EQ(Form->actRenameGroup->ShortCut(), Form->actRenameDir->ShortCut());
    auto pressShiftF6 = [&](HWND target) {
        MSG key{};
        key.hwnd = target;
        key.message = WM_KEYDOWN;
        key.wParam = VK_F6;
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = 0x80;
        SetKeyboardState(state);
        const bool translated = TranslateAcceleratorW(Form->Handle(), Form->Accelerators(), &key) != 0;
        state[VK_SHIFT] = 0;
        SetKeyboardState(state);
        return translated;
    };

    Form->SGDirGroups->SetFocus();
    Form->SGDirGroups->SetRow(0);
    Form->UpdateActions();
    ASSERT_TRUE(Form->actRenameGroup->Enabled());
    EXPECT_FALSE(Form->actRenameDir->Enabled());
    bool asked = false;
    WhenShown(*form_SaveGroup, [&] {
        asked = true;
        EXPECT_EQ(form_SaveGroup->edtGroupName.Text(), L"Weekly");
        ClickButton(form_SaveGroup->btnCancel);
    });
    EXPECT_TRUE(pressShiftF6(Form->SGDirGroups->Handle()));
    EXPECT_TRUE(asked);

    // In a tree on a folder both commands may run: the tree's folder is renamed, not the group.
    Form->TreeViewL->SelectPath(Alpha, nullptr);
    ProcessMessages();
    // Other programs on the display may take the focus whenever messages are handled: the focus
    // is set with none handled before the key.
    Form->TreeViewL->SetFocus();
    Form->UpdateActions();
    ASSERT_TRUE(Form->actRenameDir->Enabled());
    ASSERT_TRUE(Form->actRenameGroup->Enabled());
    asked = false;
    WhenShown(*form_SaveGroup, [&] {
        asked = true;
        ClickButton(form_SaveGroup->btnCancel);
    });
    EXPECT_TRUE(pressShiftF6(Form->TreeViewL->Handle()));
    EXPECT_FALSE(asked);
    HWND edit = TreeView_GetEditControl(Form->TreeViewL->Handle());
    EXPECT_NE(edit, nullptr);
    TreeView_EndEditLabelNow(Form->TreeViewL->Handle(), TRUE);
    form_SaveGroup->OnShow = nullptr;
}

namespace {

// Del held in a grid: one press, the keyboard's repeats of it, the release.
void HoldDel(HWND grid, uint32_t shift) {
    THeldKeys held(shift);
    SendMessageW(grid, WM_KEYDOWN, VK_DELETE, 1);
    for (int i = 0; i < 3; ++i) SendMessageW(grid, WM_KEYDOWN, VK_DELETE, 0x40000001);
    SendMessageW(grid, WM_KEYUP, VK_DELETE, 0xC0000001);
}

}  // namespace

// A held Del repeats its press: the current pair goes once, when the key is released, and the
// question about a group is asked once. With Shift, Del deletes nothing.
TEST_F(MainBasket, AHeldDelRemovesOnePairOrAsksOnceAboutTheGroupWhenReleased) {
    Add(Alpha, AlphaR, false);
    Add(Zeta, ZetaR, false);
    Add(Other, AlphaR, false);
    Form->SGBasket->SetFocus();
    Form->SGBasket->SetRow(1);
    Form->UpdateActions();
    const Strings before = Pairs();
    ASSERT_EQ(before.size(), 3u);
    HoldDel(Form->SGBasket->Handle(), 1);
    EXPECT_EQ(Pairs(), before) << "Shift+Del";
    HoldDel(Form->SGBasket->Handle(), 0);
    EXPECT_EQ(Pairs(), (Strings{before[1], before[2]})) << "the current pair, once";

    SaveGroup(L"Music");
    Form->SGDirGroups->SetFocus();
    Form->SGDirGroups->SetRow(0);
    Form->UpdateActions();
    int asked = 0;
    bool yes = false;
    std::function<void()> answer = [&] {
        ++asked;
        Press(*form_ConfirmSimple, yes ? form_ConfirmSimple->btnOk : form_ConfirmSimple->btnCancel);
        WhenShown(*form_ConfirmSimple, answer);
    };
    WhenShown(*form_ConfirmSimple, answer);
    HoldDel(Form->SGDirGroups->Handle(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Groups(), Strings{L"Music:2"}) << "cancelled";
    yes = true;
    HoldDel(Form->SGDirGroups->Handle(), 0);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Groups().empty());
    form_ConfirmSimple->OnShow = nullptr;
}

// A double click of the left button on a group loads it into the basket. The button is down in
// the keyboard state while the double click is handled, as it is for a double click of the mouse;
// the right button's double click loads nothing.
TEST_F(MainBasket, ADoubleClickOfTheLeftButtonOnAGroupLoadsIt) {
    Add(Alpha, AlphaR, false);
    SaveGroup(L"Music");
    Add(Zeta, ZetaR, true);
    const struct {
        UINT Down, Up, Double;
        int Key;
        WPARAM Keys;
        Strings Basket;
    } cases[] = {
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, VK_RBUTTON, MK_RBUTTON, {L"Alpha|AlphaR|0", L"Zeta|ZetaR|1"}},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, VK_LBUTTON, MK_LBUTTON, {L"Alpha|AlphaR|0"}},
    };
    // The right button's release opens the grid's menu: closed at once.
    TPopupMenu::ChooseForTest = [](TPopupMenu&) -> TMenuItem* { return nullptr; };
    HWND grid = Form->SGDirGroups->Handle();
    const RECT cell = Form->SGDirGroups->CellRect(0, 0);
    const LPARAM at = MAKELPARAM(cell.left + 5, (cell.top + cell.bottom) / 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        auto mouse = [&](UINT msg, bool down) {
            BYTE state[256] = {};
            GetKeyboardState(state);
            state[c.Key] = down ? 0x80 : 0;
            SetKeyboardState(state);
            SendMessageW(grid, msg, down ? c.Keys : 0, at);
        };
        mouse(c.Down, true);
        mouse(c.Up, false);
        mouse(c.Double, true);
        mouse(c.Up, false);
        EXPECT_EQ(Pairs(), c.Basket);
    }
}

// When the program becomes active again, the basket's folders are looked for again: a pair whose
// folder went meanwhile is shown missing and cannot be compared. Not while a job runs.
TEST_F(MainBasket, ActivationLooksForTheBasketsFoldersAgainUnlessAJobRuns) {
    TTempDir gone(L"mbact");
    AddPairMadeIn(gone);
    Form->UpdateActions();
    ASSERT_TRUE(Form->actCompareBasket->Enabled());
    RemoveTree(gone / L"L");
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy);
        DoRun->ScanBusy = busy;
        SendMessageW(Form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        DoRun->ScanBusy = false;
        Form->UpdateActions();
        EXPECT_EQ(Form->PairIsMissing(1), !busy);
        EXPECT_EQ(Form->actCompareBasket->Enabled(), busy);
    }
}

// Shown again by Ctrl+D the panel has its stored share of the trees' width at once, not the
// width it last had.
TEST_F(MainBasket, AShownBasketTakesItsStoredWidthAtOnce) {
    const int32_t saved = BasketVertPercentSplitter;
    auto expected = [&] {
        const int room = Form->pnlTrees.ClientWidth() - Form->sptBasketV->Width();
        return static_cast<int>(std::lround(room * BasketVertPercentSplitter / 1000.0));
    };
    ASSERT_TRUE(Form->pnlBasketControls.Visible());
    ASSERT_TRUE(PressShortCut(*Form, Form->TreeViewL->Handle(), ShortCut('D', scCtrl)));
    ASSERT_FALSE(Form->pnlBasketControls.Visible());
    BasketVertPercentSplitter = 450;
    ASSERT_TRUE(PressShortCut(*Form, Form->TreeViewL->Handle(), ShortCut('D', scCtrl)));
    ASSERT_TRUE(Form->pnlBasketControls.Visible());
    EXPECT_NEAR(Form->pnlBasketControls.Width(), expected(), 1);
    BasketVertPercentSplitter = saved;
}

// Back to a trees view by its key, the basket that the table view hid has its stored share of the
// trees' width at once: also after the window was made wider meanwhile, and whatever the share
// was when it went.
TEST_F(MainBasket, ABasketBackWithTheTreesTakesItsStoredWidthAtOnce) {
    struct TCase {
        const char* Name;
        TShortCut View;
        int Wider;  // pixels the window grows while the table shows alone
        int32_t Share;  // the stored share the basket comes back with
    };
    const TCase cases[] = {
        {"trees and table, window made wider", ShortCut('B', scCtrl), 160, 0},
        {"trees and table, another share", ShortCut('B', scCtrl), 0, 450},
        {"trees, window made wider", ShortCut('T', scCtrl), 160, 0},
        {"trees, another share", ShortCut('T', scCtrl), 0, 450},
    };
    const int32_t saved = BasketVertPercentSplitter;
    const RECT start = Form->BoundsRect();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->SetBounds(start.left, start.top, start.right - start.left, start.bottom - start.top);
        BasketVertPercentSplitter = 300;
        ASSERT_TRUE(PressShortCut(*Form, Form->TreeViewL->Handle(), ShortCut('T', scCtrl)));
        ProcessMessages();
        ASSERT_TRUE(Form->pnlBasketControls.Showing());
        ASSERT_TRUE(PressShortCut(*Form, Form->TreeViewL->Handle(), ShortCut('G', scCtrl)));
        ASSERT_FALSE(Form->pnlBasketControls.Showing());
        if (c.Wider) Form->SetWidth(Form->Width() + c.Wider);
        if (c.Share) BasketVertPercentSplitter = c.Share;
        ASSERT_TRUE(PressShortCut(*Form, Form->SG1->Handle(), c.View));
        ASSERT_TRUE(Form->pnlBasketControls.Showing());
        const int shown = Form->pnlBasketControls.Width();
        ProcessMessages();
        const int room = Form->pnlTrees.ClientWidth() - Form->sptBasketV->Width();
        EXPECT_NEAR(shown, std::lround(room * BasketVertPercentSplitter / 1000.0), 1) << "room " << room;
        EXPECT_EQ(Form->pnlBasketControls.Width(), shown) << "no second layout moves it";
    }
    KeepPicture(Form->Handle(), L"MainBasket_backWithTheTrees");
    BasketVertPercentSplitter = saved;
    Form->SetBounds(start.left, start.top, start.right - start.left, start.bottom - start.top);
}

// A narrow basket shows as much of its caption as fits, followed by "..", and keeps the whole
// text as the caption's hint; wide again, the whole text is back.
TEST_F(MainBasket, ANarrowBasketShortensItsCaptionAndHintsTheWholeText) {
    const std::wstring whole = L" " + Lang(TLang::mnu_ShowBasket);
    ASSERT_TRUE(Form->pnlBasketControls.Visible());
    EXPECT_EQ(Form->pnlBasketCaption.Hint(), whole);
    Form->pnlBasketCaption.SetWidth(60);
    const std::wstring narrow = Form->pnlBasketCaption.Caption();
    ASSERT_GE(narrow.size(), 2u);
    EXPECT_EQ(narrow.substr(narrow.size() - 2), L"..");
    EXPECT_EQ(whole.compare(0, narrow.size() - 2, narrow, 0, narrow.size() - 2), 0) << WideToUtf8(narrow);
    EXPECT_EQ(Form->pnlBasketCaption.Hint(), whole);
    Form->pnlBasketCaption.SetWidth(600);
    EXPECT_EQ(Form->pnlBasketCaption.Caption(), whole);
    EXPECT_EQ(Tform_Main::ShortenCaption(L"abc", Form->pnlBasketCaption.Font(), 0), L"..");
}
