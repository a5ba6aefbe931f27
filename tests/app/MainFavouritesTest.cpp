// The main window's favourites: the favourites menu of each side and the trees' menu list the
// favourites with the current ones checked, add the current folder or pair through the name
// dialog, remove the current one, open one in the trees and hand the favourites to the organiser;
// and the favourites come back from the settings file.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_SetFolder.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/ControlPoint.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

using Strings = std::vector<std::wstring>;

// What a menu shows: a caption per item, "*" before a checked one, "-" for a separator, "+"
// after one with a submenu.
Strings Shown(const TMenuItem& menu) {
    Strings shown;
    for (int i = 0; i < menu.Count(); ++i) {
        const TMenuItem& item = menu.Item(i);
        TMenuItem& m = const_cast<TMenuItem&>(item);
        if (m.Action()) m.CopyFromAction();
        shown.push_back((item.Checked() ? L"*" : L"") + item.Caption() + (item.Count() ? L"+" : L""));
    }
    return shown;
}

TMenuItem* ItemCaptioned(TMenuItem& menu, const std::wstring& caption) {
    for (int i = 0; i < menu.Count(); ++i)
        if (menu.Item(i).Caption() == caption) return &menu.Item(i);
    return nullptr;
}

const std::wstring KAddDir = L"&Add current dir to favorites", KAddPair = L"Add current &pair to favorites",
                   KRemoveDir = L"&Remove current dir from favorites",
                   KRemovePair = L"Re&move current pair from favorites", KOrganize = L"&Organize favorites...";

class MainFavourites : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            for (const wchar_t* name : {L"form_SetFolder", L"form_OrganizeFavorites", L"form_NewTitle"})
                if (std::wstring(w.Global) == name) w.Create();
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        ViewState = vsTrees;
        FavoritesList->Singles.clear();
        FavoritesList->Pairs.clear();
        DWORD code = 0;
        for (const std::wstring& d : {Data, Backup, Sub}) ASSERT_TRUE(ForceFolders(d, code));
    }
    void TearDown() override {
        TPopupMenu::ChooseForTest = nullptr;
        FavoritesList->Singles.clear();
        FavoritesList->Pairs.clear();
        TMainFormTest::TearDown();
    }
    void Pick(const std::wstring& left, const std::wstring& right) {
        Form->TreeViewL->SelectPath(left, nullptr);
        Form->TreeViewR->SelectPath(right, nullptr);
        ASSERT_EQ(UpperCopy(Form->TreeViewL->GetSelectedPath()), UpperCopy(left));
        ASSERT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(right));
    }
    // Opens the favourites menu of a side, chooses the item of that caption (none: closes it),
    // and gives what the menu showed.
    Strings Choose(int side, const std::wstring& caption) {
        Strings shown;
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
            shown = Shown(menu.Items());
            TMenuItem* item = ItemCaptioned(menu.Items(), caption);
            if (!caption.empty()) {
                EXPECT_NE(item, nullptr) << WideToUtf8(caption);
            }
            return item;
        };
        Form->ShowFavoritesMenu(side, POINT{0, 0});
        TPopupMenu::ChooseForTest = nullptr;
        return shown;
    }
    Strings Titles(const std::vector<TFavorItem>& items) {
        Strings titles;
        for (const TFavorItem& i : items) titles.push_back(i.Title);
        return titles;
    }

    TTempDir Dir{L"mfav"};
    // As the trees give their folders: without a trailing backslash.
    std::wstring Data = Dir / L"Data", Backup = Dir / L"Backup", Sub = Dir / L"Data\\Sub";
    TAnsweringDialogs Boxes;
};

}  // namespace

