// What the user does inside the comparison table and around it: keys, clicks and the wheel on rows,
// the mark commands of the menus and of the navigator, the table's context menus with their "open
// with" programs, the table's file filter and the caption that shows it, opening a row's file, the
// trees' fonts, and applying changed options to the whole window.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_AskAction.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Turns what the user does in and around the comparison table into changes of the scan store and
// of the view. WireTableCommands ties the events of grids, trees, splitters and menus to the
// handlers. These fetch the store through this helper, which gives null while there is no run, and
// leave its rows alone while a job holds it. A change goes to the store first; then the table is
// repainted and the navigator or status figures follow. ApplyOptions pushes changed settings into
// the window and postpones rebuilding the table until the store is free.
TScanData* Store() { return DoRun ? DoRun->ScanData.get() : nullptr; }

// This rule bit also decides which of the two visibility filter indexes counts, for the Show menu
// and for ApplyOptions.
bool ContentView() { return (ComparisonRules & 0x20) != 0; }

using enum Tform_Main::TColumnKind;

// Positions are looked up by kind at each use instead of being remembered. Callers take a negative
// position to mean that the table has no such column.
int TableColumn(const Tform_Main& f, int kind) { return f.ColumnIndexes[static_cast<size_t>(kind)]; }

// The side of a table column: -1 left of the mark column, 1 right of it, 0 the mark column itself.
int TableColumnSide(const Tform_Main& f, int col) {
    // With the mark column at position 4, column 2 gives -1 and column 6 gives 1. OpenRowFile
    // turns this into the choice of the left file, the right file or a question.
    int m = TableColumn(f, colM);
    if (col == m) return 0;
    return col < m ? -1 : 1;
}

// The columns a header click sorts by: names, extensions, sizes and dates of both sides.
bool TableColumnSortable(const Tform_Main& f, int col) {
    // A click outside the cells can arrive as -1, and a column that is not shown has a negative
    // position too. Without this test the two could match and the click would count as sortable.
    if (col < 0) return false;
    for (int kind : {colNameL, colExtL, colSizeL, colDateL, colNameR, colExtR, colSizeR, colDateR})
        if (TableColumn(f, kind) == col) return true;
    return false;
}

// The filter image with an orange dot in its lower right corner: the table's filter has a date, size
// or attribute condition. Made from the filter image, as the hot and disabled images are.
HICON MakeFilterActiveIcon(HIMAGELIST images, int image) {
    // The caller owns the returned icon. Null comes back when there is no image list, no valid
    // index, no colour bitmap to read, or when a bitmap cannot be made.
    TIconHandle base(images && image >= 0 ? ImageList_GetIcon(images, image, ILD_NORMAL) : nullptr);
    ICONINFO info{};
    if (!base || !GetIconInfo(base.Get(), &info)) return nullptr;
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    const int w = bm.bmWidth, h = bm.bmHeight;
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(std::max(h, 0)));
    BITMAPINFO bi{};
    // The negative height asks for rows from the top down, so pixel x, y is at y * w + x. At 32
    // bits a pixel the rows need no padding, which lets one vector of w * h values hold the image.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    // GetDIBits returns the number of rows it copied; anything but the full height counts as a
    // failure. The test for an empty vector covers a bitmap whose size could not be read.
    bool read = info.hbmColor && !px.empty() && GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(h), px.data(), &bi,
                                                         DIB_RGB_COLORS) == h;
    HICON icon = nullptr;
    if (read) {
        // For a 16 by 16 image r is 4 and the centre is 11, 11, so the dot covers 7 to 15 in both
        // directions and stays inside the image. Very small images still get a radius of 2.
        const int r = std::max(2, w / 4), cx = w - r - 1, cy = h - r - 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // With r = 4, squared distances up to 16 belong to the dot, and those above 9 form
                // its darker rim. Comparing squares avoids a square root. The top byte of each
                // colour is the alpha value, here fully opaque.
                if (d2 <= r * r) px[static_cast<size_t>(y * w + x)] = d2 > (r - 1) * (r - 1) ? 0xFF904000u : 0xFFFF9A00u;
            }
        void* bits = nullptr;
        HBITMAP color = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Rows of a one-bit bitmap are padded to 16 bits: a width of 16 takes 2 bytes, a width of
        // 17 takes 4. Zero bits in the mask let the colour bitmap show, and its alpha values give
        // the shape.
        std::vector<uint8_t> zeros(static_cast<size_t>((w + 15) / 16 * 2 * h), 0);
        HBITMAP mask = CreateBitmap(w, h, 1, 1, zeros.data());
        if (color && mask) {
            memcpy(bits, px.data(), px.size() * sizeof(uint32_t));
            ICONINFO made{TRUE, 0, 0, mask, color};
            icon = CreateIconIndirect(&made);
        }
        // CreateIconIndirect copies the bitmaps, so the two made here are deleted whether or not
        // an icon came of them.
        if (color) DeleteObject(color);
        if (mask) DeleteObject(mask);
    }
    ReleaseDC(nullptr, dc);
    // GetIconInfo hands out new bitmaps that belong to the caller; left undeleted they would leak
    // each time the glyph is made.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return icon;
}

}  // namespace

// ---------------------------------------------------------------- wiring

