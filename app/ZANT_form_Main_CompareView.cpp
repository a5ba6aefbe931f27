// The comparison table's view: the column set, building the rows from the result store, filling
// both grids, the selection figures in the status bar, the column layout and the header sort.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_Language.h"

#include <algorithm>

// ---------------------------------------------------------------- measuring

TTextMeasure::TTextMeasure(const TFont& font) {
    FDc = CreateCompatibleDC(nullptr);
    FOld = SelectObject(FDc, font.Handle());
}

TTextMeasure::~TTextMeasure() {
    SelectObject(FDc, FOld);
    DeleteDC(FDc);
}

void TTextMeasure::Select(const TFont& font) { SelectObject(FDc, font.Handle()); }

int TTextMeasure::Width(const std::wstring& text) const {
    SIZE s{};
    GetTextExtentPoint32W(FDc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
}

int TTextMeasure::Height(const std::wstring& text) const {
    SIZE s{};
    GetTextExtentPoint32W(FDc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cy;
}

TFont BoldFont(const TFont& font) {
    TFont bold(font);
    bold.SetStyle(static_cast<TFontStyles>(font.Style() | fsBold));
    return bold;
}

// ---------------------------------------------------------------- columns and rows

namespace {

TScanData* TableStore() { return DoRun ? DoRun->ScanData.get() : nullptr; }

bool ContentMode() { return (ComparisonRules & 0x20) != 0; }

// The special visibility items show pairs by one property; the show buttons do not apply to them.
bool SpecialVisibilityItem() {
    if (ContentMode()) return CntVisibilityFilterIndex >= 114 && CntVisibilityFilterIndex <= 121;
    return VisibilityFilterIndex >= 13 && VisibilityFilterIndex <= 20;
}

}  // namespace

void Tform_Main::InitColumnKinds() {
    const int32_t c = CompareCheckContainer;
    int32_t next = 0;
    auto take = [&](TColumnKind kind, bool shown) { ColumnIndexes[kind] = shown ? next++ : -1; };
    take(colNameL, true);
    take(colExtL, true);
    take(colSizeL, c & 0x02);
    take(colDateL, c & 0x04);
    take(colAttrL, c & 0x08);
    take(colM, true);
    take(colNameR, true);
    take(colExtR, true);
    // Without columns of its own the right side repeats the left side's set.
    const bool own = (c & 0x01) != 0;
    take(colSizeR, own ? (c & 0x10) : (c & 0x02));
    take(colDateR, own ? (c & 0x20) : (c & 0x04));
    take(colAttrR, own ? (c & 0x40) : (c & 0x08));
    ColumnCount = next;
    SG1->SetColCount(ColumnCount);
}

int Tform_Main::ColumnKindOf(int col) const {
    if (col < 0) return -1;
    for (int k = 0; k < ColumnKindCount; ++k)
        if (ColumnIndexes[k] == col) return k;
    return -1;
}

void Tform_Main::BuildCompareView(TScanData& store) {
    if (!DoRun->IsBusy()) store.StoreMarks();
    // Built by the rules as they are now: a change that waited for the store is in these rows.
    RulesRebuildPending = false;
    TableReady = false;
    store.ClearView();
    SG2->SetColCount(1);
    SG2->SetFixedCols(0);
    SG2->SetRowCount(1);
    SG2->SetDefaultRowHeight(16);
    TableReady = true;

    TableReady = false;
    // Marks are taken over from the old rows unless a job other than a scan may be changing them.
    const bool otherJob = DoRun->OperationBusy || DoRun->ChangeAttrBusy || (DoRun->OtherJobsBusy && DoRun->OtherJobsBusy());
    const bool restoreMarks = !(otherJob && !DoRun->ScanBusy);
    const DWORD code = store.BuildRows(static_cast<uint8_t>(ComparisonRules), static_cast<uint8_t>(ShadowGridFlag),
                                       TableSort, ScanSet && ScanSet->PairCount() == 1, ContentMode(), true,
                                       restoreMarks, !SpecialVisibilityItem(), 1, CntVisibilityFilterIndex,
                                       VisibilityFilterIndex);
    if (code != 0) ShowMemoryFailure(code, L"c");
    LongestRows = store.GetLongestNames();

    SG1->SetEnabled(store.RowCount() > 0);
    SG2->SetEnabled(store.TreeRowCount() > 0);
    SG2->SetFixedRows(0);
    SG2->SetRowCount(std::max(1, store.TreeRowCount()));
    if (pnlNavigator.Visible()) SG2->SetColWidth(0, std::max(0, SG2->ClientWidth()));
    const int32_t remembered = store.FindRememberedRow();
    if (remembered >= 0) SG1->SetCursorRow(remembered);
    TableReady = true;
}

void Tform_Main::SelectCurrentRow() {
    TScanData* store = TableStore();
    int row = std::clamp(SG1->CursorRow(), 1, std::max(1, SG1->RowCount() - 1));
    if (store && row <= store->RowCount() && store->IsFolderRow(row) && row + 1 < SG1->RowCount()) ++row;
    SG1->SetAnchorRow(row);
    SG1->SetCursorRow(row);
    if (row < SG1->RowCount()) SG1->SetRow(row);
}

void Tform_Main::FillCompareTable() {
    TScanData* store = TableStore();
    const int32_t rows = store ? store->RowCount() : 0;
    if (rows > 0) {
        SG1->SetRowCount(rows + 1);
        SG1->SetFixedRows(1);
        SelectCurrentRow();
        if (!DoRun->IsBusy()) store->SetRowSelected(SG1->CursorRow(), true);
    } else {
        SG1->SetFixedRows(0);
        SG1->SetRowCount(2);
    }
    LayoutCompareTable();
    SetNavigatorRowHeights();
    SG1->Invalidate();
    SG2->Invalidate();
    if (Visible() && SG1->CanFocus() && !SG1->Focused()) SG1->SetFocus();
}

void Tform_Main::SetNavigatorRowHeights() {
    // The navigator writes in the larger of the two column fonts, the right one on a tie.
    const TFont& font = LeftColumnsFont.Size() > RightColumnsFont.Size() ? LeftColumnsFont : RightColumnsFont;
    SG2->Font().Assign(font);
    SG2->SetDefaultRowHeight(SG1->DefaultRowHeight() + 1);
    SG2->SetRowHeight(0, SG2->Enabled() ? SG2->DefaultRowHeight() : 2 * SG2->DefaultRowHeight());
}

void Tform_Main::UpdateSelectionStatus() {
    // Moving the cursor with Ctrl changes no selection.
    if (SG1->MovedWithCtrl()) {
        UpdateCurrentPaths();
        return;
    }
    TScanData* store = TableStore();
    if (store && !DoRun->IsBusy()) {
        if (SG1->SingleMark())
            store->CalcRowStats(SG1->CursorRow());
        else
            store->CalcStats(true);
        ShowStatusFigures();
    }
    UpdateCurrentPaths();
    UpdateActions();
}

void Tform_Main::ShowStatusFigures() {
    TScanData* store = TableStore();
    if (!store) return;
    // A side whose folders were not all read says so first: its figures are not the whole side.
    auto join = [](const std::wstring& unread, const std::wstring& figures) {
        return unread.empty() || figures.empty() ? unread + figures : unread + L"; " + figures;
    };
    SetLeftStatusText(join(UnreadStatusText(0), SelectionSummaryText(store->LeftStats)));
    SetRightStatusText(join(UnreadStatusText(1), SelectionSummaryText(store->RightStats)));
}

std::wstring Tform_Main::UnreadStatusText(uint8_t side) {
    TScanData* store = TableStore();
    if (!store || store->UnreadDirs == 0) return {};
    // Where they are, the folder rows and the error log tell.
    const std::array<TDirStats, 2> stats = store->GetDirStats();
    const int32_t count = stats[side ? 1 : 0].UnreadFolders;
    if (count == 0) return {};
    return FormatLang(Lang(TLang::s_UnreadFolders), {FormatThousands(static_cast<uint32_t>(count))});
}

// ---------------------------------------------------------------- column layout

void Tform_Main::SplitNameExt(int room, int name, int ext, int& nameWidth, int& extWidth) {
    // A side whose fixed columns take all its room leaves none to the names, never less than none.
    room = std::max(0, room);
    if (name + ext < room || (name < ext && name < room)) {
        nameWidth = name;
        extWidth = room - name;
    } else if (name >= room && ext >= room) {
        nameWidth = room / 2;
        extWidth = room / 2;
    } else if (ext < name) {
        nameWidth = room - ext;
        extWidth = ext;
    } else {
        // Equal wants, each below the room, together above it: share the room.
        nameWidth = room - room / 2;
        extWidth = room / 2;
    }
}

TImageList& Tform_Main::TableImages() {
    InitTableImages();
    return SmallIconsUsed ? SGImages16 : SGImages32;
}

void Tform_Main::SetTableScrollBars(bool manual) {
    ManualColumnWidths = manual;
    SG1->SetScrollBars(manual ? TScrollStyle::ssBoth : TScrollStyle::ssVertical);
}

void Tform_Main::UpdateTableFonts() {
    struct TPair {
        TFont* Bold;
        const TFont* From;
    };
    for (const TPair& p : {TPair{&BoldMenuFont, &MenuFont}, TPair{&BoldLeftColumnsFont, &LeftColumnsFont},
                           TPair{&BoldRightColumnsFont, &RightColumnsFont}}) {
        const TFont bold = BoldFont(*p.From);
        if (*p.Bold != bold) p.Bold->Assign(bold);
    }
    const TFont* fonts[] = {&MenuFont, &LeftColumnsFont, &RightColumnsFont, &BoldMenuFont, &BoldLeftColumnsFont,
                            &BoldRightColumnsFont};
    for (size_t i = 0; i < TableTextHeights.size(); ++i) TableTextHeights[i] = TTextMeasure(*fonts[i]).Height();
}

int Tform_Main::TableTextHeight(const TFont& font) {
    const TFont* fonts[] = {&MenuFont, &LeftColumnsFont, &RightColumnsFont, &BoldMenuFont, &BoldLeftColumnsFont,
                            &BoldRightColumnsFont};
    for (size_t i = 0; i < TableTextHeights.size(); ++i)
        if (fonts[i] == &font && TableTextHeights[i] > 0) return TableTextHeights[i];
    return TTextMeasure(font).Height();
}

void Tform_Main::LayoutCompareTable() {
    if (!SG1) return;
    UpdateTableFonts();
    if (ManualColumnWidths) {
        // The columns keep the widths given by hand; the paths above them follow the new width.
        UpdateFileSpecCaption();
        return;
    }
    TScanData* store = TableStore();
    TTextMeasure m(BoldMenuFont);

    // Caption bars.
    const int h = m.Height();
    pnlSGCurrentPaths.SetHeight(h + 5);
    const int client = pnlSGCurrentPaths.Height();
    CaptionButtonSize = CaptionCloseSize(client);
    btnCloseCurrentPaths.SetBounds(pnlSGCurrentPaths.ClientWidth() - CaptionButtonSize - 2, 2, CaptionButtonSize,
                                   CaptionButtonSize);
    const TImageList& images = TableImages();
    int a = h + 3;
    a = SmallIconsUsed ? std::max(a, 25) : std::max(a, spbAdvFilterL.Height() + 3);
    pnlSGCaption.SetHeight(a - 2);
    pnlSG2Caption.SetHeight(pnlSGCaption.Height());
    const int captionH = pnlSG2Caption.Height();
    btnCloseNavigator.SetBounds(btnCloseNavigator.Left(), std::min(3, (captionH - CaptionButtonSize) / 2),
                                CaptionButtonSize, CaptionButtonSize);
    spbNavigatorTree.SetBounds(2, (captionH - spbNavigatorTree.Height()) / 2 + 1, spbNavigatorTree.Width(),
                               spbNavigatorTree.Height());
    for (TBKMSpeedBtn* b : {&spbAdvFilterL, &spbAdvFilterR, &spbDirMaskL, &spbDirMaskR})
        b->SetTop((pnlSGCaption.Height() - b->Height()) / 2 + 1);
    for (TLabel* l : {&lblComparePathL, &lblComparePathR}) l->SetTop((pnlSGCaption.Height() - h) / 2);

    // Row heights.
    TTextMeasure left(LeftColumnsFont), right(RightColumnsFont);
    const int rowH = std::max({left.Height() + 2, right.Height() + 2, images.Height()});
    SG1->SetDefaultRowHeight(rowH);
    {
        TTextMeasure sample(BoldFont(lblSample.Font()));
        SG1->SetRowHeight(0, sample.Height() + 4);
    }
    const bool empty = !store || store->RowCount() == 0;
    if (empty) SG1->SetRowHeight(1, 2 * rowH);

    // Wanted widths: the header texts in bold, then the widest value in the side's font.
    std::array<int, ColumnKindCount> want{};
    auto header = [&](TColumnKind k) { return m.Width(TrimText(GetCellText(ColumnIndexes[k], 0))); };
    SYSTEMTIME feb{2000, 2, 2, 22, 23, 59, 59, 999}, dec{2000, 12, 5, 22, 23, 59, 59, 999};
    for (int side = 0; side < 2; ++side) {
        const int base = side == 0 ? colNameL : colNameR;
        const TTextMeasure& f = side == 0 ? left : right;
        auto kind = [&](int offset) { return static_cast<TColumnKind>(base + offset); };
        if (ColumnIndexes[kind(0)] >= 0) {
            const int row = LongestRows.NameRow[side];
            want[kind(0)] = std::max(header(kind(0)) + SortArrowWidth + 8,
                                     row > 0 ? f.Width(GetCellText(ColumnIndexes[kind(0)], row)) + 8 : 0);
        }
        if (ColumnIndexes[kind(1)] >= 0) {
            const int row = LongestRows.ExtRow[side];
            want[kind(1)] = std::max(header(kind(1)) + SortArrowWidth + 8,
                                     row > 0 ? f.Width(GetCellText(ColumnIndexes[kind(1)], row)) + 8 : 0);
        }
        if (ColumnIndexes[kind(2)] >= 0)
            want[kind(2)] = std::max(header(kind(2)) + SortArrowWidth + 6,
                                     f.Width(FormatInt64Thousands(static_cast<int64_t>(LongestRows.MaxSize[side]))) + 4);
        if (ColumnIndexes[kind(3)] >= 0)
            want[kind(3)] = std::max({header(kind(3)) + SortArrowWidth + 8, f.Width(LocalDateTimeText(feb)) + 4,
                                      f.Width(LocalDateTimeText(dec)) + 4});
        if (ColumnIndexes[kind(4)] >= 0) want[kind(4)] = std::max(header(kind(4)) + 8, f.Width(L"arsh") + 4);
    }
    want[colM] = std::max({header(colM) + 4, images.Height(), images.Width()});

    // The room of each side goes to its name and extension once the fixed columns have theirs.
    const int lines = (SG1->Options() & goVertLine) ? SG1->GridLineWidth() * (ColumnCount - 1) : 0;
    const int half = (SG1->ClientWidth() - want[colM] - lines) / 2;
    std::array<int, ColumnKindCount> width = want;
    for (int base : {static_cast<int>(colNameL), static_cast<int>(colNameR)}) {
        const int room = half - want[base + 2] - want[base + 3] - want[base + 4];
        SplitNameExt(room, want[base], want[base + 1], width[base], width[base + 1]);
    }
    int total = lines;
    for (int k = 0; k < ColumnKindCount; ++k) {
        if (ColumnIndexes[k] < 0) continue;
        SG1->SetColWidth(ColumnIndexes[k], std::max(0, width[k]));
        total += std::max(0, width[k]);
    }
    // Columns that the window cannot hold, even with the names at nothing, can be scrolled to;
    // otherwise the table starts at its first column.
    const bool overflow = total > SG1->ClientWidth();
    SG1->SetScrollBars(overflow ? TScrollStyle::ssBoth : TScrollStyle::ssVertical);
    if (!overflow && SG1->LeftCol() != 0) SG1->SetLeftCol(0);
    UpdateFileSpecCaption();

    ColumnWidthList.assign(static_cast<size_t>(ColumnCount), 0);
    for (int c = 0; c < ColumnCount; ++c) ColumnWidthList[static_cast<size_t>(c)] = SG1->ColWidth(c);
    VerticalScrollShown = SG1->HandleAllocated() && (GetWindowLongW(SG1->Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
    if (MiscCheckContainer & 0x10) SG2->Invalidate();
}

// ---------------------------------------------------------------- sorting by a header click

void Tform_Main::RebuildKeepingRow(int col) {
    TScanData* store = TableStore();
    // A content comparison alone leaves the table usable while it writes the store.
    if (!store || StoreBusy()) return;
    store->RememberRow(SG1->CursorRow() - 1);
    const int kind = ColumnKindOf(col);
    const int base = kind >= colNameR ? kind - colNameR : kind;
    // Header order is name, extension, size, date; the store sorts 0 name, 1 extension, 2 date, 3 size.
    static constexpr int32_t kSortColumn[] = {0, 1, 3, 2};
    if (base < 0 || base > 3) return;
    const int32_t column = kSortColumn[base];
    TableSort.Ascending = column == TableSort.Column ? !TableSort.Ascending : true;
    TableSort.LeftSide = kind < colM;
    TableSort.Column = column;
    BuildCompareView(*store);
    FillCompareTable();
    SyncNavigatorRow();
}

void Tform_Main::SG1MouseUp(TMouseButton button, TShiftState, int x, int y) {
    TScanData* store = TableStore();
    if (SG1->RowCount() < 2 || !store || store->RowCount() == 0) return;
    int col = -1, row = -1;
    SG1->MouseToCell(x, y, col, row);
    const int kind = ColumnKindOf(col);
    const bool sortable = kind >= 0 && kind != colAttrL && kind != colAttrR && kind != colM;
    if (button == TMouseButton::mbLeft && row == 0 && sortable && HeaderClickArmed && col == HeaderClickColumn)
        RebuildKeepingRow(col);
    HeaderClickArmed = false;
    UpdateFileSpecCaption();
    // A column the user sized by hand keeps its width from now on.
    if (!ManualColumnWidths) {
        for (int c = 0; c < ColumnCount && c < static_cast<int>(ColumnWidthList.size()); ++c) {
            if (ColumnWidthList[static_cast<size_t>(c)] != SG1->ColWidth(c)) {
                SetTableScrollBars(true);
                break;
            }
        }
    }
}
