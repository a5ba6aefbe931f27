// The favourite and new-folder name dialog, the title dialog and the favourites organiser: what
// each shows for its inputs, which folder names are refused, and that the organiser's renames,
// moves and deletions reach the favourites only on OK.
#include "dialogs/ZANT_form_NewTitle.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_SetFolder.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::wstring>;

// Current\ with a folder Inside\ below it and a folder Beside\ next to it.
struct TFolderFixture {
    // Must come before current, whose initialiser uses it.
    TTempDir dir{L"setfolder"};
    std::wstring current = dir / L"Current\\";
    Tform_SetFolder f;
    TAnsweringDialogs dialogs;
    Strings history{L"Older", L"Oldest"};
    TFolderFixture() {
        DWORD code = 0;
        // Creates Current on the way to Inside, so the base folder exists without a call of its
        // own.
        ForceFolders(current + L"Inside", code);
        ForceFolders(dir / L"Beside", code);
        // With 0 the dialog asks for the name of a new folder; the title tests below set 1.
        f.TitleMode = 0;
        f.SingleFolder = 1;
        // The right side is the active one, so its path is the base for the new folder. LeftPath
        // is there to be noticed if the dialog took the wrong side.
        f.LeftSideActive = 0;
        f.RightCaption = L"Current";
        f.RightPath = current;
        f.LeftPath = L"C:\\windows\\";
        f.History = &history;
        f.HistoryCount = 5;
    }
};

// Reduces a list to its titles in order, so that moves, renames and deletions can be checked with
// one comparison.
Strings Titles(const std::vector<TFavorItem>& items) {
    Strings titles;
    for (const TFavorItem& i : items) titles.push_back(i.Title);
    return titles;
}

// A click handled at once, as the button's own mouse press would be; nothing on a disabled one.
void Tap(TControl& c) { SendMessageW(c.Handle(), BM_CLICK, 0, 0); }

// Three single favourites and two pairs for the organiser, with the title question answered by the
// fixture. The form reaches the favourites and the setting through pointers, so a test can compare
// what the dialog holds while open with what it has written after closing.
struct TOrganizerFixture {
    TFavorites favorites;
    // The setting that says which lists are shown. The dialog reads it when it opens and writes it
    // back on OK.
    int32_t container = 0;
    Tform_OrganizeFavorites f;
    std::vector<std::wstring> asked;
    std::wstring answer;
    TOrganizerFixture() {
        favorites.AddSingle(L"Alpha", L"C:\\Alpha\\", nullptr);
        favorites.AddSingle(L"Beta", L"C:\\Beta\\", nullptr);
        favorites.AddSingle(L"Gamma", L"C:\\Gamma\\", nullptr);
        favorites.AddPair(L"Work", L"C:\\Work\\", L"D:\\Backup\\Work\\", nullptr, nullptr);
        favorites.AddPair(L"Photos", L"C:\\Photos\\", L"E:\\Photos\\", nullptr, nullptr);
        f.Favorites = &favorites;
        f.CheckContainer = &container;
        // Stands in for the title dialog: it notes the prompt with the title it was offered and
        // returns answer, where an empty answer means cancelled. It captures this, so a copied
        // fixture would still point at the original.
        f.AskTitle = [this](const std::wstring& prompt, std::wstring& title) {
            asked.push_back(prompt + L"|" + title);
            if (answer.empty()) return false;
            title = answer;
            return true;
        };
    }
    // The arguments follow the order up, down, delete, change title. All four must match, so a
    // false result does not tell which button differs.
    bool ButtonsEnabled(bool up, bool down, bool del, bool title) {
        return f.btnUpItem.Enabled() == up && f.btnDownItem.Enabled() == down && f.btnDeleteItem.Enabled() == del &&
               f.btnChangeTitle.Enabled() == title;
    }
};

}  // namespace

// ---------------------------------------------------------------- new folder names