void Tform_Main::WireTableCommands() {
    // The grids, trees, splitters and tree actions are used here untested, so they must have been
    // created before the wiring. The handlers capture this form, and some a control or menu item,
    // by pointer; those objects have to stay in place as long as the events can fire.
    SG1->OnKeyDown = [this](WORD& key, TShiftState) {
        // The grid marks rows through the store: not while a job writes it.
        if (StoreBusy()) key = 0;
    };
    SG1->OnKeyDowned = [this](WORD& key, TShiftState shift) { SG1KeyDowned(key, shift); };
    SG1->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
        SG1MouseDown(button, shift, x, y);
    };
    SG1->OnMouseWheelDown = [this](TShiftState shift, POINT, bool& handled) { SG1MouseWheel(true, shift, handled); };
    SG1->OnMouseWheelUp = [this](TShiftState shift, POINT, bool& handled) { SG1MouseWheel(false, shift, handled); };
    SG1->OnMouseMove = [this](TShiftState, int x, int y) { SG1MouseMove(x, y); };
    // Columns sized by hand scroll under the caption, whose paths follow them.
    SG1->OnTopLeftChanged = [this] {
        if (ManualColumnWidths) UpdateFileSpecCaption();
    };

    // The table's menu and the file operations menu each hold an "open with" submenu.
    for (TPopupMenu* m : {&pupCompare, &pupMark, &pupFileOperations})
        m->OnPopup = [this, m] {
            // The actions are updated first because the steps after it build on them:
            // pupComparePopup then sets which mark commands are visible, and the "open with" items
            // copy the enabled state of actCopyTo. A menu without the named submenu is skipped by
            // the null test.
            UpdateActions();
            pupComparePopup();
            if (TMenuItem* openWith = m->Items().Find(m == &pupCompare ? L"mnuOpenWith" : L"mnuOpenWithm"))
                FillOpenWithMenu(*openWith);
        };
    pupOpenWith.OnPopup = [this] {
        UpdateActions();
        FillOpenWithMenu(pupOpenWith.Items());
    };
    pupShow.OnPopup = [this] {
        UpdateActions();
        pupShowPopup();
    };
    if (TMenuItem* font = pupDirIcon.Items().Find(L"mnuTreeChangeFont"))
        font->OnClick = [this, font] { pupTreeChangeFontClick(*font); };
    if (TMenuItem* open = pupCompare.Items().Find(L"mnuOpenfile")) open->OnClick = [this] { mnuOpenfileClick(); };
    pupNavigator.OnPopup = [this] { pupNavigatorPopup(); };
    SG1->OnSetFocus = [this](HWND) {
        // The tag remembers which area has the focus: 3 for the table, 2 for a tree (set in
        // TreeViewEnter), and 0 once the area is left.
        btnOptionsTag = 3;
        UpdateTableFocusColors(true);
        UpdateSelectionStatus();
    };
    SG1->OnKillFocus = [this](HWND) {
        btnOptionsTag = 0;
        UpdateTableFocusColors(true);
    };
    SG2->OnSetFocus = [this](HWND) { UpdateNavigatorFocusColors(); };
    SG2->OnKillFocus = [this](HWND) { UpdateNavigatorFocusColors(); };
    UpdateTableFocusColors(true);
    UpdateNavigatorFocusColors();
    for (TBKMTree* tree : {TreeViewL, TreeViewR}) {
        tree->OnEnter = [this, tree] { TreeViewEnter(tree == TreeViewL); };
        tree->OnExit = [this] { TreeViewExit(); };
    }
    for (TBKMSplitter* splitter : {sptTreeDividerV, sptBasketV})
        splitter->OnMouseDown = [this, splitter](TMouseButton button, TShiftState shift, int x, int y) {
            sptTreeDividerVMouseDown(*splitter, button, shift, x, y);
        };
    sptMainH->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
        // The target tells VSplitterPopup which divider a preset is for: 10 this one, 0 the one
        // between the trees, 20 the basket's. It must be set before the menu opens or the double
        // click is handled.
        SplitterPresetTarget = 10;
        if (button == TMouseButton::mbRight && (shift & ~ssRight) == 0) {
            TMenuItem& items = pupSplitter.Items();
            // The menu is shared with the other two splitters, whose right click hides the presets
            // that do not fit. All are shown again here so that nothing hidden for another divider
            // stays hidden.
            for (int i = 0; i < items.Count(); ++i) items.Item(i).SetVisible(true);
            PopupSplitterPresets(*sptMainH, x, y);
        } else if (button == TMouseButton::mbLeft && (shift & ssDouble)) {
            VSplitterPopup(nullptr);
            LayoutCompareTable();
        }
    };
    TMenuItem& presets = pupSplitter.Items();
    for (int i = 0; i < presets.Count(); ++i) {
        TMenuItem* item = &presets.Item(i);
        item->OnClick = [this, item] { VSplitterPopup(item); };
    }
    imgLeftLine.OnClick = [this] { ShowTreeMenuAtImage(true); };
    imgRightLine.OnClick = [this] { ShowTreeMenuAtImage(false); };
}

// ---------------------------------------------------------------- keys, mouse, wheel

void Tform_Main::SG1KeyDowned(WORD& key, TShiftState shift) {
    if (StoreBusy()) return;
    // Keys count only without Shift, Ctrl or Alt, so combinations are left to other commands.
    // Enter passes the mark column, which belongs to neither side, so OpenRowFile asks which file
    // to open when the row has two.
    if (shift == 0 && key == VK_RETURN) {
        OpenRowFile(TableColumn(*this, colM));
    } else if (shift == 0 && key == VK_SPACE) {
        ToggleRowMark(SG1->CursorRow());
    } else if (shift == 0 && key == VK_DELETE) {
        DeleteSelectedFiles();
        return;
    }
    SyncNavigatorRow();
}

void Tform_Main::SG1MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TScanData* s = Store();
    // Row 0 is the header, so a grid with fewer than two rows has nothing to click on.
    if (SG1->RowCount() < 2 || !s) return;
    int col = -1, row = -1;
    SG1->MouseToCell(x, y, col, row);
    if (row == 0) {
        // A header press does not sort; it only notes that a click has begun and on which column.
        // Columns that cannot be sorted leave the note as it was.
        if (button == TMouseButton::mbLeft && TableColumnSortable(*this, col)) {
            HeaderClickArmed = true;
            HeaderClickColumn = col;
        }
        return;
    }
    // The context menu (the grid's own, on the button's release) works on the selection as it is.
    if (button == TMouseButton::mbRight) return;
    if (StoreBusy() || s->RowCount() == 0) return;
    // Clicks below the last row or outside the cells and clicks on folder rows end here: neither
    // selection nor marks change for them.
    if (row < 1 || row > SG1->RowCount() - 1 || s->IsFolderRow(row)) return;

    if (button == TMouseButton::mbLeft && !(shift & ssDouble) && col == TableColumn(*this, colM) && col >= 0) {
        RECT cell = SG1->CellRect(col, row);
        const int w = TableImages().Width(), h = TableImages().Height();
        // The image is centred in the cell, and only a click on the image changes the mark. In a
        // cell from 100 to 140 a 16 pixel image starts at (240 - 16) / 2 = 112, so x from 112 to
        // 127 hits. Beside it the click selects the row like any other.
        int left = (cell.left + cell.right - w) / 2, top = (cell.top + cell.bottom - h) / 2;
        if (x >= left && x < left + w && y >= top && y < top + h) {
            // The grid moved its current cell to the click; the cursor stays where it was.
            SG1->FocusCell(SG1->Col(), SG1->CursorRow());
            ToggleRowMark(row);
            SyncNavigatorRow();
            return;
        }
    }
    // The grid deals with the click before a double click opens anything, because OpenRowFile
    // works on the cursor row and not on the row under the mouse. A double click in the mark
    // column opens nothing, as it names no side.
    SG1->MouseClick(row, shift);
    if (button == TMouseButton::mbLeft && (shift & ssDouble) && col >= 0 && col != TableColumn(*this, colM))
        OpenRowFile(col);
    SyncNavigatorRow();
}

void Tform_Main::SG1MouseWheel(bool down, TShiftState shift, bool& handled) {
    // Set before the busy test, so the wheel event counts as dealt with even when a job holds the
    // store and nothing scrolls.
    handled = true;
    if (StoreBusy()) return;
    if (down)
        SG1->WheelDown(shift);
    else
        SG1->WheelUp(shift);
    SyncNavigatorRow();
}

std::wstring Tform_Main::TableCellHint(int col, int row) {
    TScanData* s = Store();
    if (!s || row < 1 || row > s->RowCount() || s->IsFolderRow(row) || col < 0) return L"";
    for (bool left : {true, false}) {
        // The hint joins name and extension, since the table shows them in separate columns:
        // "readme" and "txt" become "readme.txt". When both texts are empty only "." is left,
        // which is why SG1MouseMove shows no hint shorter than two characters.
        int name = TableColumn(*this, left ? colNameL : colNameR), ext = TableColumn(*this, left ? colExtL : colExtR);
        if (col == name || (col == ext && s->RowHasFile(row, left)))
            return GetCellText(name, row) + L"." + GetCellText(ext, row);
    }
    return L"";
}

void Tform_Main::SG1MouseMove(int x, int y) {
    int col = -1, row = -1;
    SG1->MouseToCell(x, y, col, row);
    // Mouse moves come in quick succession; the hint is worked out again only when the pointer
    // reaches another cell. Over the header or outside the rows the last cell is kept.
    if (row < 1 || (col == HoverCell.x && row == HoverCell.y)) return;
    HoverCell = {col, row};
    std::wstring hint = TableCellHint(col, row);
    TableHint.Show(Handle(), SG1->Handle(), hint.size() < 2 ? std::wstring() : hint);
}

