// The Copy files dialog: destinations that are or lie inside a compared folder are refused
// however they are written, the sources shown and the result flags, and the history.
#include "dialogs/ZANT_form_CopyTo.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Works on its own copy of the string and passes the length to CharLowerBuffW, so the caller's
// path keeps its letter case. The result is a second spelling of the same path.
std::wstring Lower(std::wstring s) {
    CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Fills in the two figures the dialog's captions show, the number of files and their total size.
// The other fields stay as TCmpStats constructs them.
TCmpStats Selected(int32_t count, uint64_t bytes) {
    TCmpStats s;
    s.SelectedCount = count;
    s.SelectedBytes = bytes;
    return s;
}

// A dialog with two existing roots, a history and a dialog service that answers from a queue. dir
// must stand before left and right, because their initialisers build on it and members are
// initialised in the order they are declared. The history starts empty, so a test that wants a
// proposed destination fills it before Setup.
struct TCopyFixture {
    TTempDir dir{L"copyto"};
    std::wstring left = dir / L"Left\\", right = dir / L"Right\\";
    Tform_CopyTo f;
    std::vector<std::wstring> history;
    TAnsweringDialogs dialogs;
    TCopyFixture() {
        CreateDirectoryW(left.c_str(), nullptr);
        CreateDirectoryW(right.c_str(), nullptr);
        f.History = &history;
    }
};

}  // namespace

TEST(CopyTo, ADestinationInsideAComparedRootIsFoundHoweverItIsWritten) {
    TTempDir dir(L"copyroot");
    const std::wstring left = dir / L"Left\\", right = dir / L"Right\\", outside = dir / L"Out\\";
    // CreateDirectoryW makes just the last folder of a path, so left has to come before its Sub
    // folder in this list.
    for (const std::wstring& d : {left, right, outside, left + L"Sub\\"}) CreateDirectoryW(d.c_str(), nullptr);
    SetEnvironmentVariableW(L"ZANT_COPY_ROOT", StripPathDelim(left).c_str());
    // By its text the link lies in Out, but what is reached through it lies in Left. The two
    // toLeft cases depend on it, so the test stops here if the link cannot be made.
    ASSERT_TRUE(MakeFolderLink(outside + L"toLeft", left));
    // The expected answer is the root as it is spelled in this list, with its closing backslash,
    // and not the spelling used in the destination. StripPathDelim(left), for one, must still give
    // left.
    const std::vector<std::wstring> roots{left, right};
    struct TCase {
        std::wstring Destination, Root;  // Root empty: outside
    } cases[] = {
        {left, left},
        {StripPathDelim(left), left},
        {right + L"New\\Deeper", right},
        {Lower(left) + L"sub", left},
        {L"%ZANT_COPY_ROOT%\\Sub\\", left},
        {L"  %ZANT_COPY_ROOT%  ", left},
        {L"\\\\?\\" + left + L"Sub", left},
        {left + L"Sub\\..\\..\\Right\\x", right},
        {outside + L"toLeft\\Sub", left},       // through a link into the root
        {outside + L"toLeft\\Missing\\", left},  // not made yet, below the link
        {outside, L""},
        {dir / L"Left2\\", L""},  // only begins like a root
        {dir.Path(), L""},        // above the roots
        {L"", L""},
    };
    // Neither the folder nor its parent has to exist: New\Deeper is never created and still
    // belongs to right. Dots are resolved before comparing: from Left\Sub the first .. leads to
    // Left, the second to the temporary folder, and Right\x then lies in right although the text
    // begins with left.
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Destination));
        EXPECT_EQ(CopyDestinationRoot(c.Destination, roots), c.Root);
    }
    // The link is removed while the folder it points to still exists. The variable belongs to the
    // whole process, so it is cleared too, or later tests would see it.
    EXPECT_TRUE(RemoveFolderLink(outside + L"toLeft"));
    SetEnvironmentVariableW(L"ZANT_COPY_ROOT", nullptr);
}

