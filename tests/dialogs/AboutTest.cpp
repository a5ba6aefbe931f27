/*
 * Shows the window modally and checks it from inside the callback, then leaves by pressing OK. The
 * title test measures the drawn text against the room left in the logo panel at three client
 * widths; the other checks the fixed texts and how the controls lie to each other. Every case
 * builds its own form, so a width set for one does not reach the next.
 */
#include "dialogs/ZANT_form_About.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// What the title may take: the logo panel less the icon and its margins.
int TitleRoom(Tform_About& f) {
    // With a panel of 300, an icon at 10 and 48 wide, the title gets 300 - 30 - 48 = 222 pixels.
    return f.pnlLogo.ClientWidth() - 3 * f.imgProgramIcon.Left() - f.imgProgramIcon.Width();
}

}  // namespace

TEST(About, TheTitleShrinksToTheLogoPanelButNotBelowItsSmallestHeight) {
    struct Case {
        const char* name;
        int clientWidth;  // 0: the window's own
        bool fitsAtLargest, atSmallest;
    } cases[] = {
        {"the window's own width", 0, true, false},
        {"a narrow window", 170, false, false},
        {"too narrow for any height", 70, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tform_About f;
        if (c.clientWidth) f.SetClientSize(c.clientWidth, f.ClientHeight());
        ShowModalAnd(f, [&] {
            // Font heights are negative here, so the sign is turned to compare them as pixel
            // sizes.
            const int height = -f.lblOneShadow.Font().Height();
            EXPECT_EQ(f.lblOneRed.Font().Height(), f.lblOneShadow.Font().Height()) << "both titles alike";
            const std::wstring title = f.lblOneShadow.Caption();
            if (c.fitsAtLargest) {
                EXPECT_EQ(height, Tform_About::KTitleHeight);
            }
            if (c.atSmallest) {
                EXPECT_EQ(height, Tform_About::KMinTitleHeight);
            } else {
                // Checked only above the smallest height, since at that height the text may still
                // be wider than the room.
                EXPECT_LT(TextWidthIn(f.lblOneShadow.Font(), title), TitleRoom(f));
                EXPECT_LE(f.lblOneRed.Left() + f.lblOneRed.Width(), f.pnlLogo.ClientWidth()) << "not cut off";
            }
            if (!c.fitsAtLargest && !c.atSmallest) {
                // The largest height that fits: one pixel more would not.
                TFont larger = f.lblOneShadow.Font();
                // Taking one off a negative height enlarges the font: -20 becomes -21.
                larger.SetHeight(larger.Height() - 1);
                EXPECT_GE(TextWidthIn(larger, title), TitleRoom(f));
            }
            if (c.clientWidth == 0) CaptureDialog(f, L"about");
            ClickButton(f.btnOk);
        });
    }
}

TEST(About, TitleVersionAndButton) {
    Tform_About f;
    ShowModalAnd(f, [&] {
        EXPECT_EQ(f.Caption(), L"About");
        EXPECT_EQ(f.lblOneRed.Caption(), L"Zantwell");
        EXPECT_EQ(f.lblOneShadow.Caption(), L"Zantwell");
        EXPECT_EQ(f.lblVersion.Caption(), L"ver 2018.32.2 build 8");
        EXPECT_EQ(f.btnOk.Caption(), L"&Ok");
        EXPECT_EQ(f.HelpContext(), 690);
        // The shadow lies just below and right of the red title, under it.
        EXPECT_GT(f.lblOneShadow.Left(), f.lblOneRed.Left());
        EXPECT_GT(f.lblOneShadow.Top(), f.lblOneRed.Top());
        bool redFirst = false;
        // GW_CHILD starts at the topmost child and GW_HWNDNEXT goes downwards, so red counts only
        // when met before the shadow.
        for (HWND w = GetWindow(f.pnlLogo.Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w == f.lblOneShadow.Handle()) break;
            if (w == f.lblOneRed.Handle()) redFirst = true;
        }
        EXPECT_TRUE(redFirst) << "the red title is above its shadow";
        // The version may start right at the title's lower edge: with top 10 and height 20, 30
        // passes and 29 fails.
        EXPECT_GT(f.lblVersion.Top(), f.lblOneRed.Top() + f.lblOneRed.Height() - 1);
        EXPECT_LE(f.lblVersion.Top() + f.lblVersion.Height(), f.pnlLogo.ClientHeight());
        EXPECT_LE(f.btnOk.Top() + f.btnOk.Height(), f.pnlButtons.ClientHeight());
        ClickButton(f.btnOk);
    });
}
