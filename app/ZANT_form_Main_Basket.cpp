// The basket of folder pairs beside the trees and the groups of pairs under it: their grids,
// painting, commands, sort menu, status texts, keys and mouse.
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Main_TableText.h"

#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_EditPair.h"
#include "dialogs/ZANT_form_SaveGroup.h"
#include "dialogs/ZANT_form_Variables.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <utility>

namespace {

// Takes the rectangle by value, so DrawTextW works on a copy and the caller's stays as it was.
// DT_VCENTER has an effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
// a folder or group name from turning into an underline.
void DrawText1(HDC dc, const std::wstring& text, RECT r, UINT flags) {
    DrawTextW(dc, text.c_str(), -1, &r, flags | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The sort menu's items by their tags: the BasketContainer bits 0x01 (ascending) and 0x04 (by path).
constexpr int32_t KSortBits[5] = {0, 0x05, 0x04, 0x01, 0x00};

}  // namespace

// ---------------------------------------------------------------- wiring

void Tform_Main::WireBasket() {
    // With default drawing off, the OnDrawCell handlers below paint the cells themselves:
    // background, text, picture and the mark of the current row.
    SGBasket->SetDefaultDrawing(false);
    SGDirGroups->SetDefaultDrawing(false);
    SGBasket->OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) { SGBasketDrawCell(dc, col, row, r, s); };
    SGDirGroups->OnDrawCell = [this](HDC dc, int col, int row, const RECT& r, TGridDrawState s) {
        SGDirGroupsDrawCell(dc, col, row, r, s);
    };
    SGBasket->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) { SGBasketMouseDown(b, s, x, y); };
    SGBasket->OnMouseMove = [this](TShiftState, int x, int y) { SGBasketMouseMove(x, y); };
    SGBasket->OnMouseUp = [this](TMouseButton, TShiftState, int, int) { UpdateBasketActionsAndStatus(); };
    SGBasket->OnKeyDown = [this](WORD& key, TShiftState s) { SGBasketKeyDown(key, s); };
    SGBasket->OnKeyUp = [this](WORD& key, TShiftState s) { SGBasketKeyUp(key, s); };
    // The event brings no coordinates, so the cell is found from the cursor position, turned into
    // grid coordinates. The middle column is left out because a press there already switches the
    // pair's subfolders, and row 0 because it is the header.
    SGBasket->OnDblClick = [this] {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(SGBasket->Handle(), &p);
        int col = -1, row = -1;
        SGBasket->MouseToCell(p.x, p.y, col, row);
        if ((col == 0 || col == 2) && row > 0) actEditBasketPair->Execute();
    };
    SGDirGroups->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) { SGDirGroupsMouseDown(b, s, x, y); };
    SGDirGroups->OnMouseUp = [this](TMouseButton, TShiftState, int, int) { UpdateBasketActionsAndStatus(); };
    SGDirGroups->OnKeyDown = [this](WORD& key, TShiftState s) { SGDirGroupsKeyDown(key, s); };
    SGDirGroups->OnKeyUp = [this](WORD& key, TShiftState s) { SGDirGroupsKeyUp(key, s); };
    // The wheel moves the current row as the arrow keys do.
    for (TBKM_BaseGrid* grid : {SGBasket, SGDirGroups}) {
        // The lambda holds the grid pointer by value, as the loop variable is gone when the wheel
        // turns. The wheel step becomes a real key message, so it takes the same way through the
        // grid as a pressed arrow key.
        grid->OnMouseWheelDown = [grid](TShiftState, POINT, bool& handled) {
            grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
            handled = true;
        };
        grid->OnMouseWheelUp = [grid](TShiftState, POINT, bool& handled) {
            grid->Perform(WM_KEYDOWN, VK_UP, 0);
            handled = true;
        };
        grid->OnSetFocus = [this](HWND) {
            UpdateBasketFocusColors();
            UpdateBasketActionsAndStatus();
        };
        grid->OnKillFocus = [this](HWND) {
            // A Del pressed here may be released in another control, and that release never
            // reaches this grid. Disarming on loss of focus keeps a stale press from deleting
            // something at a later release.
            BasketDeleteArmed = GroupDeleteArmed = false;
            UpdateBasketFocusColors();
        };
    }
    TMenuItem& sorting = pupBasketSorting.Items();
    const TLang captions[] = {TLang::v113_mnuByFullPathAsc, TLang::v113_mnuByFullPathDes, TLang::v113_mnuByDirNameAsc,
                              TLang::v113_mnuByDirNameDes};
    // The tag ties the three parts together: captions[tag - 1] names the item, KSortBits[tag]
    // holds its sort bits and mnuSortBasketClick receives it. The order of captions must therefore
    // match KSortBits: tag 1 is by path ascending, tag 4 by name descending.
    for (int tag = 1; tag <= 4; ++tag) {
        TMenuItem& item = sorting.Add();
        item.SetCaption(Lang(captions[tag - 1]));
        item.Tag = tag;
        item.SetRadioItem(true);
        item.OnClick = [this, tag] { mnuSortBasketClick(tag); };
    }
    pupBasketSorting.OnPopup = [this] { pupBasketSortingPopup(); };
    btnCloseBasket.OnClick = [this] { actDirectoryBasketExecute(); };
    btnCloseGroups.OnClick = [this] {
        // Clearing bit 0x08 comes before ApplyGroupsPanel and UpdateActions, so both work from the
        // new value.
        MiscCheckContainer &= ~0x08;
        ApplyGroupsPanel();
        UpdateActions();
    };
    pnlBasketCaption.OnClick = [this] {
        if (SGBasket->CanFocus()) SGBasket->SetFocus();
    };
    pnlGroups.OnClick = [this] {
        if (SGDirGroups->CanFocus()) SGDirGroups->SetFocus();
    };
    imgBasket.OnClick = [this] {
        // The grid takes the focus and the actions are brought up to date before the menu opens at
        // the grid's upper left corner.
        if (SGBasket->CanFocus()) SGBasket->SetFocus();
        UpdateActions();
        POINT p{0, 0};
        ClientToScreen(SGBasket->Handle(), &p);
        pupBasket.Popup(Handle(), p.x, p.y);
    };
    // Column widths in both grids are computed from the client width, so a new panel size needs a
    // new layout.
    pnlBasket.OnResize = [this] {
        LayoutBasketGrid();
        LayoutGroupsGrid();
    };
    // The caption's whole text is its hint; what the width holds of it is shown.
    pnlBasketCaption.OnResize = [this] {
        pnlBasketCaption.SetCaption(ShortenCaption(pnlBasketCaption.Hint(), pnlBasketCaption.Font(), pnlBasketCaption.Width()));
    };
    SetBasketCaption(L" " + Lang(TLang::mnu_ShowBasket));
    pnlGroups.SetCaption(L" " + Lang(TLang::PairGroupCaption));
    BasketImageIcon.Reset(LoadedImages(MImageList).GetIcon(actDirectoryBasket->ImageIndex()));
    imgBasket.SetIcon(BasketImageIcon.Get());
}

