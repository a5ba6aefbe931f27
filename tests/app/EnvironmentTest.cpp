#include "app/ZANT_unit_Environment.h"

#include <gtest/gtest.h>

namespace {

// Every id of the catalogue with the action, caption, style and menu it must give; the ids the
// models register and the default lists rely on these.
TEST(ToolCatalogue, EveryIdAndAnUnknownOne) {
    struct TCase {
        int32_t Id;
        const wchar_t* Action;
        const wchar_t* Caption;
        TToolButtonStyle Style;
        const wchar_t* Menu;
    };
    const TCase cases[] = {
        {0, L"", L"Separator", tbsSeparator, L""},
        {2, L"actCompare", L"Compare", tbsButton, L""},
        {3, L"actSubDirs", L"Compare sub", tbsButton, L""},
        {4, L"actContentComparison", L"Content", tbsCheck, L""},
        {5, L"actRefresh", L"Refresh", tbsButton, L""},
        {6, L"actSynchronizePath", L"Same path", tbsButton, L""},
        {7, L"actSetDirPatterns", L"Exclude folders", tbsButton, L""},
        {8, L"actDirectoryBasket", L"Basket", tbsCheck, L""},
        {9, L"actUp", L"Up one level", tbsButton, L""},
        {10, L"actCollapse", L"Collapse", tbsButton, L""},
        {11, L"actOptions", L"Options", tbsButton, L""},
        {21, L"actSynchronize", L"Sync", tbsButton, L""},
        {22, L"actCopyTo", L"Copy to", tbsButton, L""},
        {23, L"actDelete", L"Delete", tbsButton, L""},
        {24, L"actChangeAttributes", L"Change attr", tbsButton, L""},
        {25, L"actApplyFilter", L"Filter", tbsButton, L""},
        {26, L"actComparisonReport", L"Report", tbsButton, L""},
        {27, L"actNavigator", L"Navigator", tbsCheck, L""},
        {28, L"actViewDirPatterns", L"View exclude", tbsButton, L""},
        {29, L"actAutoSizeColumn", L"Autosize", tbsButton, L""},
        {30, L"actSelectAll", L"Select all", tbsButton, L""},
        {31, L"actRefreshTable", L"Refresh", tbsButton, L""},
        {32, L"actOpenWithMenu", L"Open with", tbsDropDown, L"pupOpenWith"},
        {33, L"actLogViewer", L"Log viewer", tbsButton, L""},
        {41, L"actAddPair", L"Add pair", tbsButton, L""},
        {42, L"actEditBasketPair", L"Edit pair", tbsButton, L""},
        {43, L"actDeletePair", L"Delete", tbsButton, L""},
        {44, L"actClearBasket", L"Clear", tbsButton, L""},
        {45, L"actCompareBasket", L"Compare", tbsButton, L""},
        {46, L"actRefreshBasket", L"Refresh", tbsButton, L""},
        {47, L"actSaveGroup", L"Save", tbsButton, L""},
        {48, L"actCopyGroupContents", L"Load", tbsButton, L""},
        {49, L"actRenameGroup", L"Rename", tbsButton, L""},
        {50, L"actDeleteGroup", L"Delete", tbsButton, L""},
        {51, L"actGotoBasketPair", L"Goto pair", tbsButton, L""},
        {52, L"actAddPairSubdirs", L"Add SF", tbsButton, L""},
        {53, L"actSwitchSubdirsSet", L"Switch", tbsButton, L""},
        {54, L"actShowGroups", L"Groups", tbsCheck, L""},
        // Outside the catalogue: the compare button under a caption nobody can miss.
        {1, L"actCompare", L"! Compare !", tbsButton, L""},
        {12, L"actCompare", L"! Compare !", tbsButton, L""},
        {-7, L"actCompare", L"! Compare !", tbsButton, L""},
        {1000000, L"actCompare", L"! Compare !", tbsButton, L""},
    };
    // Stand-ins for the main window's actions and menus: an action is its name, its image the
    // name's length.
    std::vector<std::unique_ptr<std::wstring>> names;
    TPopupMenu* const openWithMenu = reinterpret_cast<TPopupMenu*>(0x1234);
    ToolActionSource.FindAction = [&](const std::wstring& name) {
        names.push_back(std::make_unique<std::wstring>(name));
        return reinterpret_cast<TAction*>(names.back().get());
    };
    ToolActionSource.ImageIndex = [](TAction* a) {
        return static_cast<int32_t>(reinterpret_cast<std::wstring*>(a)->size());
    };
    ToolActionSource.FindMenu = [&](const std::wstring& name) {
        return name == L"pupOpenWith" ? openWithMenu : nullptr;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        std::wstring caption;
        int32_t image = 99;
        TToolButtonStyle style = tbsSeparator;
        TPopupMenu* menu = reinterpret_cast<TPopupMenu*>(1);
        TAction* action = GetToolButtonInfo(c.Id, caption, image, style, menu);
        EXPECT_EQ(caption, c.Caption);
        EXPECT_EQ(style, c.Style);
        EXPECT_EQ(menu, c.Menu[0] ? openWithMenu : nullptr);
        if (c.Action[0]) {
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(*reinterpret_cast<std::wstring*>(action), c.Action);
            EXPECT_EQ(image, static_cast<int32_t>(std::wstring(c.Action).size()));
        } else {
            EXPECT_EQ(action, nullptr);
            EXPECT_EQ(image, -1);
        }
    }
    ToolActionSource = {};
}

}  // namespace

