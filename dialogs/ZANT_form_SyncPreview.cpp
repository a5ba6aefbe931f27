/*
 * Shows the planned synchronization before it runs: totals on top, a legend of check boxes for the
 * kinds of action that occur, and a grid of the planned rows. Prepare takes the plan from the
 * store, fills the captions and then runs BuildVisibleRows, FillGrid and AdjustColumnWidths in
 * that order; a click on a check box repeats those three steps with a new mask. The grid holds no
 * text of its own: DrawCell and GetCellText read the rows from lstPreview, a filtered copy of
 * lstOperation. The plan itself is left as it is, so clearing a box hides rows without cancelling
 * their actions.
 */
#include "dialogs/ZANT_form_SyncPreview.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_PairsList.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_AllThreads.h"
#include "engine/ZANT_unit_DoRun.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>

// The same form can be prepared more than once, so Prepare sets the totals, columns, check boxes
// and mask anew and does not count on what the constructor or an earlier plan left behind.
TFormRef<Tform_SyncPreview> form_SyncPreview;

Tform_SyncPreview* CreateForm_SyncPreview() { return CreateDialogOnce(form_SyncPreview); }

namespace {

constexpr int kHelpContext = 580;
constexpr int kImageSize = 16;
constexpr int kFilterImage = 83, kDirPatternsImage = 47;

// Relies on the left kinds standing before tcM and the right ones after it. The -1 that ColumnKind
// gives for an unknown column also counts as left here, so GetCellText tests for it separately.
bool IsLeftColumn(int kind) { return kind < tcM; }

// The action images: arrows for copies (green to the right, blue to the left), an arrow onto a
// bar for a file that is replaced, red crosses on the side whose file goes.
HIMAGELIST MakeActionImages() {
    HIMAGELIST list = ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, SyncActionKinds, 0);
    if (!list) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    const COLORREF key = RGB(255, 0, 255), green = RGB(0, 140, 0), blue = RGB(0, 90, 200), red = RGB(200, 0, 0);
    // Draws one arrow as a seven-point polygon. Pen and brush share the colour, so the outline
    // does not stand out from the filling.
    auto arrow = [&](bool toRight, COLORREF colour, bool bar) {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ old = SelectObject(dc, brush);
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // A plain arrow spans x 1 to 14. With a bar it is shortened on the side of its tip: to the
        // right it ends at 11 and the bar fills 13 to 15, to the left the tip is at 4 and the bar
        // fills 0 to 2, which leaves a gap between them.
        const int l = bar ? (toRight ? 1 : 4) : 1, r = bar ? (toRight ? 11 : 14) : 14;
        POINT pts[7];
        if (toRight)
            pts[0] = {l, 6}, pts[1] = {r - 5, 6}, pts[2] = {r - 5, 2}, pts[3] = {r, 7}, pts[4] = {r - 5, 12},
            pts[5] = {r - 5, 8}, pts[6] = {l, 8};
        else
            pts[0] = {r, 6}, pts[1] = {l + 5, 6}, pts[2] = {l + 5, 2}, pts[3] = {l, 7}, pts[4] = {l + 5, 12},
            pts[5] = {l + 5, 8}, pts[6] = {r, 8};
        Polygon(dc, pts, 7);
        if (bar) {
            RECT b = toRight ? RECT{13, 1, 16, 14} : RECT{0, 1, 3, 14};
            HBRUSH orange = CreateSolidBrush(RGB(230, 120, 0));
            FillRect(dc, &b, orange);
            DeleteObject(orange);
        }
        // The old objects go back into the DC first, because a pen or brush must not be deleted
        // while it is selected.
        SelectObject(dc, oldPen);
        SelectObject(dc, old);
        DeleteObject(pen);
        DeleteObject(brush);
    };
    // With a width of 8 the strokes run from left + 1 to left + 7, so crosses at 0 and at 8 fill
    // the two halves of the image and can stand side by side for a deletion on both sides.
    auto cross = [&](int left, int width) {
        HPEN pen = CreatePen(PS_SOLID, 2, red);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, left + 1, 3, nullptr);
        LineTo(dc, left + width - 1, 12);
        MoveToEx(dc, left + width - 1, 3, nullptr);
        LineTo(dc, left + 1, 12);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    for (int kind = 0; kind < SyncActionKinds; ++kind) {
        // Compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and
        // a bitmap made to match it would lose the colours.
        HBITMAP bmp = CreateCompatibleBitmap(screen, kImageSize, kImageSize);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, kImageSize, kImageSize};
        HBRUSH back = CreateSolidBrush(key);
        FillRect(dc, &all, back);
        DeleteObject(back);
        switch (kind) {
            case akCopyToL: arrow(false, blue, false); break;
            case akCopyToR: arrow(true, green, false); break;
            case akOverwriteL: arrow(false, blue, true); break;
            case akOverwriteR: arrow(true, green, true); break;
            case akDeleteL: cross(0, 8); break;
            case akDeleteR: cross(8, 8); break;
            default: cross(0, 8), cross(8, 8); break;
        }
        // The bitmap has to leave the DC before the image list reads it and before it is deleted.
        // Images are added in the order of the loop, so the index in the list equals the action
        // kind, and DrawCell and MakeImages rely on that. The key colour becomes the transparent
        // part.
        SelectObject(dc, old);
        ImageList_AddMasked(list, bmp, key);
        DeleteObject(bmp);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return list;
}

}  // namespace

// Turns the states of the two sides into one kind. The file marked saCopyFrom is the source, so
// none on the left and saCopyFrom on the right means a copy to the left. Every pair not listed
// gives akOther, which callers sort out by comparing with SyncActionKinds before they use the kind
// as an index or a bit.
int Tform_SyncPreview::GetActionKind(uint8_t left, uint8_t right) {
    if (left == saNone && right == saCopyFrom) return akCopyToL;
    if (left == saCopyFrom && right == saNone) return akCopyToR;
    if (left == saOverwritten && right == saCopyFrom) return akOverwriteL;
    if (left == saCopyFrom && right == saOverwritten) return akOverwriteR;
    if (left == saDelete && right == saNone) return akDeleteL;
    if (left == saNone && right == saDelete) return akDeleteR;
    if (left == saDelete && right == saDelete) return akDeleteBoth;
    return akOther;
}

// ---------------------------------------------------------------- window

