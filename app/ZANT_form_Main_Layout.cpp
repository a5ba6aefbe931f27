// The main window's layout: InitLayout, ApplyIconSize, the four views, the navigator, the tool bars
// and panels by the layout bits, the basket and groups panels.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_MenuPaint.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>
#include <cmath>

// Which image size is in use. ApplyIconSize sets it before it picks any image list; until then
// small icons are assumed.
bool SmallIconsUsed = true;

// One flag set alone decides. With both or neither set the screen's resolution does: 96 dpi gives
// small icons, 144 dpi large ones.
bool UseSmallIcons(bool smallFlag, bool largeFlag, int dpiY) {
    if (smallFlag != largeFlag) return smallFlag;
    return dpiY < 140;
}

namespace {

// Turns a stored share back into pixels, the reverse of ShareOf apart from rounding: a room of 800
// with share 250 gives 200. The product is formed as a double, so it cannot overflow an int.
int PerMille(int room, int share) { return static_cast<int>(std::lround(static_cast<double>(room) * share / 1000.0)); }

// A sort arrow (0 up, 1 down) drawn as a filled triangle into a bitmap of the list's size.
HBITMAP DrawSortArrow(int width, int height, bool down) {
    // The bitmap is made compatible with the screen, not with the new memory context, which starts
    // with a monochrome bitmap and would yield a monochrome one.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DLIGHT));
    POINT pts[3];
    if (down) {
        pts[0] = {0, 0};
        pts[1] = {width - 1, 0};
        // The tip lies in the middle of the last row: for a 9 by 6 arrow the corners are (0,0),
        // (8,0) and (4,5).
        pts[2] = {(width - 1) / 2, height - 1};
    } else {
        pts[0] = {0, height - 1};
        pts[1] = {width - 1, height - 1};
        pts[2] = {(width - 1) / 2, 0};
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
    // With the null pen no outline is drawn, so the triangle shows in the brush's colour only.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts, 3);
    // The former objects go back in before the context is deleted, which also frees the bitmap for
    // use elsewhere. The caller owns the returned bitmap and must delete it, as ApplyIconSize does
    // before each replacement.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

}  // namespace

// Captions are switched on first and the remembered width is cleared, so that LayoutMainControl
// measures the rebuilt buttons at their full width and then decides whether the captions can stay.
void Tform_Main::SetViewButtonCaptions() {
    // Captions of the view buttons are their own short texts, not the actions' captions.
    FViewCaptions = true;
    tlbViews.SetShowCaptions(true);
    BuildViewButtons();
    FViewsWideWidth = 0;
    LayoutMainControl();
}

void Tform_Main::LayoutMainControl() {
    // Setting the panel's height or the bars' bounds below can bring a resize back into this
    // method; the flag ends such a nested call. Without a window there is nothing to measure yet.
    if (FLayingOutTop || !pnlMainControl.HandleAllocated()) return;
    FLayingOutTop = true;
    const int room = pnlMainControl.ClientWidth();
    const bool views = tlbViews.Visible();
    // Zero means not measured. The width with captions is kept because the bar cannot tell it once
    // the captions are hidden, and without it they could not return when the window grows. Whoever
    // changes the buttons, their texts or images has to reset it to 0.
    if (views && FViewsWideWidth == 0) {
        if (!tlbViews.ShowCaptions()) tlbViews.SetShowCaptions(true);
        FViewsWideWidth = tlbViews.IdealSize().cx;
    }
    const int menuWidth = tbMenu.IdealSize().cx;
    const int gap = 4;
    // The captions go before the views leave the menu's row.
    bool captions = !views || menuWidth + gap + FViewsWideWidth <= room;
    // Example: a menu of 400 and views of 300 with captions need 704 with the gap. In a room of
    // 650 the captions go; if the views then measure 200, they need 604 and stay in the menu's
    // row. In a room of 600 they move to a second row.
    if (views && tlbViews.ShowCaptions() != captions) tlbViews.SetShowCaptions(captions);
    const int viewsWidth = views ? tlbViews.IdealSize().cx : 0;
    const bool secondRow = views && menuWidth + gap + viewsWidth > room;
    FViewCaptions = captions;
    FViewsSecondRow = secondRow;

    // Both rows share one height, the taller bar's, but at least 22 pixels.
    const int rowHeight = std::max<int>({tlbViews.IdealSize().cy, tbMenu.IdealSize().cy, 22});
    const int top = 2;
    // The extra 4 pixels are the margin of 2 above the first row and 2 below the last.
    pnlMainControl.SetHeight((secondRow ? 2 * rowHeight : rowHeight) + 4);
    // An aligned control would be moved by its parent's alignment again, so the three give up
    // theirs before they are placed by hand.
    tbMenu.SetAlign(TAlign::alNone);
    tlbViews.SetAlign(TAlign::alNone);
    pnlUsage.SetAlign(TAlign::alNone);
    tbMenu.SetBounds(0, top, menuWidth, rowHeight);
    int rowEnd = menuWidth;  // where the last row's bars end
    if (views) {
        if (secondRow) {
            tlbViews.SetBounds(0, top + rowHeight, viewsWidth, rowHeight);
            rowEnd = viewsWidth;
        } else {
            tlbViews.SetBounds(menuWidth + gap, top, viewsWidth, rowHeight);
            rowEnd = menuWidth + gap + viewsWidth;
        }
    }
    // The memory figure, at the right of the last row, when the bars leave it room.
    const int usageWidth = pnlUsage.Width();
    const bool usage = rowEnd + gap + usageWidth <= room;
    pnlUsage.SetVisible(usage);
    if (usage) {
        pnlUsage.SetBounds(room - usageWidth, top + (secondRow ? rowHeight : 0), usageWidth, rowHeight);
        int free = rowHeight - lblUsage.Height();
        // Centres the label, a pixel higher when the free space is even: 7 free pixels give a top
        // of 3, and 8 give 3 as well. The lower limit of 0 catches a label as tall as the row.
        lblUsage.SetBounds(3, std::max(0, free / 2 - (free % 2 == 0 ? 1 : 0)), lblUsage.Width(), lblUsage.Height());
    }
    FLayingOutTop = false;
}

// Brings the window from its created state to the stored one: fixed alignments first, then the
// tool buttons, the layout bits, the trees' and grids' options, and last the view. The view comes
// late because showing it measures and shares out panels that must already have their alignment.
void Tform_Main::InitLayout() {
    pnlLpath.OnResize = [this] { LayoutPathBar(true); };
    pnlRpath.OnResize = [this] { LayoutPathBar(false); };
    SetViewButtonCaptions();
    SGBasket->SetFixedCols(0);
    SGBasket->SetColCount(3);
    SGBasket->SetAlign(TAlign::alClient);
    SGBasket->MoveSelectOnKey = true;
    pnlSG2Caption.SetCaption(Lang(TLang::CapNavigator));

    pnlPieHolder.Hide();
    for (TPanel* p : {&pnlTreesControls, &pnlCompare, &pnlBrowser, &pnlTrees, &pnlTreeViewL, &pnlTreeViewR,
                      &pnlBasketControls, &pnlNavigator, &pnlAllCompareControls, &pnlTreesAndComparisonTable})
        p->SetBevelOuter(TBevelCut::bvNone);
    for (TControl* c : std::initializer_list<TControl*>{TreeViewL, TreeViewR, SG1, &pnlSG1, &pnlNavigator,
                                                        &pnlAllCompareControls, &pnlTreesAndComparisonTable,
                                                        &pnlBrowser, &pnlTrees, &pnlTreeViewR})
        c->SetAlign(TAlign::alClient);
    pnlTreeViewL.SetAlign(TAlign::alLeft);
    pnlBasketControls.SetAlign(TAlign::alLeft);
    sptBasketV->SetAlign(TAlign::alLeft);
    sptTreeDividerV->SetAlign(TAlign::alLeft);
    // This minimum also enters the window's own minimum width at the end of the method.
    pnlBasketControls.SetMinSize(372, 0);
    pnlCompare.Hide();
    sptMainH->Hide();
    pnlNavigator.Hide();
    sptNavigatorV->Hide();
    pnlMainControl.Show();
    SG2->MoveSelectOnKey = true;

    // Both toolbar submenus are copied into the one popup, each only if it exists.
    if (mnuToolbars) CloneMenuItems(*mnuToolbars, pupCustomizeToolbars.Items());
    if (mnuToolbarsP) CloneMenuItems(*mnuToolbarsP, pupCustomizeToolbars.Items());
    FirstFocus = true;
    // Process-wide: mode 0 lets the system show its own critical-error boxes, for example for a
    // drive without a disk.
    SetErrorMode(0);
    // The dialogs take their window icons from these, from the one that suits the system's icon size.
    ActionImagesSmall = MImageList.Handle();
    ActionImagesLarge = MImageList32.Handle();
    LoadedImages(SmallIconSize > 24 ? MImageList32 : MImageList);

    // A bar with no stored buttons gets the default set; the others are rebuilt from what they
    // hold.
    for (TTool* tool : {ToolTrees.get(), ToolTable.get(), ToolBasket.get()}) {
        if (!tool) continue;
        // Resetting builds the buttons too.
        if (tool->CurrentCount() == 0) tool->ResetToDefault();
        else tool->RebuildButtons();
    }

    SG1->SetFixedCols(0);
    SG1->SetRowCount(2);
    SG1->SetColCount(2);
    SG1->SetDefaultRowHeight(70);
    SG1->SetDefaultColWidth(60);
    TreeViewL->SetMaxHistoryCount(HistoryCount);
    TreeViewR->SetMaxHistoryCount(HistoryCount);

    // Applies the stored LayoutCheckContainer to the bars, the basket's side and the groups panel,
    // so the view shown further down finds them in place.
    actLayoutApply->Execute();
    cmbVisibilityFilter.SetTabStop((LayoutCheckContainer & 0x400) != 0);
    actContentComparison->SetChecked(ContentComparison);
    UpdateTimeShift();

    // TreesCheckContainer holds two bits for each tree: 0x01 and 0x02 for hot tracking and
    // automatic expanding on the left, 0x04 and 0x08 for the same on the right.
    TreeViewL->SetAutoExpand((TreesCheckContainer & 0x02) != 0);
    TreeViewL->SetHotTrack((TreesCheckContainer & 0x01) != 0);
    TreeViewL->Font().Assign(LeftTreeFont);
    TreeViewR->SetAutoExpand((TreesCheckContainer & 0x08) != 0);
    TreeViewR->SetHotTrack((TreesCheckContainer & 0x04) != 0);
    TreeViewR->Font().Assign(RightTreeFont);
    pnlLpath.SetVisible((GeneralCheckContainer & 0x02) != 0);
    pnlRpath.SetVisible((GeneralCheckContainer & 0x02) != 0);
    actShowTreePath->SetChecked((GeneralCheckContainer & 0x02) != 0);
    UpdatePathPanels();

    // Bits 0x100 and 0x200 stand for vertical and horizontal grid lines. The comparison table and
    // the basket follow both, the groups grid only the horizontal one.
    TGridOptions vert = (CompareCheckContainer & 0x100) ? TGridOptions{goVertLine} : 0;
    TGridOptions horz = (CompareCheckContainer & 0x200) ? TGridOptions{goHorzLine} : 0;
    // The line options are cleared before the wanted ones are added, so a switched-off line goes
    // away while the grid's other options stay.
    SG1->SetOptions((SG1->Options() & ~(goVertLine | goHorzLine)) | vert | horz);
    SGBasket->SetOptions((SGBasket->Options() & ~(goVertLine | goHorzLine)) | vert | horz);
    SGDirGroups->SetOptions((SGDirGroups->Options() & ~goHorzLine) | horz);
    SGDirGroups->MoveSelectOnKey = true;
    InitCompareTable();

    FormResize();
    // With bit 0x200 the view held in ViewState comes back; without it the window opens with the
    // trees alone.
    if (LayoutCheckContainer & 0x200) {
        switch (ViewState) {
            case vsTable:
                ShowTableView();
                break;
            case vsTreesTable:
                ShowTreesAndTableView();
                break;
            case vsDiskPie:
                // The trees are laid out beneath, for the view the person goes to next.
                actShowTreesExecute();
                ShowDiskPie(false);
                break;
            default:
                actShowTreesExecute();
                break;
        }
    } else {
        // The basket's bit is cleared before the trees are shown, because actShowTreesExecute
        // calls ShowBasketPanel(true), which would bring the basket up again if the bit were still
        // set.
        MiscCheckContainer &= ~0x04;
        ShowBasketPanel(false);
        actShowTreesExecute();
    }
    // Executing the command toggles the bit back and applies it.
    MiscCheckContainer ^= 0x20;
    actNavigatorTree->Execute();
    FormResize();
    // The window cannot get narrower than the basket's minimum width plus 200 pixels for the rest:
    // 372 gives 572.
    SetMinSize(pnlBasketControls.MinWidth() + 200, MinHeight());
}

// Can run again at each change of the icon size. It picks the image lists, hands them to bars and
// menus, and then derives the sizes of buttons, path bars and captions from the image height,
// ending with FormResize to place everything anew.
void Tform_Main::ApplyIconSize(bool smallFlag, bool largeFlag) {
    SmallIconsUsed = UseSmallIcons(smallFlag, largeFlag, ScreenDpiY());
    // The dialogs draw the table's mark pictures at the same size.
    DialogEnv.GridImages = TableImages().Handle();

    // Sort arrows, drawn on the light 3D colour.
    int aw = SmallIconsUsed ? 9 : 18, ah = SmallIconsUsed ? 6 : 12;
    // The bitmap's width plus 3 pixels: 9 gives 12, 18 gives 21.
    SortArrowWidth = SmallIconsUsed ? 12 : 21;
    for (int i = 0; i < 2; ++i) {
        // The bitmaps of the former size belong to this window and are freed here, or each change
        // of size would leak two of them.
        if (SortArrowBitmaps[i]) DeleteObject(SortArrowBitmaps[i]);
        SortArrowBitmaps[i] = DrawSortArrow(aw, ah, i == 1);
    }

    // Normal, hot and disabled images are chosen by the same flag, so a bar never mixes the two
    // sizes.
    TImageList& images = LoadedImages(SmallIconsUsed ? MImageList : MImageList32);
    TImageList& hot = LoadedImages(SmallIconsUsed ? MImageListH : MImageList32H);
    TImageList& disabled = LoadedImages(SmallIconsUsed ? MImageListD : MImageList32D);
    ActionList.SetImages(images.Handle());
    for (TToolBar* t : {&tlbViews, &tlbTrees, &tlbTable, &tlbBasket})
        t->SetImages(images.Handle(), hot.Handle(), disabled.Handle());
    // The menu bar shows text only.
    tbMenu.SetImages(nullptr);
    tbVisFiltersButtons.SetImages(images.Handle(), hot.Handle(), disabled.Handle());
    for (TPopupMenu* m : {&pupMainMenu, &pupFile, &pupNetwork, &pupView, &pupBasket, &pupFileOperations, &pupMark,
                          &pupShow, &pupHelp, &FavoritesPopup, &pupCompare, &pupTree, &pupNavigator, &pupDirIcon,
                          &pupOpenWith, &SystemTrayPopup})
        m->SetImages(images.Handle());
    // The disk-usage view's tool bar and its menus.
    if (frmPie) frmPie->SetImageSets(images.Handle(), hot.Handle(), disabled.Handle());

    // Bars sized to their contents, and the tool row to the bars.
    LayoutVisibilityBar();
    // New images change the width of the view buttons, so the remembered width no longer holds and
    // is measured again.
    FViewsWideWidth = 0;
    LayoutMainControl();

    // History and favourites buttons take the images of their actions.
    int glyph = images.Height();
    // Three pixels of border on each side of the glyph: an image of 16 gives a button of 22.
    int button = glyph + 6;
    TIconHandle history(images.GetIcon(actHistory->ImageIndex()));
    TIconHandle favorites(images.GetIcon(actFavorites->ImageIndex()));
    for (TBKMSpeedBtn* b : {&spbHistoryL, &spbHistoryR}) b->SetGlyph(history.Get());
    for (TBKMSpeedBtn* b : {&spbFavoritesL, &spbFavoritesR}) b->SetGlyph(favorites.Get());
    // The members keep the icons for as long as the buttons show them. They are replaced only
    // after the buttons have the new handles, so no button is left with a former icon.
    FHistoryGlyph = std::move(history);
    FFavoritesGlyph = std::move(favorites);
    for (TBKMSpeedBtn* b : {&spbHistoryL, &spbFavoritesL, &spbHistoryR, &spbFavoritesR}) b->SetBounds(0, 0, button, button);

    // Path bars: the folder image, the path, the two buttons.
    // The height of the documents folder's large shell icon sizes the bars of the large icons only;
    // asked for when they are first used, since the shell's first look-up of an icon is slow.
    if (!SmallIconsUsed && !FLargeIconHeightRead) {
        // Set before the look-up, so that a failed one is not repeated; ShellLargeIconHeight then
        // keeps the value it had.
        FLargeIconHeightRead = true;
        TIconHandle docs = GetShellIcon(GetSpecialFolderPath(0x0005), nullptr, true, false);
        ICONINFO ii{};
        if (docs.Get() && GetIconInfo(docs.Get(), &ii)) {
            BITMAP bm{};
            if (GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm)) ShellLargeIconHeight = bm.bmHeight;
            // GetIconInfo hands out copies of the icon's bitmaps, which the caller has to delete.
            // The colour bitmap is missing for a monochrome icon, hence the checks.
            if (ii.hbmColor) DeleteObject(ii.hbmColor);
            if (ii.hbmMask) DeleteObject(ii.hbmMask);
        }
    }
    int imageW = SmallIconsUsed ? 32 : ShellLargeIconHeight;
    int imageH = SmallIconsUsed ? 34 : ShellLargeIconHeight;
    // The bar is as tall as the larger of image and button with margin: small icons with a glyph
    // of 16 give max(26, 34), so 34.
    int pathHeight = std::max(button + 4, imageH);
    for (TPanel* bar : {&pnlLpath, &pnlRpath}) bar->SetHeight(pathHeight);
    for (TImage* img : {&imgLeftLine, &imgRightLine}) {
        img->SetBounds(0, (pathHeight - imageH) / 2, imageW, imageH);
        img->SetCenter(true);
    }
    // Two buttons and the 2 pixels that LayoutPathBar leaves between them: buttons of 22 give 46.
    for (TPanel* hold : {&pnlBtnHoldL, &pnlBtnHoldR}) hold->SetWidth(2 * button + 2);
    pnlBasketCaptionGlobal.SetHeight(pathHeight);

    // The table's caption buttons take the images of their commands.
    spbAdvFilterL.Tag = 0;  // the filter glyph is made again for the new set
    UpdateFilterButtonGlyphs();
    TIconHandle tree(images.GetIcon(actNavigatorTree->ImageIndex()));
    TIconHandle patterns(images.GetIcon(actViewDirPatterns->ImageIndex()));
    spbNavigatorTree.SetGlyph(tree.Get());
    for (TBKMSpeedBtn* b : {&spbDirMaskL, &spbDirMaskR}) b->SetGlyph(patterns.Get());
    FNavigatorTreeGlyph = std::move(tree);
    FPatternsGlyph = std::move(patterns);
    // The sizes are set, but the positions still come from the former ones until this call.
    FormResize();
}

void Tform_Main::LayoutPathBar(bool left) {
    // Image at the left, buttons at the right, the path between.
    TPanel& bar = left ? pnlLpath : pnlRpath;
    TImage& image = left ? imgLeftLine : imgRightLine;
    TPanel& path = left ? pnlLeftPath : pnlRightPath;
    TLabel& label = left ? lblLeftPath : lblRightPath;
    TPanel& hold = left ? pnlBtnHoldL : pnlBtnHoldR;
    TBKMSpeedBtn& history = left ? spbHistoryL : spbHistoryR;
    TBKMSpeedBtn& favorites = left ? spbFavoritesL : spbFavoritesR;
    const int h = bar.Height();
    // The buttons are square, and ApplyIconSize gives both the same size, so the width of one
    // serves for all the measures.
    const int bw = history.Width();
    hold.SetBounds(bar.Width() - hold.Width(), 0, hold.Width(), h);
    history.SetBounds(0, (h - bw) / 2, bw, bw);
    favorites.SetBounds(bw + 2, (h - bw) / 2, bw, bw);
    const int x = image.Width() + 2;
    const int pathH = history.Height() + 1;
    // Takes what lies between image and buttons, with 2 pixels free on each side. In a bar of 300
    // with an image of 32 and a button holder of 46, the path starts at 34 and is 218 wide. A bar
    // too narrow for it gives a width of 0, not a negative one.
    path.SetBounds(x, (h - pathH) / 2, std::max(0, hold.Left() - x - 2), pathH);
    label.SetTop(std::max(0, (pathH - label.Height()) / 2));
}

// Places by hand what alignment does not. It runs on more than the window's own resizing:
// InitLayout, ApplyIconSize and actNavigatorExecute call it after they have changed panels.
void Tform_Main::FormResize() {
    // The path bars follow their own size too (the trees' panels change without the window).
    LayoutPathBar(true);
    LayoutPathBar(false);
    // Caption bars with their close buttons at the right.
    int cb = btnCloseBasket.Width();
    btnCloseBasket.SetBounds(pnlBasketCaptionGlobal.Width() - cb - 3, (pnlBasketCaptionGlobal.Height() - cb) / 2, cb, cb);
    // Starts 4 pixels after the image and ends 2 pixels before the close button, which therefore
    // has to be placed first.
    pnlBasketCaption.SetBounds(imgBasket.Width() + 4, 2, std::max(0, btnCloseBasket.Left() - imgBasket.Width() - 6),
                               pnlBasketCaptionGlobal.Height() - 4);
    imgBasket.SetTop((pnlBasketCaptionGlobal.Height() - imgBasket.Height()) / 2);
    btnCloseGroups.SetBounds(pnlGroups.Width() - btnCloseGroups.Width() - 1, 2, btnCloseGroups.Width(),
                             btnCloseGroups.Height());
    btnCloseNavigator.SetBounds(pnlSG2Caption.Width() - btnCloseNavigator.Width() - 2,
                                (pnlSG2Caption.Height() - btnCloseNavigator.Height()) / 2, btnCloseNavigator.Width(),
                                btnCloseNavigator.Height());
    // The table caption: filter and pattern buttons and the path of each side.
    int half = pnlSGCaption.Width() / 2;
    int bs = spbAdvFilterL.Width();
    int top = (pnlSGCaption.Height() - bs) / 2;
    // With buttons of 22 the filter stands at 1, the pattern button at 24 and the path at 50. The
    // right side repeats these offsets from the middle of the caption.
    spbAdvFilterL.SetBounds(1, top, bs, bs);
    spbDirMaskL.SetBounds(bs + 2, top, bs, bs);
    lblComparePathL.SetBounds(2 * bs + 6, (pnlSGCaption.Height() - lblComparePathL.Height()) / 2,
                              lblComparePathL.Width(), lblComparePathL.Height());
    spbAdvFilterR.SetBounds(half + 1, top, bs, bs);
    spbDirMaskR.SetBounds(half + bs + 2, top, bs, bs);
    lblComparePathR.SetBounds(half + 2 * bs + 6, (pnlSGCaption.Height() - lblComparePathR.Height()) / 2,
                              lblComparePathR.Width(), lblComparePathR.Height());
    FitStatusPanels();
    // The splitters come before the table, because they set the width of pnlSG1 and the height of
    // the trees, on which the room for the table's columns depends.
    ApplySplitters();
    if (SG1 && (ViewState == vsTable || ViewState == vsTreesTable)) LayoutCompareTable();
}

// The share of a part in per mille, rounded: 200 of 800 gives 250. Without any room, as in a panel
// not laid out yet, it answers one half instead of dividing by zero.
int Tform_Main::ShareOf(int part, int room) {
    return room > 0 ? static_cast<int>(std::lround(static_cast<double>(part) / room * 1000.0)) : 500;
}

void Tform_Main::WireSplitters() {
    // Each splitter keeps its position as a per-mille share of the room it divides.
    sptTreeDividerV->OnMoved = [this] {
        VerticalPercentSplitter = ShareOf(pnlTreeViewL.Width(), pnlTreesControls.ClientWidth() - sptTreeDividerV->Width());
        FitStatusPanels();
    };
    sptBasketV->OnMoved = [this] {
        // With the basket switched off its width says nothing, so the stored share is left alone.
        if (!(MiscCheckContainer & 0x04)) return;
        BasketVertPercentSplitter = ShareOf(pnlBasketControls.Width(), pnlTrees.ClientWidth() - sptBasketV->Width());
        ResizeLeftTree();
    };
    sptHorzBasket->OnMoved = [this] {
        // The share of the groups is taken only while both the basket (0x04) and its groups panel
        // (0x08) are switched on.
        if ((MiscCheckContainer & 0x0C) != 0x0C) return;
        BasketHorzPercentSplitter = ShareOf(pnlGroupsControls.Height(), pnlBasketControls.ClientHeight() -
                                                                            pnlBasketCaptionGlobal.Height() -
                                                                            sptHorzBasket->Height());
    };
    sptMainH->OnMoved = [this] {
        HorizontalPercentSplitter = ShareOf(pnlTrees.Height(), pnlBrowser.ClientHeight() - sptMainH->Height());
        // Sets the height again from the rounded share and passes the change on to the panels
        // within the trees.
        ApplySplitters();
        // The table's new height may bring or take away its scroll bar, and with it room for columns.
        LayoutCompareTable();
    };
    sptNavigatorV->OnMoved = [this] { sptNavigatorVMoved(); };
}

void Tform_Main::ApplySplitters() {
    // The sizes set below can lead back here through resize events; the flag stops that. Before
    // the trees exist there is nothing to divide.
    if (!TreeViewL || FApplyingSplitters) return;
    FApplyingSplitters = true;
    // The order runs from the outside in: the trees' height, the basket's width, the height of the
    // groups within the basket, then the left tree, whose room is what the basket leaves over.
    if (ViewState == vsTreesTable && pnlTrees.Visible()) {
        int room = pnlBrowser.ClientHeight() - sptMainH->Height();
        if (room > 0) pnlTrees.SetHeight(PerMille(room, HorizontalPercentSplitter));
    }
    if (pnlBasketControls.Visible() && (MiscCheckContainer & 0x04)) {
        int room = pnlTrees.ClientWidth() - sptBasketV->Width();
        if (room > 0) pnlBasketControls.SetWidth(PerMille(room, BasketVertPercentSplitter));
    }
    if (pnlGroupsControls.Visible() && (MiscCheckContainer & 0x08)) {
        int room = pnlBasketControls.ClientHeight() - pnlBasketCaptionGlobal.Height() - sptHorzBasket->Height();
        if (room > 0) pnlGroupsControls.SetHeight(static_cast<int>(static_cast<int64_t>(room) * BasketHorzPercentSplitter / 1000));
    }
    if (pnlTrees.Visible()) ResizeLeftTree();
    // The value -500 marks a navigator that has no share yet; actNavigatorExecute works out the
    // first one when it shows the panel.
    if (pnlNavigator.Visible() && NavigatorVertPercentSplit != -500) {
        int room = pnlAllCompareControls.ClientWidth() - sptNavigatorV->Width();
        if (room > 0) pnlSG1.SetWidth(PerMille(room, NavigatorVertPercentSplit));
        // The single column follows the grid's new width, and the row heights are set only after
        // it.
        SG2->SetColWidth(0, std::max(0, SG2->ClientWidth() - 1));
        SetNavigatorRowHeights();
    }
    FApplyingSplitters = false;
}

void Tform_Main::ResizeLeftTree() {
    int room = pnlTreesControls.ClientWidth() - (sptTreeDividerV ? sptTreeDividerV->Width() : 0);
    // When the trees' own panel has no width yet, the room is worked out from its parent: 1000
    // less a basket of 300 and a splitter of 4 leaves 696. The basket counts only while its bit is
    // set.
    if (room <= 0) {
        room = pnlTrees.Width() - ((MiscCheckContainer & 0x04) ? pnlBasketControls.Width() : 0) -
               (sptTreeDividerV ? sptTreeDividerV->Width() : 0);
    }
    // The left tree keeps at least 20 pixels, however small its share or the room.
    pnlTreeViewL.SetWidth(std::max(20, PerMille(room, VerticalPercentSplitter)));
}

void Tform_Main::ViewChecks() {
    actShowTrees->SetChecked(ViewState == vsTrees);
    actShowCompare->SetChecked(ViewState == vsTable);
    actShowTreesCompare->SetChecked(ViewState == vsTreesTable);
    actDiskPie->SetChecked(ViewState == vsDiskPie);
}

// ViewState is set before the panels change, since FormResize, ApplySplitters and ViewChecks go by
// it. The path bars are set from their stored bit here, as the trees come back into sight.
void Tform_Main::actShowTreesExecute() {
    // On the way out of the disk-usage view the panel with trees and table must be enabled again,
    // or it would show but take no input.
    if (ViewState == vsDiskPie) pnlTreesAndComparisonTable.SetEnabled(true);
    ViewState = vsTrees;
    pnlPieHolder.Hide();
    pnlLpath.SetVisible((GeneralCheckContainer & 0x02) != 0);
    pnlRpath.SetVisible((GeneralCheckContainer & 0x02) != 0);
    MainStatusBar.SetSimplePanel(false);
    pnlCompare.Hide();
    pnlTableToolHolder.Hide();
    sptMainH->Hide();
    pnlTrees.SetAlign(TAlign::alClient);
    pnlTrees.Show();
    pnlTreesAndComparisonTable.Realign();
    // The basket comes up in trees that have their width of this view, so its share of it holds.
    ShowBasketPanel(true);
    ResizeLeftTree();
    // Focus moves only in a visible window: at start InitLayout may come here before the window is
    // shown.
    if (Visible() && ActiveTree() && ActiveTree()->CanFocus()) ActiveTree()->SetFocus();
    // The status bar tells about the trees' folders again, not about the table's selection.
    ShowTreeStatus();
    ViewChecks();
    UpdateActions();
}

// Only arranges the panels. InitLayout uses it at start; the command adds the refresh of actions,
// table and status bar in actShowCompareExecute.
void Tform_Main::ShowTableView() {
    if (ViewState == vsDiskPie) pnlTreesAndComparisonTable.SetEnabled(true);
    ViewState = vsTable;
    pnlPieHolder.Hide();
    MainStatusBar.SetSimplePanel(false);
    sptMainH->Hide();
    pnlTrees.Hide();
    ViewChecks();
    pnlTableToolHolder.Show();
    // Its bars measured now that they have their windows.
    LayoutVisibilityBar();
    pnlCompare.SetAlign(TAlign::alClient);
    pnlCompare.Show();
    // Hides the basket but leaves its bit 0x04 set, so the next view with trees brings it back.
    ShowBasketPanel(false);
    // actNavigatorExecute flips bit 0x10 first. Flipping it here beforehand makes the two cancel
    // out, so the navigator is applied as stored and not switched.
    MiscCheckContainer ^= 0x10;
    actNavigatorExecute();
}

void Tform_Main::actShowCompareExecute() {
    ShowTableView();
    UpdateActions();
    // The table is back in sight: its current row and the figures of its selection with it.
    RefreshTableView();
    UpdateSelectionStatus();
}

// The trees stand at the top with the stored share of the height, the splitter beneath them, and
// the table fills the rest. Like ShowTableView it leaves the refreshing to its command.
void Tform_Main::ShowTreesAndTableView() {
    if (ViewState == vsDiskPie) pnlTreesAndComparisonTable.SetEnabled(true);
    ViewState = vsTreesTable;
    pnlPieHolder.Hide();
    pnlLpath.SetVisible((GeneralCheckContainer & 0x02) != 0);
    pnlRpath.SetVisible((GeneralCheckContainer & 0x02) != 0);
    MainStatusBar.SetSimplePanel(false);
    pnlTrees.SetAlign(TAlign::alTop);
    // Leaves the table at least about a twentieth of the height: of 800 pixels the trees get 760
    // at most. The capped value is also what stays stored.
    if (HorizontalPercentSplitter > 950) HorizontalPercentSplitter = 950;
    pnlTrees.SetHeight(PerMille(pnlBrowser.ClientHeight() - sptMainH->Height(), HorizontalPercentSplitter));
    pnlTrees.Show();
    ShowBasketPanel(true);
    if (Visible() && ActiveTree() && ActiveTree()->CanFocus()) ActiveTree()->SetFocus();
    sptMainH->SetAlign(TAlign::alTop);
    sptMainH->Show();
    ViewChecks();
    pnlTableToolHolder.Show();
    // Its bars measured now that they have their windows.
    LayoutVisibilityBar();
    pnlCompare.SetAlign(TAlign::alClient);
    pnlCompare.Show();
    pnlTreesAndComparisonTable.Realign();
    ResizeLeftTree();
    // Cancels the flip at the start of actNavigatorExecute, so the navigator keeps its stored
    // state.
    MiscCheckContainer ^= 0x10;
    actNavigatorExecute();
}

void Tform_Main::actShowTreesCompareExecute() {
    ShowTreesAndTableView();
    UpdateActions();
    // The table is back in sight: its current row and the figures of its selection with it.
    RefreshTableView();
    UpdateSelectionStatus();
}

// Switches the navigator and lays it out. A caller that only wants the stored state applied flips
// bit 0x10 itself before the call, as the two table views do.
void Tform_Main::actNavigatorExecute() {
    MiscCheckContainer ^= 0x10;
    bool shown = (MiscCheckContainer & 0x10) != 0;
    actNavigator->SetChecked(shown);
    if (shown) {
        pnlSG1.SetAlign(TAlign::alLeft);
        int room = pnlAllCompareControls.ClientWidth() - sptNavigatorV->Width();
        // First showing without a stored share: the table takes three quarters of the width, and
        // the share is worked out from that. If both panels are 1004 wide and the splitter 4, the
        // table gets 750 and the share becomes 750. With no room yet the mark -500 stays, and the
        // next showing tries again.
        if (NavigatorVertPercentSplit == -500) {
            pnlSG1.SetWidth((pnlCompare.ClientWidth() - sptNavigatorV->Width()) * 3 / 4);
            if (room > 0)
                NavigatorVertPercentSplit =
                    static_cast<int32_t>(std::lround(static_cast<double>(pnlSG1.Width()) / room * 1000.0));
        } else {
            pnlSG1.SetWidth(PerMille(room, NavigatorVertPercentSplit));
        }
        sptNavigatorV->SetAlign(TAlign::alLeft);
        sptNavigatorV->Show();
        pnlNavigator.SetAlign(TAlign::alClient);
        pnlNavigator.Show();
        SG2->SetColWidth(0, std::max(10, SG2->ClientWidth() - 4));
    } else {
        // The navigator gives up the client alignment before the table takes it, since only one of
        // them can fill the panel.
        pnlNavigator.Hide();
        sptNavigatorV->Hide();
        pnlNavigator.SetAlign(TAlign::alRight);
        sptNavigatorV->SetAlign(TAlign::alRight);
        pnlSG1.SetAlign(TAlign::alClient);
        // The focus may have been in the navigator that has just been hidden, so it goes to the
        // table.
        if (SG1->CanFocus() && Visible()) SG1->SetFocus();
    }
    pnlAllCompareControls.Realign();
    FormResize();
}

void Tform_Main::actNavigatorTreeExecute() {
    // InitLayout flips this bit before it executes the command, so the flip here restores the
    // stored state at start.
    MiscCheckContainer ^= 0x20;
    actNavigatorTree->SetChecked((MiscCheckContainer & 0x20) != 0);
    spbNavigatorTree.SetGroupIndex(spbNavigatorTree.GroupIndex() + 1);
    spbNavigatorTree.SetDown(actNavigatorTree->Checked());
    if (pnlNavigator.Showing()) SG2->Invalidate();
}

// Does the basket's part of ApplySplitters alone, for a panel that has just come up. A hidden
// basket, a cleared bit or a lack of room leaves the width as it is.
void Tform_Main::FitBasketToShare() {
    if (!pnlBasketControls.Visible() || !(MiscCheckContainer & 0x04)) return;
    const int room = pnlTrees.ClientWidth() - sptBasketV->Width();
    if (room <= 0) return;
    pnlBasketControls.SetWidth(PerMille(room, BasketVertPercentSplitter));
    pnlTrees.Realign();
}

// Two things must agree: the view allows the basket (show) and the person wants it (bit 0x04). The
// action's check follows the bit alone, so in the table view it can be checked while the panel is
// hidden.
void Tform_Main::ShowBasketPanel(bool show) {
    bool shown = show && (MiscCheckContainer & 0x04) != 0;
    actDirectoryBasket->SetChecked((MiscCheckContainer & 0x04) != 0);
    // A panel that comes up takes its stored share of the trees' width at once.
    const bool comesUp = shown && !pnlBasketControls.Visible();
    // Whether the panel comes up had to be read before this line, which makes the two states
    // equal.
    pnlBasketControls.SetVisible(shown);
    sptBasketV->SetVisible(shown);
    pnlTrees.Realign();
    // Hidden trees have no width to share yet.
    if (comesUp && pnlTrees.Visible()) FitBasketToShare();
    // Runs whether the basket came or went, because both change the width that the two trees
    // divide.
    ResizeLeftTree();
    if (shown) BasketPanelShown();
}

// Passes true in any view, so the bit alone decides here whether the panel shows.
void Tform_Main::actDirectoryBasketExecute() {
    MiscCheckContainer ^= 0x04;
    ShowBasketPanel(true);
    UpdateActions();
}

void Tform_Main::ApplyGroupsPanel() {
    bool shown = (MiscCheckContainer & 0x08) != 0;
    actShowGroups->SetChecked(shown);
    pnlGroupsControls.SetVisible(shown);
    sptHorzBasket->SetVisible(shown);
    if (shown) {
        int room = pnlBasketControls.ClientHeight() - pnlBasketCaptionGlobal.Height() - sptHorzBasket->Height();
        // The groups get at least 60 pixels when they come up: a room of 200 with share 250 would
        // give 50 and is raised to 60.
        if (room > 0) pnlGroupsControls.SetHeight(std::max(60, PerMille(room, BasketHorzPercentSplitter)));
    }
    pnlBasketControls.Realign();
    UpdateBasketActionsAndStatus();
}

void Tform_Main::actShowGroupsExecute() {
    MiscCheckContainer ^= 0x08;
    ApplyGroupsPanel();
    UpdateActions();
}

// Flips one bit and applies the whole layout again, so a command needs no code of its own to show
// or hide its bar.
void Tform_Main::ToggleLayoutBit(int32_t bit) {
    LayoutCheckContainer ^= bit;
    actLayoutApply->Execute();
}

// These bits have to match the table of bars in actLayoutApplyExecute, which ties each to its
// panel and action.
void Tform_Main::act_tlbViewsExecute() { ToggleLayoutBit(0x04); }
void Tform_Main::act_tlbTreesExecute() { ToggleLayoutBit(0x02); }
void Tform_Main::act_tlbTableExecute() { ToggleLayoutBit(0x01); }
void Tform_Main::act_tlbBasketExecute() { ToggleLayoutBit(0x08); }
void Tform_Main::act_tlbVisibilityFilterExecute() { ToggleLayoutBit(0x80); }

// Derives everything from LayoutCheckContainer and flips nothing itself, so it can run any number
// of times. InitLayout and ToggleLayoutBit both go through it.
void Tform_Main::actLayoutApplyExecute() {
    ViewChecks();
    struct TBar {
        TControl* Bar;
        TAction* Action;
        int32_t Bit;
    };
    const TBar bars[] = {{&tlbViews, act_tlbViews, 0x04},
                         {&tlbTrees, act_tlbTrees, 0x02},
                         {&tlbBasket, act_tlbBasket, 0x08},
                         {&tlbTable, act_tlbTable, 0x01},
                         {&pnlVisibilityFilter, act_tlbVisibilityFilter, 0x80}};
    // The bit is the one source for both the bar's visibility and the action's check, which keeps
    // the two in step.
    for (const TBar& b : bars) {
        bool on = (LayoutCheckContainer & b.Bit) != 0;
        b.Bar->SetVisible(on);
        b.Action->SetChecked(on);
    }
    // Bit 0x800 puts the basket left of the trees. Its splitter takes the same side, or it would
    // not stand between them.
    bool left = (LayoutCheckContainer & 0x800) != 0;
    pnlBasketControls.SetAlign(left ? TAlign::alLeft : TAlign::alRight);
    sptBasketV->SetAlign(left ? TAlign::alLeft : TAlign::alRight);
    // Tab goes through the basket and the trees in the order they stand.
    pnlBasketControls.SetTabOrder(left ? 0 : pnlTreesControls.TabOrder() + 1);
    ApplyGroupsPanel();
    pnlTrees.Realign();
    Realign();
    // The view bar may have come or gone above, which changes the rows of the top panel and the
    // room for the memory figure.
    LayoutMainControl();
}
