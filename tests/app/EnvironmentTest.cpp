#include "app/ZANT_unit_Environment.h"

#include <gtest/gtest.h>

namespace {

// Every id of the catalogue with the action, caption, style and menu it must give; the ids the
// models register and the default lists rely on these.
TEST(ToolCatalogue, EveryIdAndAnUnknownOne) {
    // An empty Action means that no action and the image -1 are expected, and an empty Menu means
    // a null menu.
    struct TCase {
        int32_t Id;
        const wchar_t* Action;
        const wchar_t* Caption;
        TToolButtonStyle Style;
        const wchar_t* Menu;
    };
    // Id 0 is the one row without an action, and 32 the one with a menu. The numbering has gaps,
    // so 1 and 12 lie between valid ids and yet must get the same answer as -7 and 1000000: a
    // lookup that checked just the lowest and highest id would not do.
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
    // A made-up address that is compared and not followed by this test, so no real menu is needed.
    TPopupMenu* const openWithMenu = reinterpret_cast<TPopupMenu*>(0x1234);
    // Each name gets its own heap object, and the action pointer is that object's address. The
    // vector may move its elements as it grows, but the strings they point to stay where they are,
    // so pointers handed out earlier remain valid.
    ToolActionSource.FindAction = [&](const std::wstring& name) {
        names.push_back(std::make_unique<std::wstring>(name));
        return reinterpret_cast<TAction*>(names.back().get());
    };
    // Turns the pointer back into the name it really is. For "actCompare" the image is 10, so the
    // expected number follows from the row itself.
    ToolActionSource.ImageIndex = [](TAction* a) {
        return static_cast<int32_t>(reinterpret_cast<std::wstring*>(a)->size());
    };
    ToolActionSource.FindMenu = [&](const std::wstring& name) {
        return name == L"pupOpenWith" ? openWithMenu : nullptr;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        std::wstring caption;
        // The outputs start with values that the call has to replace. No row expects the image 99,
        // the menu address 1 or an empty caption, so an output left unwritten is noticed.
        int32_t image = 99;
        TToolButtonStyle style = tbsSeparator;
        TPopupMenu* menu = reinterpret_cast<TPopupMenu*>(1);
        TAction* action = GetToolButtonInfo(c.Id, caption, image, style, menu);
        EXPECT_EQ(caption, c.Caption);
        EXPECT_EQ(style, c.Style);
        EXPECT_EQ(menu, c.Menu[0] ? openWithMenu : nullptr);
        if (c.Action[0]) {
            // Has to be fatal, because the next line reads the name through this pointer.
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(*reinterpret_cast<std::wstring*>(action), c.Action);
            EXPECT_EQ(image, static_cast<int32_t>(std::wstring(c.Action).size()));
        } else {
            EXPECT_EQ(action, nullptr);
            // The separator must set the image to -1 itself, since there is no action to ask for
            // one.
            EXPECT_EQ(image, -1);
        }
    }
    // Two of the callbacks hold references to local variables of this test, so they are removed
    // before those variables go.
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
    // Each rebuild replaces the former captions, so Captions shows the last rebuild alone and its
    // size is the number of buttons on the bar, separators included.
    void RebuildButtons(const std::vector<TToolButtonPlan>& buttons, bool) override {
        Captions.clear();
        for (const TToolButtonPlan& b : buttons) Captions.push_back(b.Info.Caption);
    }
    // Merely hands back what the model set last; nothing is drawn.
    bool Show = false;
    std::vector<std::wstring> Captions;
};

// Copies the ids a model shows, in their order and with each separator as its own 0, so that a
// whole layout can be compared at once.
std::vector<int32_t> CurrentIds(const TTool& tool) {
    std::vector<int32_t> ids;
    for (int i = 0; i < tool.CurrentCount(); ++i) ids.push_back(tool.CurrentId(i));
    return ids;
}

TEST(Environment, ToolbarModelsBindToTheirToolbarsWithDefaultsAndRegisteredIds) {
    TRecordingToolBar trees, table, basket;
    // The grid comes first in the list and is not needed here. The toolbars follow in the order
    // trees, table, basket, and each model must end up with its own.
    InitEnvironment({nullptr, &trees, &table, &basket});
    // Separators may occur many times in Defaults but stay on offer, so 0 is in every Available
    // list. Any other id is either shown or available: the log viewer, 33, is on the table's bar
    // by default and is therefore available for the trees alone.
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
        // A fresh model shows nothing. The default layout comes with ResetToDefault, not with
        // InitEnvironment.
        EXPECT_TRUE(CurrentIds(*c.Model).empty());
        c.Model->ResetToDefault();
        EXPECT_EQ(CurrentIds(*c.Model), c.Defaults);
        // What is available depends on what is shown, so this follows the reset. The equal count
        // together with a hit for each expected id leaves no room for an extra one.
        c.Model->RebuildAvailable();
        EXPECT_EQ(c.Model->AvailableCount(), static_cast<int>(c.Available.size()));
        for (int32_t id : c.Available) EXPECT_GE(c.Model->IndexOfAvailable(id), 0) << id;
        // The bar must get one plan for each shown id, separators too, which makes 13 for the
        // trees. The assertion also protects the access to the first and last caption after the
        // loop.
        c.Model->RebuildButtons();
        ASSERT_EQ(c.Bar->Captions.size(), c.Defaults.size());
    }
    EXPECT_EQ(trees.Captions[0], L"Compare");
    EXPECT_EQ(basket.Captions.back(), L"Groups");
}