TEST(CopyTo, OkRefusesARootBeforeCreatingAnythingAndAcceptsAFolderOutside) {
    TCopyFixture x;
    x.history = {L"C:\\Old\\"};
    x.f.Setup(false, 1, Selected(2, 2000), Selected(3, 3000), x.left, x.right);
    const std::wstring inside = x.left + L"New\\", outside = x.dir / L"Target\\Deep";
    // The answers are used in order: IDOK closes the refusal, IDYES agrees to create the missing
    // folder.
    x.dialogs.Answers = {IDOK, IDYES};
    const int result = ShowModalAnd(x.f, [&] {
        EXPECT_FALSE(x.f.Source.SingleShown());
        EXPECT_EQ(x.f.Source.chkSourcePathL.Caption(), L"Left side: Copy 2 files, total size: 2,000 bytes");
        EXPECT_EQ(x.f.edtDestination.Text(), L"C:\\Old\\");
        // The refused folder does not exist yet, so this input could raise both the refusal and
        // the question to create it. One entry in Asked shows that the root check comes first and
        // ends the attempt.
        x.f.edtDestination.SetText(inside);
        // Setting the result and calling CloseQuery by hand asks what OK would ask, but at once
        // and with the answer in reach. The dialog stays up, and the same session can go on with a
        // second destination.
        x.f.SetModalResult(mrOk);
        EXPECT_FALSE(x.f.CloseQuery());
        ASSERT_EQ(x.dialogs.Asked.size(), 1u);
        EXPECT_EQ(x.dialogs.Asked[0].Caption, L"Invalid destination folder");
        EXPECT_NE(x.dialogs.Asked[0].Text.find(x.left), std::wstring::npos);
        EXPECT_FALSE(FolderExists(inside));  // refused before the question to create it
        EXPECT_TRUE(x.f.Showing());
        x.f.edtDestination.SetText(outside);
        x.f.rbtSkip.SetChecked(true);
        x.f.chkWithStructure.SetChecked(true);
        x.f.Source.chkSourcePathL.SetChecked(false);
        CaptureDialog(x.f, L"CopyTo");
        // The click is only posted. This function returns first, and the modal loop then handles
        // the click and closes the dialog.
        ClickButton(x.f.btnOk);
    });
    ASSERT_EQ(result, mrOk);
    ASSERT_EQ(x.dialogs.Asked.size(), 2u);
    EXPECT_EQ(x.dialogs.Asked[1].Caption, L"Warning: folder does not exist");
    EXPECT_TRUE(FolderExists(outside));
    // Destination gets a closing backslash, while the history below keeps the text as it was
    // typed, without one.
    EXPECT_EQ(x.f.Destination, outside + L"\\");
    // The left side was unchecked, so the 1 that stands for it in the one-sided cases further down
    // is missing and the 2 for the right side remains. The 4 comes with chkWithStructure, which
    // those cases leave alone.
    EXPECT_EQ(x.f.CopyFlags, 16u | 4u | 2u);
    EXPECT_EQ(x.f.OverwriteMode, 1);
    EXPECT_EQ(x.history, (std::vector<std::wstring>{outside, L"C:\\Old\\"}));
}

// Only the roots the files come from are refused: the other side's root, or a folder in it, is a
// destination like any other.
TEST(CopyTo, OnlyARootTheFilesComeFromIsRefused) {
    TCopyFixture x;
    // This folder has to exist, or accepting it would first ask whether to create it and the count
    // of zero questions below would fail.
    CreateDirectoryW((x.right + L"Sub").c_str(), nullptr);
    struct TCase {
        bool Left, Right;
        std::wstring Destination;
        bool Refused;
    } cases[] = {
        {true, false, x.right, false},
        {true, false, x.right + L"Sub\\", false},
        {true, false, x.left, true},
        {false, true, x.left, false},
        {false, true, x.right + L"Sub\\", true},
        {true, true, x.right, true},
        {true, true, x.left, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Left << c.Right << " " << WideToUtf8(c.Destination));
        // The newest history entry becomes the proposed destination when the dialog opens, so the
        // case needs no typing.
        x.history = {c.Destination};
        x.dialogs.Asked.clear();
        // An accepted case asks nothing and leaves its IDOK unused. Assigning a new queue keeps
        // such leftovers out of the next case.
        x.dialogs.Answers = {IDOK};
        x.f.Setup(false, 1, Selected(2, 2000), Selected(3, 3000), x.left, x.right);
        const int result = ShowModalAnd(x.f, [&] {
            x.f.Source.chkSourcePathL.SetChecked(c.Left);
            x.f.Source.chkSourcePathR.SetChecked(c.Right);
            if (!c.Refused) {
                ClickButton(x.f.btnOk);
                return;
            }
            // A refused dialog would stay open, so the refusal is provoked directly and the result
            // is then set to mrCancel to end the modal loop.
            x.f.SetModalResult(mrOk);
            EXPECT_FALSE(x.f.CloseQuery());
            x.f.SetModalResult(mrCancel);
        });
        EXPECT_EQ(result, c.Refused ? mrCancel : mrOk);
        std::string asked;
        // The captions are collected for the failure message, which then names the unexpected box
        // instead of giving just a number.
        for (const auto& a : x.dialogs.Asked) asked += WideToUtf8(a.Caption) + "; ";
        EXPECT_EQ(x.dialogs.Asked.size(), c.Refused ? 1u : 0u) << asked;
        if (!c.Refused) {
            EXPECT_EQ(x.f.Destination, c.Destination);
        }
    }
}