// Returns the text whole if it fits in the width less 6 pixels, otherwise cuts characters from the
// end until the rest plus two dots fits. At width 100 the text and dots may take 94 pixels. If not
// even one character fits, the dots alone are returned, whatever the width.
std::wstring Tform_Main::ShortenCaption(const std::wstring& text, const TFont& font, int width) {
    TTextMeasure m(font);
    if (m.Width(text) <= width - 6) return text;
    std::wstring shown = text;
    while (!shown.empty() && m.Width(shown + L"..") > width - 6) shown.pop_back();
    return shown + L"..";
}

// The whole text is kept in the hint because the caption may hold a cut one. The resize handler
// starts from the hint again, so a wider panel brings back the characters that a narrow one
// dropped.
void Tform_Main::SetBasketCaption(const std::wstring& text) {
    pnlBasketCaption.SetHint(text);
    pnlBasketCaption.SetCaption(ShortenCaption(text, pnlBasketCaption.Font(), pnlBasketCaption.Width()));
}

void Tform_Main::BasketPanelShown() {
    // The grid must have its rows before the layout gives them heights, and before SortBasket
    // reads the current row and selects the new one. The final refresh repaints without probing
    // the folders.
    FillBasketGrid(true);
    LayoutBasketGrid();
    FillGroupsGrid(nullptr, false);
    LayoutGroupsGrid();
    UpdateBasketActionsAndStatus();
    SortBasket();
    RefreshBasket(true, false);
    UpdateBasketFocusColors();
}

// ---------------------------------------------------------------- state

TDirPairItem* Tform_Main::CurrentBasketPair() {
    // Row 0 is the header, so grid row r shows pair r - 1: row 3 is Item(2). An empty basket still
    // has two grid rows, which is why the count is checked and not the row alone.
    if (!Basket || !SGBasket || Basket->Count() == 0) return nullptr;
    return Basket->Item(SGBasket->Row() - 1);
}

// The groups grid has no header, so its row is the index into DirGroupList. With no groups the
// grid keeps one row for the message, and the range check turns that row into -1.
int Tform_Main::CurrentGroup() {
    if (!SGDirGroups) return -1;
    const int row = SGDirGroups->Row();
    return row >= 0 && row < static_cast<int>(DirGroupList.size()) ? row : -1;
}

void Tform_Main::UpdateBasketActions() { UpdateActions(); }

void Tform_Main::UpdateBasketActionsAndStatus() {
    UpdateBasketActions();
    // Both grids share the status line, so the one with the focus fills it. With the focus
    // elsewhere the texts stay.
    if (SGBasket->Focused()) UpdateBasketStatus();
    else if (SGDirGroups->Focused()) UpdateGroupsStatus();
}