TEST_F(MainFavourites, AddsTheCurrentFolderAndPairAndListsThemWithTheCurrentOnesChecked) {
    Pick(Data, Backup);
    // Nothing yet: only the two add items.
    EXPECT_EQ(Choose(0, L""), (Strings{KAddDir, KAddPair}));

    WhenShown(*form_SetFolder, [&] {
        EXPECT_EQ(form_SetFolder->Caption(), L"Create new favorites shortcut");
        EXPECT_EQ(form_SetFolder->edtName.Text(), L"Backup");  // the right side's menu
        EXPECT_EQ(UpperCopy(form_SetFolder->BaseFolder), UpperCopy(Backup));
        form_SetFolder->edtName.SetText(L"  My backup  ");
        CaptureDialog(*form_SetFolder, L"MainFavourites_add");
        ClickButton(form_SetFolder->btnOk);
    });
    Choose(1, KAddDir);
    ASSERT_EQ(Titles(FavoritesList->Singles), Strings{L"My backup"});
    EXPECT_EQ(UpperCopy(FavoritesList->Singles[0].Path), UpperCopy(Backup));

    WhenShown(*form_SetFolder, [&] {
        EXPECT_EQ(form_SetFolder->Caption(), L"Create new pair favorites shortcut");
        EXPECT_EQ(form_SetFolder->edtName.Text(), L"Pair: Data <-> Backup");
        ClickButton(form_SetFolder->btnOk);
    });
    Choose(0, KAddPair);
    ASSERT_EQ(Titles(FavoritesList->Pairs), Strings{L"Pair: Data <-> Backup"});
    EXPECT_EQ(UpperCopy(FavoritesList->Pairs[0].Path), UpperCopy(Data));
    EXPECT_EQ(UpperCopy(FavoritesList->Pairs[0].RightPath), UpperCopy(Backup));

    // A folder that differs from the tree's only in letter case is current too.
    CharLowerBuffW(Data.data(), static_cast<DWORD>(Data.size()));
    FavoritesList->AddSingle(L"data", Data, nullptr);
    EXPECT_EQ(Choose(1, L""), (Strings{L"*My backup", L"data", L"-", L"*Pair: Data <-> Backup", L"-", KRemoveDir,
                                       KRemovePair, KOrganize}));
    EXPECT_EQ(Choose(0, L""), (Strings{L"My backup", L"*data", L"-", L"*Pair: Data <-> Backup", L"-", KRemoveDir,
                                       KRemovePair, KOrganize}));
    EXPECT_EQ(FavoritesList->Singles[0].MenuIndex, 0);
    EXPECT_EQ(FavoritesList->Singles[1].MenuIndex, 1);
    EXPECT_EQ(FavoritesList->Pairs[0].MenuIndex, 3);
    EXPECT_EQ(FavoritesList->Singles[0].IsCurrent, 0);
    EXPECT_EQ(FavoritesList->Singles[1].IsCurrent, 1);
    // Another right folder: the pair is no longer current.
    Pick(Data, Sub);
    EXPECT_EQ(Choose(1, L""), (Strings{L"My backup", L"data", L"-", L"Pair: Data <-> Backup", L"-", KAddDir,
                                       KAddPair, KOrganize}));
}

TEST_F(MainFavourites, ACancelledNameAddsNothing) {
    Pick(Data, Backup);
    for (const std::wstring& command : {KAddDir, KAddPair}) {
        WhenShown(*form_SetFolder, [&] { ClickButton(form_SetFolder->btnCancel); });
        Choose(0, command);
    }
    EXPECT_TRUE(FavoritesList->Singles.empty());
    EXPECT_TRUE(FavoritesList->Pairs.empty());
}

