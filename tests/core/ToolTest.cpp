/*
 * Checks the model behind a customizable toolbar, which keeps a list of shown command ids and a
 * list of those still available. The model asks Catalogue for the data of an id and hands finished
 * button plans to the toolbar, here a fake that records them. Ids move between the lists with
 * MoveToCurrent and MoveToAvailable. The separator, id 0, is special: it can be shown many times
 * and stays available. The available list is empty until RebuildAvailable or ResetToDefault fills
 * it.
 */
#include "core/ZANT_unit_Tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for a toolbar control and records what the model asks of it.
class TFakeToolBar : public TToolBarLink {
public:
    bool Captions = true;
    int Width = 0, Height = 0;
    int Rebuilds = 0;
    std::vector<TToolButtonPlan> Buttons;
    bool AutoSize = true;

    bool GetShowCaptions() const override { return Captions; }
    void SetShowCaptions(bool show) override { Captions = show; }
    void SetButtonSize(int w, int h) override { Width = w; Height = h; }
    void RebuildButtons(const std::vector<TToolButtonPlan>& buttons, bool autoSize) override {
        ++Rebuilds;
        // Copied, since the list passed in need not outlive the call.
        Buttons = buttons;
        AutoSize = autoSize;
    }
};

// Addresses that point to nothing. The tests only compare them, so they must never be
// dereferenced.
TAction* const FakeAction = reinterpret_cast<TAction*>(0x1000);
TPopupMenu* const FakeMenu = reinterpret_cast<TPopupMenu*>(0x2000);

// Id 0 separator, 2 a plain button, 3 a check button, 4 a drop-down, 5 a button without an action.
TToolButtonInfo Catalogue(int32_t id) {
    TToolButtonInfo info;
    // Caption and ActionCaption start with different words, so a test can tell which of the two
    // was used. Unlisted ids such as 9 become plain buttons with an action.
    info.Caption = L"short" + std::to_wstring(id);
    switch (id) {
        // Returns early, so the separator has no action and keeps image -1, not the 0 that id * 10
        // would give.
        case 0: info.Style = tbsSeparator; info.ImageIndex = -1; return info;
        case 3: info.Style = tbsCheck; break;
        case 4: info.Style = tbsDropDown; info.DropDownMenu = FakeMenu; break;
        default: break;
    }
    info.ImageIndex = id * 10;
    if (id != 5) {
        info.Action = FakeAction;
        info.ActionCaption = L"action" + std::to_wstring(id);
    }
    return info;
}

// Recovers the ids from the captions, so "action4" gives 4 and "short0" gives 0. This works only
// while each caption from Catalogue ends in its id.
std::vector<int32_t> Available(TTool& t) {
    std::vector<int32_t> ids;
    for (int i = 0; i < t.AvailableCount(); ++i) {
        int32_t image;
        std::wstring caption = t.AvailableCaption(i, image);
        // Captions tell the ids apart: the number after the word.
        ids.push_back(std::stoi(caption.substr(caption.find_first_of(L"0123456789"))));
    }
    return ids;
}

std::vector<int32_t> Current(const TTool& t) {
    std::vector<int32_t> ids;
    for (int i = 0; i < t.CurrentCount(); ++i) ids.push_back(t.CurrentId(i));
    return ids;
}

class ToolModel : public testing::Test {
protected:
    ToolModel() : Tool(Bar, Catalogue) {
        // Registered out of order, so that the sorting of the available list can be seen.
        for (int32_t id : {0, 5, 2, 3, 4, 9}) Tool.RegisterCommand(id);
        for (int32_t id : {2, 0, 3}) Tool.AddDefault(id);
    }
    // Must stand before Tool: members are built in this order, and the constructor of Tool already
    // asks the toolbar whether it shows captions.
    TFakeToolBar Bar;
    TTool Tool;
};

TEST_F(ToolModel, AvailableHoldsTheSeparatorOnceAndTheUnshownIdsSorted) {
    Tool.AddCurrent(9);
    Tool.AddCurrent(2);
    Tool.RebuildAvailable();
    // 2 and 9 are shown and so left out, which puts 4 at index 2.
    EXPECT_EQ(Available(Tool), (std::vector<int32_t>{0, 3, 4, 5}));
    EXPECT_EQ(Tool.IndexOfAvailable(4), 2);
    EXPECT_EQ(Tool.IndexOfAvailable(9), -1);
    EXPECT_TRUE(Tool.IsCurrent(9));
    EXPECT_FALSE(Tool.IsCurrent(4));
}