void Tform_Main::UpdateBasketStatus() {
    if (StoreBusy()) return;
    if (CurrentBasketPair()) {
        // The cell texts are reused, but shortened to half the form's width instead of the
        // column's. A path cut in the grid may thus show more of itself in the status.
        const int half = ClientWidth() / 2, row = SGBasket->Row();
        SetLeftStatusText(BasketCellText(0, row, half));
        SetRightStatusText(BasketCellText(2, row, half));
    } else {
        SetLeftStatusText(Lang(TLang::SGDirBasket_noItem));
        SetRightStatusText(L"");
    }
}

void Tform_Main::UpdateGroupsStatus() {
    if (StoreBusy()) return;
    // The right half may still show the right folder of a basket pair, so it is emptied before the
    // group's text goes to the left.
    SetRightStatusText(L"");
    const int group = CurrentGroup();
    if (group < 0) {
        SetLeftStatusText(Lang(TLang::SGDirGroup_noItem));
        return;
    }
    const TDirGroupItem& g = *DirGroupList[static_cast<size_t>(group)];
    SetLeftStatusText(FormatLang(Lang(TLang::StatusGroupBasket),
                                 {g.Caption, FormatThousands(static_cast<uint32_t>(g.Pairs.size()))}));
}

void Tform_Main::UpdateBasketFocusColors() {
    // The groups lie under the basket, so the basket's caption lights up for either grid and the
    // groups' caption only for its own. With the focus in the groups both captions are lit, but
    // only the groups' close button is. Both grids are repainted because the colour of their
    // current row depends on the focus too.
    const bool basket = SGBasket->Focused(), groups = SGDirGroups->Focused();
    pnlBasketCaption.SetColor(basket || groups ? FocusBackColor : clInactiveCaption);
    pnlBasketCaption.Font().SetColor(basket || groups ? FocusTextColor : clInactiveCaptionText);
    pnlGroups.SetColor(groups ? FocusBackColor : clInactiveCaption);
    pnlGroups.Font().SetColor(groups ? FocusTextColor : clInactiveCaptionText);
    btnCloseBasket.SetFocused(basket);
    btnCloseGroups.SetFocused(groups);
    SGBasket->Invalidate();
    SGDirGroups->Invalidate();
}

// ---------------------------------------------------------------- basket grid

void Tform_Main::FillBasketGrid(bool focus) {
    // An empty basket gets two rows and none fixed: the header and the row for the message. One
    // pair also makes two rows, but then the header is fixed.
    SGBasket->SetEnabled(true);
    if (Basket->Count() == 0) {
        SGBasket->SetRowCount(2);
        SGBasket->SetFixedRows(0);
    } else {
        SGBasket->SetRowCount(Basket->Count() + 1);
        SGBasket->SetFixedRows(1);
    }
    SGBasket->Invalidate();
    // The focus is taken only if neither grid has it. Loading a group from the groups grid
    // therefore fills the basket without pulling the user out of the groups.
    if (focus && SGBasket->CanFocus() && !SGBasket->Focused() && !SGDirGroups->Focused()) SGBasket->SetFocus();
}

void Tform_Main::LayoutBasketGrid() {
    // The bold font is derived from MenuFont at each layout, so a changed menu font reaches the
    // header too.
    BasketBoldFont.Assign(MenuFont);
    BasketBoldFont.SetStyle(BasketBoldFont.Style() | fsBold);
    TImageList& images = LoadedImages(MImageList);
    const int imageWidth = std::max(16, images.Width()), imageHeight = std::max(16, images.Height());
    // The tallest of the two column fonts and the picture sets the height, as one row holds all
    // three.
    const int height =
        std::max({TextHeightIn(LeftColumnsFont, L"Ty") + 2, TextHeightIn(RightColumnsFont, L"Ty") + 2, imageHeight});
    SGBasket->SetDefaultRowHeight(height);
    SGBasket->SetRowHeight(0, TextHeightIn(BasketBoldFont, L"Ty") + 3);
    // Row 1 holds the message of an empty basket and is twice as high. This is why adding,
    // deleting and clearing also call the layout: the height depends on whether there are pairs.
    if (Basket->Count() == 0) SGBasket->SetRowHeight(1, 2 * height);
    // What the picture column and the three grid lines leave is shared by the two paths. A client
    // width of 500 with a 16 pixel picture and 1 pixel lines leaves 481: 240 go to the left column
    // and 241 to the right, which takes the odd pixel.
    const int room = std::max(20, SGBasket->ClientWidth() - imageWidth - 3 * SGBasket->GridLineWidth());
    SGBasket->SetColWidth(1, imageWidth);
    SGBasket->SetColWidth(0, room / 2);
    SGBasket->SetColWidth(2, room - room / 2);
}