// A favourite whose title is blanks only would be dropped at the next start: neither the name
// dialog nor the organiser's title dialog takes one, by OK or by Enter.
TEST_F(MainFavourites, ATitleOfBlanksOnlyIsNeverTaken) {
    Pick(Data, Backup);
    // Blank after trimming: OK is off and Enter does nothing.
    auto expectRefused = [](TForm& dialog, TEdit& edit, TControl& ok) {
        for (const wchar_t* blank : {L"", L"   "}) {
            SCOPED_TRACE(WideToUtf8(blank));
            edit.SetText(blank);
            EXPECT_FALSE(ok.Enabled());
            if (PressKeyInActiveForm(dialog, edit.Handle(), VK_RETURN)) {
                EXPECT_EQ(dialog.ModalResult(), mrNone);
            }
        }
        edit.SetText(L" x ");
        EXPECT_TRUE(ok.Enabled());
    };
    for (const std::wstring& command : {KAddDir, KAddPair}) {
        WhenShown(*form_SetFolder, [&] {
            EXPECT_TRUE(form_SetFolder->btnOk.Enabled()) << "the proposed title";
            expectRefused(*form_SetFolder, form_SetFolder->edtName, form_SetFolder->btnOk);
            form_SetFolder->edtName.SetText(L"  ");
            CaptureDialog(*form_SetFolder, L"MainFavourites_blank_title");
            Press(*form_SetFolder, form_SetFolder->btnCancel);
        });
        Choose(0, command);
    }
    EXPECT_TRUE(FavoritesList->Singles.empty());
    EXPECT_TRUE(FavoritesList->Pairs.empty());

    FavoritesList->AddSingle(L"Backup", Backup, nullptr);
    WhenShown(*form_OrganizeFavorites, [&] {
        Tform_OrganizeFavorites& f = *form_OrganizeFavorites;
        WhenShown(*form_NewTitle, [&] {
            expectRefused(*form_NewTitle, form_NewTitle->txtTitle, form_NewTitle->btnOk);
            form_NewTitle->txtTitle.SetText(L"");
            CaptureDialog(*form_NewTitle, L"MainFavourites_blank_new_title");
            Press(*form_NewTitle, form_NewTitle->btnCancel);
        });
        SendMessageW(f.btnChangeTitle.Handle(), BM_CLICK, 0, 0);
        Press(f, f.btnOk);
    });
    Choose(0, KOrganize);
    EXPECT_EQ(Titles(FavoritesList->Singles), Strings{L"Backup"});
}

TEST_F(MainFavourites, OpeningAFavouriteSelectsItsFoldersInTheTrees) {
    FavoritesList->AddSingle(L"Sub", Sub, nullptr);
    FavoritesList->AddPair(L"Both", Sub, Backup, nullptr, nullptr);
    Pick(Backup, Data);
    Form->LeftSideActive = 1;
    // The right side's menu opens the folder in the right tree only.
    Choose(1, L"Sub");
    EXPECT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(Sub));
    EXPECT_EQ(UpperCopy(Form->TreeViewL->GetSelectedPath()), UpperCopy(Backup));
    EXPECT_EQ(Form->LeftSideActive, 1);
    // The pair opens on both sides, whichever side's menu it came from.
    Choose(1, L"Both");
    EXPECT_EQ(UpperCopy(Form->TreeViewL->GetSelectedPath()), UpperCopy(Sub));
    EXPECT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(Backup));
    // Now current: checked, and choosing it changes nothing.
    const Strings shown = Choose(0, L"Both");
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"*Both"), shown.end());
    EXPECT_EQ(UpperCopy(Form->TreeViewL->GetSelectedPath()), UpperCopy(Sub));
    EXPECT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(Backup));
}

TEST_F(MainFavourites, RemovesTheCurrentFavouriteOfItsKindOnly) {
    FavoritesList->AddSingle(L"Backup", Backup, nullptr);
    FavoritesList->AddSingle(L"Data", Data, nullptr);
    FavoritesList->AddPair(L"Other pair", Backup, Data, nullptr, nullptr);
    FavoritesList->AddPair(L"This pair", Data, Backup, nullptr, nullptr);
    Pick(Data, Backup);
    Choose(0, KRemoveDir);
    EXPECT_EQ(Titles(FavoritesList->Singles), Strings{L"Backup"});
    EXPECT_EQ(Titles(FavoritesList->Pairs), (Strings{L"Other pair", L"This pair"}));
    Choose(0, KRemovePair);
    EXPECT_EQ(Titles(FavoritesList->Pairs), Strings{L"Other pair"});
    EXPECT_EQ(Choose(0, L""), (Strings{L"Backup", L"-", L"Other pair", L"-", KAddDir, KAddPair, KOrganize}));
}

