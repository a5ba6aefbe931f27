// The "open with" editor driven through its controls: a new entry and an edited one, each thing
// the list refuses and the control it points to, taking over a shortcut another entry has,
// the placeholder labels, browsing for the program, and closing while Windows ends the session.
#include "core/ZANT_unit_OpenWith.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "ui/ZUI_Menus.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

const int32_t kAlt1 = ShortCut('1', scAlt), kAlt3 = ShortCut('3', scAlt);

// Runs act from the form's modal loop once the messages waiting now were handled (the close
// query of a pressed button among them).
void Later(TForm& form, std::function<void()> act) {
    static std::function<void()> pending;
    pending = std::move(act);
    SetTimer(form.Handle(), 0x0A0A, 30, [](HWND w, UINT, UINT_PTR id, DWORD) {
        KillTimer(w, id);
        std::function<void()> run = std::move(pending);
        run();
    });
}

// Answers the open-file dialog with a chosen file, remembering where it was to start.
class TOpenFileDialogs : public TAnsweringDialogs {
public:
    std::wstring Chosen;
    TFileDialogRequest Asked;
    int Opened = 0;
    bool OpenFile(TFileDialogRequest& request) override {
        ++Opened;
        Asked = request;
        if (Chosen.empty()) return false;
        request.FileName = Chosen;
        return true;
    }
};

class AddOpenWith : public ::testing::Test {
protected:
    TOpenWith list;
    Tform_AddOpenWith f;
    bool ending = false;
    void SetUp() override {
        ASSERT_EQ(list.Add(L"Viewer", L"C:\\Tools\\view.exe", kAlt1, L"%PFL"), owValid);
        ASSERT_EQ(list.Add(L"Diff", L"diff.exe", 0, L"%PFL %PFR"), owValid);
        f.List = [this] { return &list; };
        f.SessionEnding = &ending;
    }
    void Fill(const std::wstring& desc, const std::wstring& app, const std::wstring& params, int shortcutItem = 0) {
        f.edtDescription.SetText(desc);
        f.edtApplication.SetText(app);
        f.edtParameters.SetText(params);
        f.cmbShortcut.SetItemIndex(shortcutItem);
    }
    // Presses OK; `then` runs once the window has answered it, with the window still open.
    void PressOkThen(std::function<void()> then) {
        Press(f, f.btnOk);
        Later(f, std::move(then));
    }
    // Another program on the display may take the foreground at any time; the form then keeps
    // the child that had the focus and gives it back when it is active again.
    HWND Focused() const { return GetFocus() ? GetFocus() : f.FocusKept(); }
};

TEST_F(AddOpenWith, SetupPreparesANewEntryOrTheEntryToEdit) {
    f.Setup(-1);
    ShowModalAnd(f, [&] {
        EXPECT_EQ(f.Caption(), L"Add application command line");
        EXPECT_TRUE(f.edtDescription.Text().empty());
        EXPECT_TRUE(f.edtApplication.Text().empty());
        EXPECT_TRUE(f.edtParameters.Text().empty());
        EXPECT_EQ(f.cmbShortcut.ItemIndex(), 0);
        EXPECT_EQ(Focused(), f.edtDescription.Handle());
        // "(None)", then Alt with each digit, each item with its shortcut.
        ASSERT_EQ(f.cmbShortcut.Items().size(), 11u);
        EXPECT_EQ(f.cmbShortcut.Items()[0], L"(None)");
        EXPECT_EQ(f.cmbShortcut.Items()[1], L" Alt+0");
        EXPECT_EQ(f.cmbShortcut.Items()[10], L" Alt+9");
        EXPECT_EQ(f.ShortcutChoices()[2], kAlt1);
        ExpectTidy(f, "add open with");
        CaptureDialog(f, L"add_open_with");
        Press(f, f.btnCancel);
    });

    f.Setup(0);
    ShowModalAnd(f, [&] {
        EXPECT_EQ(f.Caption(), L"Edit application command line");
        EXPECT_EQ(f.edtDescription.Text(), L"Viewer");
        EXPECT_EQ(f.edtApplication.Text(), L"C:\\Tools\\view.exe");
        EXPECT_EQ(f.edtParameters.Text(), L"%PFL");
        EXPECT_EQ(f.cmbShortcut.ItemIndex(), 2);
        EXPECT_EQ(f.SelectedShortcut(), kAlt1);
        Press(f, f.btnCancel);
    });
    // An entry without a shortcut shows "(None)", whatever was chosen before; so does one whose
    // stored shortcut is none of the box's (a hand-edited settings file).
    f.cmbShortcut.SetItemIndex(5);
    f.Setup(1);
    EXPECT_EQ(f.cmbShortcut.ItemIndex(), 0);
    ASSERT_EQ(list.Add(L"Editor", L"ed.exe", ShortCut(VK_F9, scCtrl), L"%PFL"), owValid);
    f.cmbShortcut.SetItemIndex(5);
    f.Setup(2);
    EXPECT_EQ(f.cmbShortcut.ItemIndex(), 0);
}

