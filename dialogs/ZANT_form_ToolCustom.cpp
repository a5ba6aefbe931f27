/*
 * Edits the button set of the TTool given to Setup, directly in that model, while the dialog is
 * open. Both lists are virtual: they hold only a row count, and DrawItem asks the model for
 * caption and image at paint time, so a change to the model has to be followed by new counts or a
 * repaint. Buttons, double clicks and drops share the same command methods. Adding, removing and
 * moving change the model first, then set the selections, and finish in ApplyChange, which has the
 * toolbar rebuild its buttons. Setup has to run before the dialog is shown, because without FTool
 * the commands do nothing.
 */
#include "dialogs/ZANT_form_ToolCustom.h"

#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

TFormRef<Tform_ToolCustom> form_ToolCustom;

Tform_ToolCustom* CreateForm_ToolCustom() { return CreateDialogOnce(form_ToolCustom); }

Tform_ToolCustom::Tform_ToolCustom() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    for (TBKMBtnEx* b : {&btnAdd, &btnRemove, &btnClose, &btnReset, &btnMoveUp, &btnMoveDown, &btnHelp})
        StyleButton(*b);
    // Enter and Esc both close with mrOk, as the model already holds the changes.
    btnClose.SetModalResult(mrOk);
    btnClose.SetDefault(true);
    btnClose.SetCancel(true);

    for (TBKMListBox* list : {&lbxAvailable, &lbxCurrent}) {
        // The handlers outlive the loop, so they capture the list member itself through this
        // reference and not the loop's pointer.
        TBKMListBox& l = *list;
        l.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
        l.OnDrawItem = [this, &l](int i, HDC dc, const RECT& r, UINT state) { DrawItem(l, i, dc, r, state); };
        // DrawItem takes its colours from the list's focus, so a focus change has to repaint the
        // rows.
        l.OnSetFocus = [&l](HWND) { l.Invalidate(); };
        l.OnKillFocus = [&l](HWND) { l.Invalidate(); };
        // A drag starts with any press on an item; where the button comes up decides the drop.
        l.OnMouseDown = [this, &l](TMouseButton button, TShiftState shift, int x, int y) {
            // Cleared first, so that a press with another button, on empty space or as the second
            // half of a double click leaves no drag behind. The double click already adds or
            // removes through OnDblClick.
            FDragSource = nullptr;
            if (button != TMouseButton::mbLeft || (shift & ssDouble)) return;
            FDragIndex = l.ItemAtPos(POINT{x, y}, true);
            if (FDragIndex >= 0) FDragSource = &l;
        };
        l.OnMouseUp = [this, &l](TMouseButton button, TShiftState, int x, int y) {
            // Taking the source and clearing it in one step means one press gives at most one
            // drop, even when the release is then refused.
            TBKMListBox* source = std::exchange(FDragSource, nullptr);
            if (button != TMouseButton::mbLeft || !source) return;
            POINT pt{x, y};
            // The position is relative to the list whose handler runs. Mapping it lets a release
            // reported by lbxAvailable be tested against lbxCurrent; for lbxCurrent itself nothing
            // changes.
            MapWindowPoints(l.Handle(), lbxCurrent.Handle(), &pt, 1);
            RECT client;
            GetClientRect(lbxCurrent.Handle(), &client);
            if (!PtInRect(&client, pt)) return;
            // The list's own tracking moved the selection along: the dragged item is the one pressed.
            if (source->ItemIndex() != FDragIndex) source->SetItemIndex(FDragIndex);
            const int index = lbxCurrent.ItemAtPos(pt, true);
            if (CanDropOnCurrent(*source, index)) DropOnCurrent(*source, index);
            // Also needed after a refused drop, because restoring the pressed item may have
            // changed the selection.
            UpdateMoveButtons();
        };
    }
    lbxAvailable.OnDblClick = [this] { AddClick(); };
    lbxCurrent.OnDblClick = [this] { RemoveClick(); };
    lbxCurrent.OnClick = [this] { UpdateMoveButtons(); };
    btnAdd.OnClick = [this] { AddClick(); };
    btnRemove.OnClick = [this] { RemoveClick(); };
    btnMoveUp.OnClick = [this] { MoveClick(-1); };
    btnMoveDown.OnClick = [this] { MoveClick(1); };
    btnReset.OnClick = [this] { ResetClick(); };
    btnHelp.OnClick = [this] { ShowHelpContext(Handle(), HelpContext()); };
    chkTextLabels.OnClick = [this] {
        if (FTool && !FSettingUp) FTool->SetShowCaptions(chkTextLabels.Checked());
    };
    LoadTexts();
}