// Gives the text of a header or pair cell; the width counts only for paths. Besides painting, the
// status line and the mouse hint use it, so a change here shows in all three. The middle column
// has no text in pair rows, since its picture is painted directly.
std::wstring Tform_Main::BasketCellText(int col, int row, int width) {
    if (row == 0) {
        switch (col) {
            case 0: return L" " + Lang(TLang::SG_LeftDir);
            case 1: return L"S";
            case 2: return L" " + Lang(TLang::SG_RightDir);
            default: return L"???";
        }
    }
    const TDirPairItem* pair = Basket->Item(row - 1);
    if (!pair || col == 1) return L"";
    const TFont& font = col == 0 ? LeftColumnsFont : RightColumnsFont;
    const TTextWidthFunc measure = TextWidthsIn(font);
    const std::wstring& path = col == 0 ? pair->LeftPath : pair->RightPath;
    // The leading blank is part of the cell's width, so its own width comes off before the path is
    // shortened.
    return L" " + ShortenPathSmart(path, measure, width - measure(L" "));
}

// A row without a pair counts as missing too, so callers need no null check of their own.
bool Tform_Main::PairIsMissing(int row) {
    const TDirPairItem* pair = Basket->Item(row - 1);
    return !pair || pair->Exists == 0;
}

void Tform_Main::SGBasketDrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState) {
    SetBkMode(dc, TRANSPARENT);
    if (Basket->Count() == 0 && row == 1) {
        // One line across the whole grid.
        RECT r{0, rect.top, SGBasket->ClientWidth(), rect.bottom};
        // The rectangle starts at 0 and not at the cell's left edge. Each cell of the row paints
        // the same full line, so it doesn't matter which of them is drawn last.
        FillSolid(dc, r, clWindow);
        TSelect sel(dc, MenuFont.Handle());
        SetTextColor(dc, ColorToRGB(clWindowText));
        DrawText1(dc, Lang(TLang::SGDirBasket_noItem), r, DT_CENTER);
        return;
    }
    if (row == 0) {
        RECT r = rect;
        FillSolid(dc, r, clBtnFace);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
        TSelect sel(dc, BasketBoldFont.Handle());
        SetTextColor(dc, ColorToRGB(clBtnText));
        RECT text = r;
        // Bit 0x02 tells which column is sorted, bit 0x01 which arrow it gets. A value of 0x07
        // puts the ascending arrow, bitmap 0, in the left header; 0x04 puts bitmap 1 in the right
        // one.
        const int sortCol = (BasketContainer & 0x02) ? 0 : 2;
        HBITMAP arrow = col == sortCol ? SortArrowBitmaps[(BasketContainer & 0x01) ? 0 : 1] : nullptr;
        BITMAP bm{};
        // The text gives up the arrow's width plus 2 pixels, 11 for an arrow 9 wide. If the
        // bitmap's size can't be read, the arrow is dropped and the text keeps the whole width.
        if (arrow && GetObjectW(arrow, sizeof bm, &bm)) text.right -= bm.bmWidth + 2;
        else arrow = nullptr;
        if (col == 1) {
            DrawText1(dc, BasketCellText(col, row, 0), text, DT_CENTER);
        } else {
            text.left += 2;
            DrawText1(dc, BasketCellText(col, row, 0), text, DT_LEFT);
        }
        if (arrow) {
            HDC src = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(src, arrow);
            BitBlt(dc, r.right - bm.bmWidth - 2, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight,
                   src, 0, 0, SRCCOPY);
            // The old bitmap goes back before the memory DC is deleted. The arrow is shared by
            // later paints, and a bitmap can be selected into only one DC at a time.
            SelectObject(src, old);
            DeleteDC(src);
        }
        return;
    }
    const TDirPairItem* pair = Basket->Item(row - 1);
    const bool current = row == SGBasket->Row(), focused = SGBasket->HasFocus();
    // BasketReady is 0 while the pairs are being replaced or sorted. A paint in that time leaves
    // the cells blank and doesn't show a half-changed basket.
    if (!BasketReady || !pair) {
        FillSolid(dc, rect, clWindow);
        return;
    }
    if (col == 1) {
        FillSolid(dc, rect, current ? (focused ? SysColor(COLOR_ACTIVECAPTION) : clInactiveCaption) : clWindow);
        // With subfolders the picture of that compare, without them a single folder.
        TImageList& images = LoadedImages(MImageList);
        const int image = pair->Subfolders ? actSubDirs->ImageIndex() : actShowTrees->ImageIndex();
        images.Draw(dc, image, rect.left + (rect.right - rect.left - images.Width()) / 2,
                    rect.top + (rect.bottom - rect.top - images.Height()) / 2);
        return;
    }
    const TFont& font = col == 0 ? LeftColumnsFont : RightColumnsFont;
    TColor back = clWindow, fore = font.Color();
    if (current) {
        back = focused ? FocusBackColor : clInactiveCaption;
        fore = focused ? FocusTextColor : clInactiveCaptionText;
    }
    // This comes after the colours of the current row, so a pair with a missing folder stays grey
    // even when selected; only its background then shows the selection.
    if (PairIsMissing(row)) fore = clInactiveCaptionText;
    FillSolid(dc, rect, back);
    TSelect sel(dc, const_cast<TFont&>(font).Handle());
    SetTextColor(dc, ColorToRGB(fore));
    RECT r = rect;
    r.left += 2;
    // The 4 pixels are 2 at each side. SGBasketMouseMove takes off the same 4, and the two must
    // stay equal, or the hint would judge a different text from the one painted.
    DrawText1(dc, BasketCellText(col, row, rect.right - rect.left - 4), r, DT_LEFT);
}