TEST(SetFolder, RefusesNamesTheFileSystemCannotTakeOrThatExistWhereTheFolderWouldGo) {
    TFolderFixture x;
    struct TCase {
        const wchar_t* Name;
        bool Sibling;
        // The text symbols stands for the message about forbidden characters. Any other text is
        // the name that is reported as existing, and the full path is built from it further down.
        const wchar_t* Refusal;  // null: accepted
    } cases[] = {
        {L"a:b", true, L"symbols"}, {L"a\\b", false, L"symbols"}, {L"a/b", true, L"symbols"},
        {L"a*", true, L"symbols"},  {L"a?", true, L"symbols"},    {L"a\"b", true, L"symbols"},
        {L"<a", true, L"symbols"},  {L"a>", true, L"symbols"},    {L"a|b", true, L"symbols"},
        {L"Beside", true, L"Beside"},   // exists next to the current folder
        {L"inside", false, L"inside"},  // exists below it, in other letter case
        {L"Inside", true, nullptr},     // free next to it
        {L"Beside", false, nullptr},    // free below it
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.Name) << " sibling " << c.Sibling);
        x.dialogs.Asked.clear();
        // The history is carried from case to case and grows with accepted names, so a refusal is
        // compared with the state just before it.
        const Strings before = x.history;
        const int result = ShowModalAnd(x.f, [&] {
            // The form is reused for the next case, so both radio buttons are set explicitly and
            // no choice carries over.
            x.f.cmbPath.SetText(c.Name);
            (c.Sibling ? x.f.rbtSibling : x.f.rbtChildren).SetChecked(true);
            (c.Sibling ? x.f.rbtChildren : x.f.rbtSibling).SetChecked(false);
            if (c.Refusal) {
                // A refused OK would leave the dialog open, so the check is called directly. The
                // result is then reset to mrNone, so that the loop goes on until the posted click
                // on Cancel closes the dialog.
                x.f.SetModalResult(mrOk);
                EXPECT_FALSE(x.f.CloseQuery());
                x.f.SetModalResult(mrNone);
                ClickButton(x.f.btnCancel);
            } else {
                ClickButton(x.f.btnOk);
            }
        });
        EXPECT_EQ(result, c.Refusal ? mrCancel : mrOk);
        if (c.Refusal) {
            ASSERT_EQ(x.dialogs.Asked.size(), 1u);
            EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Error creating directory");
            // The icon codes share bits: MB_ICONWARNING is 0x30, while the error icon is 0x10 and
            // the question 0x20. The masked value is therefore compared with the whole constant
            // and not merely tested for being non-zero.
            EXPECT_EQ(x.dialogs.Asked[0].Flags & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
            if (std::wstring(c.Refusal) == L"symbols")
                EXPECT_EQ(x.dialogs.Asked[0].Text, L"Don't use symbols \\ / : * ? \" < > | in directory name!");
            else
                EXPECT_EQ(x.dialogs.Asked[0].Text,
                          L"Directory [" + x.f.NewFolderPath(c.Refusal) + L"] already exists!");
            EXPECT_EQ(x.history, before);
        } else {
            EXPECT_TRUE(x.dialogs.Asked.empty());
            // An accepted name is put at the front of the history, whether it is meant for a
            // sibling or a child.
            EXPECT_EQ(x.history.front(), c.Name);
        }
    }
    // The last case left the child button checked, so the name is added below the current folder.
    // With the sibling button it replaces the current folder's own name: Current\New becomes New
    // next to Current.
    EXPECT_EQ(x.f.NewFolderPath(L"New"), x.current + L"New");
    x.f.rbtChildren.SetChecked(false);
    x.f.rbtSibling.SetChecked(true);
    EXPECT_EQ(x.f.NewFolderPath(L"New"), x.dir / L"New");
}

