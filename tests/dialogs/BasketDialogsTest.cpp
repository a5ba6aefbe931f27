// The dialogs around the basket: the environment-variables list, the pair editor and the
// save-group dialog.
#include "base/BKM_BaseFunctions.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_SaveGroup.h"
#include "dialogs/ZANT_form_Variables.h"
#include "engine/ZANT_unit_Basket.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- environment variables

TEST(Variables, EntriesOfTheBlockAreNamedAsPathsReferToThem) {
    // The name ends at the first '=' and is put in capitals between percent signs; later '=' signs
    // belong to the value, so zant_Mixed=a=b gives a=b. An entry that begins with '=' has an empty
    // name, which reads as %%, and everything after that sign is its value.
    struct Case {
        const wchar_t* entry;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"Path=C:\\Windows;C:\\Tools", L"%PATH%", L"C:\\Windows;C:\\Tools"},
        {L"=C:=C:\\Work", L"%%", L"C:=C:\\Work"},
        {L"zant_Mixed=a=b", L"%ZANT_MIXED%", L"a=b"},
        {L"EMPTY=", L"%EMPTY%", L""},
    };
    std::wstring block;
    // Each entry carries its own terminator; the extra one added after the loop is the empty entry
    // that ends the block.
    for (const Case& c : cases) block += std::wstring(c.entry) + L'\0';
    block += L'\0';
    const std::vector<TVariable> list = ParseEnvironmentBlock(block.c_str());
    ASSERT_EQ(list.size(), std::size(cases));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(list[i].Name, cases[i].name);
        EXPECT_EQ(list[i].Value, cases[i].value);
    }
}

// Counts the process's entries independently of the window.
size_t ProcessVariableCount() {
    size_t n = 0;
    wchar_t* block = GetEnvironmentStringsW();
    // Steps over an entry and its terminator until it meets an empty one. For A=1, BC=2 and the
    // end, p stands at 0, 4 and 9, and n becomes 2. `block` itself stays put because it has to be
    // given back to the system unchanged.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) ++n;
    FreeEnvironmentStringsW(block);
    return n;
}

TEST(Variables, ListsTheProcessEnvironmentAndCountsItInTheCaption) {
    // Enough variables that the count needs a thousands separator.
    std::vector<std::wstring> names;
    // Signed on purpose: with 60 variables 941 are added, while with 1200 the result is -199 and
    // the loop does not run.
    const int missing = 1001 - static_cast<int>(ProcessVariableCount());
    for (int i = 0; i < missing; ++i) {
        names.push_back(L"ZANT_VAR_TEST_" + std::to_wstring(i));
        SetEnvironmentVariableW(names.back().c_str(), L"v");
    }
    // Set before the form is shown, since the window lists what the process has at that time.
    SetEnvironmentVariableW(L"ZANT_VAR_SHOWN", L"C:\\Shown value");
    Tform_Variables f;
    ShowModalAnd(f, [&] {
        // Counted again while the window is open, so the number includes the variables added
        // above.
        const size_t count = ProcessVariableCount();
        ASSERT_GT(count, 1000u);
        EXPECT_EQ(f.Caption(), L"Environment variables list: " + FormatThousands(static_cast<uint32_t>(count)) +
                                   L" variables total");
        // One row more than there are variables, because row 0 holds the headings.
        EXPECT_EQ(f.sgVariables.RowCount(), static_cast<int>(count) + 1);
        EXPECT_EQ(f.CellText(0, 0), L" Variable name");
        EXPECT_EQ(f.CellText(1, 0), L" Value");
        // The row is searched for, as the test does not rely on the order of the list. -1 stays
        // when the name is missing, and the assertion then stops before a bad row is used.
        int shown = -1;
        for (int row = 1; row < f.sgVariables.RowCount(); ++row)
            if (f.CellText(0, row) == L"%ZANT_VAR_SHOWN%") shown = row;
        ASSERT_GT(shown, 0);
        EXPECT_EQ(f.CellText(1, shown), L"C:\\Shown value");
        // The edits under the grid follow the current row.
        f.sgVariables.SetRow(shown);
        EXPECT_EQ(f.edtName.Text(), L"%ZANT_VAR_SHOWN%");
        EXPECT_EQ(f.edtValue.Text(), L"C:\\Shown value");
        EXPECT_GE(f.sgVariables.ColWidth(0), 50);
        // One pixel of tolerance, so edits that share a border still pass.
        EXPECT_LE(f.edtName.Width() + f.edtValue.Width(), f.ClientWidth() + 1) << "the edits stay in the window";
        CaptureDialog(f, L"variables");
        ClickButton(f.btnOk);
    });
    // A null value deletes the variable. The environment belongs to the whole process, so whatever
    // stayed would be seen by later tests.
    for (const std::wstring& n : names) SetEnvironmentVariableW(n.c_str(), nullptr);
    SetEnvironmentVariableW(L"ZANT_VAR_SHOWN", nullptr);
}