void Tform_Main::SG2MouseMove(int x, int y) {
    int col = -1, row = -1;
    SG2->MouseToCell(x, y, col, row);
    // Here, unlike in the table, leaving the rows counts as a change: row -1 gives an empty text,
    // which replaces the hint of the row left behind.
    if (row == NavigatorHintRow) return;
    NavigatorHintRow = row;
    const std::wstring hint = row >= 0 ? TrimText(GetNavigatorRowText(row, 1600)) : std::wstring();
    NavigatorHint.Show(Handle(), SG2->Handle(), hint.size() < 2 ? std::wstring() : hint);
}

// ---------------------------------------------------------------- rows and the navigator

void Tform_Main::ToggleRowMark(int row) {
    TScanData* s = Store();
    if (!s || StoreBusy()) return;
    // The mark changes in the store even when the mark column is not shown; only the repainting
    // below is skipped then.
    s->CycleRowMark(row);
    int m = TableColumn(*this, colM);
    if (m < 0) return;
    // A click on a mark can hit a row other than the grid's current one, so both cells are
    // repainted. The test avoids doing the same cell twice.
    if (row != SG1->Row()) SG1->InvalidateCell(m, row);
    SG1->InvalidateCell(m, SG1->Row());
    SG1->Update();
}

void Tform_Main::SyncNavigatorRow() {
    TScanData* s = Store();
    if (s && SG2 && !StoreBusy()) {
        // The way goes from the table's cursor row to its folder and from there to the navigator's
        // row for that folder. A folder without a row there gives a position out of range, and the
        // navigator stays where it is.
        int navRow = s->FindTreeRow(s->GetRowDir(SG1->CursorRow()));
        if (navRow >= 0 && navRow < SG2->RowCount()) SG2->SetRow(navRow);
    }
    UpdateSelectionStatus();
}

void Tform_Main::RepaintTableRow(int row) {
    int top = SG1->TopRow();
    // One row more than the fully visible ones is accepted, because the last may be cut off: with
    // top row 10 and 20 visible rows, row 30 still counts.
    if (row < top || row > top + SG1->VisibleRowCount()) return;
    // A row whose height differs from the top row's is left out, except for the last one when it
    // is lower than the top row. The top row itself is always repainted.
    if (row > top && SG1->RowHeight(row) != SG1->RowHeight(top)) {
        bool last = row == top + SG1->VisibleRowCount();
        if (!last || SG1->RowHeight(row) > SG1->RowHeight(top)) return;
    }
    int m = TableColumn(*this, colM);
    // The mark column is left out here; ToggleRowMark repaints that cell itself.
    for (int col = 0; col < SG1->ColCount(); ++col)
        if (col != m) SG1->InvalidateCell(col, row);
    SG1->Update();
}

void Tform_Main::RefreshTableView() {
    // The layout comes first, since the steps after it depend on the grid's rows. While a job
    // holds the store the cursor row is still repainted and focused, but its selection in the
    // store is not touched.
    LayoutCompareTable();
    SelectCurrentRow();
    TScanData* s = Store();
    if (s && s->RowCount() > 0) {
        if (!StoreBusy()) s->SetRowSelected(SG1->CursorRow(), true);
        RepaintTableRow(SG1->CursorRow());
        if (SG1->CanFocus()) SG1->SetFocus();
    }
}

void Tform_Main::SelectNavigatorFolder(int first, int last, bool recolour) {
    TScanData* s = Store();
    if (s && !StoreBusy()) s->SetSelectedOutside(first, last, false);
    // False means that the captions keep their colours; the call then does no more than repaint
    // the table.
    if (recolour) UpdateTableFocusColors(false);
}

// The captions over the table and the navigator show which of them has the focus.
void Tform_Main::UpdateTableFocusColors(bool recolour) {
    if (recolour) {
        const bool focused = SG1->Focused();
        pnlSGCaption.SetColor(focused ? FocusBackColor : clInactiveCaption);
        for (TLabel* l : {&lblComparePathL, &lblComparePathR}) {
            l->SetColor(focused ? FocusBackColor : clInactiveCaption);
            l->Font().SetColor(focused ? FocusTextColor : clInactiveCaptionText);
        }
        btnCloseCurrentPaths.SetFocused(focused);
    }
    SG1->Invalidate();
}

void Tform_Main::UpdateNavigatorFocusColors() {
    const bool focused = SG2->Focused();
    pnlSG2Caption.SetColor(focused ? FocusBackColor : clInactiveCaption);
    pnlSG2Caption.Font().SetColor(focused ? FocusTextColor : clInactiveCaptionText);
    btnCloseNavigator.SetFocused(focused);
    SG2->Invalidate();
}

// The path panel over the active tree shows whether that tree has the focus.
void Tform_Main::TreeViewEnter(bool left) {
    // Set before anything else, because TreeViewExit relies on it to find the panel to turn grey
    // again, whichever tree was left.
    LeftSideActive = left ? 1 : 0;
    TPanel& panel = left ? pnlLeftPath : pnlRightPath;
    TLabel& label = left ? lblLeftPath : lblRightPath;
    panel.SetColor(FocusBackColor);
    label.SetColor(FocusBackColor);
    label.Font().SetColor(FocusTextColor);
    UpdateTableFocusColors(true);
    UpdateActions();
    ShowTreeStatus();
    btnOptionsTag = 2;
}

void Tform_Main::TreeViewExit() {
    TPanel& panel = LeftSideActive ? pnlLeftPath : pnlRightPath;
    TLabel& label = LeftSideActive ? lblLeftPath : lblRightPath;
    panel.SetColor(clInactiveCaption);
    label.SetColor(clInactiveCaption);
    if (IsVistaOrLater) label.Font().SetColor(clInactiveCaptionText);
    // The range test depends on the order of the view states: the tree views must stay next to
    // each other, from vsTrees to vsTreesTable.
    if (ViewState >= vsTrees && ViewState <= vsTreesTable) UpdateActions();
    btnOptionsTag = 0;
}

void Tform_Main::ShowTreeMenuAtImage(bool left) {
    // The other side is greyed and this side made active before ActiveTree is asked, so the focus
    // and the menu go to the tree whose image was clicked.
    TPanel& other = left ? pnlRightPath : pnlLeftPath;
    TLabel& otherLabel = left ? lblRightPath : lblLeftPath;
    other.SetColor(clInactiveCaption);
    otherLabel.SetColor(clInactiveCaption);
    otherLabel.Font().SetColor(clInactiveCaptionText);
    LeftSideActive = left ? 1 : 0;
    TBKMTree* tree = ActiveTree();
    if (tree->CanFocus()) tree->SetFocus();
    UpdateActions();
    // Both trees share this menu, so the font item carries the side in its tag, which
    // pupTreeChangeFontClick reads back. It has to be set before the menu opens.
    if (TMenuItem* font = pupDirIcon.Items().Find(L"mnuTreeChangeFont")) font->Tag = left ? 0 : 10;
    POINT pt{0, 0};
    ClientToScreen(tree->Handle(), &pt);
    pupDirIcon.Popup(Handle(), pt.x, pt.y);
}

// ---------------------------------------------------------------- splitter presets

void Tform_Main::PopupSplitterPresets(TControl& splitter, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(splitter.Handle(), &pt);
    pupSplitter.Popup(Handle(), pt.x, pt.y);
}