Tform_SyncPreview::Tform_SyncPreview() {
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetPosition(TPosition::poMainMonitorCenter);
    SetHelpContext(kHelpContext);
    ApplyDialogFont(*this);
    SetWindowIcon(*this, ActionIconOf(L"actSynchronize"));
    for (TPanel* p : {&pnlTop, &pnlSG, &pnlBottom, &pnlButtons}) p->SetBevelOuter(TBevelCut::bvNone);
    pnlTop.SetAlign(TAlign::alTop);
    pnlBottom.SetAlign(TAlign::alBottom);
    pnlSG.SetAlign(TAlign::alClient);
    SG_SyncPreview.SetAlign(TAlign::alClient);
    SG_SyncPreview.SetColCount(2);
    SG_SyncPreview.SetFixedCols(0);
    SG_SyncPreview.SetFixedRows(1);
    SG_SyncPreview.SetDefaultColWidth(120);
    SG_SyncPreview.SetDefaultRowHeight(16);
    // DrawCell paints the cells completely, including the selection, the header and the folder
    // bars that span the whole row.
    SG_SyncPreview.SetDefaultDrawing(false);
    SG_SyncPreview.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goRowSelect);
    SG_SyncPreview.SetTabStop(true);
    SG_SyncPreview.MoveSelectOnKey = true;
    SG_SyncPreview.OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) {
        DrawCell(dc, col, row, r, s);
    };
    // The colours of the selected row and the way folder bars are drawn depend on the focus, so
    // the whole grid is repainted when it comes or goes.
    SG_SyncPreview.OnSetFocus = [this](HWND) { SG_SyncPreview.Invalidate(); };
    SG_SyncPreview.OnKillFocus = [this](HWND) { SG_SyncPreview.Invalidate(); };
    for (TLabel* l : {&lblStatisticsPathL, &lblStatisticsPathR, &lblVisibilityFilter, &lblIncludeFilter}) {
        l->SetAutoSize(false);
        l->SetShowAccelChar(false);
    }
    for (TBKMBtnEx* b : {&btnPairsList, &btnSynchronize, &btnCancel, &btnHelp}) {
        b->SetTabStop(true);
        StyleButton(*b);
    }
    // The buttons end the dialog through their modal result; starting the synchronization is left
    // to whoever showed the form and receives mrOk.
    btnSynchronize.SetModalResult(mrOk);
    btnSynchronize.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    for (int kind = 0; kind < SyncActionKinds; ++kind) {
        KindBox(kind).SetTabStop(true);
        // Also reached when Prepare sets the boxes by code, should that raise a click;
        // ChangechkClick returns at once while FPreparing is set.
        KindBox(kind).OnClick = [this] { ChangechkClick(); };
        KindLabel(kind).SetShowAccelChar(false);
    }
    // The hooks used by these buttons are optional. Without ShowPairsList the built-in list is
    // shown, while the two filter buttons do nothing if their hook is not set.
    btnPairsList.OnClick = [this] {
        if (ShowPairsList) ShowPairsList(FPairs);
        else ShowComparedPairsList(FPairs);
    };
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), kHelpContext); };
    spbAdvFltr.OnClick = [this] {
        if (ShowFilterPreview) ShowFilterPreview();
    };
    spbDirFltr.OnClick = [this] {
        if (ViewDirPatterns) ViewDirPatterns();
    };
    OnResize = [this] {
        // Centres the buttons, for example a 237 wide panel in a 637 wide bottom panel at 200. In
        // a narrower window the left edge stays at 0, so the first button remains reachable.
        if (pnlButtons.Width() > 0) pnlButtons.SetLeft(std::max(0, (pnlBottom.Width() - pnlButtons.Width()) / 2));
        // Moved, its gaps between the buttons are painted anew.
        pnlButtons.Invalidate();
        // Resizing can come before the first Prepare or in the middle of it, when rows and columns
        // are not ready. Layout goes first because the paths are shown in labels whose width it
        // sets, and the columns share the width the grid then has.
        if (!FPreparing && FStore) {
            Layout();
            FPathHints.ShowPath(lblStatisticsPathL, FLeftRoot, FPairs);
            FPathHints.ShowPath(lblStatisticsPathR, FRightRoot, FPairs);
            AdjustColumnWidths();
        }
    };
    // Layout measures the captions, so the texts have to be there first.
    LoadTexts();
    Layout();
}

Tform_SyncPreview::~Tform_SyncPreview() {
    // Icons from ImageList_GetIcon belong to the caller and are independent of the image list, so
    // both are released here separately.
    for (HICON icon : FLegendIcons) DestroyIcon(icon);
    if (FImages) ImageList_Destroy(FImages);
}

void Tform_SyncPreview::LoadTexts() {
    using enum TLang;
    SetCaption(Lang(cap_SyncPreview));
    gbxStatistics.SetCaption(L" " + TrimText(Lang(cap_gbxStatistics_SyncP)) + L" ");
    gbxShowInTable.SetCaption(Lang(cap_gbxShowInTable));
    lblInfo_PathL.SetCaption(Lang(cap_lblInfo_PathL));
    lblInfo_PathR.SetCaption(Lang(cap_lblInfo_PathR));
    lblInfo_VisibilityFilter.SetCaption(Lang(cap_lblInfo_VisibilityFilter));
    lblInfo_IncludeFilter.SetCaption(Lang(cap_lblInfo_IncludeFilter));
    lblInfo_LeftPane.SetCaption(Lang(cap_lblInfo_LeftPane));
    lblInfo_RightPane.SetCaption(Lang(cap_lblInfo_RightPane));
    lblInfo_Copy.SetCaption(Lang(cap_lblInfo_Copy));
    lblInfo_Delete.SetCaption(Lang(cap_lblInfo_Delete));
    lblInfo_Overwritten.SetCaption(Lang(cap_lblInfo_Overwritten));
    lblInfo_ContentChanges.SetCaption(Lang(cap_lblInfo_ContentChanges));
    // In the order of the action kinds, as in KindBox, KindImage and KindLabel. A new kind has to
    // be added at the same place in all four tables and in the switch of MakeActionImages.
    const TLang texts[] = {cap_lblCopyToL, cap_lblCopyToR, cap_lblOwrToL, cap_lblOwrToR,
                           cap_lblDeleteL, cap_lblDeleteR, cap_lblDelete};
    for (int kind = 0; kind < SyncActionKinds; ++kind) KindLabel(kind).SetCaption(Lang(texts[kind]));
    btnPairsList.SetCaption(Lang(cap_btnPairsList));
    btnSynchronize.SetCaption(Lang(cap_btnSynchronize));
    btnCancel.SetCaption(Lang(cap_btnCancel));
    btnHelp.SetCaption(Lang(cap_btnHelp));
}