TEST(Environment, WindowIconsComeFromTheLargeListAboveTwentyFourPixels) {
    // Two real lists, so that their handles differ and the result tells which one was taken. The
    // sizes 24 and 25 below are the two sides of the limit.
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
    // The globals let go of the handles before the lists are destroyed, so that no later test
    // draws with a dead one.
    ActionImagesSmall = ActionImagesLarge = nullptr;
    ImageList_Destroy(small);
    ImageList_Destroy(large);
}

}  // namespace

#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"
#include "ui/ZUI_ExtCtrls.h"

namespace {

// Every listed kind of control takes the UI font's name and keeps its own size, style and colour;
// a tree keeps its font whole.
TEST(Environment, ApplySystemFontGivesTheNameAndKeepsEverythingElse) {
    InitEnvironment();
    // Differs from the "Courier New" that each control gets below, so a control named "Tahoma" can
    // have it from the menu font alone.
    MenuFont.SetName(L"Tahoma");
    TForm form;
    // Most controls sit inside the panel or the group box and not directly on the form. One call
    // for the form therefore has to go down through the children.
    TPanel& panel = form.Make<TPanel>();
    TLabel& label = panel.Make<TLabel>();
    TCheckBox& check = panel.Make<TCheckBox>();
    TGroupBox& group = form.Make<TGroupBox>();
    TRadioButton& radio = group.Make<TRadioButton>();
    TEdit& edit = group.Make<TEdit>();
    TMemo& memo = group.Make<TMemo>();
    TBKMBtnEx& button = panel.Make<TBKMBtnEx>();
    TBKMListBox& list = panel.Make<TBKMListBox>();
    TTreeView& tree = panel.Make<TTreeView>();
    TToolBar& bar = panel.Make<TToolBar>();
    TComboBox& combo = panel.Make<TComboBox>();
    TStatusBar& status = form.Make<TStatusBar>();
    TPageControl& pages = form.Make<TPageControl>();
    struct TCase {
        TControl* Control;
        int Size;
        TFontStyles Style;
        TColor Color;
        bool Listed;
    } cases[] = {
        {&panel, 8, 0, clBlack, true},   {&label, 14, fsBold, clRed, true},
        {&check, 9, fsItalic, clBlue, true}, {&group, 11, fsUnderline, clGreen, true},
        {&radio, 12, fsBold | fsItalic, clNavy, true}, {&edit, 16, 0, clGray, true},
        {&memo, 7, fsStrikeOut, clRed, true}, {&button, 13, fsBold, clBlue, true},
        {&list, 10, fsItalic, clGreen, true}, {&tree, 15, fsBold, clRed, false},
        {&bar, 9, fsBold, clNavy, true},        {&combo, 11, 0, clRed, true},
        {&status, 7, 0, clGray, true},          {&pages, 12, fsItalic, clNavy, true},
    };
    // Each control gets a font of its own, set on the control itself, so the checks do not depend
    // on what a child might take over from its parent.
    for (TCase& c : cases) {
        c.Control->Font().SetName(L"Courier New");
        c.Control->Font().SetSize(c.Size);
        c.Control->Font().SetStyle(c.Style);
        c.Control->Font().SetColor(c.Color);
    }
    ApplySystemFont(form);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Size);
        TFont& f = c.Control->Font();
        EXPECT_EQ(f.Name(), c.Listed ? L"Tahoma" : L"Courier New");
        EXPECT_EQ(f.Size(), c.Size);
        EXPECT_EQ(f.Style(), c.Style);
        EXPECT_EQ(f.Color(), c.Color);
    }
}