TEST_F(MainFavourites, TheTreesMenuHoldsTheFavouritesOfTheActiveSide) {
    Pick(Data, Backup);
    Form->LeftSideActive = 0;
    Form->pupTreePopup();
    const Strings without = Shown(Form->pupTree.Items());
    EXPECT_EQ(std::count(without.begin(), without.end(), L"Favorites+"), 0);
    EXPECT_NE(std::find(without.begin(), without.end(), KAddDir), without.end());
    EXPECT_NE(std::find(without.begin(), without.end(), KAddPair), without.end());

    FavoritesList->AddSingle(L"Backup", Backup, nullptr);
    FavoritesList->AddSingle(L"Sub", Sub, nullptr);
    FavoritesList->AddPair(L"Pair", Data, Backup, nullptr, nullptr);
    Form->pupTreePopup();
    TMenuItem& items = Form->pupTree.Items();
    const Strings shown = Shown(items);
    const auto at = std::find(shown.begin(), shown.end(), L"Favorites+");
    ASSERT_NE(at, shown.end());
    // The add and remove items follow the submenu, the organiser ends it.
    EXPECT_EQ(Strings(at, at + 4), (Strings{L"Favorites+", KRemoveDir, KRemovePair, L"-"}));
    TMenuItem& favorites = items.Item(static_cast<int>(at - shown.begin()));
    EXPECT_EQ(Shown(favorites), (Strings{L"*Backup", L"Sub", L"-", L"*Pair", L"-", KOrganize}));
    EXPECT_NE(shown.front().find(Form->actSingleClick->Caption()), std::wstring::npos);
    EXPECT_NE(shown.back().find(Form->actShowTreePath->Caption()), std::wstring::npos);
    // Chosen there, a favourite opens in the active tree.
    ItemCaptioned(favorites, L"Sub")->Click();
    EXPECT_EQ(UpperCopy(Form->TreeViewR->GetSelectedPath()), UpperCopy(Sub));
    EXPECT_EQ(UpperCopy(Form->TreeViewL->GetSelectedPath()), UpperCopy(Data));
}

// The trees menu's own "Options..." item tells what it does, as the action items do.
TEST_F(MainFavourites, TheTreesMenusOptionsItemHasItsHint) {
    Pick(Data, Backup);
    Form->pupTreePopup();
    TMenuItem* options = ItemCaptioned(Form->pupTree.Items(), L"Options...");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Hint(), L"Show options window");
}

TEST_F(MainFavourites, TheOrganiserChangesTheMenusOnlyOnOk) {
    FavoritesList->AddSingle(L"Backup", Backup, nullptr);
    FavoritesList->AddSingle(L"Data", Data, nullptr);
    FavoritesList->AddSingle(L"Sub", Sub, nullptr);
    Pick(Data, Backup);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        WhenShown(*form_OrganizeFavorites, [&] {
            Tform_OrganizeFavorites& f = *form_OrganizeFavorites;
            WhenShown(*form_NewTitle, [&] {
                form_NewTitle->txtTitle.SetText(L"First");
                ClickButton(form_NewTitle->btnOk);
            });
            SendMessageW(f.btnChangeTitle.Handle(), BM_CLICK, 0, 0);  // Backup is "First"
            SendMessageW(f.btnDownItem.Handle(), BM_CLICK, 0, 0);     // Data First Sub
            f.lbxSingle.SetItemIndex(2);
            SendMessageW(f.btnDeleteItem.Handle(), BM_CLICK, 0, 0);  // Data First
            CaptureDialog(f, L"MainFavourites_organizer");
            ClickButton(ok ? f.btnOk : f.btnCancel);
        });
        Choose(0, KOrganize);
        if (ok)
            EXPECT_EQ(Choose(0, L""), (Strings{L"*Data", L"First", L"-", KRemoveDir, KAddPair, KOrganize}));
        else
            EXPECT_EQ(Choose(0, L""), (Strings{L"Backup", L"*Data", L"Sub", L"-", KRemoveDir, KAddPair, KOrganize}));
    }
}