// The index is not checked: kind must be from 0 to below SyncActionKinds, and akOther must not get
// here.
TCheckBox& Tform_SyncPreview::KindBox(int kind) {
    TCheckBox* boxes[] = {&chkCopyToL, &chkCopyToR, &chkOwrToL, &chkOwrToR, &chkDeleteL, &chkDeleteR, &chkDelete};
    return *boxes[kind];
}

TImage& Tform_SyncPreview::KindImage(int kind) {
    TImage* images[] = {&imgCopyToL, &imgCopyToR, &imgOwrToL, &imgOwrToR, &imgDeleteL, &imgDeleteR, &imgDelete};
    return *images[kind];
}

TLabel& Tform_SyncPreview::KindLabel(int kind) {
    TLabel* labels[] = {&lblCopyToL, &lblCopyToR, &lblOwrToL, &lblOwrToR, &lblDeleteL, &lblDeleteR, &lblDelete};
    return *labels[kind];
}

// A store set from outside wins over that of the current run. The pointer is borrowed, not owned,
// and Prepare keeps it in FStore for later painting, so the store has to live as long as the form
// may still draw from it.
TScanData* Tform_SyncPreview::PlanStore() const {
    if (Store) return Store;
    return DoRun ? DoRun->ScanData.get() : nullptr;
}

// Translates a grid column into its kind, since columns can be in a different order or left out.
// Outside the list it gives -1, which painting and measuring can pass on without a further check.
int Tform_SyncPreview::ColumnKind(int col) const {
    return col >= 0 && static_cast<size_t>(col) < FColumns.size() ? FColumns[static_cast<size_t>(col)] : -1;
}

// ---------------------------------------------------------------- preparing

void Tform_SyncPreview::MakeImages() {
    // Drawn when the preview is first wanted, not at the program's start.
    if (FImages) return;
    // If the list cannot be made, FImages stays null, the legend shows no icons, DrawCell skips
    // the images, and the next Prepare tries again.
    FImages = MakeActionImages();
    for (int kind = 0; kind < SyncActionKinds; ++kind) {
        HICON icon = FImages ? ImageList_GetIcon(FImages, kind, ILD_NORMAL) : nullptr;
        if (icon) FLegendIcons.push_back(icon);
        KindImage(kind).SetIcon(icon);
    }
}

// Has to succeed before the form is shown with a plan. Returns 0 or a Windows error code:
// ERROR_INVALID_HANDLE without a store, otherwise the error of the row buffer. After a failure of
// the buffer FPainting stays off, so the grid draws no cells.
DWORD Tform_SyncPreview::Prepare(int32_t pairsCount, const std::wstring& leftRoot, const std::wstring& rightRoot) {
    MakeImages();
    FStore = PlanStore();
    if (!FStore) return ERROR_INVALID_HANDLE;
    TScanData& s = *FStore;
    FTotals = s.PlanTotals;
    // FPreparing holds back the click and resize handlers, FPainting holds back DrawCell. Both are
    // needed because the grid may still show rows of an earlier plan while columns and buffer are
    // being replaced.
    FPreparing = true;
    FPainting = false;
    // Loaded again each time, so a language chosen since the last preview takes effect.
    LoadTexts();
    FLeftRoot = leftRoot;
    FRightRoot = rightRoot;
    FPairs = pairsCount;
    btnPairsList.SetVisible(pairsCount > 1);

    spbAdvFltr.SetVisible(FileFilter && (FileFilter->bUseDate || FileFilter->bUseSize || FileFilter->bUseAttr));
    spbDirFltr.SetVisible(HasDirPatterns && HasDirPatterns());
    // Of the icon size in use now.
    if (DialogEnv.ImageIcon) {
        spbAdvFltr.SetGlyph(DialogEnv.ImageIcon(kFilterImage));
        spbDirFltr.SetGlyph(DialogEnv.ImageIcon(kDirPatternsImage));
    }
    lblVisibilityFilter.SetCaption(VisibilityFilterText ? VisibilityFilterText() : std::wstring());
    // Without a filter object all files count as included. Excludes follow in brackets: include
    // *.txt with exclude *.bak reads "*.txt (*.bak)".
    std::wstring filter = FileFilter ? FileFilter->Include : std::wstring(L"*.*");
    if (FileFilter && FileFilter->bUseExclude) filter += L" (" + FileFilter->Exclude + L")";
    lblIncludeFilter.SetCaption(filter);

    const TSyncPlanTotals& t = FTotals;
    lblStatsCopyL.SetCaption(CountSizeToText(t.CopyFromLeftCount, t.CopyFromLeftBytes));
    lblStatsCopyR.SetCaption(CountSizeToText(t.CopyFromRightCount, t.CopyFromRightBytes));
    lblStatsDeleteL.SetCaption(CountSizeToText(t.DeleteLeftCount, t.DeleteLeftBytes));
    lblStatsDeleteR.SetCaption(CountSizeToText(t.DeleteRightCount, t.DeleteRightBytes));
    lblStatsOverwrittenL.SetCaption(CountSizeToText(t.OverwriteLeftCount, t.OverwriteLeftBytes));
    lblStatsOverwrittenR.SetCaption(CountSizeToText(t.OverwriteRightCount, t.OverwriteRightBytes));
    // A change can be negative: the files and bytes a side loses.
    auto change = [](int32_t count, int64_t bytes) {
        if (count == 0 && bytes == 0) return Lang(TLang::s_None);
        return FormatLang(Lang(TLang::fmtStats), {FormatInt64Thousands(count), FormatInt64Thousands(bytes)});
    };
    lblStatsChangesL.SetCaption(change(t.LeftFileChange, t.LeftByteChange));
    lblStatsChangesR.SetCaption(change(t.RightFileChange, t.RightByteChange));

    FColumns = Columns ? Columns() : std::vector<int32_t>{};
    // Without a column list from outside, all kinds from tcNameL to tcAttrR are shown in their
    // enum order, with tcM in the middle.
    if (FColumns.empty())
        for (int k = tcNameL; k <= tcAttrR; ++k) FColumns.push_back(k);
    SG_SyncPreview.SetColCount(static_cast<int>(FColumns.size()));

    // Looks at the whole plan, not at the visible rows, so a legend entry does not vanish when its
    // own box is cleared. Rows without a file on either side are folder rows and carry no action.
    FOccurs = {};
    for (const TCmpRowItem& r : s.lstOperation)
        if (r.LeftFile >= 0 || r.RightFile >= 0) {
            const int kind = GetActionKind(r.Kind, r.Selected);
            if (kind < SyncActionKinds) FOccurs[static_cast<size_t>(kind)] = true;
        }
    for (int kind = 0; kind < SyncActionKinds; ++kind) {
        const bool on = FOccurs[static_cast<size_t>(kind)];
        for (TControl* c : std::initializer_list<TControl*>{&KindBox(kind), &KindImage(kind), &KindLabel(kind)}) {
            c->SetVisible(on);
            c->SetEnabled(on);
        }
        // Boxes of kinds that do not occur are hidden but checked as well. Their mask bits match
        // no row, so each preview starts with all rows of a known kind visible.
        KindBox(kind).SetChecked(true);
    }
    btnSynchronize.SetEnabled(s.lstOperation.Count() > 0);

    FLeftFont.Assign(DialogEnv.LeftColumnsFont ? *DialogEnv.LeftColumnsFont : Font());
    FRightFont.Assign(DialogEnv.RightColumnsFont ? *DialogEnv.RightColumnsFont : Font());
    if (MainGridOptions) SG_SyncPreview.SetOptions(MainGridOptions() | goRowSelect);
    // The legend's visibility and all captions are settled by now, and both go into the sizes. The
    // paths follow because their labels get their width here.
    Layout();
    FPathHints.ShowPath(lblStatisticsPathL, leftRoot, pairsCount);
    FPathHints.ShowPath(lblStatisticsPathR, rightRoot, pairsCount);
    FPathHints.CopyHint(lblStatisticsPathL, lblInfo_PathL);
    FPathHints.CopyHint(lblStatisticsPathR, lblInfo_PathR);

    // The visible rows are a selection of lstOperation, so its count is enough room. An empty plan
    // still asks for one element.
    if (DWORD err = s.lstPreview.Reset(std::max<uint32_t>(1, s.lstOperation.Count()))) {
        FPreparing = false;
        return err;
    }
    // Built here directly because ChangechkClick ignores clicks while FPreparing is set. Bit
    // number equals kind: with only kinds 0 and 2 checked the mask is 5.
    FMask = 0;
    for (int kind = 0; kind < SyncActionKinds; ++kind)
        if (KindBox(kind).Checked()) FMask |= 1u << kind;
    // Cleared before the last steps, as AdjustColumnWidths returns at once while it is set.
    FPreparing = false;
    BuildVisibleRows();
    FillGrid();
    FPainting = true;
    AdjustColumnWidths();
    return 0;
}