// Closed maximised, the list comes back maximised; closed normal, normal again.
TEST(Variables, ComesBackMaximisedWhenItWasClosedMaximised) {
    Tform_Variables f;
    TFormPlacement place;
    f.Placement = &place;
    // Maximised comes first, so the second round starts from a maximised window and has to prove
    // that the stored normal state replaces it.
    for (bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        ShowModalAnd(f, [&] {
            ShowWindow(f.Handle(), maximised ? SW_MAXIMIZE : SW_RESTORE);
            ClickButton(f.btnOk);
        });
        EXPECT_EQ(place.State, maximised ? 3 : 1);
        // This show leaves the window state alone, so IsZoomed reports what the form itself
        // restored.
        ShowModalAnd(f, [&] {
            EXPECT_EQ(IsZoomed(f.Handle()) != FALSE, maximised);
            ClickButton(f.btnOk);
        });
    }
}

// ---------------------------------------------------------------- save group

struct TSaveGroupFixture {
    // The callbacks stand in for the real groups and basket. The order of the captions matters, as
    // the tests expect their positions as indexes: Photos is 1 and Work is 2. The count of 1234 is
    // large enough to need a thousands separator in the text.
    Tform_SaveGroup f;
    TSaveGroupFixture() {
        f.GroupCaptions = [] { return std::vector<std::wstring>{L"Daily", L"Photos", L"Work"}; };
        f.BasketCount = [] { return 1234; };
    }
};

