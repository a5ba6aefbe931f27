// The options window's "open with" sheet: the user's programs in a grid, added and edited in
// their own dialog, deleted and reordered here. It changes the list itself, so neither Apply nor
// Cancel has anything to do with it.
#include "app/ZANT_form_Options.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"
#include "ui/ZUI_Menus.h"

#include <algorithm>

namespace {

// Lends a raw pointer and leaves ownership with OpenWith. It is null while no list exists, so each
// caller tests it before use.
TOpenWith* List() { return OpenWith.get(); }
// A missing list counts as 0 entries, so the grid treats it just like an empty one.
int EntryCount() { return OpenWith ? OpenWith->Count() : 0; }

}  // namespace

// Sets up the grid and wires its events and the five buttons. Row 0 is the header and list entry i
// sits on grid row i + 1, an offset the other methods here rely on.
void Tform_Options::CreateOpenWithSheet() {
    SG_OpenWith.SetColCount(4);
    // Two rows are the minimum: the header and one row that carries the notice while the list is
    // empty.
    SG_OpenWith.SetRowCount(2);
    SG_OpenWith.SetFixedCols(0);
    SG_OpenWith.SetFixedRows(1);
    SG_OpenWith.SetDefaultRowHeight(16);
    // With default drawing off, DrawOpenWithCell has to paint the background and the current row's
    // colours as well as the text.
    SG_OpenWith.SetDefaultDrawing(false);
    SG_OpenWith.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    SG_OpenWith.SetScrollBars(TScrollStyle::ssVertical);
    SG_OpenWith.SetTabStop(true);
    SG_OpenWith.MoveSelectOnKey = true;
    SG_OpenWith.OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState) {
        DrawOpenWithCell(dc, col, row, r);
    };
    // The current row is coloured by focus, so it has to be repainted when focus comes or goes.
    SG_OpenWith.OnSetFocus = [this](HWND) { SG_OpenWith.Invalidate(); };
    SG_OpenWith.OnKillFocus = [this](HWND) { SG_OpenWith.Invalidate(); };
    // The button states depend on the current row, so each input that can move it refreshes them.
    SG_OpenWith.OnKeyUp = [this](WORD&, TShiftState) { UpdateOpenWithButtons(); };
    SG_OpenWith.OnMouseDown = [this](TMouseButton, TShiftState, int, int) { UpdateOpenWithButtons(); };
    SG_OpenWith.OnMouseUp = [this](TMouseButton, TShiftState, int, int) { UpdateOpenWithButtons(); };
    SG_OpenWith.OnMouseMove = [this](TShiftState, int x, int y) { OpenWithMouseMove(x, y); };
    // A wheel step moves the current row by one.
    auto step = [this](int by) {
        // With 3 entries RowCount is 4 and the row stays within 1..3. The inner max keeps the
        // upper bound from falling below 1, as std::clamp requires.
        const int row = std::clamp(SG_OpenWith.Row() + by, 1, std::max(1, SG_OpenWith.RowCount() - 1));
        if (row != SG_OpenWith.Row()) SG_OpenWith.SetRow(row);
        UpdateOpenWithButtons();
    };
    SG_OpenWith.OnMouseWheelDown = [step](TShiftState, POINT, bool& handled) {
        step(1);
        handled = true;
    };
    SG_OpenWith.OnMouseWheelUp = [step](TShiftState, POINT, bool& handled) {
        step(-1);
        handled = true;
    };
    SG_OpenWith.OnDblClick = [this] {
        // GetKeyState sets the high bit while a key is down, so one test of the combined values
        // finds Shift, Ctrl or Alt. A double click with one of them held does not open the editor.
        const bool modifier = (GetKeyState(VK_SHIFT) | GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) & 0x8000;
        if (!modifier && btnOpenWith_Edit.Enabled()) OpenWithEditClick();
    };
    btnOpenWith_Add.OnClick = [this] { OpenWithAddClick(); };
    btnOpenWith_Edit.OnClick = [this] { OpenWithEditClick(); };
    btnOpenWith_Delete.OnClick = [this] { OpenWithDeleteClick(); };
    btnOpenWith_Up.OnClick = [this] { OpenWithMoveClick(-1); };
    btnOpenWith_Down.OnClick = [this] { OpenWithMoveClick(1); };
    for (TBKMBtnEx* b : {&btnOpenWith_Add, &btnOpenWith_Edit, &btnOpenWith_Delete, &btnOpenWith_Up, &btnOpenWith_Down})
        SetButtonFont(*b);
}