// The presets offered are those the divider can take: from its panel's minimum to the room less the
// splitter's own minimum.
void Tform_Main::sptTreeDividerVMouseDown(TBKMSplitter& splitter, TMouseButton button, TShiftState shift, int x,
                                          int y) {
    const bool trees = &splitter == sptTreeDividerV;
    SplitterPresetTarget = trees ? 0 : 20;
    if (button == TMouseButton::mbRight) {
        const int room = trees ? pnlTreesControls.ClientWidth() - splitter.Width()
                               : pnlTrees.ClientWidth() - splitter.Width();
        const int minimum = trees ? pnlTreeViewL.MinWidth() : pnlBasketControls.MinWidth();
        // Turns a width into the index of a preset, taking the first preset as 20 percent and each
        // next one as 10 more. With a room of 1000, a minimum of 300 gives 300 / 100 - 2 = 1, and
        // 800 gives 6, so items 1 to 6 are offered. The 64-bit product keeps large widths from
        // overflowing, and without any room the result is 0.
        auto item = [room](int width) { return room > 0 ? static_cast<int>(width * 1000LL / room) / 100 - 2 : 0; };
        const int first = item(minimum), last = item(room - splitter.MinSize());
        TMenuItem& items = pupSplitter.Items();
        for (int i = 0; i < items.Count(); ++i) items.Item(i).SetVisible(i >= first && i <= last);
        PopupSplitterPresets(splitter, x, y);
    } else if (button == TMouseButton::mbLeft && (shift & ssDouble)) {
        VSplitterPopup(nullptr);
        pnlTrees.Invalidate();
    }
}

void Tform_Main::VSplitterPopup(const TMenuItem* item) {
    // Shares are thousandths of the room, although the settings that keep them have percent in
    // their names. No item, as after a double click, means 500, the middle. With a room of 1200, a
    // share of 300 makes the left tree 360 wide.
    const int share = item ? static_cast<int>(item->Tag) : 500;
    if (SplitterPresetTarget == 0) {
        VerticalPercentSplitter = share;
        const int room = pnlTreesControls.ClientWidth() - sptTreeDividerV->Width();
        pnlTreeViewL.SetWidth(static_cast<int>(std::lround(room * share / 1000.0)));
        // The divider between the trees only splits the width inside its own panel, so it needs no
        // FormResize; the other two go on to it.
        return;
    }
    if (SplitterPresetTarget == 10) {
        HorizontalPercentSplitter = share;
        pnlTrees.SetHeight(static_cast<int>(std::lround((pnlBrowser.ClientHeight() - sptMainH->Height()) * share / 1000.0)));
    } else {
        BasketVertPercentSplitter = share;
        pnlBasketControls.SetWidth(static_cast<int>(std::lround((pnlTrees.ClientWidth() - sptBasketV->Width()) * share / 1000.0)));
    }
    FormResize();
}

// ---------------------------------------------------------------- mark commands

void Tform_Main::RunMarkCommand(const std::function<void(TScanData&)>& command) {
    // The common frame of the mark commands: the guard stands here once, and the figures and the
    // table are refreshed after the change. The command runs before this returns, so its reference
    // to the store need not last longer.
    TScanData* s = Store();
    if (!s || StoreBusy()) return;
    command(*s);
    UpdateSelectionStatus();
    SG1->Invalidate();
}

void Tform_Main::actSetMarkFromRightExecute() {
    RunMarkCommand([](TScanData& s) { s.SetMarkFromRight(); });
}
void Tform_Main::actSetMarkFromLeftExecute() {
    RunMarkCommand([](TScanData& s) { s.SetMarkFromLeft(); });
}
void Tform_Main::actReverseMarksExecute() {
    RunMarkCommand([](TScanData& s) { s.ReverseMarks(); });
}
void Tform_Main::actClearMarksExecute() {
    RunMarkCommand([](TScanData& s) { s.ClearMarks(ContentView()); });
}
void Tform_Main::actSetNewerToOlderExecute() { SetCopyDirection(true); }
void Tform_Main::actSetOlderToNewerExecute() { SetCopyDirection(false); }
// The default direction is newer to older.
void Tform_Main::actSetAllMarksDefaultExecute() { SetCopyDirection(true); }

void Tform_Main::actSelectAllExecute() {
    TScanData* s = Store();
    if (!s || StoreBusy()) return;
    // This command changes the selection and not the marks, and so keeps its own sequence: the
    // grid's marking state is dropped first, then the rows change, and the table is painted at
    // once, before the status is brought up to date.
    SG1->ClearMarkState();
    s->ToggleSelectAll();
    SG1->Invalidate();
    SG1->Update();
    UpdateSelectionStatus();
}

// The time rules are those the comparison used, so a pair the table shows as equal keeps no copy mark.
void Tform_Main::SetCopyDirection(bool newerToOlder) {
    RunMarkCommand([newerToOlder](TScanData& s) {
        s.SetMarksByDate(newerToOlder, (ComparisonRules & crTime2s) != 0, (ComparisonRules & crTimezone) != 0,
                         (ComparisonRules & crDaylight) != 0);
    });
}

void Tform_Main::NavigatorMarks(int32_t kind) {
    TScanData* s = Store();
    if (!s || StoreBusy() || !SG2) return;
    // The kind is passed on to the store as it comes from the commands below. The time rules go
    // with it, so that a folder is judged by the same rules as SetCopyDirection uses for the
    // table.
    s->SetFolderMarks(kind, SG2->Row(), (ComparisonRules & crTime2s) != 0, (ComparisonRules & crTimezone) != 0,
                      (ComparisonRules & crDaylight) != 0);
    SG1->Invalidate();
    // The statistics are counted again before they are shown; otherwise the figures would still
    // describe the marks as they were.
    s->CalcStats(true);
    ShowStatusFigures();
}

void Tform_Main::actNavAllMarksDefaultExecute() { NavigatorMarks(7); }
void Tform_Main::actNavMarkFromLExecute() { NavigatorMarks(2); }
void Tform_Main::actNavMarkFromRExecute() { NavigatorMarks(3); }
void Tform_Main::actNavClearMarksExecute() { NavigatorMarks(1); }
// The store changes no mark for these kinds: they only repaint and show the figures.
void Tform_Main::actNavNewerToOlderExecute() { NavigatorMarks(5); }
void Tform_Main::actNavOlderToNewerExecute() { NavigatorMarks(6); }
// The item only carries the file counts that pupNavigatorPopup writes into its caption, so
// choosing it has nothing to do.
void Tform_Main::actNavInfoExecute() {}

// ---------------------------------------------------------------- context menus

void Tform_Main::pupComparePopup() {
    TScanData* s = Store();
    // These starting values hold when there is no store or a job has it: the menu then offers none
    // of the mark commands.
    bool allEqual = true, leftUnequal = false, rightUnequal = false, datesDiffer = false, directed = false;
    if (s && !StoreBusy()) {
        s->CalcStats(true);
        const TCmpStats &l = s->LeftStats, &r = s->RightStats;
        // With nothing selected both sides compare 0 with 0, which also counts as all equal. With
        // 5 selected on the left and 3 of them equal, leftUnequal becomes true and the command for
        // copying from the left appears.
        allEqual = l.SelectedCount == l.SelectedEqualCount && r.SelectedCount == r.SelectedEqualCount;
        leftUnequal = l.SelectedCount > 0 && l.SelectedCount != l.SelectedEqualCount;
        rightUnequal = r.SelectedCount > 0 && r.SelectedCount != r.SelectedEqualCount;
        // Rows are numbered from 1 up to and including RowCount. The loop stops as soon as both
        // answers are yes, which matters in long tables where many rows are selected.
        for (int32_t row = 1; row <= s->RowCount() && !(datesDiffer && directed); ++row) {
            if (!s->GetRowSelected(row) || s->IsFolderRow(row)) continue;
            // A pair counts here only when its times also differ under the current rules. Pairs
            // that differ in other ways alone give the two date commands nothing to go by.
            if ((s->GetRowKind(row) & ckDifferent) && !PairTimesEqual(s->GetRowFlags(row), ComparisonRules))
                datesDiffer = true;
            uint8_t mark = s->GetRowMark(row);
            if (mark == mkLeftToRight || mark == mkRightToLeft) directed = true;
        }
    }
    actDelete->SetVisible(true);
    actSetMarkFromRight->SetVisible(!allEqual && rightUnequal);
    actSetMarkFromLeft->SetVisible(!allEqual && leftUnequal);
    actClearMarks->SetVisible(!allEqual);
    actSetAllMarksDefault->SetVisible(!allEqual);
    actSetNewerToOlder->SetVisible(datesDiffer);
    actSetOlderToNewer->SetVisible(datesDiffer);
    actReverseMarks->SetVisible(directed);
}

