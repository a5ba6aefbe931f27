#include "dialogs/ZANT_unit_DialogEnv.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

RECT GBoxRect{};

void CALLBACK CloseTheBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Placed box");
    if (!box) return;  // not up yet: the timer comes again
    KillTimer(nullptr, id);
    GetWindowRect(box, &GBoxRect);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
}

}  // namespace

TEST(MessageBoxPlacer, PutsTheBoxCentredOverTheWindowAtTheGivenTop) {
    TForm host;
    host.SetBounds(150, 120, 420, 300);
    host.Show();
    struct Case {
        bool centre;
        int left, top;
    } cases[] = {{true, 0, 200}, {false, 60, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        GBoxRect = {};
        UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseTheBox);
        int answer;
        {
            TMessageBoxPlacer placer(host.Handle(), c.centre ? host.Handle() : nullptr, c.left, c.top);
            answer = MessageBoxW(host.Handle(), L"Where am I?", L"Placed box", MB_YESNO | MB_ICONQUESTION);
        }
        KillTimer(nullptr, timer);
        EXPECT_EQ(answer, IDNO);
        EXPECT_EQ(GBoxRect.top, c.top);
        const int width = GBoxRect.right - GBoxRect.left;
        ASSERT_GT(width, 0);
        if (c.centre) {
            RECT h;
            GetWindowRect(host.Handle(), &h);
            EXPECT_LE(std::abs((GBoxRect.left + GBoxRect.right) - (h.left + h.right)), 1);
        } else {
            EXPECT_EQ(GBoxRect.left, c.left);
        }
    }
    // Without a placer the box goes where the system puts it.
    GBoxRect = {};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseTheBox);
    MessageBoxW(host.Handle(), L"Where am I?", L"Placed box", MB_YESNO);
    KillTimer(nullptr, timer);
    EXPECT_NE(GBoxRect.top, 90);
    host.Hide();
}

// A dialog made at the program's start gets its icon without its window being made then; the icon is
// there once the dialog shows, and a dialog that has its window takes it at once.
TEST(WindowIcon, WaitsForTheFirstShowingWhenTheDialogHasNoWindowYet) {
    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    auto shownIcon = [](TForm& f) {
        return reinterpret_cast<HICON>(SendMessageW(f.Handle(), WM_GETICON, ICON_SMALL, 0));
    };
    TForm later;
    bool ownShow = false;
    later.OnShow = [&] { ownShow = true; };
    SetWindowIcon(later, icon);
    EXPECT_FALSE(later.HandleAllocated());
    later.Show();
    EXPECT_EQ(shownIcon(later), icon);
    EXPECT_TRUE(ownShow) << "the dialog's own handler still runs";
    later.Hide();

    TForm made;
    made.Handle();
    SetWindowIcon(made, icon);
    EXPECT_EQ(shownIcon(made), icon);
}