TEST(SaveGroup, SavingFindsAnExistingGroupByItsNameInAnyCase) {
    TSaveGroupFixture x;
    // Mode 2 saves the pairs as a group; the renaming test below uses mode 1.
    x.f.SaveMode = 2;
    struct Case {
        const wchar_t* typed;
        int selected;
        bool ok;
    } cases[] = {
        {L"photos", 1, true}, {L"New one", -1, true}, {L"", -1, false}, {L"   ", -1, false}, {L"WORK", 2, true},
    };
    // Counts the confirmation boxes, to prove that both presses of OK asked.
    int asked = 0;
    ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.Caption(), L"Save pairs as group");
        EXPECT_NE(x.f.lblInfo.Caption().find(L"saving of 1,234 pair(s)"), std::wstring::npos) << WideToUtf8(x.f.lblInfo.Caption());
        EXPECT_NE(x.f.lblInfo.Caption().find(L"Please select destination group"), std::wstring::npos);
        EXPECT_EQ(x.f.edtGroupName.Text(), L"");
        EXPECT_FALSE(x.f.btnOk.Enabled()) << "no name yet";
        EXPECT_EQ(x.f.lbxGroups.Items(), (std::vector<std::wstring>{L"Daily", L"Photos", L"Work"}));
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.typed));
            // Typing alone has to move the selection: photos selects index 1, a name without a
            // group clears it to -1, and a text of blanks also disables OK.
            x.f.edtGroupName.SetText(c.typed);
            EXPECT_EQ(x.f.lbxGroups.ItemIndex(), c.selected);
            EXPECT_EQ(x.f.btnOk.Enabled(), c.ok);
        }
        // Choosing a group in the list takes its caption.
        x.f.lbxGroups.SetItemIndex(0);
        // Setting the index from code does not notify the parent, so the message a user's choice
        // would cause is sent by hand.
        SendMessageW(x.f.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(x.f.lbxGroups.Handle()), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(x.f.lbxGroups.Handle()));
        EXPECT_EQ(x.f.edtGroupName.Text(), L"Daily");
        x.f.edtGroupName.SetText(L"photos");
        CaptureDialog(x.f, L"save_group");
        // OK over an existing group asks first; Cancel there keeps the dialog open, and the
        // second OK, agreed to, closes it.
        CreateForm_ConfirmSimple();
        // Prepared before OK is pressed, because the box runs its own modal loop and must find its
        // answer waiting.
        WhenShown(*form_ConfirmSimple, [&] {
            ++asked;
            ClickButton(form_ConfirmSimple->btnCancel);
            // Replaces the handler before OK is pressed a second time, so the next box is agreed
            // to instead of cancelled again.
            WhenShown(*form_ConfirmSimple, [&] {
                ++asked;
                ClickButton(form_ConfirmSimple->btnOk);
            });
            ClickButton(x.f.btnOk);
        });
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(asked, 2);
    // The confirmation form is shared and outlives this test, while the handler refers to local
    // variables, so it must not stay behind.
    form_ConfirmSimple->OnShow = nullptr;
    EXPECT_EQ(x.f.GroupIndex, 1) << "OK replaces the group of that name";
    EXPECT_EQ(x.f.edtGroupName.Text(), L"photos");

    // The same form is shown again with a name no group has. No answer is prepared for a box, and
    // the index must go from 1 back to -1.
    ShowModalAnd(x.f, [&] {
        x.f.edtGroupName.SetText(L"Brand new");
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(x.f.GroupIndex, -1) << "a new group";
}

TEST(SaveGroup, RenamingNeedsANameNoGroupHas) {
    TSaveGroupFixture x;
    x.f.SaveMode = 1;
    // Set before the show, because renaming keeps the text the caller put in, whereas saving
    // starts with an empty one.
    x.f.edtGroupName.SetText(L"Photos");
    struct Case {
        const wchar_t* typed;
        bool ok;
    } cases[] = {
        {L"Photos", false}, {L"daily", false}, {L"Pictures", true}, {L"", true}, {L" Photos", true}, {L"Photos ", true},
    };
    ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.Caption(), L"Rename directories group");
        EXPECT_EQ(x.f.lblInfo.Caption(), L"Please type a new name for the group");
        EXPECT_EQ(x.f.edtGroupName.Text(), L"Photos") << "the caller's name stays";
        EXPECT_FALSE(x.f.btnOk.Enabled()) << "the unchanged name";
        // Case is ignored, so daily is refused because of Daily. Spaces count, so " Photos" and
        // "Photos " are accepted as different names.
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.typed));
            x.f.edtGroupName.SetText(c.typed);
            EXPECT_EQ(x.f.btnOk.Enabled(), c.ok);
        }
        CaptureDialog(x.f, L"rename_group");
        ClickButton(x.f.btnCancel);
    });
}

// ---------------------------------------------------------------- pair editor