TEST(Environment, FontStylesAreTheLowFourBits) {
    // The bits are 1 for bold, 2 for italic, 4 for underline and 8 for strike-out. So 6 is italic
    // with underline, 0x18 loses its bit 16 and leaves 8, and -1, with all bits set, gives 15.
    // Going there and back yields the value's low four bits.
    for (auto [value, style] : {std::pair{0, TFontStyles(0)}, {1, TFontStyles(fsBold)}, {6, TFontStyles(fsItalic | fsUnderline)},
                                {15, TFontStyles(fsBold | fsItalic | fsUnderline | fsStrikeOut)}, {0x18, TFontStyles(fsStrikeOut)},
                                {-1, TFontStyles(15)}}) {
        EXPECT_EQ(IntToFontStyle(value), style) << value;
        EXPECT_EQ(FontStyleToInt(IntToFontStyle(value)), value & 15) << value;
    }
}

// Shared objects and flags start as they should, and a second run starts afresh.
TEST(Environment, InitEnvironmentMakesEverythingAfresh) {
    InitEnvironment();
    DirPatternList.push_back(L"x");
    Basket->AddPair(L"C:\\a", L"C:\\b", 0);
    SessionEnding = true;
    // Both start as true, so they are lowered first; otherwise the checks below could not tell a
    // fresh start from values left over. SessionEnding is raised for the same reason.
    RulesChanged = HourShiftChanged = false;
    // Kept for comparing addresses. It is not followed after the second run, which replaces the
    // object.
    TDoRun* first = DoRun;
    InitEnvironment();
    EXPECT_TRUE(DirPatternList.empty());
    EXPECT_EQ(Basket->Count(), 0);
    EXPECT_FALSE(SessionEnding);
    EXPECT_TRUE(RulesChanged);
    EXPECT_TRUE(HourShiftChanged);
    ASSERT_NE(DoRun, nullptr);
    EXPECT_NE(DoRun, first);
    EXPECT_EQ(DoRun->LogHistory, &LogFileHistory);
    // The objects have unrelated types and different owners, so their plain addresses are gathered
    // in one list to be checked for null.
    for (const void* p : {static_cast<const void*>(ScanSet.get()), static_cast<const void*>(ReportSet.get()),
                          static_cast<const void*>(ChangeAttrSet.get()), static_cast<const void*>(OpenWith.get()),
                          static_cast<const void*>(TableFileFilter.get()), static_cast<const void*>(ReportFileFilter.get()),
                          static_cast<const void*>(FavoritesList.get()), static_cast<const void*>(RemoveEmpty.get()),
                          static_cast<const void*>(DesktopFolder.Get()), static_cast<const void*>(SystemImageList)})
        EXPECT_NE(p, nullptr);
    EXPECT_FALSE(WindowsFolder.empty());
    // The link font is the menu font with an underline and blue colour, so its name and height
    // must follow whatever the system's menu font is.
    EXPECT_EQ(LinkFont.Name(), MenuFont.Name());
    EXPECT_EQ(LinkFont.Height(), MenuFont.Height());
    EXPECT_EQ(LinkFont.Style(), fsUnderline);
    EXPECT_EQ(LinkFont.Color(), clBlue);
    EXPECT_TRUE(ButtonNewStyle);

    TBKMBtnEx button(nullptr);
    // Moves the font away from the expected height, so that the match below has to come from
    // SetButtonFont.
    button.Font().SetSize(20);
    SetButtonFont(button);
    EXPECT_EQ(button.Font().Name(), LinkFont.Name());
    EXPECT_EQ(button.Font().Height(), LinkFont.Height());
    EXPECT_EQ(button.NewFont().Style(), fsUnderline);
    EXPECT_TRUE(button.UseNewStyle());

    DoneEnvironment();
    EXPECT_EQ(DoRun, nullptr);
    EXPECT_FALSE(DesktopFolder);
    GridSetRowSelected(1, true);  // no store: nothing to reach, nothing breaks
    EXPECT_FALSE(GridIsRowSelected(1));
    // Later tests in the same process may expect the shared objects, so they are made again.
    InitEnvironment();
}

}  // namespace