// Drawing, the heading widths and the hint all take their text from here, so what is measured is
// what is shown. A row without an entry gives an empty text.
std::wstring Tform_Options::OpenWithCellText(int col, int row) const {
    if (row == 0) {
        switch (col) {
            case 0: return L" " + Lang(TLang::v118_OpenWithDesc) + L" ";
            case 1: return Lang(TLang::v118_OpenWithApp);
            case 2: return Lang(TLang::v118_OpenWithParams);
            default: return Lang(TLang::v119_OpenWithShortcut);
        }
    }
    const TOpenWith* list = List();
    const int i = row - 1;
    if (!list || i < 0 || i >= list->Count()) return L"";
    switch (col) {
        case 0: return list->Description(i);
        case 1: return list->ApplicationPath(i);
        case 2: return list->Parameters(i);
        default: {
            // A stored shortcut of 0 means that none is assigned.
            const int32_t shortcut = list->Shortcut(i);
            return shortcut ? ShortCutToText(static_cast<TShortCut>(shortcut)) : Lang(TLang::v119_OpenWithNone);
        }
    }
}

// To be called after the list's length or contents change. The row count is set before
// UpdateOpenWithButtons, which reads it.
void Tform_Options::RefreshOpenWithGrid() {
    const int count = EntryCount();
    if (count == 0) {
        SG_OpenWith.SetRowCount(2);
        SG_OpenWith.SetRow(1);
    } else {
        SG_OpenWith.SetRowCount(count + 1);
    }
    LayoutOpenWithGrid();
    SG_OpenWith.Invalidate();
    UpdateOpenWithButtons();
}

// The outer columns are as wide as their bold headings and the two middle ones share the rest.
// Entry texts play no part, so a long one is cut and left to the hint.
void Tform_Options::LayoutOpenWithGrid() {
    const TFont& font = Font();
    SG_OpenWith.Font().Assign(font);
    FOpenWithBold.Assign(font);
    FOpenWithBold.SetStyle(font.Style() | fsBold);
    const int rowHeight = TextHeightIn(font, L"Ty") + 3;
    SG_OpenWith.SetDefaultRowHeight(rowHeight);
    SG_OpenWith.SetRowHeight(0, TextHeightIn(FOpenWithBold, L"Ty") + 3);
    // The row under the header is doubled in height to hold the empty list's notice.
    if (EntryCount() == 0) SG_OpenWith.SetRowHeight(1, 2 * rowHeight);
    const int first = TextWidthIn(FOpenWithBold, OpenWithCellText(0, 0)) + 3;
    const int last = TextWidthIn(FOpenWithBold, OpenWithCellText(3, 0)) + 6;
    // With a client width of 500 and outer columns of 100 and 80, rest is 320. Column 2 gets 106 +
    // 3 = 109 and column 1 gets 320 - 109 - 8 = 203, which leaves 8 pixels spare.
    const int rest = std::max(0, SG_OpenWith.ClientWidth() - first - last);
    const int third = rest / 3 + 3;
    SG_OpenWith.SetColWidth(0, first);
    SG_OpenWith.SetColWidth(3, last);
    SG_OpenWith.SetColWidth(2, third);
    SG_OpenWith.SetColWidth(1, std::max(10, rest - third - 8));
}

// Relies on RowCount being the entry count plus one. With 3 entries Up works on rows 2 and 3, Down
// on rows 1 and 2; a single entry enables neither.
void Tform_Options::UpdateOpenWithButtons() {
    const int count = EntryCount(), rows = SG_OpenWith.RowCount(), row = SG_OpenWith.Row();
    const bool dataRow = count > 0 && row >= 1 && row <= count;
    btnOpenWith_Add.SetEnabled(true);
    btnOpenWith_Edit.SetEnabled(dataRow);
    btnOpenWith_Delete.SetEnabled(dataRow);
    btnOpenWith_Up.SetEnabled(count > 0 && rows > 2 && row > 1);
    btnOpenWith_Down.SetEnabled(count > 0 && rows > 2 && row < rows - 1);
    SG_OpenWith.SetEnabled(count > 0);
}