TEST(SetFolder, AnAcceptedNameLeadsTheHistoryOnceWhateverItsLetterCase) {
    TFolderFixture x;
    // The name typed below differs from the first entry in letter case alone. If the comparison
    // minded the case, Reports would stay in the list next to REPORTS.
    x.history = {L"Reports", L"Older", L"Oldest", L"Four", L"Five"};
    ShowModalAnd(x.f, [&] {
        // The history is offered, nothing chosen.
        EXPECT_EQ(x.f.cmbPath.Items(), (Strings{L"Reports", L"Older", L"Oldest", L"Four", L"Five"}));
        EXPECT_EQ(x.f.cmbPath.Text(), L"");
        EXPECT_EQ(x.f.cmbPath.ItemIndex(), -1);
        EXPECT_TRUE(x.f.cmbPath.Visible());
        EXPECT_FALSE(x.f.edtName.Visible());
        EXPECT_TRUE(x.f.pnlChooseDirLevel.Visible());
        EXPECT_FALSE(x.f.pnlSecondDir.Visible());
        EXPECT_EQ(x.f.Caption(), L"Create new directory");
        EXPECT_EQ(x.f.gbxPath.Caption(), L"Enter a name for new directory:");
        EXPECT_EQ(x.f.HelpContext(), 180);
        EXPECT_EQ(x.f.lblFirstCurDir.Caption(), L"Current directory:");
        EXPECT_EQ(x.f.lblFirstCurrentPath.Caption(), x.current);  // the right tree's: it is active
        // The base folder is already set while the dialog is open, taken from the active side.
        EXPECT_EQ(x.f.BaseFolder, x.current);
        x.f.cmbPath.SetText(L"REPORTS");
        x.f.rbtChildren.SetChecked(true);
        x.f.rbtSibling.SetChecked(false);
        CaptureDialog(x.f, L"SetFolder_folder");
        ClickButton(x.f.btnOk);
    });
    // The new spelling replaces the old one, and the other four entries keep their order.
    EXPECT_EQ(x.history, (Strings{L"REPORTS", L"Older", L"Oldest", L"Four", L"Five"}));
}

TEST(SetFolder, OnADriveRootOnlyAChildCanBeMade) {
    TFolderFixture x;
    // The refusing pass comes first on purpose of the check: the same form is shown again, and the
    // second pass proves that the sibling button is enabled anew.
    for (const bool siblingAllowed : {false, true}) {
        SCOPED_TRACE(siblingAllowed);
        x.f.SiblingAllowed = siblingAllowed;
        ShowModalAnd(x.f, [&] {
            EXPECT_EQ(x.f.rbtSibling.Enabled(), siblingAllowed);
            EXPECT_TRUE(x.f.rbtChildren.Enabled());
            if (!siblingAllowed) {
                // With the sibling choice disabled, the dialog has to select the child itself, or
                // the user would be left with a choice that cannot be made.
                EXPECT_TRUE(x.f.rbtChildren.Checked());
                EXPECT_FALSE(x.f.rbtSibling.Checked());
            }
            ClickButton(x.f.btnCancel);
        });
    }
}

// ---------------------------------------------------------------- favourite titles