TEST_F(AddOpenWith, ANewEntryIsAddedAndAnEditedOneReplaced) {
    f.Setup(-1);
    EXPECT_EQ(ShowModalAnd(f, [&] {
                  Fill(L"  Editor ", L" ed.exe ", L" %pfs ", 4);
                  Press(f, f.btnOk);
              }),
              mrOk);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Description(2), L"Editor");
    EXPECT_EQ(list.ApplicationPath(2), L"ed.exe");
    EXPECT_EQ(list.Parameters(2), L"%pfs");
    EXPECT_EQ(list.Shortcut(2), kAlt3);

    // The entry keeps its own shortcut while it is edited: no question.
    TAnsweringDialogs boxes;
    f.Setup(0);
    EXPECT_EQ(ShowModalAnd(f, [&] {
                  f.edtParameters.SetText(L"/compare %PFL %PFR");
                  Press(f, f.btnOk);
              }),
              mrOk);
    EXPECT_TRUE(boxes.Asked.empty());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Description(0), L"Viewer");
    EXPECT_EQ(list.Parameters(0), L"/compare %PFL %PFR");
    EXPECT_EQ(list.Shortcut(0), kAlt1);

    // Cancel leaves the list as it was.
    f.Setup(1);
    EXPECT_EQ(ShowModalAnd(f, [&] {
                  f.edtDescription.SetText(L"Other");
                  Press(f, f.btnCancel);
              }),
              mrCancel);
    EXPECT_EQ(list.Description(1), L"Diff");
}

TEST_F(AddOpenWith, EachRefusalIsToldAndPointsAtTheFieldToMend) {
    struct TCase {
        const wchar_t *Desc, *App, *Params;
        TControl* Focus;
        const char* Caption;
        const char* Text;
    };
    const TCase cases[] = {
        {L"   ", L"x.exe", L"%PFL", &f.edtDescription, "Warning: empty field",
         "You should set a description of application"},
        {L"X", L"", L"%PFL", &f.edtApplication, "Warning: empty field",
         "You must set an application."},
        {L"X", L"x.exe", L" ", &f.edtParameters, "Warning: empty field",
         "You should set command line parameters for the application.\r\nYou can use following keys %PFL, %PFR, "
         "%PFS."},
        {L"X", L"x.exe", L"-v", &f.edtParameters, "Warning: incorrect field",
         "Parameters for the application must contain file(s) from a comparison table.\r\nYou can use following "
         "keys %PFL, %PFR, %PFS."},
        {L"X", L"x.exe", L"%PFS %pfl", &f.edtParameters, "Warning: incorrect field",
         "Parameters line can not contain both %PFS and %PFL or %PFR at the same time."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TAnsweringDialogs boxes;
        f.Setup(-1);
        HWND focus = nullptr;
        bool open = false;
        EXPECT_EQ(ShowModalAnd(f, [&] {
                      Fill(c.Desc, c.App, c.Params);
                      PressOkThen([&] {
                          focus = Focused();
                          open = IsWindowVisible(f.Handle()) != FALSE;
                          Press(f, f.btnCancel);
                      });
                  }),
                  mrCancel);
        EXPECT_TRUE(open);
        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(Narrow(boxes.Asked[0].Caption), c.Caption);
        EXPECT_EQ(Narrow(boxes.Asked[0].Text), c.Text);
        EXPECT_EQ(boxes.Asked[0].Flags & 0x0F, static_cast<UINT>(MB_OK));
        EXPECT_EQ(focus, c.Focus->Handle());
        EXPECT_EQ(list.Count(), 2);
    }
}

TEST_F(AddOpenWith, TakingAnotherEntrysShortcutAsksAndMovesItOnYes) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        TAnsweringDialogs boxes;
        boxes.Answers = {answer};
        f.Setup(-1);
        HWND focus = nullptr;
        const int result = ShowModalAnd(f, [&] {
            Fill(L"Second viewer", L"v2.exe", L"%PFR", 2);
            PressOkThen([&] {
                focus = Focused();
                if (IsWindowVisible(f.Handle())) Press(f, f.btnCancel);
            });
        });
        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(Narrow(boxes.Asked[0].Caption), "Duplicate shortcut");
        EXPECT_EQ(Narrow(boxes.Asked[0].Text),
                  "The shortcut 'Alt+1' is already used by another command.\r\n Do you really want to set this "
                  "shortcut?");
        EXPECT_EQ(boxes.Asked[0].Flags & 0x0F, static_cast<UINT>(MB_YESNO));
        if (answer == IDNO) {
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(focus, f.cmbShortcut.Handle());
            EXPECT_EQ(list.Count(), 2);
            EXPECT_EQ(list.Shortcut(0), kAlt1);
        } else {
            EXPECT_EQ(result, mrOk);
            ASSERT_EQ(list.Count(), 3);
            EXPECT_EQ(list.Shortcut(0), 0) << "the first entry gave its shortcut away";
            EXPECT_EQ(list.Shortcut(2), kAlt1);
        }
    }
}