TEST(CopyTo, ASelectionOnOneSideShowsThatSideAndCopiesFromIt) {
    TCopyFixture x;
    struct TCase {
        bool Single;
        int32_t LeftCount, RightCount;
        const wchar_t* Shown;
        uint32_t Flags;
    } cases[] = {
        {false, 0, 4, L"Right side: Copy 4 files, total size: 40 bytes", 16 | 2},
        {false, 5, 0, L"Left side: Copy 5 files, total size: 50 bytes", 16 | 1},
        {true, 5, 4, L"Left side: Copy 5 files, total size: 50 bytes", 16 | 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Shown));
        x.history = {x.dir / L"Out"};
        // The Out folder is missing in the first case and is created by it. Later cases find it
        // there and need no answer.
        x.dialogs.Answers = {IDYES};
        x.f.Setup(c.Single, 1, Selected(c.LeftCount, c.LeftCount * 10), Selected(c.RightCount, c.RightCount * 10),
                  x.left, x.right);
        const int result = ShowModalAnd(x.f, [&] {
            EXPECT_TRUE(x.f.Source.SingleShown());
            EXPECT_EQ(x.f.Source.lblSourceInfo.Caption(), c.Shown);
            ClickButton(x.f.btnOk);
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(x.f.CopyFlags, c.Flags);
        // No overwrite button is touched in this test, so 4 is what the dialog reports for its
        // initial choice.
        EXPECT_EQ(x.f.OverwriteMode, 4);
    }
}

TEST(CopyTo, OkWaitsForADestinationAndASide) {
    TCopyFixture x;
    x.f.Setup(false, 1, Selected(1, 1), Selected(1, 1), x.left, x.right);
    ShowModalAnd(x.f, [&] {
        EXPECT_FALSE(x.f.btnOk.Enabled());  // no history, no destination
        EXPECT_FALSE(x.f.lbxCopyHistory.Enabled());
        // Blanks alone count as no destination.
        x.f.edtDestination.SetText(L"  ");
        EXPECT_FALSE(x.f.btnOk.Enabled());
        x.f.edtDestination.SetText(x.dir / L"Out");
        EXPECT_TRUE(x.f.btnOk.Enabled());
        // One checked side is enough for OK. The button goes off when both are cleared and comes
        // back with the right side alone.
        x.f.Source.chkSourcePathL.SetChecked(false);
        x.f.Source.chkSourcePathR.SetChecked(false);
        EXPECT_FALSE(x.f.btnOk.Enabled());
        x.f.Source.chkSourcePathR.SetChecked(true);
        EXPECT_TRUE(x.f.btnOk.Enabled());
        ClickButton(x.f.btnCancel);
    });
}

TEST(CopyTo, PathsCutToFitShowTheWholePathOverThem) {
    TCopyFixture x;
    std::wstring deep = x.left;
    // Each level adds 28 characters, or 29 for the numbers 10 and 11, which makes 338 on top of
    // the root. The folders are never created, since the path is only displayed.
    for (int i = 0; i < 12; ++i) deep += L"A rather long folder name " + std::to_wstring(i) + L"\\";
    x.history = {deep, x.right};
    x.f.Setup(false, 1, Selected(1, 1), Selected(1, 1), deep, x.right);
    ShowModalAnd(x.f, [&] {
        EXPECT_EQ(x.f.Source.PathHint(x.f.Source.pnlSourcePathL), deep);
        EXPECT_EQ(x.f.Source.PathHint(x.f.Source.pnlSourcePathR), L"");  // it fits: no hint
        // Hovering the history: the long entry shows itself whole, the short one nothing.
        for (int item : {0, 1, 0}) {
            // The item's rectangle is in the list's client coordinates, as WM_MOUSEMOVE expects,
            // so the point 5 pixels in and halfway down hits that item. Sent messages are handled
            // before SendMessageW returns, and the hint can be read right after. Going back to
            // item 0 shows that the hint is worked out anew after it was empty.
            RECT r{};
            SendMessageW(x.f.lbxCopyHistory.Handle(), LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
            SendMessageW(x.f.lbxCopyHistory.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2));
            EXPECT_EQ(x.f.HistoryHint(), item == 0 ? deep : L"") << item;
        }
        ClickButton(x.f.btnCancel);
    });
}