struct TEditPairFixture {
    // The basket and both histories are declared before the form, which gets pointers to them, so
    // they are destroyed after it.
    TBasket basket;
    std::vector<std::wstring> left{L"C:\\Old left\\", L"C:\\Data\\"}, right{L"D:\\Old right\\"};
    Tform_EditPair f;
    TDirPairItem* pair = nullptr;
    TEditPairFixture() {
        CreateForm_ConfirmSimple();
        basket.AddPair(L"C:\\Data", L"D:\\Backup", 1);
        basket.AddPair(L"C:\\Music", L"E:\\Music", 0);
        // Points at the item inside the basket, so the tests read through it what OK wrote and
        // what Cancel left alone.
        pair = basket.Item(0);
        f.Basket = &basket;
        f.LeftHistory = &left;
        f.RightHistory = &right;
        f.HistoryCount = 3;
        // Called last, when the histories and their limit are in place; a test that changes them
        // has to call it again.
        f.Setup(pair);
    }
    // Types a text as the user does: the box's text changes and it tells its parent.
    void Type(TComboBox& combo, const std::wstring& text) {
        combo.SetText(text);
        // Sent, not posted: the form has handled the change when Type returns, so the tests can
        // check the OK button and the labels on the next line.
        SendMessageW(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo.Handle()));
    }
};

TEST(EditPair, ShowsThePairAndClosesUnchangedWithoutAQuestion) {
    TEditPairFixture x;
    bool asked = false;
    // No box is expected, yet one is prepared for: if it came, it would be closed and noted, and
    // the test would fail instead of waiting for an answer.
    WhenShown(*form_ConfirmSimple, [&] {
        asked = true;
        ClickButton(form_ConfirmSimple->btnOk);
    });
    const int result = ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.Caption(), L"Edit current pair");
        EXPECT_EQ(x.f.cmbPathL.Text(), L"C:\\Data");
        EXPECT_EQ(x.f.cmbPathR.Text(), L"D:\\Backup");
        EXPECT_EQ(x.f.cmbPathL.ItemIndex(), -1) << "C:\\Data\\ is not the same text";
        EXPECT_TRUE(x.f.chkCompareSub.Checked());
        EXPECT_TRUE(x.f.btnOk.Enabled());
        EXPECT_EQ(x.f.lblLeft.Caption(), L"C:\\Data");
        CaptureDialog(x.f, L"edit_pair");
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(asked);
    // The handler refers to a local variable and the form is shared, so it is removed before the
    // test ends.
    form_ConfirmSimple->OnShow = nullptr;
    // No trailing backslash is ignored: C:\Data\ stays beside C:\Data.
    EXPECT_EQ(x.left, (std::vector<std::wstring>{L"C:\\Data", L"C:\\Old left\\", L"C:\\Data\\"}));
    // OK moves the paths to the front of the histories even though the pair did not change.
    EXPECT_EQ(x.right, (std::vector<std::wstring>{L"D:\\Backup", L"D:\\Old right\\"}));
}

// The basket's other item is C:\Music with E:\Music. The first case swaps the sides; the second
// differs in capitals, a trailing backslash and outer spaces, and both have to count as the same
// pair.
TEST(EditPair, RefusesThePairOfAnotherItemInEitherOrientation) {
    struct Case {
        const wchar_t* left;
        const wchar_t* right;
    } cases[] = {{L"E:\\Music", L"C:\\Music"}, {L"c:\\music\\", L" E:\\Music "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.left));
        TEditPairFixture x;
        std::wstring question, caption;
        const int result = ShowModalAnd(x.f, [&] {
            x.Type(x.f.cmbPathL, c.left);
            x.Type(x.f.cmbPathR, c.right);
            // Set up before OK, since the warning is modal. Its handler also has to end the
            // editor, which is still open behind it.
            WhenShown(*form_ConfirmSimple, [&] {
                question = form_ConfirmSimple->lblInfo.Caption();
                caption = form_ConfirmSimple->Caption();
                ClickButton(form_ConfirmSimple->btnOk);
                // The editor stays open after the box: the user gives up.
                ClickButton(x.f.btnCancel);
            });
            ClickButton(x.f.btnOk);
        });
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(caption, L"Warning");
        EXPECT_EQ(question, L"The pair \r\n\r\n" + TrimText(c.left) + L" <-> " + TrimText(c.right) +
                                L"\r\n\r\n is already in basket!");
        EXPECT_EQ(x.pair->LeftPath, L"C:\\Data") << "Cancel changes nothing";
        EXPECT_EQ(x.pair->Subfolders, 1);
        // Still the two entries it began with: a refused and cancelled edit is not remembered.
        EXPECT_EQ(x.left.size(), 2u);
    }
}