// The navigator's menu, rebuilt at each opening: the mark commands only where the folder has files
// that are not equal on that side.
void Tform_Main::pupNavigatorPopup() {
    UpdateActions();
    TMenuItem& items = pupNavigator.Items();
    items.Clear();
    items.Add(*actNavigatorTree);
    items.AddLine();
    const std::wstring folder = GetNavigatorFolder();
    if (!folder.empty()) {
        actAddDirPattern->SetCaption(FormatLang(L"Add \"%s\" to exclude pattern list", {folder}));
        // The hint doubles as the argument: the folder to exclude reaches the action through it.
        // actInsExecute fills it in the same way, so a change of this agreement has to be made in
        // both places.
        actAddDirPattern->SetHint(folder);
        // Ins stays actIns's key, which does this for the navigator's folder: the item only shows it.
        items.Add(*actAddDirPattern).SetShortCutShown(ShortCut(VK_INSERT, 0));
        items.AddLine();
    }
    int32_t leftFree = 0, rightFree = 0;
    TScanData* s = Store();
    if (s && !StoreBusy() && SG2->Row() >= 0 && SG2->Row() < s->TreeRowCount()) {
        // The call fills FolderCounters for the selected folder; the right side's values stand in
        // the same order, fcRightSide places further on. With 12 files of which 9 are equal, 3 are
        // free and that side's mark command is added.
        s->CountFolderRows(SG2->Row());
        const auto& c = s->FolderCounters;
        leftFree = c[fcFiles] - c[fcEqual];
        rightFree = c[fcRightSide + fcFiles] - c[fcRightSide + fcEqual];
        if (leftFree > 0 || rightFree > 0) {
            std::wstring left = FormatThousands(static_cast<uint32_t>(c[fcFiles]));
            std::wstring right = FormatThousands(static_cast<uint32_t>(c[fcRightSide + fcFiles]));
            actNavInfo->SetCaption(folder.empty()
                                       ? FormatLang(L"Home folder: left files %s, right files %s", {left, right})
                                       : FormatLang(L"Folder \"%s\": left files %s, right files %s",
                                                    {folder, left, right}));
            items.Add(*actNavInfo);
        }
    }
    if (leftFree > 0) items.Add(*actNavMarkFromL);
    if (rightFree > 0) items.Add(*actNavMarkFromR);
    if (leftFree != 0 || rightFree != 0) {
        items.Add(*actNavClearMarks);
        items.Add(*actNavAllMarksDefault);
        items.AddLine();
    }
    items.Add(*act_CompareFontL);
    items.Add(*act_CompareFontR);
}

// The Show menu's items carry the ids of the visibility presets: the current one is checked.
void Tform_Main::pupShowPopup() {
    // Content comparison keeps an index of its own, so the check mark follows the mode in force.
    const int32_t current = ContentView() ? CntVisibilityFilterIndex : VisibilityFilterIndex;
    TMenuItem& items = pupShow.Items();
    for (int i = 0; i < items.Count(); ++i) {
        TMenuItem& item = items.Item(i);
        // Separators and items run by an action are passed over; their tags are not compared with
        // a preset's id.
        if (!item.Action() && !item.IsLine()) item.SetChecked(item.Tag == current);
    }
}

// ---------------------------------------------------------------- the trees' fonts

// Tag 10 names the right tree.
void Tform_Main::pupTreeChangeFontClick(const TMenuItem& item) { ChangeTreeFont(item.Tag != 10); }

// Without the focus in the left tree the right one is taken, even when neither has it.
void Tform_Main::actChangeTreeFontExecute() { ChangeTreeFont(TreeViewL->Focused()); }

void Tform_Main::ChangeTreeFont(bool left) {
    TFont& setting = left ? LeftTreeFont : RightTreeFont;
    // The dialog works on a copy. Cancelling therefore leaves the stored setting and the tree
    // alone; on confirmation both are given the new font, so they stay the same.
    TFont font;
    font.Assign(setting);
    if (!Dialogs().FontDlg(Handle(), font)) return;
    setting.Assign(font);
    (left ? TreeViewL : TreeViewR)->Font().Assign(font);
}

void Tform_Main::actInsExecute() {
    // The key means something only while the navigator has the focus. An empty folder name, which
    // the navigator's menu calls the home folder, is never added as a pattern.
    if (!SG2->Focused()) return;
    std::wstring folder = GetNavigatorFolder();
    if (folder.empty()) return;
    actAddDirPattern->SetHint(folder);
    actAddDirPattern->Execute();
}

// ---------------------------------------------------------------- the table's file filter

bool TableFilterHasConditions() {
    // Name masks do not count here; the caption shows those as text. The dot on the button stands
    // for conditions that are not visible otherwise.
    return TableFileFilter && (TableFileFilter->bUseDate || TableFileFilter->bUseSize || TableFileFilter->bUseAttr);
}

void Tform_Main::UpdateFilterButtonGlyphs() {
    bool active = TableFilterHasConditions();
    int state = active ? 1 : 2;
    // The left button's tag remembers the state drawn last, 1 with and 2 without conditions, on
    // behalf of both buttons. The caption calls this often, so an unchanged state ends here. Code
    // that switches the icon size has to reset the tag, or the old glyph stays.
    if (spbAdvFilterL.Tag == state) return;
    spbAdvFilterL.Tag = state;
    HIMAGELIST images = SmallIconsUsed ? MImageList.Handle() : MImageList32.Handle();
    int image = actApplyFilter->ImageIndex();
    // Both buttons draw the same icon, which the form keeps; the buttons are handed only its
    // handle.
    FFilterGlyph.Reset(active ? MakeFilterActiveIcon(images, image)
                              : images && image >= 0 ? ImageList_GetIcon(images, image, ILD_NORMAL) : nullptr);
    int w = 16, h = 16;
    if (images) ImageList_GetIconSize(images, &w, &h);
    // Three pixels are left free on each side of the image: 16 gives a button of 22, 32 one of 38.
    // The 16 set above serves when there is no image list.
    int size = h + 2 * 3;
    for (TBKMSpeedBtn* b : {&spbAdvFilterL, &spbAdvFilterR}) {
        b->SetGlyph(FFilterGlyph.Get());
        b->SetBounds(b->Left(), b->Top(), size, size);
    }
}

void Tform_Main::ApplyFileFilter() {
    // Done before the tests, so the buttons follow the filter's settings even when there is no
    // comparison to filter.
    UpdateFilterButtonGlyphs();
    TScanData* s = Store();
    if (!s || !TableFileFilter || s->lstDir.Count() == 0 || StoreBusy()) return;
    s->ApplyFileFilter(*TableFileFilter, 1, 2);
    UpdateFileSpecCaption();
}