// Copies the rows whose kind is in FMask to lstPreview, with a folder row only where at least one
// visible file follows it. On the way it notes, for each side, the largest size and the rows with
// the longest name and extension, so that AdjustColumnWidths need not measure every row. Needs the
// buffer Prepare has allocated.
void Tform_SyncPreview::BuildVisibleRows() {
    if (!FStore) return;
    TScanData& s = *FStore;
    // DrawCell must not read the rows while they are being overwritten.
    FPainting = false;
    for (int side = 0; side < 2; ++side) {
        FMaxSize[side] = 0;
        FNameRow[side] = FExtRow[side] = -1;
    }
    size_t nameLen[2] = {}, extLen[2] = {};
    TCmpRowItem* out = s.lstPreview.Data();
    const uint32_t room = s.lstPreview.Capacity();
    uint32_t count = 0;
    bool pending = false;
    for (const TCmpRowItem& r : s.lstOperation) {
        if (count >= room) break;
        // A folder row is written to the next free place without being counted. If another folder
        // comes before a visible file, it overwrites the first. For folder A, folder B, file x the
        // result is B, x; a folder at the end with nothing visible after it is dropped by
        // SetCount.
        if (r.LeftFile < 0 && r.RightFile < 0) {
            out[count] = r;
            pending = true;
            continue;
        }
        const int kind = GetActionKind(r.Kind, r.Selected);
        // Tests the range before the shift, so akOther is dropped and not used as a bit number.
        if (kind >= SyncActionKinds || !(FMask & (1u << kind))) continue;
        // The first visible file confirms the waiting folder row. The count has grown, so the room
        // is checked again before the file is written.
        if (pending) {
            ++count;
            pending = false;
            if (count >= room) break;
        }
        out[count++] = r;
        for (int side = 0; side < 2; ++side) {
            const int32_t f = side == 0 ? r.LeftFile : r.RightFile;
            if (f < 0 || static_cast<uint32_t>(f) >= s.lstFile.Count()) continue;
            const TCmpFileItem& file = s.lstFile[static_cast<uint32_t>(f)];
            // count has already been raised, so the row at index 0 gives grid row 1, below the
            // header. GetCellText expects this numbering.
            const int32_t row = static_cast<int32_t>(count);  // 1-based grid row
            if (file.Size > FMaxSize[side] || FNameRow[side] < 0) FMaxSize[side] = std::max(FMaxSize[side], file.Size);
            // Offsets and lengths are in bytes of UTF-16 text, hence the halves. For report.txt
            // the offset 12 gives a name of 6 characters, and the length 20 leaves 4 for the
            // extension with its dot. The choice goes by characters; the width in pixels is
            // measured later for the chosen row.
            const size_t name = file.ExtOffset / 2, ext = (file.NameLength - file.ExtOffset) / 2;
            if (FNameRow[side] < 0 || name > nameLen[side]) nameLen[side] = name, FNameRow[side] = row;
            if (FExtRow[side] < 0 || ext > extLen[side]) extLen[side] = ext, FExtRow[side] = row;
        }
    }
    s.lstPreview.SetCount(count);
    FPainting = true;
}

int32_t Tform_SyncPreview::ShownRows() const { return FStore ? static_cast<int32_t>(FStore->lstPreview.Count()) : 0; }

// Row 0 is the header, so grid row n is element n - 1. Gives null for the header, for rows past
// the end and without a store, which the drawing code relies on for the placeholder row of an
// empty grid. The pointer is valid until the rows are built anew.
const TCmpRowItem* Tform_SyncPreview::ShownRow(int row) const {
    if (!FStore || row < 1 || row > ShownRows()) return nullptr;
    return &FStore->lstPreview[static_cast<uint32_t>(row - 1)];
}