TEST_F(MainFavourites, TheFavouritesComeBackFromTheSettingsFile) {
    TTempDir settings(L"mfavini");
    LocalAppDataFolder = settings / L"appdata";
    const std::wstring program = settings / L"prog\\zant.exe";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(settings / L"prog", code));
    Pick(Data, Backup);
    WhenShown(*form_SetFolder, [&] { ClickButton(form_SetFolder->btnOk); });
    Choose(0, KAddDir);
    WhenShown(*form_SetFolder, [&] { ClickButton(form_SetFolder->btnOk); });
    Choose(0, KAddPair);
    FavoritesCheckContainer = 0x02;
    ASSERT_TRUE(SaveSettings(program));

    FavoritesList->Singles.clear();
    FavoritesList->Pairs.clear();
    FavoritesCheckContainer = 0;
    LoadSettings(program);
    ASSERT_EQ(Titles(FavoritesList->Singles), Strings{L"Data"});
    ASSERT_EQ(Titles(FavoritesList->Pairs), Strings{L"Pair: Data <-> Backup"});
    EXPECT_EQ(UpperCopy(FavoritesList->Pairs[0].RightPath), UpperCopy(Backup));
    EXPECT_EQ(FavoritesCheckContainer, 0x02);
    EXPECT_EQ(Choose(0, L""), (Strings{L"*Data", L"-", L"*Pair: Data <-> Backup", L"-", KRemoveDir, KRemovePair,
                                       KOrganize}));
}

TEST_F(MainFavourites, TheFavouritesCommandOpensTheMenuOfItsSideWhileTheTreesShow) {
    Pick(Data, Backup);
    int opened = -1;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        if (&menu == &Form->FavoritesPopup) opened = Form->FavoritesPopupTag;
        return nullptr;
    };
    for (TBKMSpeedBtn* b : {&Form->spbFavoritesR, &Form->spbFavoritesL}) {
        opened = -1;
        SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointOf(*b, 2, 2));
        SendMessageW(b->Handle(), WM_LBUTTONUP, 0, PointOf(*b, 2, 2));
        EXPECT_EQ(opened, static_cast<int>(b->Tag));
    }
    Form->LeftSideActive = 0;
    opened = -1;
    Form->UpdateActions();
    EXPECT_TRUE(Form->actFavorites->Execute());
    EXPECT_EQ(opened, 1);
    for (const int32_t view : {vsTable, vsDiskPie}) {
        ViewState = view;
        Form->UpdateActions();
        EXPECT_FALSE(Form->actFavorites->Enabled()) << view;
    }
    ViewState = vsTreesTable;
    Form->UpdateActions();
    EXPECT_TRUE(Form->actFavorites->Enabled());
}

// A click on a favourites button opens the menu under that button: at its lower left corner on
// the screen, not at the corner of the panel the button is drawn on.
TEST_F(MainFavourites, AFavouritesButtonOpensItsMenuUnderItself) {
    GeneralCheckContainer |= 0x02;  // the path bars, which hold the buttons
    Form->actShowTrees->Execute();
    Form->Show();
    ProcessMessages();
    POINT asked{-1, -1};
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        if (&menu == &Form->FavoritesPopup) asked = menu.PopupPoint();
        return nullptr;
    };
    for (TBKMSpeedBtn* b : {&Form->spbFavoritesL, &Form->spbFavoritesR}) {
        SCOPED_TRACE(b->Tag);
        ASSERT_TRUE(b->Showing());
        // The button's corner, from its place in its parent's client area.
        POINT corner{b->Left(), b->Top() + b->Height()};
        ClientToScreen(b->Parent()->Handle(), &corner);
        asked = POINT{-1, -1};
        SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointOf(*b, 2, 2));
        SendMessageW(b->Handle(), WM_LBUTTONUP, 0, PointOf(*b, 2, 2));
        EXPECT_EQ(asked.x, corner.x);
        EXPECT_EQ(asked.y, corner.y);
    }
}