// ---------------------------------------------------------------- the caption over the table

// A point of the table's client area in the caption bar's coordinates.
int Tform_Main::TableXInCaption(int x) {
    // Until both windows have been created there is nothing to convert between, and x comes back
    // unchanged.
    POINT p{x, 0};
    if (SG1->HandleAllocated() && pnlSGCaption.HandleAllocated())
        MapWindowPoints(SG1->Handle(), pnlSGCaption.Handle(), &p, 1);
    return p.x;
}

// The filter buttons stand at the left of the mark column's header and at the right end of the
// table; the pattern buttons beside them show that folders were left out of the comparison.
void Tform_Main::PlaceFilterButtons() {
    const bool patterns = ScanSet && !ScanSet->ExcludePatterns.empty();
    const int m = TableColumn(*this, colM);
    struct TSide {
        TBKMSpeedBtn& Filter;
        TBKMSpeedBtn& Pattern;
        int Right;  // where the filter button ends
    };
    const TSide sides[] = {{spbAdvFilterL, spbDirMaskL, TableXInCaption(SG1->CellRect(m, 0).left)},
                           {spbAdvFilterR, spbDirMaskR, TableXInCaption(SG1->ClientWidth()) - 1}};
    for (const TSide& side : sides) {
        TBKMSpeedBtn& f = side.Filter;
        // Placed from right to left: with an end at 300 and buttons 22 wide, the filter button
        // starts at 278 and the pattern button at 278 - 1 - 22 = 255. A pattern button never shows
        // without its filter button.
        if (f.Visible()) f.SetLeft(side.Right - f.Width());
        side.Pattern.SetVisible(patterns && f.Visible());
        side.Pattern.SetLeft(f.Left() - 1 - side.Pattern.Width());
    }
}

void Tform_Main::UpdateFileSpecCaption() {
    TScanData* s = Store();
    const bool compared = s && s->lstDir.Count() > 0;
    const int m = TableColumn(*this, colM), nameL = TableColumn(*this, colNameL), nameR = TableColumn(*this, colNameR);
    const int first = SG1->LeftCol(), lastFull = first + SG1->VisibleColCount() - 1;
    // The left button stands in front of the mark column, so it still has its place when that
    // column is only partly visible; hence the one column more than for the right button.
    spbAdvFilterL.SetVisible(m >= first && m <= lastFull + 1);
    spbAdvFilterR.SetVisible(m <= lastFull);
    // The buttons are placed once their visibility is settled, since the pattern buttons follow it
    // and the room for the paths is worked out from it further down.
    PlaceFilterButtons();
    // A job writing the store leaves the texts as they are.
    if (StoreBusy()) return;

    const RECT cellL = SG1->CellRect(nameL, 0), cellM = SG1->CellRect(m, 0), cellR = SG1->CellRect(nameR, 0);
    // The left path is shown only while the table is not scrolled sideways. The right one stays as
    // long as its name column comes first or its header still begins inside the view.
    const bool showL = first == 0 && nameL >= 0;
    const bool showR = nameR >= 0 && (nameR == first || (!IsRectEmpty(&cellR) && cellR.left > 0));
    lblComparePathL.SetVisible(showL);
    lblComparePathR.SetVisible(showR);
    if (showL) lblComparePathL.SetLeft(TableXInCaption(cellL.left) + 2);
    if (showR) lblComparePathR.SetLeft(TableXInCaption(cellR.left) + 2);

    if (!compared) {
        lblComparePathL.SetCaption(Lang(TLang::s_None));
        lblComparePathR.SetCaption(Lang(TLang::s_None));
        // Without a comparison both grids are disabled. Nothing in this method enables them again,
        // so that is up to the code that fills the table.
        SG1->SetEnabled(false);
        SG2->SetEnabled(false);
    } else {
        std::wstring filter;
        if (TableFileFilter) {
            filter = TableFileFilter->Include;
            if (TableFileFilter->bUseExclude) filter += L" (" + TableFileFilter->Exclude + L")";
        }
        TTextMeasure measure(lblComparePathL.Font());
        auto width = [&measure](const std::wstring& t) { return measure.Width(t); };
        const int filterWidth = width(filter);
        const bool fewColumns = SG1->VisibleColCount() < 2;
        // Each path has the room up to the buttons at its end, less the filter text after it.
        auto buttons = [](const TBKMSpeedBtn& f, const TBKMSpeedBtn& p) {
            return (f.Visible() ? f.Width() : 0) + (p.Visible() ? p.Width() + 1 : 0);
        };
        const int captionRoom = pnlSGCaption.ClientWidth() - 4;
        // With the mark column at 400, the label at 10 and a filter text 60 wide, 330 is left.
        // Buttons of 22 and 22 + 1 and the margin of 4 bring that down to 281. A hidden path, or a
        // view of fewer than two columns, starts from the whole width of the caption.
        int roomL = !showL || fewColumns ? captionRoom
                                         : TableXInCaption(cellM.left) - lblComparePathL.Left() - filterWidth;
        int roomR = !showR || fewColumns ? captionRoom
                                         : TableXInCaption(SG1->ClientWidth()) - lblComparePathR.Left() - filterWidth;
        roomL -= buttons(spbAdvFilterL, spbDirMaskL) + 4;
        roomR -= buttons(spbAdvFilterR, spbDirMaskR) + 4;
        std::wstring left = Lang(TLang::s_strFilespec), right = left;
        // Paths can be named only for a single compared pair; with several pairs both sides show
        // the same general text. The room can turn out negative in a narrow window, so it is
        // raised to 0 before the path is shortened.
        if (ScanSet && ScanSet->PairCount() == 1) {
            const TDirPairItem* pair = ScanSet->GetPair(0);
            left = ShortenPathSmart(pair->LeftFull, width, std::max(0, roomL));
            right = ShortenPathSmart(pair->RightFull, width, std::max(0, roomR));
        }
        lblComparePathL.SetCaption(left + filter);
        lblComparePathR.SetCaption(right + filter);
    }
    UpdateFilterButtonGlyphs();
    UpdateCurrentPaths();
}

// ---------------------------------------------------------------- opening a row's file

// The full paths of the cursor row's files (empty for a side without one); false when the row has
// no file of a compared pair.
bool Tform_Main::CursorRowFiles(std::wstring (&path)[2]) {
    // Cleared first, so a caller that gets false never sees paths from an earlier row.
    path[0].clear();
    path[1].clear();
    TScanData* s = Store();
    if (!s || !ScanSet || StoreBusy()) return false;
    // The selection is brought to the current row before the cursor row is read, since the paths
    // are built for that row.
    SelectCurrentRow();
    int row = SG1->CursorRow();
    if (row < 1 || row > s->RowCount() || s->IsFolderRow(row)) return false;
    int32_t pair = s->GetRowPairIndex(row);
    TDirPairItem* item = pair >= 0 ? ScanSet->GetPair(pair) : nullptr;
    if (!item) return false;
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        if (!s->RowHasFile(row, left)) continue;
        // The three parts are joined as they are; the pair's folder and the relative path have to
        // bring their own separators.
        path[side] = (left ? item->LeftFull : item->RightFull) + s->GetRowRelPath(row) + s->GetRowFileName(row, left);
    }
    return true;
}