void Tform_SyncPreview::FillGrid() {
    const int shown = ShownRows();
    // One row below the fixed header is kept even with nothing to show; DrawCell writes the "no
    // item" text there, and the horizontal lines are switched off for it.
    SG_SyncPreview.SetRowCount(std::max(2, shown + 1));
    SG_SyncPreview.SetFixedRows(1);
    TGridOptions options = SG_SyncPreview.Options();
    SG_SyncPreview.SetOptions(shown == 0 ? (options & ~goHorzLine) : (options | goHorzLine));
    // The row after the first pair's folder bar with several pairs; never past the last row.
    int current = FPairs > 1 ? 2 : 1;
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // does not allow. With no rows the result is 1; with several pairs but a single row, 2 becomes
    // 1.
    current = std::clamp(current, 1, std::max(1, shown));
    SG_SyncPreview.SetRow(current);
    SG_SyncPreview.Invalidate();
}

// The rows are filtered from lstOperation anew, not from what is visible, so checking a box again
// brings its rows back. The widths follow because the longest name may have gone or returned.
void Tform_SyncPreview::ChangechkClick() {
    if (FPreparing || !FStore) return;
    FMask = 0;
    for (int kind = 0; kind < SyncActionKinds; ++kind)
        if (KindBox(kind).Checked()) FMask |= 1u << kind;
    BuildVisibleRows();
    FillGrid();
    AdjustColumnWidths();
}

// ---------------------------------------------------------------- cell texts

int Tform_SyncPreview::FolderSide(int32_t folder) const {
    // Tells which side a folder exists on: 0 for both, 1 for left alone, 2 for right alone. Paired
    // folders, roots and invalid indexes give 0, and DrawFolderBar then uses the normal font.
    if (!FStore || folder < 0 || static_cast<uint32_t>(folder) >= FStore->lstDir.Count()) return 0;
    const TCmpDirItem& d = FStore->lstDir[static_cast<uint32_t>(folder)];
    if (d.Paired || d.Parent == -1) return 0;
    return d.Side == 0 ? 1 : 2;
}

// Text of a folder row for one side. With a single pair the relative path is enough and is the
// same for both sides. FStore is not checked, so callers must have got the row from ShownRow.
std::wstring Tform_SyncPreview::FolderRowText(const TCmpRowItem& r, bool left) const {
    const TScanData& s = *FStore;
    if (FPairs <= 1) return s.GetDirRelPath(r.Dir);
    const int32_t folder = left ? r.LeftDir : r.RightDir;
    if (folder >= 0) return s.GetDirFullPath(folder);
    std::wstring root;
    if (ScanSet && r.Dir >= 0 && static_cast<uint32_t>(r.Dir) < s.lstDir.Count())
        if (const TDirPairItem* p = ScanSet->GetPair(s.lstDir[static_cast<uint32_t>(r.Dir)].PairIndex))
            root = left ? p->LeftFull : p->RightFull;
    // The folder is missing on this side, so the side's root is followed by the relative path in
    // square brackets to mark a place that does not exist yet. If the pair cannot be found, the
    // brackets stand alone.
    return root + L"[" + s.GetDirRelPath(r.Dir) + L"]";
}

// Supplies both painting and measuring, so a change here shows in the column widths too. Empty
// text stands for the middle column, an unknown column, a side without a file and an index outside
// the store.
std::wstring Tform_SyncPreview::GetCellText(int col, int row) {
    const int kind = ColumnKind(col);
    if (row == 0) {
        if (MainCellText) return MainCellText(col, 0);
        switch (kind) {
            case tcNameL: case tcNameR: return Lang(TLang::SGcolumn_Name);
            case tcExtL: case tcExtR: return Lang(TLang::SGcolumn_Ext);
            case tcSizeL: case tcSizeR: return Lang(TLang::SGcolumn_Size);
            case tcDateL: case tcDateR: return Lang(TLang::SGcolumn_Date);
            case tcAttrL: case tcAttrR: return Lang(TLang::SGcolumn_Attr);
            case tcM: return Lang(TLang::SGcolumn_M);
            default: return L"???";
        }
    }
    const TCmpRowItem* r = ShownRow(row);
    if (!r || kind == tcM || kind < 0) return {};
    const bool left = IsLeftColumn(kind);
    if (r->LeftFile < 0 && r->RightFile < 0) return FolderRowText(*r, left);
    const int32_t f = left ? r->LeftFile : r->RightFile;
    if (f < 0 || static_cast<uint32_t>(f) >= FStore->lstFile.Count()) return {};
    const TCmpFileItem& file = FStore->lstFile[static_cast<uint32_t>(f)];
    const std::wstring name = DisplayCase(FStore->GetFileName(static_cast<uint32_t>(f)));
    // Maps a right column to its left counterpart, so one switch serves both sides. This needs
    // tcNameL to be 0 and the right kinds to follow tcNameR in the same order; DrawCell and
    // AdjustColumnWidths count on the same.
    switch (left ? kind : kind - tcNameR) {
        case tcNameL: return StripFileExt(name);
        case tcExtL: {
            const size_t dot = file.ExtOffset / 2;
            // ExtOffset points at the dot, which is skipped: for report.txt it is at 6 and the
            // text starts at 7. An offset at or past the end means no extension, and a name that
            // begins with its only dot is not treated as an extension either.
            return dot < name.size() && dot > 0 ? name.substr(dot + 1) : std::wstring();
        }
        case tcSizeL: return FormatInt64Thousands(static_cast<int64_t>(file.Size));
        case tcDateL: return FileTimeCellText(file.WriteTime);
        case tcAttrL: {
            const uint32_t a = file.Attributes;
            // One place for each attribute, in fixed order, so the columns of letters line up: a
            // file that is hidden and a system file shows -h-s.
            return std::wstring{a & FILE_ATTRIBUTE_ARCHIVE ? L'a' : L'-', a & FILE_ATTRIBUTE_HIDDEN ? L'h' : L'-',
                                a & FILE_ATTRIBUTE_READONLY ? L'r' : L'-', a & FILE_ATTRIBUTE_SYSTEM ? L's' : L'-'};
        }
        default: return {};
    }
}

// ---------------------------------------------------------------- painting