void Tform_ToolCustom::LoadTexts() {
    SetCaption(Lang(TLang::v118_ToolCustCaption));
    lblAvailable.SetCaption(Lang(TLang::v118_ToolCustAvailBtns));
    lblCurrent.SetCaption(Lang(TLang::v118_ToolCustCurBtns));
    btnAdd.SetCaption(Lang(TLang::v118_ToolCustAdd));
    btnRemove.SetCaption(Lang(TLang::v118_ToolCustRemove));
    btnClose.SetCaption(Lang(TLang::v118_ToolCustClose));
    btnReset.SetCaption(Lang(TLang::v118_ToolCustReset));
    btnMoveUp.SetCaption(Lang(TLang::v118_ToolCustUp));
    btnMoveDown.SetCaption(Lang(TLang::v118_ToolCustDown));
    btnHelp.SetCaption(Lang(TLang::v118_ToolCustHelp));
    chkTextLabels.SetCaption(Lang(TLang::v118_ToolCustLabels));
}

// Keeps a pointer to the tool, so the tool must outlive its use here. Font, texts and icon size
// have to be in place before ArrangeControls, which measures them, and the counts must be set
// before the first rows can be selected.
void Tform_ToolCustom::Setup(TTool& tool, int helpContext) {
    SetHelpContext(helpContext);
    FTool = &tool;
    tool.RebuildAvailable();
    FImages = ToolImages ? ToolImages() : nullptr;
    FIconSize = 0;
    // Only the height is kept, and it stands for the width too in the layout and in DrawItem.
    // Without images it stays 0 and the captions move left.
    if (int w = 0, h = 0; FImages && ImageList_GetIconSize(FImages, &w, &h)) FIconSize = h;
    ApplyDialogFont(*this);
    LoadTexts();
    // The flag keeps the check box's click handler from writing the tool's own value back to it.
    FSettingUp = true;
    chkTextLabels.SetChecked(tool.ShowCaptions);
    FSettingUp = false;
    ArrangeControls();
    RefreshCounts();
    lbxAvailable.SetItemIndex(tool.AvailableCount() > 0 ? 0 : -1);
    lbxCurrent.SetItemIndex(tool.CurrentCount() > 0 ? 0 : -1);
    UpdateMoveButtons();
}