// The question which of the cursor row's two files to act on; mrYes the left, mrNo the right.
int Tform_Main::AskPreferredFile(int32_t kind, const std::wstring (&path)[2]) {
    TScanData* s = Store();
    // Without a store or the dialog the answer is the same as if the user had cancelled, so
    // callers need no extra case.
    if (!s || !form_AskForAction) return mrCancel;
    const int row = SG1->CursorRow();
    Tform_AskForAction& ask = *form_AskForAction;
    ask.Action = kind;
    ask.SingleFlags = asLeftSingle | asRightSingle;
    TLang caption = kind == 2   ? TLang::v120_AskForAction_Explore
                    : kind == 3 ? TLang::AskForAction_Properties
                                : TLang::AskForAction_Run;
    ask.ActionCaption = Lang(caption);
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        std::wstring name = s->GetRowFileName(row, left);
        // The folder is the path with the file name cut off its end: "C:\a\b.txt" less "b.txt"
        // leaves "C:\a\". This needs both paths to be filled in, so the question is asked only for
        // rows with a file on each side.
        std::wstring folder = path[side].substr(0, path[side].size() - name.size());
        std::wstring description = FormatInt64Thousands(static_cast<int64_t>(s->GetRowFileSize(row, left))) +
                                   Lang(TLang::s_strBytes) + FileTimeToText(s->GetRowFileTime(row, left));
        (left ? ask.LeftPath : ask.RightPath) = folder;
        (left ? ask.LeftName : ask.RightName) = DisplayCase(name);
        (left ? ask.LeftDescription : ask.RightDescription) = description;
    }
    return ask.ShowModal();
}

std::wstring Tform_Main::AskWhichSide(int32_t kind) {
    // The row commands act only while the table is in view and has the focus. Elsewhere the empty
    // result tells the caller to do nothing.
    if (!SG1->Focused() || (ViewState != vsTable && ViewState != vsTreesTable)) return L"";
    std::wstring path[2];
    if (!CursorRowFiles(path)) return L"";
    // A side without a file gives no path, never its folder.
    if (kind == 5) return path[0];
    if (kind == 6) return path[1];
    // Kinds 5 and 6 have named their side above. The others take the only file there is and ask
    // just when there are two; a cancelled question ends in an empty path.
    if (path[0].empty() || path[1].empty()) return path[0].empty() ? path[1] : path[0];
    int result = AskPreferredFile(kind, path);
    if (result == mrYes) return path[0];
    if (result == mrNo) return path[1];
    return L"";
}

void Tform_Main::OpenRowFile(int column) {
    int side = TableColumnSide(*this, column);
    // The mark column becomes kind 4, which may ask; a column left of it becomes 5 and one right
    // of it 6. A double click on a right-hand column thus opens the right file without a question,
    // or nothing if that side has none.
    std::wstring path = AskWhichSide(side == 0 ? 4 : side < 0 ? 5 : 6);
    if (path.empty()) return;
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    unsigned result = CallShellExecute(Handle(), L"", LongPathName(path), L"", L"", SW_SHOWNORMAL);
    SetCursor(old);
    // ShellExecute reports success with a value above 32; anything up to that is an error code,
    // which is turned into text below.
    if (result <= 32) {
        DWORD code = GetLastError();
        std::wstring systemText;
        ShowErrorBox(code, Lang(TLang::c_str_OpenFile),  systemText,
                     L"An error with the file \r\n\r\n" + path + L"\r\n\r\n" + ShellExecuteErrorText(result));
    }
}

void Tform_Main::mnuOpenfileClick() {
    TScanData* s = Store();
    // The row is checked because the menu can also open over an empty table or with the header as
    // the current row.
    if (s && SG1->Row() >= 1 && SG1->Row() <= s->RowCount()) OpenRowFile(TableColumn(*this, colM));
}

// ---------------------------------------------------------------- "open with"

// One item per program of the "open with" list, then the way to the list's settings.
void Tform_Main::FillOpenWithMenu(TMenuItem& target) {
    // The menu is built anew each time it opens, so its items match the list as it is now, along
    // with the numbers they hold.
    target.Clear();
    const int count = OpenWith ? OpenWith->Count() : 0;
    // The programs need a row's files just as copying does, so they share the enabled state of
    // actCopyTo.
    const bool enabled = actCopyTo->Enabled();
    for (int i = 0; i < count; ++i) {
        TMenuItem& item = target.Add();
        item.SetCaption(OpenWith->Description(i));
        // The item shows the shortcut its action answers.
        if (TAction* a = FindOpenWithAction(OpenWith->Shortcut(i))) item.SetShortCut(a->ShortCut());
        item.Tag = i;
        item.SetEnabled(enabled);
        item.OnClick = [this, i] { OpenWithClick(i); };
    }
    if (count > 0) target.AddLine();
    TMenuItem& configure = target.Add();
    configure.SetCaption(Lang(TLang::v118_ConfigureOpenWith));
    configure.SetImageIndex(actOptions->ImageIndex());
    configure.Tag = osOpenWith;
    configure.SetEnabled(actOptions->Enabled());
    configure.OnClick = [this] { ConfigureOpenWithClick(); };
}

void Tform_Main::ConfigureOpenWithClick() {
    if (actOptions->Enabled()) ShowOptions(osOpenWith);
}

void Tform_Main::CreateOpenWithActions() {
    // The actions hold list positions, so this has to run again whenever the list changes;
    // otherwise a key could start the wrong program.
    OpenWithActions.Clear();
    const int count = OpenWith ? OpenWith->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const int32_t shortcut = OpenWith->Shortcut(i);
        // Programs without a shortcut need no action; they are reached through the menu alone.
        if (shortcut <= 0) continue;
        TAction& a = OpenWithActions.Add(L"Alt" + std::to_wstring(i));
        a.SetCaption(OpenWith->Description(i));
        a.SetShortCut(static_cast<TShortCut>(shortcut));
        a.Tag = i;
        a.SetEnabled(actCopyTo->Enabled());
        a.OnExecute = [this, i] { OpenWithClick(i); };
    }
    // The old accelerator table still holds the ids of the cleared actions, so Accelerators must
    // build a new one when next asked.
    FAccelStale = true;
}

TAction* Tform_Main::FindOpenWithAction(int32_t shortcut) const {
    return shortcut > 0 ? OpenWithActions.FindByShortCut(static_cast<TShortCut>(shortcut)) : nullptr;
}

HACCEL Tform_Main::Accelerators() {
    // Built again when the open-with actions were made anew or any action's shortcut changed (the
    // equal button's moves between its two actions with the content mode).
    if (!FAccelStale && FAccelRevision == TAction::ShortCutRevision()) return FAccel.Handle;
    // The window's own commands first: a key they use is theirs.
    std::vector<ACCEL> table;
    // The first action to claim a key keeps it, and the order of the lists sets the precedence:
    // window, "open with", disk-usage view. If the first and the last both use Alt+Enter, only the
    // window's id enters the table, and ExecuteCommand sorts out which one is meant.
    std::vector<TShortCut> taken;
    // Then the disk-usage view's: its keys of its own reach it, those it shares stay the window's.
    std::vector<const TActionList*> lists{&ActionList, &OpenWithActions};
    if (frmPie) lists.push_back(&frmPie->PieActionList);
    for (const TActionList* list : lists)
        for (int i = 0; i < list->Count(); ++i) {
            const TAction& a = list->Action(i);
            if (!a.ShortCut() || std::find(taken.begin(), taken.end(), a.ShortCut()) != taken.end()) continue;
            taken.push_back(a.ShortCut());
            table.push_back(ShortCutToAccel(a.ShortCut(), a.Id()));
        }
    // The old table is destroyed here, so callers should ask for the handle each time and not keep
    // it. With no keys at all the handle is null, as Windows cannot create an empty table.
    if (FAccel.Handle) DestroyAcceleratorTable(FAccel.Handle);
    FAccel.Handle = table.empty() ? nullptr : CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
    FAccelStale = false;
    FAccelRevision = TAction::ShortCutRevision();
    return FAccel.Handle;
}