TEST(SetFolder, ProposesTheFolderOrThePairAsTheFavouritesTitle) {
    TFolderFixture x;
    // In this mode the name is edited in edtName and the folder controls are hidden, so the same
    // form serves as the title dialog.
    x.f.TitleMode = 1;
    x.f.LeftCaption = L"Data";
    // Here the left side is a real choice of its own, so a case that mixes up the sides shows a
    // different title and a different path.
    x.f.LeftPath = x.dir.Path();
    struct TCase {
        uint8_t Single, LeftActive;
        const wchar_t *Caption, *Group, *FirstLabel;
        std::wstring Title, Base, SecondBase;
    } cases[] = {
        {1, 1, L"Create new favorites shortcut", L"Enter a name for new shortcut:", L"Current directory:", L"Data",
         x.dir.Path(), L""},
        {1, 0, L"Create new favorites shortcut", L"Enter a name for new shortcut:", L"Current directory:",
         L"Current", x.current, L""},
        // A pair is the left folder, then the right, whichever side is active.
        {0, 0, L"Create new pair favorites shortcut", L"Enter a name for new pair shortcut:", L"Left directory:",
         L"Pair: Data <-> Current", x.dir.Path(), x.current},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Title));
        x.f.SingleFolder = c.Single;
        x.f.LeftSideActive = c.LeftActive;
        const int result = ShowModalAnd(x.f, [&] {
            EXPECT_EQ(x.f.Caption(), c.Caption);
            EXPECT_EQ(x.f.gbxPath.Caption(), c.Group);
            EXPECT_EQ(x.f.HelpContext(), 100);
            EXPECT_EQ(x.f.edtName.Text(), c.Title);
            EXPECT_TRUE(x.f.edtName.Visible());
            EXPECT_FALSE(x.f.cmbPath.Visible());
            EXPECT_FALSE(x.f.pnlChooseDirLevel.Visible());
            // The second folder's panel belongs to pairs, so its visibility is the opposite of
            // Single.
            EXPECT_EQ(x.f.pnlSecondDir.Visible(), !c.Single);
            EXPECT_EQ(x.f.lblFirstCurDir.Caption(), c.FirstLabel);
            EXPECT_EQ(x.f.lblFirstCurrentPath.Caption(), c.Base);
            EXPECT_NE(x.f.imgFirstDirIcon.Icon(), nullptr);
            if (!c.Single) {
                EXPECT_EQ(x.f.lblSecondCurDir.Caption(), L"Right directory:");
                EXPECT_EQ(x.f.lblSecondCurrentPath.Caption(), x.current);
                CaptureDialog(x.f, L"SetFolder_pair");
            }
            // A title is any text: nothing is checked.
            x.f.edtName.SetText(L"a:b|c");
            ClickButton(x.f.btnOk);
        });
        EXPECT_EQ(result, mrOk);
        // Both base folders are still readable after the dialog has closed, which is how a caller
        // learns what the title was given for.
        EXPECT_EQ(x.f.BaseFolder, c.Base);
        EXPECT_EQ(x.f.SecondBaseFolder, c.SecondBase);
        EXPECT_TRUE(x.dialogs.Asked.empty());
    }
    // The accepted titles were not added: the history belongs to folder names.
    EXPECT_EQ(x.history, (Strings{L"Older", L"Oldest"}));
}

TEST(SetFolder, ALongPathIsShortenedToTheRoomBesideItsIcon) {
    TFolderFixture x;
    x.f.TitleMode = 1;
    // The path is 131 characters long: 3 for the drive, three names of 40 with two separators
    // between them, and 6 for the end.
    x.f.RightPath = L"C:\\" + std::wstring(40, L'a') + L"\\" + std::wstring(40, L'b') + L"\\" + std::wstring(40, L'c') +
                    L"\\Last\\";
    ShowModalAnd(x.f, [&] {
        const std::wstring shown = x.f.lblFirstCurrentPath.Caption();
        EXPECT_LT(shown.size(), x.f.RightPath.size());
        EXPECT_NE(shown.find(L"..."), std::wstring::npos);
        // The text is measured in the label's own font. The room is the group box's width less the
        // label's left edge, which already leaves out the icon.
        EXPECT_LE(TextWidthIn(x.f.lblFirstCurrentPath.Font(), shown),
                  x.f.gbxPath.Width() - x.f.lblFirstCurrentPath.Left());
        ClickButton(x.f.btnCancel);
    });
}

// ---------------------------------------------------------------- the organiser