TEST_F(ToolModel, SeparatorStaysAvailableWhenAddedAndVanishesWhenRemoved) {
    Tool.RebuildAvailable();
    ASSERT_EQ(Available(Tool), (std::vector<int32_t>{0, 2, 3, 4, 5, 9}));

    // The second argument is the target position, where -1 appends, and the result is the position
    // taken. The separator can be moved twice because it never leaves the available list.
    EXPECT_EQ(Tool.MoveToCurrent(Tool.IndexOfAvailable(0), -1), 0);
    EXPECT_EQ(Tool.MoveToCurrent(Tool.IndexOfAvailable(0), -1), 1);
    // Inserted before the second separator, which moves up to index 2.
    EXPECT_EQ(Tool.MoveToCurrent(Tool.IndexOfAvailable(4), 1), 1);
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{0, 4, 0}));
    EXPECT_EQ(Available(Tool), (std::vector<int32_t>{0, 2, 3, 5, 9}));

    // Back again: the separator is dropped, the command returns to its sorted place.
    EXPECT_EQ(Tool.MoveToAvailable(2, -1), 0);
    EXPECT_EQ(Available(Tool), (std::vector<int32_t>{0, 2, 3, 5, 9}));
    // The command goes to its sorted place between 3 and 5, which is index 3.
    EXPECT_EQ(Tool.MoveToAvailable(1, -1), 3);
    EXPECT_EQ(Available(Tool), (std::vector<int32_t>{0, 2, 3, 4, 5, 9}));
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{0}));
}

TEST_F(ToolModel, OutOfRangeIndexesChangeNothing) {
    for (int32_t id : {2, 3, 4}) Tool.AddCurrent(id);
    Tool.RebuildAvailable();
    const std::vector<int32_t> avail = Available(Tool), cur = Current(Tool);

    // With a bad source index the target index comes back unchanged, here 1, then 7, 2 and -1.
    EXPECT_EQ(Tool.MoveToCurrent(-1, 1), 1);
    EXPECT_EQ(Tool.MoveToCurrent(Tool.AvailableCount(), 7), 7);
    EXPECT_EQ(Tool.MoveToAvailable(-1, 2), 2);
    EXPECT_EQ(Tool.MoveToAvailable(3, -1), -1);
    // Three ids are shown, so 3 is the first index out of range. One bad index is enough to stop
    // an exchange or a move.
    Tool.ExchangeCurrent(0, 3);
    Tool.MoveCurrent(-1, 0);
    Tool.MoveCurrent(0, 3);
    EXPECT_EQ(Available(Tool), avail);
    EXPECT_EQ(Current(Tool), cur);
    EXPECT_EQ(Tool.CurrentId(-1), -1);
    EXPECT_EQ(Tool.CurrentId(3), -1);

    // A current index past the end appends.
    EXPECT_EQ(Tool.MoveToCurrent(0, 99), 3);
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{2, 3, 4, 0}));
}

TEST_F(ToolModel, ReorderingTheCurrentList) {
    for (int32_t id : {2, 3, 4, 5}) Tool.AddCurrent(id);
    Tool.ExchangeCurrent(0, 3);
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{5, 3, 4, 2}));
    // Takes the id out and puts it in at the target, while the ids between move up: 5 3 4 2
    // becomes 3 4 5 2. An exchange would have given 4 3 5 2.
    Tool.MoveCurrent(0, 2);
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{3, 4, 5, 2}));
    Tool.MoveCurrent(3, 0);
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{2, 3, 4, 5}));
}