bool Tform_Main::ExecuteCommand(UINT id) {
    // The window's actions and the "open with" programs are tried in any view, the disk-usage
    // view's only while it is shown. False tells the caller that nobody took the command.
    if (ActionList.ExecuteCommand(id) || OpenWithActions.ExecuteCommand(id)) return true;
    if (!frmPie || ViewState != vsDiskPie) return false;
    TActionList& pie = frmPie->PieActionList;
    if (pie.ExecuteCommand(id)) return true;
    // A key of a window command that cannot run here, such as Alt+Enter, is the view's.
    const TAction* shared = ActionList.FindById(id);
    TAction* own = shared ? pie.FindByShortCut(shared->ShortCut()) : nullptr;
    if (!own) return false;
    own->Update();
    return own->Execute();
}

void Tform_Main::OpenWithClick(int index) {
    // The number was stored when the menu or action was made, and the list may have become shorter
    // since then.
    if (!OpenWith || index < 0 || index >= OpenWith->Count()) return;
    const std::wstring description = OpenWith->Description(index);
    const std::wstring application = ExpandEnvText(OpenWith->ApplicationPath(index));
    std::wstring path[2];
    if (!CursorRowFiles(path)) return;
    int status = owsOk;
    // Both paths are offered, and the status tells whether the program's parameters can be met: a
    // side they require may have no file, or they take one file where there are two.
    std::wstring params = OpenWith->BuildCommandLine(index, path[0], path[1], status);
    if (status == owsNoLeft || status == owsNoRight) {
        ShowMessageBox(Handle(),
                       FormatLang(Lang(status == owsNoLeft ? TLang::v118_msgRequireL : TLang::v118_msgRequireR),
                                  {description}),
                       FormatLang(Lang(TLang::v118_msgCallApp), {description}), MB_OK | MB_ICONWARNING);
        return;
    }
    if (status == owsBothForSingle) {
        // The program takes one file and both sides have one: the user picks.
        int answer = AskPreferredFile(4, path);
        // The line is built again with the other side left empty, so only the chosen file is
        // passed on. Any other answer starts nothing.
        if (answer == mrYes)
            params = OpenWith->BuildCommandLine(index, path[0], L"", status);
        else if (answer == mrNo)
            params = OpenWith->BuildCommandLine(index, L"", path[1], status);
        else
            return;
    }
    unsigned result = CallShellExecute(Handle(), L"open", application, params, L"", SW_SHOWDEFAULT);
    if (result <= 32)
        ShowMessageBox(Handle(),
                       ShellExecuteErrorText(result) + L"\r\n\r\n" + Lang(TLang::s_strFileIs) + application + L" " +
                           params,
                       ApplicationTitle, MB_OK | MB_ICONWARNING);
}

// ---------------------------------------------------------------- changed options

void Tform_Main::ApplyPendingRules() {
    // While the store is busy the flag stays set and a later call does the work; the report
    // command and ApplyOptions both make one. It is cleared before the rebuild, and also when
    // there is no comparison, where nothing needs building.
    if (!RulesRebuildPending || StoreBusy()) return;
    RulesRebuildPending = false;
    if (!Store() || Store()->lstDir.Count() == 0) return;
    // The rows are worked out in the store before the grid is filled from them, and the navigator
    // is matched to the cursor row last.
    BuildCompareView(*Store());
    FillCompareTable();
    SyncNavigatorRow();
}

void Tform_Main::ApplyOptions() {
    actShowTreePath->SetChecked((GeneralCheckContainer & 0x02) != 0);
    UpdatePathPanels();
    UpdateTrayIcon();
    if (IconSizeChanged) ApplyIconSize((LayoutCheckContainer & 0x1000) != 0, (LayoutCheckContainer & 0x2000) != 0);
    // The path panels need the option and also a view other than disk usage, which does not use
    // them.
    bool paths = (GeneralCheckContainer & 0x02) != 0 && ViewState != vsDiskPie;
    pnlLpath.SetVisible(paths);
    pnlRpath.SetVisible(paths);
    cmbVisibilityFilter.SetTabStop((LayoutCheckContainer & 0x400) != 0);
    actLayoutApply->Execute();
    if (frmPie) frmPie->ApplySettings();

    TreeViewL->SetMaxHistoryCount(HistoryCount);
    TreeViewR->SetMaxHistoryCount(HistoryCount);
    TreeViewL->Font().Assign(LeftTreeFont);
    TreeViewR->Font().Assign(RightTreeFont);
    TreeViewL->SetAutoExpand((TreesCheckContainer & 0x02) != 0);
    TreeViewL->SetHotTrack((TreesCheckContainer & 0x01) != 0);
    TreeViewR->SetAutoExpand((TreesCheckContainer & 0x08) != 0);
    TreeViewR->SetHotTrack((TreesCheckContainer & 0x04) != 0);
    TGridOptions lines = ((CompareCheckContainer & 0x100) ? TGridOptions{goVertLine} : 0) |
                         ((CompareCheckContainer & 0x200) ? TGridOptions{goHorzLine} : 0);
    // Only the two line bits are replaced; each grid keeps its other options. With just the
    // vertical lines chosen, goHorzLine is removed and goVertLine set.
    for (TDrawGrid* g : std::initializer_list<TDrawGrid*>{SG1, SGBasket, SGDirGroups})
        g->SetOptions((g->Options() & ~TGridOptions{goVertLine | goHorzLine}) | lines);

    // A changed hour shift makes every time comparison of the table wrong: the comparison goes.
    // A job that does not stop keeps the store it reads, and the comparison with it until a later
    // apply finds every job ended.
    if (HourShiftChanged || HourShiftDiscardPending) {
        // Stops every job and empties the store and the compared pairs.
        if (ApplicationCloseProc(false)) {
            // Reached only after every job has ended, so the view can be emptied. The grids are
            // disabled before their rows are reset, and the table is filled last, from the store
            // that is now empty.
            if (TScanData* s = Store()) s->ClearView();
            SG1->SetEnabled(false);
            SG2->SetEnabled(false);
            ClearComparison();
            SG1->SetCursorRow(1);
            SG2->SetRowCount(2);
            SG2->SetFixedRows(0);
            FillCompareTable();
        } else {
            HourShiftDiscardPending = true;
        }
    }
    // The new shift is taken over only after the old comparison has been dealt with, and before
    // the table may be built again below.
    UpdateTimeShift();
    InitColumnKinds();
    SetTableScrollBars(false);
    if (RulesChanged) {
        // The presets that show pairs by one property set the show buttons from the rules.
        const bool byRules = ContentView() ? CntVisibilityFilterIndex >= 114 && CntVisibilityFilterIndex <= 121
                                           : VisibilityFilterIndex >= 13 && VisibilityFilterIndex <= 20;
        // This comes before the rebuild, so that the table is built with the show buttons already
        // set for the new rules.
        if (byRules) ApplyVisibilityFilter(false);
    }
    // A job holding the store keeps its rows; they follow the rules when it ends.
    if (RulesChanged) RulesRebuildPending = true;
    ApplyPendingRules();
    // Each change is applied once; a later call (the disk-usage frame's) must not discard again.
    IconSizeChanged = RulesChanged = HourShiftChanged = false;
    UpdateActions();
    LayoutCompareTable();
    SG1->Invalidate();
    LayoutBasketGrid();
    SGBasket->Invalidate();
}
