/*
 * Checks the text a shortcut is shown as, case by case, and that a menu item reaches its menu by
 * climbing its parents.
 */
#include "ui/ZUI_Menus.h"

#include <gtest/gtest.h>

TEST(ShortCutToText, NamesModifiersInOrderAndTheKey) {
    struct TCase {
        TShortCut Key;
        const wchar_t* Text;
    } cases[] = {
        {0, L""},
        {ShortCut('O', scCtrl), L"Ctrl+O"},
        {ShortCut(VK_F5, scShift | scCtrl), L"Shift+Ctrl+F5"},
        {ShortCut(VK_RETURN, scAlt), L"Alt+Enter"},
        {ShortCut(VK_DELETE, 0), L"Del"},
        {ShortCut('7', scShift | scCtrl | scAlt), L"Shift+Ctrl+Alt+7"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ShortCutToText(c.Key), c.Text) << c.Key;
}

TEST(MenuItem, FindsItsMenuThroughItsParents) {
    TMenu menu;
    TMenuItem& sub = menu.Items().Add().Add();
    EXPECT_EQ(sub.GetParentMenu(), &menu);
    EXPECT_EQ(sub.Parent()->Parent(), &menu.Items());
    // An item made on its own has no parents to climb, so the lookup ends in null.
    TMenuItem free;
    EXPECT_EQ(free.GetParentMenu(), nullptr);
}