#include "tests/engine/StoreFixture.h"

namespace {

// The comparison grid handed to the environment marks rows in the run controller's store and
// steps over its folder header rows.
TEST(Environment, GridCallbacksWorkOnTheCurrentStore) {
    TBKM_DGrid grid(nullptr);
    InitEnvironment({&grid});
    EXPECT_FALSE(GridIsRowSelected(1));  // an empty store answers, and nothing breaks
    GridSetRowSelected(1, true);

    // The left and right trees share the file "a", while "b" and "c" each exist on one side of the
    // folder "Sub". That gives several file rows and at least one folder header to step over.
    auto store = std::make_unique<TScanData>();
    TStoreBuilder b(*store);
    const int l = b.Root(0, 0, L"C:\\L\\"), r = b.Root(0, 1, L"C:\\R\\");
    b.File(l, L"a", 1);
    b.File(r, L"a", 1);
    const int ls = b.Dir(l, L"Sub"), rs = b.Dir(r, L"Sub");
    b.File(ls, L"b", 2);
    b.File(rs, L"c", 3);
    ASSERT_TRUE(b.Finish());
    // The rows are worked out from the finished tree, so this comes after Finish and before
    // RowCount is read.
    ASSERT_EQ(TRowsCall{}.Run(*store), 0u);
    // Taken before the move below. Moving the owner hands over the pointer and leaves the object
    // in place, so the reference stays good.
    TScanData& s = *store;
    DoRun->ScanData = std::move(store);

    const int rows = s.RowCount();
    ASSERT_GE(rows, 4);
    std::vector<int> files, folders;
    // Rows are counted from 1 in the store and in the callbacks.
    for (int row = 1; row <= rows; ++row) {
        EXPECT_EQ(GridIsFolderRow(row), s.IsFolderRow(row)) << row;
        (s.IsFolderRow(row) ? folders : files).push_back(row);
    }
    ASSERT_FALSE(folders.empty());
    ASSERT_GE(files.size(), 2u);

    grid.SetColCount(3);
    // One row more than the store has, because row 0 is the grid's fixed heading. That way a grid
    // row and a store row have the same number, and a click on files[1] needs no conversion.
    grid.SetRowCount(rows + 1);
    grid.SetFixedRows(1);
    grid.MouseClick(files[1], ssLeft);
    // The click goes from the grid through the callbacks into the store, where exactly this one
    // row must be marked.
    for (int row = 1; row <= rows; ++row) EXPECT_EQ(s.GetRowSelected(row), row == files[1]) << row;
    EXPECT_TRUE(GridIsRowSelected(files[1]));

    // Marks the rows outside the given range. The row inside it is still marked from the click, so
    // afterwards every file row is selected; folder headers are exempt from the check.
    GridSetSelectionOutside(files[1], files[1], true);
    for (int row = 1; row <= rows; ++row) EXPECT_TRUE(GridIsRowSelected(row) || s.IsFolderRow(row)) << row;
    GridSetRowSelected(files[0], false);
    EXPECT_FALSE(s.GetRowSelected(files[0]));
}

}  // namespace