void Tform_Options::DrawOpenWithCell(HDC dc, int col, int row, const RECT& rect) {
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = OpenWithCellText(col, row);
    if (row == 0) {
        // DrawEdge and DrawTextW take a rectangle they may write to, hence the copy of the const
        // one.
        RECT r = rect;
        FillSolid(dc, r, clBtnFace);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
        TSelect font(dc, FOpenWithBold.Handle());
        SetTextColor(dc, ColorToRGB(clBtnText));
        DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        return;
    }
    TSelect font(dc, SG_OpenWith.Font().Handle());
    if (EntryCount() == 0) {
        // One notice across the whole row.
        RECT r{0, rect.top, SG_OpenWith.ClientWidth(), rect.bottom};
        // The rectangle ignores the cell's own left and right edges, so whichever column is being
        // drawn, the notice is centred over the full client width.
        FillSolid(dc, r, clWindow);
        SetTextColor(dc, ColorToRGB(clWindowText));
        const std::wstring& notice = Lang(TLang::SG1_noItem);
        if (row == 1) DrawTextW(dc, notice.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    TColor back = clWindow, fore = clWindowText;
    if (row == SG_OpenWith.Row()) {
        const bool focused = SG_OpenWith.HasFocus();
        back = focused ? FocusBackColor : clInactiveCaption;
        fore = focused ? FocusTextColor : clInactiveCaptionText;
    }
    FillSolid(dc, rect, back);
    SetTextColor(dc, ColorToRGB(fore));
    RECT r = rect;
    UINT align = DT_CENTER;
    if (col != 3) {
        r.left += 2;
        align = DT_LEFT;
    }
    DrawTextW(dc, text.c_str(), -1, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The hint is worked out only when the pointer enters another cell; FOpenWithHintCell remembers
// the last one, and moves within it leave the hint alone.
void Tform_Options::OpenWithMouseMove(int x, int y) {
    int col = -1, row = -1;
    SG_OpenWith.MouseToCell(x, y, col, row);
    if (col == FOpenWithHintCell.x && row == FOpenWithHintCell.y) return;
    FOpenWithHintCell = {col, row};
    FOpenWithHint.Clear();
    if (col < 0 || col > 2 || row < 1 || row > EntryCount()) return;
    // Only a text the cell cuts shows whole.
    const std::wstring text = OpenWithCellText(col, row);
    // The 4 pixels allow for the text's inset: in a column 100 wide a text of 96 gets no hint and
    // one of 97 does.
    if (TextWidthIn(SG_OpenWith.Font(), text) > SG_OpenWith.ColWidth(col) - 4)
        FOpenWithHint.Show(Handle(), SG_OpenWith.Handle(), text);
}

void Tform_Options::OpenWithAddClick() {
    Tform_AddOpenWith* editor = form_AddOpenWith;
    if (!editor) return;
    // Add passes -1 where Edit passes the index of an entry.
    editor->Setup(-1);
    if (editor->ShowModal() != mrOk) return;
    RefreshOpenWithGrid();
    // The new entry is the current row.
    SG_OpenWith.SetRow(EntryCount());
    UpdateOpenWithButtons();
}

void Tform_Options::OpenWithEditClick() {
    Tform_AddOpenWith* editor = form_AddOpenWith;
    // A double click also leads here. The enabled button stands for a current row that holds an
    // entry, which makes Row() - 1 a valid index.
    if (!editor || !btnOpenWith_Edit.Enabled()) return;
    editor->Setup(SG_OpenWith.Row() - 1);
    if (editor->ShowModal() == mrOk) RefreshOpenWithGrid();
}

void Tform_Options::OpenWithDeleteClick() {
    TOpenWith* list = List();
    // The enabled state vouches for the index, as in OpenWithEditClick. The entry goes at once,
    // without a question.
    if (!list || !btnOpenWith_Delete.Enabled()) return;
    list->Delete(SG_OpenWith.Row() - 1);
    RefreshOpenWithGrid();
}

// Swaps the entry with its neighbour and lets the current row follow it, so repeated clicks carry
// the same entry on. From row 3 with by = -1, entries 2 and 1 change places and row 2 becomes
// current.
void Tform_Options::OpenWithMoveClick(int by) {
    TOpenWith* list = List();
    const int row = SG_OpenWith.Row();
    if (!list || row < 1 || row > list->Count()) return;
    const int target = row + by;
    if (target < 1 || target > list->Count()) return;
    list->Exchange(row - 1, target - 1);
    SG_OpenWith.SetRow(target);
    // A repaint is enough here, as a swap changes neither the row count nor the column widths.
    SG_OpenWith.Invalidate();
    UpdateOpenWithButtons();
}

void Tform_Options::ArrangeOpenWithSheet(int width, int height) {
    const TFont& font = Font();
    const int bh = ButtonHeightFor(font), gap = 6;
    TBKMBtnEx* buttons[] = {&btnOpenWith_Add, &btnOpenWith_Edit, &btnOpenWith_Delete, &btnOpenWith_Up, &btnOpenWith_Down};
    int widest = 0;
    for (TBKMBtnEx* b : buttons) widest = std::max(widest, ButtonWidthFor(font, b->Caption()));
    // Five buttons of one width in a row, narrower when the sheet is.
    const int bw = std::min(widest, (width - 4 - 4 * gap) / 5);
    // For a sheet 420 wide and captions that need more, each button gets (420 - 4 - 24) / 5 = 78,
    // the row takes 414 and starts at x = 3.
    const int row = 5 * bw + 4 * gap;
    const int top = height - 6 - bh;
    int x = (width - row) / 2;
    for (TBKMBtnEx* b : buttons) {
        b->SetBounds(x, top, bw, bh);
        x += bw + gap;
    }
    // The grid ends 12 pixels above the buttons, but is never made lower than 40. Its columns are
    // laid out afterwards because they depend on the new client width.
    SG_OpenWith.SetBounds(2, 6, width - 4, std::max(40, top - 12 - 6));
    LayoutOpenWithGrid();
}