void Tform_SyncPreview::DrawFolderBar(HDC dc, int row, const RECT& rect, bool selected) {
    const TCmpRowItem* r = ShownRow(row);
    if (!r) return;
    RECT client = SG_SyncPreview.ClientRect();
    RECT last = SG_SyncPreview.CellRect(SG_SyncPreview.ColCount() - 1, row);
    // Covers the full row, from the left edge to the end of the last column or of the window, and
    // one pixel more above and below to hide the grid lines.
    RECT bar{0, rect.top - 1, std::max<LONG>(last.right, client.right), rect.bottom + 1};
    DrawFrameControl(dc, &bar, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0));
    const int side = FolderSide(r->Dir);
    TFont font;
    font.Assign(side == 1 ? FLeftFont : side == 2 ? FRightFont : Font());
    font.SetStyle(font.Style() | fsBold);
    // Declared after font and therefore destroyed before it, so the selection ends while the font
    // handle still exists.
    TSelect sel(dc, font.Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(font.Color()));
    const TTextWidthFunc width = DCTextWidth(dc);
    auto draw = [&](const std::wstring& text, int left, int right) {
        RECT t{left + 4, bar.top, right - 2, bar.bottom};
        const std::wstring shown = ShortenPathSmart(text, width, right - left - 4);
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    };
    if (FPairs <= 1) {
        draw(FolderRowText(*r, true), bar.left, bar.right);
        return;
    }
    // The two paths meet at the left edge of the middle column, so each stands over its own side.
    // If that column is not shown, the bar is split in half.
    int mLeft = bar.right / 2;
    for (int c = 0; c < SG_SyncPreview.ColCount(); ++c)
        if (ColumnKind(c) == tcM) mLeft = SG_SyncPreview.CellRect(c, row).left;
    draw(FolderRowText(*r, true), bar.left, mLeft);
    draw(FolderRowText(*r, false), mLeft, bar.right);
}