void Tform_Main::SGBasketMouseMove(int x, int y) {
    int col = -1, row = -1;
    SGBasket->MouseToCell(x, y, col, row);
    // Mouse moves arrive in great number. Nothing happens until the cell changes, so the hint
    // isn't rebuilt or made to flicker while the mouse stays in one cell.
    if (col == BasketHintCell.x && row == BasketHintCell.y) return;
    BasketHintCell = POINT{col, row};
    // The hint of the cell just left goes first, since the new cell may be a header, a picture or
    // a path shown whole, none of which has a hint.
    BasketHint.Clear();
    const TDirPairItem* pair = (col == 0 || col == 2) && row > 0 ? Basket->Item(row - 1) : nullptr;
    if (!pair) return;
    // The whole path, where the cell had to shorten it.
    const std::wstring& path = col == 0 ? pair->LeftPath : pair->RightPath;
    const int width = SGBasket->ColWidth(col) - 4;
    // The cell text starts with a blank, so the path is compared with one in front. Any difference
    // means the path was shortened.
    if (BasketCellText(col, row, width) != L" " + path) BasketHint.Show(Handle(), SGBasket->Handle(), path);
}

void Tform_Main::SGBasketMouseDown(TMouseButton button, TShiftState, int x, int y) {
    int col = -1, row = -1;
    SGBasket->MouseToCell(x, y, col, row);
    if (button == TMouseButton::mbLeft && col == 1) {
        // The switch works on the grid's current pair through CurrentBasketPair and not on the row
        // found above.
        actSwitchSubdirsSetExecute();
    } else if (button == TMouseButton::mbLeft && row == 0 && (col == 0 || col == 2) && Basket->Count() > 0) {
        PopupBasketSorting(col);
    }
    UpdateBasketActionsAndStatus();
}

namespace {

// Shift, Ctrl and Alt are the modifiers that count; other bits in the state, such as those of
// mouse buttons, are ignored.
bool BareKey(TShiftState shift) { return (shift & (ssShift | ssCtrl | ssAlt)) == 0; }

// The keys of the basket and groups grids. Enter runs the grid's open command. A bare Del arms
// the delete command, which runs when the key is released: a held key repeats its press, and must
// not delete one pair (or ask about one group) after another. False for a bare Del, which leaves
// the status as it is.
bool GridKeyDown(WORD& key, TShiftState shift, bool& deleteArmed, TAction& open) {
    // Assigned at every key press, not just set for Del: pressing another key while Del is held
    // takes the arming back.
    deleteArmed = key == VK_DELETE && BareKey(shift);
    if (deleteArmed) {
        key = 0;
        return false;
    }
    if (key == VK_RETURN && BareKey(shift)) {
        // Enter is used up even if the command is disabled, so it goes no further in either case.
        key = 0;
        if (open.Enabled()) open.Execute();
    }
    return true;
}

void GridKeyUp(WORD& key, TShiftState shift, bool& deleteArmed, TAction& remove) {
    if (key != VK_DELETE) return;
    // The release disarms in any case, then decides. A release whose press was not seen by this
    // grid finds nothing armed, and a modifier held at the release calls the deletion off.
    const bool armed = std::exchange(deleteArmed, false);
    if (!armed || !BareKey(shift)) return;
    key = 0;
    if (remove.Enabled()) remove.Execute();
}

}  // namespace

void Tform_Main::SGDirGroupsMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    UpdateBasketActionsAndStatus();
    // A double click of the left button on a group loads it.
    if (button != TMouseButton::mbLeft || !(shift & ssDouble)) return;
    int col = -1, row = -1;
    SGDirGroups->MouseToCell(x, y, col, row);
    // Comparing with CurrentGroup also checks the index: it is -1 or a valid position, so a double
    // click on the message row of an empty list loads nothing.
    if (row >= 0 && row == CurrentGroup()) LoadGroupToBasket(*DirGroupList[static_cast<size_t>(row)]);
}

void Tform_Main::SGBasketKeyDown(WORD& key, TShiftState shift) {
    if (GridKeyDown(key, shift, BasketDeleteArmed, *actEditBasketPair)) UpdateBasketActionsAndStatus();
}

void Tform_Main::SGBasketKeyUp(WORD& key, TShiftState shift) { GridKeyUp(key, shift, BasketDeleteArmed, *actDeletePair); }

// Shares the key rules with the basket grid but has its own armed flag and commands: here Enter
// loads the group into the basket, there it edits the pair.
void Tform_Main::SGDirGroupsKeyDown(WORD& key, TShiftState shift) {
    if (GridKeyDown(key, shift, GroupDeleteArmed, *actCopyGroupContents)) UpdateBasketActionsAndStatus();
}

void Tform_Main::SGDirGroupsKeyUp(WORD& key, TShiftState shift) { GridKeyUp(key, shift, GroupDeleteArmed, *actDeleteGroup); }