TEST_F(ToolModel, CaptionsPreferTheActionAndOutOfRangeGivesQuestionMarks) {
    for (int32_t id : {2, 5, 0}) Tool.AddCurrent(id);
    struct Case { int index; std::wstring caption; int32_t image; };
    // Id 5 has no action and falls back on its own caption, as does the separator.
    const Case cases[] = {
        {0, L"action2", 20}, {1, L"short5", 50}, {2, L"short0", -1}, {-1, L"??", -1}, {3, L"??", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A start value that no case expects, so the test sees that the image is written for bad
        // indexes too.
        int32_t image = 1234;
        EXPECT_EQ(Tool.CurrentCaption(c.index, image), c.caption);
        EXPECT_EQ(image, c.image);
    }
    int32_t image = 1234;
    EXPECT_EQ(Tool.AvailableCaption(0, image), L"??");  // nothing available before a rebuild
    EXPECT_EQ(image, -1);
}

TEST_F(ToolModel, ResetBuildsTheDefaultButtons) {
    Tool.AddCurrent(9);
    Tool.ResetToDefault();
    EXPECT_EQ(Current(Tool), (std::vector<int32_t>{2, 0, 3}));
    // 9 is no longer shown and is back here, so the reset refills this list without a call to
    // RebuildAvailable.
    EXPECT_EQ(Available(Tool), (std::vector<int32_t>{0, 4, 5, 9}));
    // The toolbar is rebuilt once for the whole reset, not once per id.
    ASSERT_EQ(Bar.Rebuilds, 1);
    ASSERT_EQ(Bar.Buttons.size(), 3u);
    EXPECT_TRUE(Bar.AutoSize);
    EXPECT_EQ(Bar.Buttons[0].Info.Action, FakeAction);
    EXPECT_EQ(Bar.Buttons[0].Info.Caption, L"short2");
    EXPECT_EQ(Bar.Buttons[0].Info.ImageIndex, 20);
    EXPECT_EQ(Bar.Buttons[1].Info.Style, tbsSeparator);
    EXPECT_EQ(Bar.Buttons[2].Info.Style, tbsCheck);
}

TEST_F(ToolModel, ButtonSizing) {
    struct Case { std::vector<int32_t> ids; bool toolbarAutoSize; std::vector<bool> autoSize; std::vector<int> width; };
    // A separator is 8 wide without sizing itself, and a drop-down does not size itself either but
    // keeps width 0. The toolbar sizes itself as soon as one button is no separator, so {0, 4}
    // gives true although neither of its buttons does.
    const Case cases[] = {
        {{}, false, {}, {}},
        {{0, 0}, false, {false, false}, {8, 8}},
        {{0, 4}, true, {false, false}, {8, 0}},
        {{2, 3, 0, 5}, true, {true, true, false, true}, {0, 0, 8, 0}},
    };
    for (const Case& c : cases) {
        TFakeToolBar bar;
        // A new model for each case, because the ids added before would still be in its list. The
        // ids are not registered here: showing them needs only the catalogue.
        TTool tool(bar, Catalogue);
        for (int32_t id : c.ids) tool.AddCurrent(id);
        tool.RebuildButtons();
        SCOPED_TRACE(testing::Message() << "buttons " << c.ids.size());
        EXPECT_EQ(bar.AutoSize, c.toolbarAutoSize);
        ASSERT_EQ(bar.Buttons.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(bar.Buttons[i].AutoSize, c.autoSize[i]) << i;
            EXPECT_EQ(bar.Buttons[i].Width, c.width[i]) << i;
        }
    }
    TFakeToolBar bar;
    TTool tool(bar, Catalogue);
    tool.AddCurrent(4);
    tool.RebuildButtons();
    EXPECT_EQ(bar.Buttons[0].Info.DropDownMenu, FakeMenu);
}

TEST_F(ToolModel, ShowCaptionsFollowsTheToolbar) {
    EXPECT_TRUE(Tool.ShowCaptions);  // taken from the toolbar at creation
    Tool.SetShowCaptions(false);
    EXPECT_FALSE(Tool.ShowCaptions);
    EXPECT_FALSE(Bar.Captions);
    // The fake starts at 0 by 0, so this shows that SetShowCaptions also sets the button size.
    EXPECT_EQ(Bar.Width, 2);
    EXPECT_EQ(Bar.Height, 2);
    TFakeToolBar plain;
    plain.Captions = false;
    EXPECT_FALSE(TTool(plain, Catalogue).ShowCaptions);
}

}  // namespace