void Tform_ToolCustom::ArrangeControls() {
    const TFont& font = Font();
    FTextHeight = TextHeightIn(font, L"Ty");
    const int bh = ButtonHeightFor(font), gap = 6;
    const int itemHeight = std::max(FTextHeight + 4, FIconSize + 4);
    for (TBKMListBox* l : {&lbxAvailable, &lbxCurrent}) l->SetItemHeight(itemHeight);

    int widest = std::max(TextWidthIn(font, lblAvailable.Caption()), TextWidthIn(font, lblCurrent.Caption()));
    if (FTool) {
        int32_t image = 0;
        for (int i = 0; i < FTool->AvailableCount(); ++i)
            widest = std::max(widest, TextWidthIn(font, FTool->AvailableCaption(i, image)));
        for (int i = 0; i < FTool->CurrentCount(); ++i)
            widest = std::max(widest, TextWidthIn(font, FTool->CurrentCaption(i, image)));
    }
    // DrawItem starts the text 6 pixels after the icon's width, so the 8 leaves 2 to spare beside
    // the widest caption, even with a scroll bar showing.
    const int listWidth = widest + FIconSize + GetSystemMetrics(SM_CXVSCROLL) + 8 + 2 * GetSystemMetrics(SM_CXEDGE);
    int middle = 0, right = 0;
    for (const TBKMBtnEx* b : {&btnAdd, &btnRemove}) middle = std::max(middle, ButtonWidthFor(font, b->Caption()));
    for (const TBKMBtnEx* b : {&btnClose, &btnReset, &btnMoveUp, &btnMoveDown, &btnHelp})
        right = std::max(right, ButtonWidthFor(font, b->Caption()));

    const int top = 12, labelHeight = FTextHeight + 2;
    const int listTop = top + labelHeight + gap, listHeight = 7 * bh + 24;
    const int x1 = gap, xMiddle = x1 + listWidth + gap, x2 = xMiddle + middle + gap, xRight = x2 + listWidth + gap;
    lblAvailable.SetBounds(x1, top, listWidth, labelHeight);
    lbxAvailable.SetBounds(x1, listTop, listWidth, listHeight);
    lblCurrent.SetBounds(x2, top, listWidth, labelHeight);
    lbxCurrent.SetBounds(x2, listTop, listWidth, listHeight);
    const int pairTop = listTop + (listHeight - (2 * bh + gap)) / 2;
    btnAdd.SetBounds(xMiddle, pairTop, middle, bh);
    btnRemove.SetBounds(xMiddle, pairTop + bh + gap, middle, bh);
    btnClose.SetBounds(xRight, top, right, bh);
    btnReset.SetBounds(xRight, top + bh + gap, right, bh);
    btnMoveUp.SetBounds(xRight, top + 4 * bh + 30, right, bh);
    btnMoveDown.SetBounds(xRight, top + 5 * bh + 36, right, bh);
    btnHelp.SetBounds(xRight, top + 7 * bh + 48, right, bh);

    // The height is the lower edge of btnHelp plus the gap: with a button height of 25 it spans
    // 235 to 260, and the client area is 266 high.
    const int width = xRight + right + gap, height = 8 * bh + 66;
    const int checkHeight = std::max(FTextHeight + 4, GetSystemMetrics(SM_CYMENUCHECK) + 2);
    chkTextLabels.SetBounds(x1, height - gap - checkHeight, xRight - gap - x1, checkHeight);
    SetClientSize(width, height);
}

// Has to run before a new index is selected, since that index may lie beyond the old count. The
// repaint covers rows that stay but now show another command.
void Tform_ToolCustom::RefreshCounts() {
    if (!FTool) return;
    lbxAvailable.SetCount(FTool->AvailableCount());
    lbxCurrent.SetCount(FTool->CurrentCount());
    lbxAvailable.Invalidate();
    lbxCurrent.Invalidate();
}

// Callers have already checked FTool and set the new selection, which UpdateMoveButtons reads.
void Tform_ToolCustom::ApplyChange() {
    FTool->RebuildButtons();
    UpdateMoveButtons();
}

// Of five items, the first can only go down and the last only up; with no selection (-1) or an
// empty list both buttons are off.
void Tform_ToolCustom::UpdateMoveButtons() {
    const int i = lbxCurrent.ItemIndex(), count = FTool ? FTool->CurrentCount() : 0;
    btnMoveUp.SetEnabled(i > 0 && i < count);
    btnMoveDown.SetEnabled(i >= 0 && i < count - 1);
}

void Tform_ToolCustom::AddClick() {
    const int a = lbxAvailable.ItemIndex();
    if (!FTool || a < 0 || a >= FTool->AvailableCount()) return;
    // The selected current item gives the position, and the returned index is where the command
    // ended up.
    const int at = FTool->MoveToCurrent(a, lbxCurrent.ItemIndex());
    RefreshCounts();
    lbxCurrent.SetItemIndex(at);
    // Keeps the selection at the same place for repeated adding: if index 4 was taken and 4 items
    // remain, 3 is selected; an emptied list gives -1.
    lbxAvailable.SetItemIndex(std::min(a, FTool->AvailableCount() - 1));
    ApplyChange();
}