// ---------------------------------------------------------------- sorting

void Tform_Main::PopupBasketSorting(int col) {
    // Remembered for the menu, whose items don't know their column: pupBasketSortingPopup reads it
    // for the check mark and mnuSortBasketClick for the new order.
    BasketSortingColumn = col;
    const RECT cell = SGBasket->CellRect(col, 0);
    POINT p{cell.left, cell.bottom};
    ClientToScreen(SGBasket->Handle(), &p);
    pupBasketSorting.Popup(Handle(), p.x, p.y);
}

void Tform_Main::pupBasketSortingPopup() {
    // An item is checked only if the menu belongs to the column now sorted. With BasketContainer
    // at 0x07 the left header's menu checks tag 1, as 0x07 & 0x05 is 0x05; the right header's menu
    // checks none.
    const bool sortSide = (BasketSortingColumn == 0) == ((BasketContainer & 0x02) != 0);
    TMenuItem& items = pupBasketSorting.Items();
    for (int i = 0; i < items.Count(); ++i) {
        TMenuItem& item = items.Item(i);
        item.SetChecked(sortSide && KSortBits[item.Tag] == (BasketContainer & 0x05));
    }
}

void Tform_Main::mnuSortBasketClick(int tag) {
    // Keeps the index inside KSortBits, whose element 0 is only a filler.
    if (tag < 1 || tag > 4) return;
    // The whole value is replaced, not merged with the old one. Tag 3 chosen at the left header
    // gives 0x02 | 0x01 = 0x03: left folder, by name, ascending.
    BasketContainer = (BasketSortingColumn == 0 ? 0x02 : 0) | KSortBits[tag];
    SortBasket();
}

void Tform_Main::SortBasket() {
    BasketReady = 0;
    // The basket is told the current pair before sorting and asked for its index afterwards, so
    // the selection follows the pair and not the row. A pair in row 2 goes in as index 1; if it
    // comes out as index 4, row 5 is selected. The grid must already have its rows for all pairs,
    // or the range check below skips the selection.
    Basket->SetCurrent(SGBasket->Row() - 1);
    Basket->Sort(static_cast<uint32_t>(BasketContainer));
    const int row = Basket->CurrentIndex() + 1;
    if (row >= 1 && row < SGBasket->RowCount()) SGBasket->SetRow(row);
    BasketReady = 1;
    SGBasket->Invalidate();
}

void Tform_Main::RefreshBasket(bool repaint, bool recheck) {
    // With the panel hidden or bit 0x04 clear nothing is probed or repainted; BasketPanelShown
    // fills and refreshes the grid when the panel appears.
    if (!pnlBasketControls.Visible() || !(MiscCheckContainer & 0x04)) return;
    if (recheck) {
        // Nothing of the basket runs while its folders are probed: a probe handles messages.
        for (TAction* a : {actDirectoryBasket, actAddPair, actAddPairSubdirs, actEditBasketPair, actSwitchSubdirsSet,
                           actDeletePair, actClearBasket, actCompareBasket, actGotoBasketPair, actRefreshBasket,
                           actSaveGroup, actDeleteGroup, actRenameGroup, actCopyGroupContents, actShowGroups})
            a->SetEnabled(false);
        // Waiting messages are handled now, with the commands already disabled, so a click made
        // before the probing starts can't run one of them.
        ProcessMessages();
        Basket->CheckAllExist();
        UpdateBasketActions();
        ProcessMessages();
    }
    if (repaint) SGBasket->Invalidate();
    UpdateBasketActions();
}

// ---------------------------------------------------------------- basket commands

void Tform_Main::AddPairToBasket(bool subfolders) {
    // Both trees must stand on a file system folder; for other selections the command ends without
    // a message.
    if (!TreeViewL->SelectedIsFileSystem() || !TreeViewR->SelectedIsFileSystem()) return;
    const std::wstring left = TreeViewL->GetSelectedPath(), right = TreeViewR->GetSelectedPath();
    if (Basket->IsNewPair(left, right)) {
        Basket->AddPair(left, right, subfolders ? 1 : 0);
        FillBasketGrid(true);
        // The new pair is the last one, and with the header above it its row equals the count. It
        // must be selected after FillBasketGrid has made the row and before SortBasket, which
        // carries the selection to the pair's sorted place.
        SGBasket->SetRow(Basket->Count());
        UpdateBasketActionsAndStatus();
        LayoutBasketGrid();
        SortBasket();
        return;
    }
    if (!form_ConfirmSimple) return;
    form_ConfirmSimple->Setup(cfOk | cfHelp, ciWarning, Lang(TLang::s_cnf_Warning),
                              FormatLang(Lang(TLang::s_cnf_AlreadyInBasket), {L"\r\n\r\n", left, right, L"\r\n\r\n"}), 430);
    form_ConfirmSimple->ShowModal();
}

