/*
 * Runs a reorderable list whose entries live with its owner: the count, the names and the swaps go
 * through callbacks, while the list box holds just a count and a selection. The up and down
 * buttons end in Move and a mouse drag in Drop; both ask Exchange to swap two entries and then
 * call Refresh, which sets the count, the selection and the enabled actions anew. The owner has to
 * call Refresh or AfterDelete after changing its entries itself. Drawing and measuring helpers and
 * a wrapping memo stand beside the list.
 */
#include "dialogs/ZANT_unit_PresetList.h"

#include "ui/ZUI_Graphics.h"

#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>

namespace {

// Images of the main image strip.
constexpr int kSaveImage = 57, kSetImage = 45, kDeleteImage = 19, kTitleImage = 55, kUpImage = 12, kDownImage = 48;

}  // namespace

void DrawFilterListItem(TListBox& list, const std::wstring& text, HDC dc, const RECT& rect, UINT state) {
    // FillListItem paints the row and returns the text colour that goes with its state, so it has
    // to run before the text is drawn.
    const COLORREF fore = FillListItem(dc, rect, state, list.Focused()).Text;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore);
    const std::wstring shown = L" " + text;
    RECT r = rect;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

int WrappedTextHeight(const TFont& font, const std::wstring& text, int width) {
    TMeasureDC dc;
    if (!dc) return 0;
    RECT r{0, 0, width, 0};
    {
        TSelect sel(dc, font.Handle());
        // DT_CALCRECT draws nothing and extends r downwards to hold the wrapped lines. The result
        // depends on the font selected just before.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    return r.bottom - r.top;
}

TTipsMemo::TTipsMemo(TControl* parent) : TMemo(parent) {
    SetReadOnly(true);
    SetTabStop(false);
}

void TTipsMemo::CreateParams(TCreateParams& params) {
    TMemo::CreateParams(params);
    // A multiline edit wraps at its width only without this style, so it is taken out before the
    // window is created.
    params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
}

TPresetList::TPresetList(TControl* parent, UINT firstCommandId)
    : gbxPresets(parent), tlbPresets(&gbxPresets), lbxPresets(&gbxPresets), Actions(firstCommandId) {
    struct TRow {
        TAction** Slot;
        const wchar_t* Name;
        int Image;
    } rows[] = {
        {&actSave, L"actSave", kSaveImage},   {&actSet, L"actSet", kSetImage}, {&actDelete, L"actDelete", kDeleteImage},
        {&actTitle, L"actTitle", kTitleImage}, {&actUp, L"actUp", kUpImage},   {&actDown, L"actDown", kDownImage},
    };
    for (const TRow& r : rows) {
        *r.Slot = &Actions.Add(r.Name);
        (*r.Slot)->SetImageIndex(r.Image);
    }
    actUp->OnExecute = [this] { Move(-1); };
    actDown->OnExecute = [this] { Move(1); };
    std::vector<TToolButton> buttons;
    for (TAction* a : {actSave, actSet, actDelete, actTitle, actUp, actDown}) {
        TToolButton b;
        b.Action = a;
        buttons.push_back(b);
    }
    tlbPresets.SetAutoSize(false);
    tlbPresets.SetShowCaptions(true);
    tlbPresets.SetButtons(std::move(buttons));

    lbxPresets.SetStyle(TListBoxStyle::lbVirtualOwnerDraw);
    lbxPresets.OnDrawItem = [this](int i, HDC dc, const RECT& r, UINT state) { DrawItem(i, dc, r, state); };
    lbxPresets.OnClick = [this] { UpdateActions(); };
    lbxPresets.OnKeyDown = [this](WORD&, TShiftState) { UpdateActions(); };
    lbxPresets.OnSetFocus = [this](HWND) {
        lbxPresets.Invalidate();
        UpdateActions();
    };
    lbxPresets.OnKillFocus = [this](HWND) { lbxPresets.Invalidate(); };
    lbxPresets.OnMouseDown = [this](TMouseButton button, TShiftState, int x, int y) {
        // A press with another button clears the remembered entry, so a drag it interrupts moves
        // nothing.
        FDragIndex = button == TMouseButton::mbLeft ? lbxPresets.ItemAtPos(POINT{x, y}, true) : -1;
    };
    lbxPresets.OnMouseUp = [this](TMouseButton button, TShiftState, int x, int y) {
        // Taking and clearing the index in one step lets a press lead to one drop at most. A plain
        // click ends on the entry where it began, which Drop refuses.
        const int from = std::exchange(FDragIndex, -1);
        if (button == TMouseButton::mbLeft && from >= 0) Drop(from, lbxPresets.ItemAtPos(POINT{x, y}, true));
        UpdateActions();
    };
}

void TPresetList::SetImages(HIMAGELIST images) {
    tlbPresets.SetImages(images);
    Actions.SetImages(images);
}

void TPresetList::Refresh(int selected) {
    const int n = Count ? Count() : 0;
    lbxPresets.SetCount(n);
    lbxPresets.SetItemIndex(n == 0 ? -1 : std::min(selected, n - 1));
    lbxPresets.Invalidate();
    UpdateActions();
}

// The list box still holds the old index here, and Refresh limits it to the new count. Deleting
// entry 4 of 5 (counted from 0) leaves 4 entries and selects 3; deleting entry 1 keeps 1 selected.
void TPresetList::AfterDelete() { Refresh(Selected()); }

void TPresetList::Move(int step) {
    const int i = Selected(), j = i + step;
    // With nothing selected i is -1, and a step of 1 would give a valid j of 0, so i needs its own
    // test.
    if (i < 0 || j < 0 || j >= (Count ? Count() : 0) || !Exchange) return;
    Exchange(i, j);
    Refresh(j);
}

bool TPresetList::Drop(int from, int to) {
    const int n = Count ? Count() : 0;
    if (from < 0 || to < 0 || from >= n || to >= n || from == to || !Exchange) return false;
    // The two entries trade places and those between them stay: dropping the first of A B C D on
    // the last gives D B C A.
    Exchange(from, to);
    Refresh(to);
    return true;
}

void TPresetList::UpdateActions() {
    const int n = Count ? Count() : 0, i = Selected();
    lbxPresets.SetEnabled(n > 0);
    actSave->SetEnabled(!CanSave || CanSave());
    for (TAction* a : {actSet, actDelete, actTitle}) a->SetEnabled(i >= 0);
    // With three entries and the first selected, up is off and down is on. Without a selection i
    // is -1 and both are off.
    actUp->SetEnabled(i > 0);
    actDown->SetEnabled(i >= 0 && i < n - 1);
}

void TPresetList::DrawItem(int index, HDC dc, const RECT& rect, UINT state) {
    const int n = Count ? Count() : 0;
    // A repaint can come after the owner has removed entries but before Refresh, so an index
    // beyond the current count gives a blank row instead of reaching Name.
    DrawFilterListItem(lbxPresets, index >= 0 && index < n && Name ? Name(index) : std::wstring(), dc, rect, state);
}

int TPresetList::NeededWidth() { return tlbPresets.IdealSize().cx + 6 + 20; }

void TPresetList::Layout(int x, int y, int width, int height, const TFont& font) {
    const int line = TextHeightIn(font, L"Ty");
    gbxPresets.SetBounds(x, y, width, height);
    const int bar = std::max<int>(tlbPresets.IdealSize().cy, line + 12);
    tlbPresets.SetBounds(8, line + 6, width - 16, bar);
    // With a line of 16 and a bar of 28 the list starts at 54. A group 200 high then leaves it
    // 138, and a very low group still gives it 20, one line and a little more.
    const int top = line + 6 + bar + 4;
    lbxPresets.SetBounds(8, top, width - 16, std::max(height - top - 8, line + 4));
}