TEST_F(AddOpenWith, PlaceholderLabelsAppendToTheParameters) {
    f.Setup(-1);
    ShowModalAnd(f, [&] {
        auto click = [](TControl& label) {
            SendMessageW(label.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            SendMessageW(label.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        };
        click(f.lblInf_PFL);
        EXPECT_EQ(f.edtParameters.Text(), L"%PFL");
        click(f.lblInf_PFR);
        EXPECT_EQ(f.edtParameters.Text(), L"%PFL %PFR");
        f.edtParameters.SetText(L"-x");
        click(f.lblInf_PFS);
        EXPECT_EQ(f.edtParameters.Text(), L"-x %PFS");
        // The caret after the text, nothing selected.
        DWORD start = 0, end = 0;
        SendMessageW(f.edtParameters.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 7u);
        EXPECT_EQ(end, 7u);
        EXPECT_EQ(Focused(), f.edtParameters.Handle());
        Press(f, f.btnCancel);
    });
}

TEST_F(AddOpenWith, BrowsingFillsTheProgramAndAnEmptyDescription) {
    TOpenFileDialogs dialogs;
    SetEnvironmentVariableW(L"ZANT_OW_TOOLS", L"C:\\Tools");
    f.Setup(-1);
    ShowModalAnd(f, [&] {
        // Cancelled: nothing changes.
        f.edtApplication.SetText(L"%ZANT_OW_TOOLS%\\old.exe");
        SendMessageW(f.btnBrowse.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(dialogs.Opened, 1);
        EXPECT_EQ(dialogs.Asked.InitialDir, L"C:\\Tools\\");
        EXPECT_EQ(dialogs.Asked.Filter, L"Executable files|*.exe");
        EXPECT_EQ(f.edtApplication.Text(), L"%ZANT_OW_TOOLS%\\old.exe");
        EXPECT_TRUE(f.edtDescription.Text().empty());

        // A name in capitals reads as a name, without its extension.
        dialogs.Chosen = L"C:\\Program Files\\WinMerge\\WINMERGEU.EXE";
        SendMessageW(f.btnBrowse.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(f.edtApplication.Text(), L"C:\\Program Files\\WinMerge\\WINMERGEU.EXE");
        EXPECT_EQ(f.edtDescription.Text(), L"Winmergeu");

        // A description typed before stays; a name in mixed case keeps it.
        dialogs.Chosen = L"C:\\Tools\\Beyond.Compare.exe";
        SendMessageW(f.btnBrowse.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(f.edtDescription.Text(), L"Winmergeu");
        f.edtDescription.SetText(L"");
        SendMessageW(f.btnBrowse.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(f.edtDescription.Text(), L"Beyond.Compare");
        Press(f, f.btnCancel);
    });
    SetEnvironmentVariableW(L"ZANT_OW_TOOLS", nullptr);
}

TEST_F(AddOpenWith, ClosesWithoutCheckingWhileWindowsEndsTheSessionOrWhenTheEntryWentAway) {
    TAnsweringDialogs boxes;
    ending = true;
    f.Setup(-1);
    EXPECT_EQ(ShowModalAnd(f, [&] { Press(f, f.btnOk); }), mrOk);
    EXPECT_TRUE(boxes.Asked.empty());
    EXPECT_EQ(list.Count(), 2);
    ending = false;

    // The entry being edited is no longer in the list: the window stays open, nothing is told.
    f.Setup(1);
    list.Delete(1);
    bool open = false;
    EXPECT_EQ(ShowModalAnd(f, [&] {
                  PressOkThen([&] {
                      open = IsWindowVisible(f.Handle()) != FALSE;
                      Press(f, f.btnCancel);
                  });
              }),
              mrCancel);
    EXPECT_TRUE(open);
    EXPECT_TRUE(boxes.Asked.empty());
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