void Tform_Main::actEditBasketPairExecute() {
    TDirPairItem* pair = CurrentBasketPair();
    if (!pair || !form_EditPair) return;
    form_EditPair->HistoryCount = HistoryCount;
    form_EditPair->Setup(pair);
    if (form_EditPair->ShowModal() != mrOk) return;
    // After OK the pair's data is brought up to date before the sort and the repaint use it. Only
    // this pair is probed, because painting greys it by Exists; the others keep their state.
    TBasket::UpdateForms(pair);
    Basket->CheckPairExists(pair);
    SortBasket();
    RefreshBasket(true, false);
}

void Tform_Main::actSwitchSubdirsSetExecute() {
    // Any value other than 0 becomes 0, and 0 becomes 1.
    if (TDirPairItem* pair = CurrentBasketPair()) pair->Subfolders = pair->Subfolders ? 0 : 1;
    if (SGBasket->CanFocus()) SGBasket->SetFocus();
    SGBasket->Invalidate();
}

void Tform_Main::actDeletePairExecute() {
    if (!CurrentBasketPair()) return;
    Basket->Delete(SGBasket->Row() - 1);
    FillBasketGrid(true);
    UpdateBasketActionsAndStatus();
    // Deleting the last pair turns row 1 into the message row, which needs its double height. No
    // sort follows, as removing a pair leaves the others in order.
    LayoutBasketGrid();
}

void Tform_Main::actClearBasketExecute() {
    // Read before FillBasketGrid(true), which may itself move the focus into the basket grid. Read
    // later, it could send the focus to the groups although the user was in neither grid.
    const bool hadFocus = SGBasket->Focused();
    Basket->Clear();
    FillBasketGrid(true);
    UpdateBasketActionsAndStatus();
    LayoutBasketGrid();
    if (hadFocus && SGDirGroups->CanFocus()) SGDirGroups->SetFocus();
}

void Tform_Main::actGotoBasketPairExecute() {
    const TDirPairItem* pair = CurrentBasketPair();
    if (!pair) return;
    // The trees get the full forms of the paths, not LeftPath and RightPath, which the grid shows.
    // Both item lists are made before the first tree moves.
    TPidl left = PathToPidl(pair->LeftFull), right = PathToPidl(pair->RightFull);
    TreeViewL->SelectPath(pair->LeftFull, left.Get());
    TreeViewR->SelectPath(pair->RightFull, right.Get());
}

void Tform_Main::actEnvironmentVarsExecute() { ShowVariablesList(); }

// ---------------------------------------------------------------- groups

void Tform_Main::FillGroupsGrid(const TDirGroupItem* group, bool focus) {
    SGDirGroups->SetEnabled(!DirGroupList.empty());
    // The sort ignores case and reorders DirGroupList itself, so an index taken before this call
    // may mean another group afterwards. Pointers to groups stay valid, because the list holds
    // unique_ptrs and only these move. Groups with equal captions keep their order.
    std::stable_sort(DirGroupList.begin(), DirGroupList.end(),
                     [](const auto& a, const auto& b) { return UpperCopy(a->Caption) < UpperCopy(b->Caption); });
    // One row remains for the message when there are no groups. The loop below selects the given
    // group at its new place; with a null pointer it matches none.
    SGDirGroups->SetRowCount(std::max<int>(1, static_cast<int>(DirGroupList.size())));
    SGDirGroups->SetFixedRows(0);
    for (size_t i = 0; i < DirGroupList.size(); ++i)
        if (DirGroupList[i].get() == group) SGDirGroups->SetRow(static_cast<int>(i));
    LayoutGroupsGrid();
    SGDirGroups->Invalidate();
    if (focus && SGDirGroups->CanFocus() && !SGBasket->Focused() && !SGDirGroups->Focused()) SGDirGroups->SetFocus();
}

void Tform_Main::LayoutGroupsGrid() {
    const int height = TextHeightIn(LeftTreeFont, L"Ty") + 2;
    SGDirGroups->SetDefaultRowHeight(height);
    // With no groups, row 0 carries the message and gets double height, as row 1 does in the
    // basket grid.
    if (DirGroupList.empty()) SGDirGroups->SetRowHeight(0, 2 * height);
    SGDirGroups->SetColWidth(0, std::max(10, SGDirGroups->ClientWidth()));
}

std::wstring Tform_Main::GroupCellText(int row) {
    if (row < 0 || row >= static_cast<int>(DirGroupList.size())) return L"";
    return L" " + DirGroupList[static_cast<size_t>(row)]->Caption;
}