namespace {

// A toolbar as the models see it: records what they ask it to show.
class TRecordingToolBar : public TToolBarLink {
public:
    bool GetShowCaptions() const override { return Show; }
    void SetShowCaptions(bool show) override { Show = show; }
    void SetButtonSize(int, int) override {}
    void RebuildButtons(const std::vector<TToolButtonPlan>& buttons, bool) override {
        Captions.clear();
        for (const TToolButtonPlan& b : buttons) Captions.push_back(b.Info.Caption);
    }
    bool Show = false;
    std::vector<std::wstring> Captions;
};

std::vector<int32_t> CurrentIds(const TTool& tool) {
    std::vector<int32_t> ids;
    for (int i = 0; i < tool.CurrentCount(); ++i) ids.push_back(tool.CurrentId(i));
    return ids;
}

TEST(Environment, ToolbarModelsBindToTheirToolbarsWithDefaultsAndRegisteredIds) {
    TRecordingToolBar trees, table, basket;
    InitEnvironment({nullptr, &trees, &table, &basket});
    struct TCase {
        TTool* Model;
        TRecordingToolBar* Bar;
        std::vector<int32_t> Defaults;
        std::vector<int32_t> Available;  // registered ids not shown, sorted, the separator once
    } cases[] = {
        {ToolTrees.get(), &trees, {2, 3, 0, 4, 0, 5, 6, 0, 7, 0, 8, 0, 11}, {0, 9, 10, 33}},
        {ToolTable.get(), &table, {21, 22, 23, 24, 32, 0, 25, 33, 26, 0, 30, 31, 0, 27}, {0, 28, 29}},
        {ToolBasket.get(), &basket, {41, 52, 53, 42, 43, 44, 0, 51, 45, 21, 46, 0, 47, 49, 50, 48, 0, 54}, {0}},
    };
    for (TCase& c : cases) {
        ASSERT_NE(c.Model, nullptr);
        EXPECT_TRUE(CurrentIds(*c.Model).empty());
        c.Model->ResetToDefault();
        EXPECT_EQ(CurrentIds(*c.Model), c.Defaults);
        c.Model->RebuildAvailable();
        EXPECT_EQ(c.Model->AvailableCount(), static_cast<int>(c.Available.size()));
        for (int32_t id : c.Available) EXPECT_GE(c.Model->IndexOfAvailable(id), 0) << id;
        c.Model->RebuildButtons();
        ASSERT_EQ(c.Bar->Captions.size(), c.Defaults.size());
    }
    EXPECT_EQ(trees.Captions[0], L"Compare");
    EXPECT_EQ(basket.Captions.back(), L"Groups");
}

TEST(Environment, WindowIconsComeFromTheLargeListAboveTwentyFourPixels) {
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HIMAGELIST large = ImageList_Create(32, 32, ILC_COLOR32, 1, 1);
    ActionImagesSmall = small;
    ActionImagesLarge = large;
    const int32_t saved = SmallIconSize;
    for (auto [size, want] : {std::pair{16, small}, {24, small}, {25, large}, {32, large}}) {
        SmallIconSize = size;
        EXPECT_EQ(FormIconImageList(), want) << size;
    }
    SmallIconSize = saved;
    ActionImagesSmall = ActionImagesLarge = nullptr;
    ImageList_Destroy(small);
    ImageList_Destroy(large);
}

}  // namespace