TEST(OrganizeFavorites, RenamesMovesAndDeletionsReachTheFavouritesOnlyOnOk) {
    // The same edits are made twice, closed once with OK and once with Cancel, so the two outcomes
    // differ by the button alone.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        TOrganizerFixture x;
        x.answer = L"Renamed";
        const int result = ShowModalAnd(x.f, [&] {
            EXPECT_EQ(x.f.lbxSingle.ItemIndex(), 0);
            EXPECT_EQ(x.f.ItemText(true, 0), L" Alpha");
            EXPECT_EQ(x.f.lblPath.Caption(), L"Directory path:");
            EXPECT_EQ(x.f.pnlEditPath.Caption(), L" C:\\Alpha\\");
            EXPECT_TRUE(x.ButtonsEnabled(false, true, true, true));
            // Tap sends the click, so the move is finished when it returns and the next line can
            // check it. The selection goes along with the moved item, from index 0 to 1, and the
            // path shown stays that of Alpha.
            Tap(x.f.btnDownItem);  // Beta Alpha Gamma
            EXPECT_EQ(x.f.lbxSingle.ItemIndex(), 1);
            EXPECT_EQ(x.f.pnlEditPath.Caption(), L" C:\\Alpha\\");
            Tap(x.f.btnDownItem);  // Beta Gamma Alpha
            EXPECT_TRUE(x.ButtonsEnabled(true, false, true, true));
            Tap(x.f.btnDownItem);  // at the end: nothing
            // Alpha is now at index 2 and becomes Renamed. One step up then puts it between Beta
            // and Gamma.
            Tap(x.f.btnChangeTitle);
            Tap(x.f.btnUpItem);  // Beta Renamed Gamma
            EXPECT_EQ(x.f.lbxSingle.ItemIndex(), 1);
            x.f.lbxSingle.SetItemIndex(0);
            // This removes Beta. The selection stays at index 0, where Renamed has moved up, and
            // its path is still the one Alpha had, since a rename changes the title alone.
            Tap(x.f.btnDeleteItem);  // Renamed Gamma
            EXPECT_EQ(x.f.lbxSingle.ItemIndex(), 0);
            EXPECT_EQ(x.f.pnlEditPath.Caption(), L" C:\\Alpha\\");
            // Working() is the dialog's own copy of the favourites. It shows the edits now, before
            // either button has decided about them.
            EXPECT_EQ(Titles(x.f.Working().Singles), (Strings{L"Renamed", L"Gamma"}));
            Tap(x.f.rbtSingleAndPair);
            EXPECT_TRUE(x.f.pnlPairControl.Visible());
            // Posted and not sent, so that this function ends before the dialog closes.
            ClickButton(ok ? x.f.btnOk : x.f.btnCancel);
        });
        EXPECT_EQ(result, ok ? mrOk : mrCancel);
        // One request was made, and it offered the title the item had before the rename.
        EXPECT_EQ(x.asked, Strings{L"New title for favorites list item|Alpha"});
        if (ok) {
            EXPECT_EQ(Titles(x.favorites.Singles), (Strings{L"Renamed", L"Gamma"}));
            EXPECT_EQ(x.favorites.Singles[0].Path, L"C:\\Alpha\\");
            // Choosing both lists is stored as 0x02 on OK. After Cancel the setting is still 0.
            EXPECT_EQ(x.container, 0x02);
        } else {
            EXPECT_EQ(Titles(x.favorites.Singles), (Strings{L"Alpha", L"Beta", L"Gamma"}));
            EXPECT_EQ(x.container, 0);
        }
        // Edits in the list of singles leave the pairs alone in both outcomes.
        EXPECT_EQ(Titles(x.favorites.Pairs), (Strings{L"Work", L"Photos"}));
    }
}