void Tform_Main::SGDirGroupsDrawCell(HDC dc, int, int row, const RECT& rect, TGridDrawState) {
    SetBkMode(dc, TRANSPARENT);
    if (DirGroupList.empty()) {
        FillSolid(dc, rect, clWindow);
        if (row != 0) return;
        TSelect sel(dc, MenuFont.Handle());
        SetTextColor(dc, ColorToRGB(clWindowText));
        // Here the ellipsis is left to DrawTextW, as captions are cut at the end; the basket's
        // paths need their own shortening.
        DrawText1(dc, Lang(TLang::SGDirGroup_noItem), rect, DT_CENTER | DT_END_ELLIPSIS);
        return;
    }
    const bool current = row == SGDirGroups->Row(), focused = SGDirGroups->HasFocus();
    TColor back = clWindow, fore = LeftTreeFont.Color();
    if (current) {
        back = focused ? FocusBackColor : clInactiveCaption;
        fore = focused ? FocusTextColor : clInactiveCaptionText;
    }
    FillSolid(dc, rect, back);
    TSelect sel(dc, LeftTreeFont.Handle());
    SetTextColor(dc, ColorToRGB(fore));
    RECT r = rect;
    r.left += 2;
    DrawText1(dc, GroupCellText(row), r, DT_LEFT | DT_END_ELLIPSIS);
}

void Tform_Main::LoadGroupToBasket(const TDirGroupItem& group) {
    // Cells painted from here on stay blank until SortBasket sets the flag to 1 again, which
    // happens before the line at the end does so.
    BasketReady = 0;
    Basket->Clear();
    for (const auto& pair : group.Pairs) Basket->AddPair(pair->LeftPath, pair->RightPath, pair->Subfolders);
    FillBasketGrid(true);
    // Row 1 exists even for a group without pairs, since FillBasketGrid gives an empty basket two
    // rows.
    SGBasket->SetRow(1);
    UpdateBasketActionsAndStatus();
    LayoutBasketGrid();
    SortBasket();
    BasketReady = 1;
    RefreshBasket(true, false);
}

void Tform_Main::actCopyGroupContentsExecute() {
    const int group = CurrentGroup();
    if (group >= 0) LoadGroupToBasket(*DirGroupList[static_cast<size_t>(group)]);
}

void Tform_Main::actSaveGroupExecute() {
    if (!form_SaveGroup) return;
    form_SaveGroup->SaveMode = 2;
    const TDirGroupItem* saved = nullptr;
    if (form_SaveGroup->ShowModal() == mrOk) {
        // An index within the list means that an existing group is overwritten; any other value
        // appends a new one. It refers to the present order of the list, so it must be used before
        // FillGroupsGrid sorts.
        const int index = form_SaveGroup->GroupIndex;
        TDirGroupItem* group = nullptr;
        if (index >= 0 && index < static_cast<int>(DirGroupList.size())) {
            group = DirGroupList[static_cast<size_t>(index)].get();
        } else {
            DirGroupList.push_back(std::make_unique<TDirGroupItem>());
            group = DirGroupList.back().get();
        }
        group->Caption = form_SaveGroup->edtGroupName.Text();
        // Copies first: the group's old pairs go only once the new ones are made.
        std::vector<std::unique_ptr<TDirPairItem>> pairs;
        for (const auto& pair : Basket->Items) {
            pairs.push_back(std::make_unique<TDirPairItem>());
            TBasket::CopyItem(pairs.back().get(), pair.get());
        }
        group->Pairs = std::move(pairs);
        // Remembered as a pointer and not as an index, so that FillGroupsGrid can find the group
        // after sorting. If the dialog was cancelled it stays null and no other row is selected.
        saved = group;
    }
    FillGroupsGrid(saved, true);
    UpdateBasketActionsAndStatus();
    // A failed write leaves the old file; the groups stay here and go with the next save.
    SaveSettingsAndReport(Handle(), ProgramPath);
}

void Tform_Main::actRenameGroupExecute() {
    const int index = CurrentGroup();
    if (index < 0 || !form_SaveGroup) return;
    TDirGroupItem* group = DirGroupList[static_cast<size_t>(index)].get();
    form_SaveGroup->edtGroupName.SetText(group->Caption);
    // The dialog serves two commands: mode 1 here for renaming, mode 2 in actSaveGroupExecute.
    // Name and mode must be set before it is shown.
    form_SaveGroup->SaveMode = 1;
    if (form_SaveGroup->ShowModal() != mrOk) return;
    group->Caption = form_SaveGroup->edtGroupName.Text();
    // The new name may sort elsewhere. The pointer taken above survives the sort, so the renamed
    // group stays selected at its new place.
    FillGroupsGrid(group, true);
}

void Tform_Main::actDeleteGroupExecute() {
    const int index = CurrentGroup();
    if (index < 0 || !form_ConfirmSimple) return;
    const std::wstring caption = DirGroupList[static_cast<size_t>(index)]->Caption;
    form_ConfirmSimple->Setup(cfOk | cfCancel | cfHelp, ciQuestion, Lang(TLang::s_cnf_DeleteGroup),
                              Lang(TLang::s_cnf_DeleteGroup_Q) + L"\"" + caption + L"\" ?", 440);
    if (form_ConfirmSimple->ShowModal() != mrOk) return;
    // Erasing the unique_ptr destroys the group and its pairs, so no pointer to it may be used
    // from here on; FillGroupsGrid gets null.
    DirGroupList.erase(DirGroupList.begin() + index);
    FillGroupsGrid(nullptr, true);
    UpdateBasketActionsAndStatus();
}