TEST(EditPair, OkNeedsBothPathsAndStoresTheTrimmedTexts) {
    TEditPairFixture x;
    ShowModalAnd(x.f, [&] {
        struct Case {
            const wchar_t* left;
            const wchar_t* right;
            bool ok;
        } cases[] = {{L"", L"D:\\B", false}, {L"C:\\A", L"  ", false}, {L" C:\\A ", L"D:\\B\\", true}};
        // The order matters: the last case is the valid one, and its texts are still in the boxes
        // when OK is pressed below.
        for (const Case& c : cases) {
            x.Type(x.f.cmbPathL, c.left);
            x.Type(x.f.cmbPathR, c.right);
            EXPECT_EQ(x.f.btnOk.Enabled(), c.ok) << WideToUtf8(c.left) << "|" << WideToUtf8(c.right);
        }
        x.f.chkCompareSub.SetChecked(false);
        ClickButton(x.f.btnOk);
    });
    EXPECT_EQ(x.pair->LeftPath, L"C:\\A");
    // Trimming removes spaces only; the trailing backslash stays in the stored path.
    EXPECT_EQ(x.pair->RightPath, L"D:\\B\\");
    EXPECT_EQ(x.pair->Subfolders, 0);
    // Two old entries and the new one make 3, which is the fixture's HistoryCount.
    EXPECT_EQ(x.left.size(), 3u) << "cut to the history size";
    // The history keeps the text as typed, spaces included, unlike the pair.
    EXPECT_EQ(x.left.front(), L" C:\\A ");
}