TEST(OrganizeFavorites, ShowsTheListsItsSettingAsksForAndTheButtonsFollowTheFocusedList) {
    TOrganizerFixture x;
    struct TCase {
        int32_t Word;
        // A pointer to member lets each row name the button that must be checked, and one line in
        // the loop tests it on the form.
        TRadioButton Tform_OrganizeFavorites::*Radio;
        bool Singles, Pairs;
    } cases[] = {{0, &Tform_OrganizeFavorites::rbtSingle, true, false},
                 {0x01, &Tform_OrganizeFavorites::rbtPair, false, true},
                 {0x02, &Tform_OrganizeFavorites::rbtSingleAndPair, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Word);
        // The setting is changed through the fixture's variable, which the dialog reads again at
        // each showing.
        x.container = c.Word;
        ShowModalAnd(x.f, [&] {
            EXPECT_TRUE((x.f.*c.Radio).Checked());
            EXPECT_EQ(x.f.pnlSingleControl.Visible(), c.Singles);
            EXPECT_EQ(x.f.pnlPairControl.Visible(), c.Pairs);
            // The panel for the second path follows the active list, not the visible ones. When
            // both lists are shown, the singles are active at first and the panel stays hidden.
            EXPECT_EQ(x.f.pnlPairPath.Visible(), !c.Singles);
            EXPECT_EQ(x.f.SingleListActive(), c.Singles);
            if (!c.Singles) {
                EXPECT_EQ(x.f.lblPath.Caption(), L"Left directory path:");
                EXPECT_EQ(x.f.lblSecondPath.Caption(), L"Right directory path:");
                EXPECT_EQ(x.f.pnlEditPath.Caption(), L" C:\\Work\\");
                EXPECT_EQ(x.f.pnlEditSecondPath.Caption(), L" D:\\Backup\\Work\\");
            }
            if (c.Singles && c.Pairs) {
                RECT single, pair;
                GetWindowRect(x.f.lbxSingle.Handle(), &single);
                GetWindowRect(x.f.lbxDouble.Handle(), &pair);
                // Both rectangles are in screen coordinates, so they can be compared directly: the
                // singles stand above the pairs.
                EXPECT_LE(single.bottom, pair.top);
                CaptureDialog(x.f, L"OrganizeFavorites_both");
                // The pair list took the focus: the buttons act on it.
                x.f.lbxDouble.SetFocus();
                EXPECT_FALSE(x.f.SingleListActive());
                EXPECT_TRUE(x.f.pnlPairPath.Visible());
                Tap(x.f.btnDeleteItem);
                // Work was the selected pair and is gone; Photos takes its place, and the paths
                // shown change with it. The three singles are untouched, which shows that the
                // button acted on the focused list.
                EXPECT_EQ(Titles(x.f.Working().Pairs), Strings{L"Photos"});
                EXPECT_EQ(x.f.Working().Singles.size(), 3u);
                EXPECT_EQ(x.f.pnlEditSecondPath.Caption(), L" E:\\Photos\\");
                x.f.lbxSingle.SetFocus();
                EXPECT_TRUE(x.f.SingleListActive());
                EXPECT_FALSE(x.f.pnlPairPath.Visible());
                EXPECT_EQ(x.f.lblPath.Caption(), L"Directory path:");
            }
            ClickButton(x.f.btnCancel);
        });
    }
    // Every pass ended with Cancel, so the pair deleted in the dialog is still among the
    // favourites.
    EXPECT_EQ(x.favorites.Pairs.size(), 2u);
}