void Tform_ToolCustom::RemoveClick() {
    const int c = lbxCurrent.ItemIndex();
    if (!FTool || c < 0 || c >= FTool->CurrentCount()) return;
    const int at = FTool->MoveToAvailable(c, -1);
    RefreshCounts();
    lbxAvailable.SetItemIndex(at);
    lbxCurrent.SetItemIndex(std::min(c, FTool->CurrentCount() - 1));
    ApplyChange();
}

// Swaps the selected item with its neighbour, step being -1 or 1. The count stays the same, so a
// repaint is enough.
void Tform_ToolCustom::MoveClick(int step) {
    const int i = lbxCurrent.ItemIndex(), j = i + step;
    if (!FTool || i < 0 || j < 0 || j >= FTool->CurrentCount()) return;
    FTool->ExchangeCurrent(i, j);
    lbxCurrent.SetItemIndex(j);
    lbxCurrent.Invalidate();
    ApplyChange();
}

void Tform_ToolCustom::ResetClick() {
    if (!FTool) return;
    FTool->ResetToDefault();
    RefreshCounts();
    lbxAvailable.SetItemIndex(FTool->AvailableCount() > 0 ? 0 : -1);
    lbxCurrent.SetItemIndex(FTool->CurrentCount() > 0 ? 0 : -1);
    UpdateMoveButtons();
}

// Refuses the selected item as a target, so a plain click in lbxCurrent, pressed and released on
// one item, moves nothing. An index of -1, from empty space below the items, is refused too.
bool Tform_ToolCustom::CanDropOnCurrent(const TBKMListBox& source, int index) const {
    if (!FTool || index < 0 || index >= FTool->CurrentCount() || index == lbxCurrent.ItemIndex()) return false;
    return &source == &lbxCurrent || (&source == &lbxAvailable && lbxAvailable.ItemIndex() >= 0);
}

void Tform_ToolCustom::DropOnCurrent(const TBKMListBox& source, int index) {
    if (!CanDropOnCurrent(source, index)) return;
    if (&source == &lbxCurrent) {
        FTool->MoveCurrent(lbxCurrent.ItemIndex(), index);
        lbxCurrent.SetItemIndex(index);
        lbxCurrent.Invalidate();
        ApplyChange();
        return;
    }
    // The target must be selected before AddClick, which inserts relative to lbxCurrent's
    // selection.
    lbxCurrent.SetItemIndex(index);
    AddClick();
}

void Tform_ToolCustom::DrawItem(TBKMListBox& list, int index, HDC dc, const RECT& rect, UINT state) {
    // The background is filled before the check, so a row painted without a tool is still drawn
    // blank.
    const COLORREF text = FillListItem(dc, rect, state, list.Focused()).Text;
    if (!FTool) return;
    int32_t image = -1;
    const std::wstring caption = &list == &lbxAvailable ? FTool->AvailableCaption(index, image)
                                                        : FTool->CurrentCaption(index, image);
    const int rowHeight = rect.bottom - rect.top;
    // Centres the icon: a 16 pixel icon in a 20 pixel row starts 2 pixels down. Rows without an
    // image keep the same text indent, so captions line up.
    if (FImages && image >= 0)
        ImageList_Draw(FImages, image, dc, rect.left + 2, rect.top + (rowHeight - FIconSize) / 2, ILD_TRANSPARENT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    SIZE ty{};
    GetTextExtentPoint32W(dc, L"Ty", 2, &ty);
    RECT clip = rect;
    ExtTextOutW(dc, rect.left + 2 + FIconSize + 4, rect.top + (rowHeight - ty.cy) / 2, ETO_CLIPPED, &clip,
                caption.c_str(), static_cast<UINT>(caption.size()), nullptr);
}