namespace {

// What DrawComboItem leaves in a bitmap: the fill colour at a corner and whether any pixel has
// the text colour.
struct TComboPaint {
    COLORREF Corner;
    bool HasText;
    int TopRowOther;  // pixels of the top row that are not the corner's colour
};

// Paints item 0 into a bitmap in memory, so the result does not depend on what is visible on the
// screen. The text colour has to be found exactly, not nearly.
TComboPaint PaintComboItem(HWND combo, UINT state, COLORREF textColor) {
    const int w = 120, h = 20;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap's rows run from top to bottom.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    const RECT rect{0, 0, w, h};
    DrawComboItem(combo, 0, dc, rect, state);
    // GDI may hold drawing calls back in a batch; this finishes them before the pixels are read.
    GdiFlush();
    TComboPaint result{GetPixel(dc, 0, 0), false, 0};
    for (int x = 0; x < w; ++x) result.TopRowOther += GetPixel(dc, x, 0) != result.Corner;
    for (int y = 0; y < h && !result.HasText; ++y)
        for (int x = 0; x < w && !result.HasText; ++x) result.HasText = GetPixel(dc, x, y) == textColor;
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back in first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return result;
}

TEST(Environment, ComboItemsTakeTheSelectionColoursByFocus) {
    InitEnvironment();
    TForm form;
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0,
                                 200, 200, form.Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"WWWW Item"));
    FocusTextColor = RGB(255, 255, 0);
    FocusBackColor = RGB(0, 0, 160);
    // System colour constants are turned into plain RGB values here, because that is what GetPixel
    // returns.
    const COLORREF inactiveText = ColorToRGB(clInactiveCaptionText), inactive = ColorToRGB(clInactiveCaption);
    const COLORREF window = ColorToRGB(clWindow), windowText = ColorToRGB(clWindowText);

    // The form has not been shown and the combo has no focus yet, so a selected item must appear
    // in the inactive caption's colours.
    TComboPaint p = PaintComboItem(combo, ODS_SELECTED, inactiveText);
    EXPECT_EQ(p.Corner, inactive);
    EXPECT_TRUE(p.HasText);
    p = PaintComboItem(combo, 0, windowText);
    EXPECT_EQ(p.Corner, window);
    EXPECT_TRUE(p.HasText);
    // The focus rectangle runs along the border.
    EXPECT_EQ(p.TopRowOther, 0);
    // The item is not selected, so its background stays plain and other pixels in the top row come
    // from the focus rectangle.
    EXPECT_GT(PaintComboItem(combo, ODS_FOCUS, windowText).TopRowOther, 0);

    form.Show();
    SetFocus(combo);
    // The system may refuse the focus, for instance when another program is in front, so the focus
    // colours are checked only if the combo really has it.
    if (GetFocus() == combo) {
        p = PaintComboItem(combo, ODS_SELECTED, FocusTextColor);
        EXPECT_EQ(p.Corner, FocusBackColor);
        EXPECT_TRUE(p.HasText);
    }
    // The combo was made with the Windows call and not through the form, so the test destroys it
    // itself while its parent still exists.
    DestroyWindow(combo);
}

}  // namespace
