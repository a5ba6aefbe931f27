/*
 * Checks the helpers the dialogs share for placing message boxes, setting window icons and
 * painting list items, using real windows and a real bitmap. A message box blocks its caller, so a
 * timer callback finds it from inside its own message loop, notes its rectangle in a global and
 * answers it. The icon tests watch whether a form has its window yet, and what the window reports
 * once it is shown. Where a test changes the shared DialogEnv, it saves the old values first and
 * puts them back at its end.
 */
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A timer callback gets no pointer of the caller's, so the rectangle travels through this global.
// It is emptied before each box, and a box that was never found leaves a width of zero.
RECT GBoxRect{};

// Runs on the thread that called MessageBoxW, because the box's own loop dispatches the timer
// messages. The posted WM_COMMAND acts like a press of the No button, which is why the boxes must
// have one.
void CALLBACK CloseTheBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Placed box");
    if (!box) return;  // not up yet: the timer comes again
    // The timer was set without a window, so it is stopped by the id the system gave it. Without
    // this it would go on firing every 20 ms.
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
            // The placer lives for this block only. It has to be there before the box opens and
            // gone before the next one, or it could still act on the box shown without a placer at
            // the end.
            TMessageBoxPlacer placer(host.Handle(), c.centre ? host.Handle() : nullptr, c.left, c.top);
            answer = MessageBoxW(host.Handle(), L"Where am I?", L"Placed box", MB_YESNO | MB_ICONQUESTION);
        }
        // Needed when the box ended without the callback having found it; otherwise the timer is
        // already gone.
        KillTimer(nullptr, timer);
        EXPECT_EQ(answer, IDNO);
        EXPECT_EQ(GBoxRect.top, c.top);
        const int width = GBoxRect.right - GBoxRect.left;
        ASSERT_GT(width, 0);
        if (c.centre) {
            RECT h;
            GetWindowRect(host.Handle(), &h);
            // The sums are twice the centres, so a difference of 1 is half a pixel, which an odd
            // width makes unavoidable. A host from 150 to 570 has the sum 720; a box 301 wide from
            // 210 to 511 has 721 and passes.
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
    // 90 is the top given to the last placed box, so a placement that outlived its placer would
    // show up here.
    EXPECT_NE(GBoxRect.top, 90);
    host.Hide();
}

// A dialog made at the program's start gets its icon without its window being made then; the icon is
// there once the dialog shows, and a dialog that has its window takes it at once.
TEST(WindowIcon, WaitsForTheFirstShowingWhenTheDialogHasNoWindowYet) {
    // A shared system icon: it needs no DestroyIcon, and its handle can be compared directly.
    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    auto shownIcon = [](TForm& f) {
        return reinterpret_cast<HICON>(SendMessageW(f.Handle(), WM_GETICON, ICON_SMALL, 0));
    };
    TForm later;
    bool ownShow = false;
    // The handler is set before SetWindowIcon, which has to keep it and run it as well when it
    // waits for the first showing.
    later.OnShow = [&] { ownShow = true; };
    SetWindowIcon(later, icon);
    // Tested before shownIcon is used, because that calls Handle(), which would itself make the
    // window.
    EXPECT_FALSE(later.HandleAllocated());
    later.Show();
    EXPECT_EQ(shownIcon(later), icon);
    EXPECT_TRUE(ownShow) << "the dialog's own handler still runs";
    later.Hide();

    TForm made;
    // Asking for the handle makes the window without showing it, so the icon must arrive with no
    // OnShow to wait for.
    made.Handle();
    SetWindowIcon(made, icon);
    EXPECT_EQ(shownIcon(made), icon);
}

// An action's icon for a dialog made at the start is made only when the dialog first shows.
TEST(WindowIcon, AnActionsIconIsAskedForWhenTheDialogFirstShows) {
    HICON icon = LoadIconW(nullptr, IDI_WARNING);
    std::vector<std::wstring> asked;
    const auto saved = DialogEnv.ActionIcon;
    DialogEnv.ActionIcon = [&](const std::wstring& name) {
        asked.push_back(name);
        return icon;
    };
    TForm later;
    SetWindowActionIcon(later, L"actInfo");
    EXPECT_TRUE(asked.empty()) << "nothing made while the dialog has no window";
    EXPECT_FALSE(later.HandleAllocated());
    later.Show();
    // Comparing the whole list shows that the icon was asked for once, under the name that was
    // passed in.
    EXPECT_EQ(asked, std::vector<std::wstring>{L"actInfo"});
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(later.Handle(), WM_GETICON, ICON_SMALL, 0)), icon);
    later.Hide();
    DialogEnv.ActionIcon = saved;
}

// The owner-drawn lists of the dialogs draw their items through this one routine: the selected
// item takes the program's focus colours only while its list has the focus.
TEST(FillListItem, FillsTheItemInTheColoursOfItsStateAndFocus) {
    const TColor savedBack = DialogEnv.FocusBackColor, savedText = DialogEnv.FocusTextColor;
    DialogEnv.FocusBackColor = static_cast<TColor>(RGB(0x12, 0x34, 0x56));
    DialogEnv.FocusTextColor = static_cast<TColor>(RGB(0xFE, 0xDC, 0xBA));
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, and 32 bits per pixel keep the
    // colours exact, so GetPixel can be compared for equality.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF outside = RGB(1, 2, 3);
    struct Case {
        UINT state;
        bool focused;
        COLORREF back, text;
    } cases[] = {
        {0, true, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)},
        {ODS_FOCUS, false, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)},
        {ODS_SELECTED, true, RGB(0x12, 0x34, 0x56), RGB(0xFE, 0xDC, 0xBA)},
        {ODS_SELECTED | ODS_FOCUS, false, GetSysColor(COLOR_INACTIVECAPTION), GetSysColor(COLOR_INACTIVECAPTIONTEXT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " focused " << c.focused);
        // The whole bitmap is painted over first, so that no pixel of the previous case can pass
        // for a result of this one.
        SetDCBrushColor(dc, outside);
        const RECT all{0, 0, 20, 10};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        const TListItemColors colors = FillListItem(dc, RECT{2, 3, 12, 8}, c.state, c.focused);
        EXPECT_EQ(colors.Back, c.back);
        EXPECT_EQ(colors.Text, c.text);
        // Right and bottom edges are exclusive: the rectangle 2, 3, 12, 8 covers columns 2 to 11
        // and rows 3 to 7. Pixel (11, 7) is therefore the last one filled, and (12, 7) and (11, 8)
        // lie just outside.
        EXPECT_EQ(GetPixel(dc, 2, 3), c.back);
        EXPECT_EQ(GetPixel(dc, 11, 7), c.back);
        EXPECT_EQ(GetPixel(dc, 12, 7), outside) << "only the item's rectangle is filled";
        EXPECT_EQ(GetPixel(dc, 11, 8), outside);
    }
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DialogEnv.FocusBackColor = savedBack;
    DialogEnv.FocusTextColor = savedText;
}