TEST(EditPair, AVariableGoesIntoTheFocusedPathAndTheActualPathIsExpanded) {
    TEditPairFixture x;
    // A known value, so the expanded path can be compared exactly.
    SetEnvironmentVariableW(L"USERNAME", L"tester");
    ShowModalAnd(x.f, [&] {
        x.Type(x.f.cmbPathR, L"D:\\Users");
        // Neither box has the focus: nothing happens.
        x.f.btnHelp.SetFocus();
        x.f.InsertVariable(L"%USERNAME%");
        EXPECT_EQ(x.f.cmbPathR.Text(), L"D:\\Users");
        x.f.cmbPathR.SetFocus();
        // The click must leave the focus in the box, because the focus decides which path takes
        // the variable.
        SendMessageW(x.f.lblVar_Username.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(x.f.lblVar_Username.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        // A backslash is put between the path and the variable. An empty path, tested further
        // down, gets none.
        EXPECT_EQ(x.f.cmbPathR.Text(), L"D:\\Users\\%USERNAME%");
        EXPECT_EQ(x.f.lblRight.Caption(), L"D:\\Users\\tester");
        // An empty path becomes the variable alone.
        x.Type(x.f.cmbPathL, L"");
        x.f.cmbPathL.SetFocus();
        x.f.InsertVariable(L"%USERPROFILE%");
        EXPECT_EQ(x.f.cmbPathL.Text(), L"%USERPROFILE%");
        ClickButton(x.f.btnCancel);
    });
}

// A path taken from the history with the keyboard is the one the actual path shows.
TEST(EditPair, APathChosenFromTheHistoryIsTheActualPath) {
    TEditPairFixture x;
    ShowModalAnd(x.f, [&] {
        ASSERT_EQ(x.f.lblLeft.Caption(), L"C:\\Data");
        // The text field is a child window of the combo box, and it is the one that receives the
        // keys.
        HWND edit = FindWindowExW(x.f.cmbPathL.Handle(), nullptr, L"Edit", nullptr);
        SetFocus(edit);
        const int before = x.f.cmbPathL.ItemIndex();
        // From the first entry only a step down can change the choice; otherwise the step goes up.
        // The assertion below makes sure the choice really moved, or the label would prove
        // nothing.
        SendMessageW(edit, WM_KEYDOWN, before == 0 ? VK_DOWN : VK_UP, 1);
        const int chosen = x.f.cmbPathL.ItemIndex();
        ASSERT_NE(chosen, before);
        // Compared with the list entry and not with the box's text. An index of -1 would make at()
        // throw instead of reading outside the list.
        EXPECT_EQ(x.f.lblLeft.Caption(), TrimText(x.f.cmbPathL.Items().at(static_cast<size_t>(chosen))));
        ClickButton(x.f.btnCancel);
    });
}

// A long history drops down twelve paths at a time, on either side.
TEST(EditPair, TheDroppedHistoriesShowTwelvePathsAtATime) {
    TEditPairFixture x;
    for (int i = 0; i < 20; ++i) {
        x.left.push_back(L"C:\\Left " + std::to_wstring(i) + L"\\");
        x.right.push_back(L"D:\\Right " + std::to_wstring(i) + L"\\");
    }
    // Above the 22 left and 21 right paths now present, and set before Setup runs again.
    x.f.HistoryCount = 30;
    x.f.Setup(x.pair);
    ShowModalAnd(x.f, [&] {
        for (TComboBox* combo : {&x.f.cmbPathL, &x.f.cmbPathR}) {
            // The list is opened first, so that its real dropped height is measured.
            SendMessageW(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
            COMBOBOXINFO info{};
            // GetComboBoxInfo fails unless the structure's size is filled in.
            info.cbSize = sizeof(info);
            ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
            RECT list{};
            GetClientRect(info.hwndList, &list);
            const int item = static_cast<int>(SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
            ASSERT_GT(item, 0);
            // Whole rows only: with rows of 16 pixels, a height from 192 to 207 counts as 12.
            EXPECT_EQ((list.bottom - list.top) / item, 12);
            SendMessageW(combo->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
        }
        ClickButton(x.f.btnCancel);
    });
}

TEST(EditPair, BrowsingStartsAtTheExpandedPathAndTakesTheChosenFolder) {
    TEditPairFixture x;
    TBrowsingDialogs dialogs;
    SetEnvironmentVariableW(L"ZANT_EDIT_ROOT", L"C:\\Root");
    ShowModalAnd(x.f, [&] {
        // The outer spaces must go and the variable must be expanded before browsing starts, and
        // the folder gets a closing backslash: C:\Root\Sub\.
        x.Type(x.f.cmbPathL, L" %ZANT_EDIT_ROOT%\\Sub ");
        // A folder name all in capitals is rewritten as Program files, while Zant in mixed case
        // stays. The result also gets a trailing backslash.
        dialogs.Chosen = L"C:\\PROGRAM FILES\\Zant";
        x.f.btnBrowseL.Click();
        EXPECT_EQ(dialogs.Title, L"Locate directory:");
        EXPECT_EQ(dialogs.StartedIn, L"C:\\Root\\Sub\\");
        EXPECT_EQ(x.f.cmbPathL.Text(), L"C:\\Program files\\Zant\\");
        EXPECT_EQ(x.f.lblLeft.Caption(), L"C:\\Program files\\Zant\\");
        // A cancelled browse leaves the path.
        dialogs.Chosen.clear();
        // An empty choice stands for Cancel, so the right path has to keep the text from Setup.
        x.f.btnBrowseR.Click();
        EXPECT_EQ(x.f.cmbPathR.Text(), L"D:\\Backup");
        ClickButton(x.f.btnCancel);
    });
    // Removes the variable from the process, so later tests do not find it.
    SetEnvironmentVariableW(L"ZANT_EDIT_ROOT", nullptr);
}

}  // namespace