TEST(OrganizeFavorites, DeletingTheLastItemDisablesTheListAndItsButtons) {
    TOrganizerFixture x;
    x.container = 0x01;
    ShowModalAnd(x.f, [&] {
        // Starting at the end tests the case where no item follows to take over the selection.
        x.f.lbxDouble.SetItemIndex(1);
        Tap(x.f.btnDeleteItem);  // the last one: the new last is selected
        EXPECT_EQ(x.f.lbxDouble.ItemIndex(), 0);
        // A single remaining item cannot move either way, but it can still be deleted or renamed.
        EXPECT_TRUE(x.ButtonsEnabled(false, false, true, true));
        Tap(x.f.btnDeleteItem);
        EXPECT_EQ(x.f.lbxDouble.Count(), 0);
        EXPECT_FALSE(x.f.lbxDouble.Enabled());
        EXPECT_TRUE(x.ButtonsEnabled(false, false, false, false));
        EXPECT_EQ(x.f.pnlEditPath.Caption(), L"");
        EXPECT_EQ(x.f.pnlEditSecondPath.Caption(), L"");
        // OK accepts an empty list, and the deletion of both pairs is carried over to the
        // favourites.
        ClickButton(x.f.btnOk);
    });
    EXPECT_TRUE(x.favorites.Pairs.empty());
    EXPECT_EQ(x.favorites.Singles.size(), 3u);
    EXPECT_EQ(x.container, 0x01);
}

TEST(OrganizeFavorites, DraggingAnItemOntoAnotherExchangesTheTwo) {
    TOrganizerFixture x;
    ShowModalAnd(x.f, [&] {
        // An exchange and a move give different results here. Exchanging items 0 and 2 of Alpha,
        // Beta, Gamma gives Gamma, Beta, Alpha; moving Alpha to the end would give Beta, Gamma,
        // Alpha.
        DragItem(x.f.lbxSingle, 0, 2);
        EXPECT_EQ(Titles(x.f.Working().Singles), (Strings{L"Gamma", L"Beta", L"Alpha"}));
        // The selection follows the dragged item, so the path and the buttons are those of Alpha
        // at its new place.
        EXPECT_EQ(x.f.lbxSingle.ItemIndex(), 2);
        EXPECT_EQ(x.f.pnlEditPath.Caption(), L" C:\\Alpha\\");
        EXPECT_TRUE(x.ButtonsEnabled(true, false, true, true));
        DragItem(x.f.lbxSingle, 1, 1);  // onto itself: nothing
        EXPECT_EQ(Titles(x.f.Working().Singles), (Strings{L"Gamma", L"Beta", L"Alpha"}));
        // Nothing comes over from the other list.
        EXPECT_FALSE(x.f.CanDrop(x.f.lbxDouble, x.f.lbxSingle, 0));
        EXPECT_TRUE(x.f.CanDrop(x.f.lbxSingle, x.f.lbxSingle, 0));
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(Titles(x.favorites.Singles), (Strings{L"Gamma", L"Beta", L"Alpha"}));
}

TEST(OrganizeFavorites, TheTitleDialogShowsThePromptAndTheOldTitle) {
    TOrganizerFixture x;
    // Without a handler the organiser falls back on its own title dialog, which is what this test
    // is about.
    x.f.AskTitle = nullptr;
    // Fetched before the organiser runs, so that the test can hook the very dialog the organiser
    // will show.
    Tform_NewTitle* title = CreateForm_NewTitle();
    ShowModalAnd(x.f, [&] {
        // Cancel comes first. The second pass finds Alpha in the edit box again, which proves that
        // the cancelled text was dropped.
        for (const bool ok : {false, true}) {
            // The hook has to be in place before the Tap below, which does not return until the
            // title dialog has closed. For the same reason the captured references are still valid
            // when this code runs.
            WhenShown(*title, [&] {
                EXPECT_EQ(title->Caption(), L"Change title");
                EXPECT_EQ(title->lblTitle.Caption(), L"New title for favorites list item");
                EXPECT_EQ(title->txtTitle.Text(), L"Alpha");
                title->txtTitle.SetText(L"  First  ");
                if (ok) CaptureDialog(*title, L"NewTitle");
                ClickButton(ok ? title->btnOk : title->btnCancel);
            });
            Tap(x.f.btnChangeTitle);
        }
        ClickButton(x.f.btnOk);
    });
    // The spaces around the new title are kept: it is stored exactly as typed.
    EXPECT_EQ(Titles(x.favorites.Singles), (Strings{L"  First  ", L"Beta", L"Gamma"}));
}