// Paints one cell in the order header, placeholder for an empty list, folder bar, action image,
// file text. Each case returns after its own drawing.
void Tform_SyncPreview::DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state) {
    if (!FPainting || !FStore) return;
    const int kind = ColumnKind(col);
    const bool focused = SG_SyncPreview.Focused();
    if (row == 0) {
        FillSolid(dc, rect, clBtnFace);
        RECT edge = rect;
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
        TFont bold;
        bold.Assign(Font());
        bold.SetStyle(fsBold);
        TSelect sel(dc, bold.Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const std::wstring text = GetCellText(col, 0);
        RECT t{rect.left + 4, rect.top + 2, rect.right - 2, rect.bottom - 2};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (kind == tcM ? DT_CENTER : 0));
        return;
    }
    if (ShownRows() == 0) {
        if (row != 1) return;
        RECT client = SG_SyncPreview.ClientRect();
        RECT line{0, rect.top, client.right, rect.bottom + 1};
        FillSolid(dc, line, clWindow);
        TSelect sel(dc, Font().Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::wstring& text = Lang(TLang::SG1_noItem);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        return;
    }
    const TCmpRowItem* r = ShownRow(row);
    if (!r) return;
    // The current row counts as selected even where the grid does not pass gdSelected for the
    // cell.
    const bool selected = (state & gdSelected) || row == SG_SyncPreview.Row();
    if (r->LeftFile < 0 && r->RightFile < 0) {
        // One call paints the bar across the row, so with the focus the leftmost visible column
        // does it alone and the others leave it untouched. Without the focus each cell draws it
        // again.
        if (col == SG_SyncPreview.LeftCol() || !focused) DrawFolderBar(dc, row, rect, selected);
        return;
    }
    TColor back = clWindow;
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (kind == tcM) {
        if (selected) back = focused ? SysColor(COLOR_ACTIVECAPTION) : clInactiveCaption;
        FillSolid(dc, rect, back);
        // In preview rows Kind is the state of the left side and Selected that of the right one,
        // the order GetActionKind expects.
        const int image = GetActionKind(r->Kind, r->Selected);
        if (FImages && image < SyncActionKinds)
            ImageList_Draw(FImages, image, dc, rect.left + (rect.right - rect.left - kImageSize) / 2,
                           rect.top + (rect.bottom - rect.top - kImageSize) / 2, ILD_TRANSPARENT);
        return;
    }
    const bool left = IsLeftColumn(kind);
    const TFont* font = left ? &FLeftFont : &FRightFont;
    const int base = left ? kind : kind - tcNameR;
    const uint16_t flags = r->Flags;
    // Where both sides take part, columns that agree use the normal font, so the side's own font
    // marks the differences. If a newer file replaces one of equal size and attributes, just the
    // dates keep the side's font. Times that match within the two-second rule count as equal while
    // that rule is on.
    if (flags && r->Kind != saNone && r->Selected != saNone) {
        const bool timesEqual = (flags & cfSameTime) || ((flags & cfTime2s) && ComparisonRules && (*ComparisonRules & crTime2s));
        if (base == tcNameL || base == tcExtL || (base == tcSizeL && (flags & cfSameSize)) ||
            (base == tcDateL && timesEqual) || (base == tcAttrL && (flags & cfSameAttr)))
            font = &Font();
    }
    text = ColorToRGB(font->Color());
    if (selected) {
        back = focused ? DialogEnv.FocusBackColor : clInactiveCaption;
        text = focused ? ColorToRGB(DialogEnv.FocusTextColor) : GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    }
    FillSolid(dc, rect, back);
    TSelect sel(dc, font->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    const std::wstring cell = GetCellText(col, row);
    RECT t{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    DrawTextW(dc, cell.c_str(), static_cast<int>(cell.size()), &t,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (base == tcSizeL ? DT_RIGHT : 0));
}

// ---------------------------------------------------------------- sizes

void Tform_SyncPreview::AdjustColumnWidths() {
    // First collects the width each column wants, then lets name and extension take up or give
    // back the rest so that both sides get half the window. The rows must have been built before,
    // since FNameRow, FExtRow and FMaxSize come from there.
    if (FPreparing || !FStore) return;
    TFont bold;
    bold.Assign(Font());
    bold.SetStyle(fsBold);
    const int cols = SG_SyncPreview.ColCount();
    std::vector<int> wanted(static_cast<size_t>(cols), 0);
    auto width = [](const TFont& f, const std::wstring& t) { return TextWidthIn(f, t); };
    for (int c = 0; c < cols; ++c) {
        const int kind = ColumnKind(c);
        const int base = IsLeftColumn(kind) ? kind : kind - tcNameR;
        const TFont& font = IsLeftColumn(kind) ? FLeftFont : FRightFont;
        const int header = width(bold, L" " + TrimText(GetCellText(c, 0)));
        int w = 0;
        if (kind == tcM) {
            w = std::max(header + 4, kImageSize + 4);
        } else if (base == tcNameL || base == tcExtL) {
            w = header + 8;
            const int32_t row = base == tcNameL ? FNameRow[IsLeftColumn(kind) ? 0 : 1] : FExtRow[IsLeftColumn(kind) ? 0 : 1];
            // The row is -1 if this side has no visible file, and the header alone then decides
            // the width.
            if (row >= 1) w = std::max(w, width(font, GetCellText(c, row)) + 8);
        } else if (base == tcSizeL) {
            // The largest size has the most digits, so its text stands for all sizes on this side.
            w = std::max(header + 6, width(font, FormatInt64Thousands(static_cast<int64_t>(FMaxSize[IsLeftColumn(kind) ? 0 : 1]))) + 4);
        } else if (base == tcDateL) {
            // Two sample dates, 22 February and 22 December 2000 at 23:59:59, cover one-digit and
            // two-digit months. The third field is the day of the week, which the conversion
            // ignores.
            SYSTEMTIME a{2000, 2, 0, 22, 23, 59, 59, 999}, b{2000, 12, 0, 22, 23, 59, 59, 999};
            FILETIME fa{}, fb{};
            SystemTimeToFileTime(&a, &fa);
            SystemTimeToFileTime(&b, &fb);
            w = std::max({header + 8, width(font, FileTimeCellText(fa)) + 4, width(font, FileTimeCellText(fb)) + 4});
        } else if (base == tcAttrL) {
            w = std::max(header + 8, width(font, L"arsh") + 4);
        }
        wanted[static_cast<size_t>(c)] = w;
    }
    // Each side's name and extension share what its fixed columns leave of half the room.
    const int client = SG_SyncPreview.ClientWidth();
    int mWidth = 0;
    for (int c = 0; c < cols; ++c)
        if (ColumnKind(c) == tcM) mWidth = wanted[static_cast<size_t>(c)];
    const int lines = (SG_SyncPreview.Options() & goVertLine) ? SG_SyncPreview.GridLineWidth() * (cols - 1) : 0;
    // With 800 for the window, 20 for the middle column and 10 for the lines, each side gets 385.
    const int half = (client - mWidth - lines) / 2;
    for (bool left : {true, false}) {
        int fixed = 0, nameCol = -1, extCol = -1;
        for (int c = 0; c < cols; ++c) {
            const int kind = ColumnKind(c);
            if (kind == tcM || IsLeftColumn(kind) != left) continue;
            const int base = left ? kind : kind - tcNameR;
            if (base == tcNameL) nameCol = c;
            else if (base == tcExtL) extCol = c;
            else fixed += wanted[static_cast<size_t>(c)];
        }
        if (nameCol < 0 || extCol < 0) continue;
        // If size, date and attributes want 225 of 385, name and extension share 160. The examples
        // below use that room.
        const int room = half - fixed;
        int& n = wanted[static_cast<size_t>(nameCol)];
        int& e = wanted[static_cast<size_t>(extCol)];
        // The fixed columns already fill the half; name and extension then keep the widths they
        // want, and the grid becomes wider than the window.
        if (room <= 0) continue;
        // With space left over the extension takes it: 90 and 30 become 90 and 70. A name that is
        // shorter than its extension keeps its width as well: 30 and 200 become 30 and 130.
        if (n + e < room || (n < e && (n < room || e < room))) {
            e = room - n;
        } else if (n >= room && e >= room) {
            // Neither would fit even alone, so both get the same: 300 and 200 become 80 and 80.
            n = e = room / 2;
        } else if (e < n) {
            // The longer name gives way and the extension stays readable: 300 and 40 become 120
            // and 40.
            n = room - e;
        } else {
            // Reached with equal widths below the room: 100 and 100 become 100 and 60.
            e = room - n;
        }
        // Keeps both columns wide enough to be seen and dragged when the room is tiny; a room of
        // 10 would give 5 each, and 8 is used.
        n = std::max(n, 8);
        e = std::max(e, 8);
    }
    for (int c = 0; c < cols; ++c) SG_SyncPreview.SetColWidth(c, wanted[static_cast<size_t>(c)]);
    // The tallest of both side fonts and the action image decides, so neither text nor image is
    // cut off.
    const int rowH = std::max({TextHeightIn(FLeftFont, L"Ty") + 2, TextHeightIn(FRightFont, L"Ty") + 2, kImageSize});
    SG_SyncPreview.SetDefaultRowHeight(rowH);
    SG_SyncPreview.SetRowHeight(0, TextHeightIn(bold, L"Ty") + 3);
    if (ShownRows() == 0) SG_SyncPreview.SetRowHeight(1, 2 * rowH);
    SG_SyncPreview.Invalidate();
}

// ---------------------------------------------------------------- layout and showing

void Tform_SyncPreview::Layout() {
    // Places all controls from measured texts, so it has to run again after a change of font,
    // captions or legend entries. It works from top to bottom with y as the next free line.
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font);
    const int box = line + 4;
    auto tw = [&](const std::wstring& t) { return TextWidthIn(font, t); };
    auto bw = [&](const TBKMBtnEx& b) { return std::max(75, tw(b.Caption()) + 24); };
    const int gx = 10;

    // The legend of the kinds that occur: at the right of the statistics, or below them when the
    // window is too narrow for both side by side.
    int legendW = tw(gbxShowInTable.Caption()) + 20, legendH = line + 8;
    const int rowH = std::max(line, kImageSize) + 3;
    for (int kind = 0; kind < SyncActionKinds; ++kind) {
        if (!KindBox(kind).Visible()) continue;
        // Adds up the box, image, gaps, caption and margins, 56 pixels beside the caption. The
        // placing loop at the end uses the same steps, so a change here must be repeated there.
        legendW = std::max(legendW, 16 + 3 + kImageSize + 3 + tw(KindLabel(kind).Caption()) + 10 + 8);
        legendH += rowH;
    }
    legendH += 6;

    // The value column starts right of the widest caption.
    TLabel* captions[] = {&lblInfo_PathL, &lblInfo_PathR, &lblInfo_VisibilityFilter, &lblInfo_IncludeFilter,
                          &lblInfo_Copy, &lblInfo_Delete, &lblInfo_Overwritten, &lblInfo_ContentChanges};
    int capW = 0;
    for (TLabel* c : captions) capW = std::max(capW, tw(c->Caption()));
    // Short captions leave the column at 166; a widest caption of 180 moves it to 196.
    const int valX = std::max(166, gx + capW + 6);
    TLabel* lefts[] = {&lblStatsCopyL, &lblStatsDeleteL, &lblStatsOverwrittenL, &lblStatsChangesL};
    TLabel* rights[] = {&lblStatsCopyR, &lblStatsDeleteR, &lblStatsOverwrittenR, &lblStatsChangesR};
    int valW = tw(lblInfo_LeftPane.Caption());
    for (TLabel* l : lefts) valW = std::max(valW, tw(l->Caption()));
    int rightW = tw(lblInfo_RightPane.Caption());
    for (TLabel* l : rights) rightW = std::max(rightW, tw(l->Caption()));
    const int rightX = valX + valW + bw(btnSynchronize) / 2;

    // Width needed with the legend beside the statistics, and the least width with it below. For
    // rightX 300, rightW 80 and legendW 200 these are 620 and 480, so a window 600 wide puts the
    // legend below and one of 640 beside.
    const int wideW = rightX + rightW + legendW + 40;
    const int minW = std::max({rightX + rightW + 40, gx + legendW + 40, 480});
    // A window that is still too narrow is laid out as if it had the least width, and is enlarged
    // to it at the end.
    const int clientW = std::max(ClientWidth(), minW);
    const bool legendBeside = clientW >= wideW;
    const int groupW = clientW - 16;
    int y = line + 6;
    const int pairsW = bw(btnPairsList);
    // The pairs button takes room from both paths just when it is visible, that is, with several
    // pairs.
    const int pathRoom = groupW - valX - gx - (btnPairsList.Visible() ? pairsW + 8 : 0);
    lblInfo_PathL.SetBounds(gx, y, capW, line);
    lblStatisticsPathL.SetBounds(valX, y, pathRoom, line);
    btnPairsList.SetBounds(groupW - gx - pairsW, y, pairsW, bh);
    y += line + 4;
    lblInfo_PathR.SetBounds(gx, y, capW, line);
    lblStatisticsPathR.SetBounds(valX, y, pathRoom, line);
    y += line + 8;
    lblInfo_VisibilityFilter.SetBounds(gx, y, capW, line);
    lblVisibilityFilter.SetBounds(valX, y, groupW - valX - gx, line);
    y += line + 4;
    const int glyph = IconSizeOf(DialogEnv.ImageIcon ? DialogEnv.ImageIcon(kFilterImage) : nullptr).cy;
    // Image size plus 2 pixels of margin on each side and 2 more for the border, so an image of 16
    // gives a square of 22.
    const int sq = std::max(kImageSize, glyph) + 2 * 2 + 2;
    lblInfo_IncludeFilter.SetBounds(gx, y, capW, line);
    int fx = valX;
    for (TBKMSpeedBtn* b : {&spbDirFltr, &spbAdvFltr}) {
        if (!b->Visible()) continue;
        // Centred on the text line, which is usually lower than the button: with a line of 13 and
        // a square of 22 it starts 4 pixels above the text.
        b->SetBounds(fx, y + (line - sq) / 2, sq, sq);
        fx += sq + 2;
    }
    // Starts after the visible buttons with 4 pixels more, or directly in the value column if
    // there are none.
    lblIncludeFilter.SetBounds(fx + (fx > valX ? 4 : 0), y, groupW - fx - gx, line);
    y += std::max(line, sq) + 8;
    const int headerTop = y;
    lblInfo_LeftPane.SetBounds(valX, y, valW, line);
    lblInfo_RightPane.SetBounds(rightX, y, rightW, line);
    y += line + 4;
    TLabel* rowCaptions[] = {&lblInfo_Copy, &lblInfo_Delete, &lblInfo_Overwritten, &lblInfo_ContentChanges};
    for (int i = 0; i < 4; ++i) {
        rowCaptions[i]->SetBounds(gx, y, capW, line);
        lefts[i]->SetBounds(valX, y, valW, line);
        rights[i]->SetBounds(rightX, y, rightW, line);
        y += line + 4;
    }
    // Beside the statistics the legend stands at the bottom right, and the height is chosen so
    // that its top does not rise above headerTop, where the wide path and filter lines end. Below
    // them it simply adds its own height.
    const int groupH = legendBeside ? std::max(y + 4, headerTop + legendH + 8) : y + 4 + legendH + 8;
    gbxStatistics.SetBounds(8, 4, groupW, groupH);
    if (legendBeside) gbxShowInTable.SetBounds(groupW - legendW - 8, groupH - legendH - 8, legendW, legendH);
    else gbxShowInTable.SetBounds(gx, y + 4, legendW, legendH);
    int ly = line + 6;
    for (int kind = 0; kind < SyncActionKinds; ++kind) {
        if (!KindBox(kind).Visible()) continue;
        KindBox(kind).SetBounds(8, ly + (rowH - box) / 2, 16, box);
        KindImage(kind).SetBounds(8 + 16 + 3, ly + (rowH - kImageSize) / 2, kImageSize, kImageSize);
        // The label starts at 46, so a width of legendW - 50 ends it 4 pixels before the right
        // edge of the legend.
        KindLabel(kind).SetBounds(8 + 16 + 3 + kImageSize + 3, ly + (rowH - line) / 2, legendW - 50, line);
        ly += rowH;
    }
    pnlTop.SetHeight(gbxStatistics.Height() + 8);

    int bx = 0;
    for (TBKMBtnEx* b : {&btnSynchronize, &btnCancel, &btnHelp}) {
        b->SetBounds(bx, 0, bw(*b), bh);
        bx += bw(*b) + 6;
    }
    pnlBottom.SetHeight(bh + 12);
    // bx includes the gap after the last button, which is taken off again: three buttons of 75
    // give 243 and a panel of 237.
    pnlButtons.SetBounds(std::max(0, (clientW - (bx - 6)) / 2), 6, bx - 6, bh);
    // Leaves at least 120 pixels for the grid between the top and bottom panels.
    const int minH = pnlTop.Height() + pnlBottom.Height() + 120;
    SetMinSize(minW, minH);
    // The statistics and the legend were laid out for at least this room.
    if (ClientWidth() < minW || ClientHeight() < minH)
        SetClientSize(std::max(ClientWidth(), minW), std::max(ClientHeight(), minH));
}

// Runs each time the form is shown and takes the font again, as it may have changed since the
// constructor.
void Tform_SyncPreview::DoShow() {
    ApplyDialogFont(*this);
    FPathHints.SetHint(spbAdvFltr, L"Advanced include filter");
    FPathHints.SetHint(spbDirFltr, L"View directory exclude patterns");
    // Back to the normal state first, so that the bounds set next apply to the window itself and
    // not to a maximized one.
    SetWindowState(TWindowState::wsNormal);
    if (TForm* main = MainForm(); main && main != this) {
        RECT r;
        // Covers the main window exactly. Without a main window the form keeps its size but is
        // given a client area of at least 760 by 520.
        if (GetWindowRect(main->Handle(), &r)) SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        SetClientSize(std::max(ClientWidth(), 760), std::max(ClientHeight(), 520));
    }
    SetActiveControl(&SG_SyncPreview);
    // The base class comes last, when size and active control are settled.
    TForm::DoShow();
}
