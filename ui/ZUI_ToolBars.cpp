/*
 * Wraps the native Windows toolbar and status bar, keeping buttons, panel widths and texts in
 * members so that a new window can be filled from them. In the toolbar, RebuildNative turns
 * FButtons into native buttons and remembers the result in FShown, which lets later calls skip
 * work when the look has not changed. Linked actions report changes through callbacks that end in
 * SyncButton, while clicks, drop-downs, tooltips and hot tracking come back through WndProc as
 * command ids. The status bar follows the same pattern in a simpler form: setters store the value,
 * then send it on if there is a window.
 */
#include "ui/ZUI_ToolBars.h"

#include "ui/ZUI_Actions.h"
#include "ui/ZUI_Hint.h"
#include "ui/ZUI_Menus.h"

#include <algorithm>

namespace {
// A button's command id is this base plus its index, so button 3 has id 103 and WndProc gets 3
// back by subtracting. Ids below the base give a negative index, which the range checks there
// reject.
constexpr UINT KFirstButtonId = 100;
}

// ---------------------------------------------------------------- TToolBar

TToolBar::TToolBar(TControl* parent) : TControl(parent) { SetHeight(26); }

// The actions hold callbacks that capture this bar, so they must be released before it goes away.
TToolBar::~TToolBar() { Unbind(); }

// Finds the actions through FButtons, so it has to run before that list is cleared or replaced.
void TToolBar::Unbind() {
    for (auto& b : FButtons)
        if (b.Action) b.Action->RemoveClient(this);
}

// The list and wrap flags enter the window here as creation styles, which is why their setters
// recreate the window. The CCS flags stop the native bar from sizing and placing itself, leaving
// that to FitSize and the control's own bounds.
void TToolBar::CreateParams(TCreateParams& p) {
    p.ClassName = TOOLBARCLASSNAMEW;
    p.Style = WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN |
              (FList ? TBSTYLE_LIST : 0) | (FWrapable ? TBSTYLE_WRAPABLE : 0);
}

void TToolBar::CreateWnd() {
    // A new window holds no buttons, so what FShown recorded for the old one must not let
    // RebuildNative take its short path.
    FShownValid = false;
    TControl::CreateWnd();
    if (!FHandle) return;
    // The bar needs the structure size before any button is added, so this comes ahead of
    // RebuildNative.
    SendMessageW(FHandle, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // DRAWDDARROWS gives BTNS_DROPDOWN buttons a separate arrow. MIXEDBUTTONS lets a list-style
    // bar show text just for the buttons that carry BTNS_SHOWTEXT, the flag NativeButton sets.
    SendMessageW(FHandle, TB_SETEXTENDEDSTYLE, 0,
                 TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS | TBSTYLE_EX_HIDECLIPPEDBUTTONS);
    RebuildNative();
}

void TToolBar::SetImages(HIMAGELIST images, HIMAGELIST hot, HIMAGELIST disabled) {
    // Compares handles alone, so altering the pictures inside a list that is already set does not
    // cause a rebuild here.
    if (images == FImages && hot == FHotImages && disabled == FDisabledImages) return;
    FImages = images;
    FHotImages = hot;
    FDisabledImages = disabled;
    if (FHandle) RebuildNative();
}

void TToolBar::FontChanged() {
    // Button widths depend on the font. Dropping the record makes the next RebuildNative refill
    // and measure the bar even though texts and images are the same.
    FShownValid = false;
    TControl::FontChanged();
}

void TToolBar::SetShowCaptions(bool value) {
    if (value == FShowCaptions) return;
    FShowCaptions = value;
    if (FHandle) RebuildNative();
}

void TToolBar::SetList(bool value) {
    if (value == FList) return;
    FList = value;
    RecreateWnd();
}

void TToolBar::SetAutoSize(bool value) {
    // Turning this off leaves the bar at its present size, because FitSize then returns at once.
    FAutoSize = value;
    FitSize();
}

void TToolBar::SetWrapable(bool value) {
    if (value == FWrapable) return;
    FWrapable = value;
    RecreateWnd();
}

void TToolBar::SetButtonSize(int width, int height) {
    FButtonSize = SIZE{width, height};
    if (FHandle) RebuildNative();
}

// Looks for a hint in order: the button's own, then its action's, then the caption with its key
// marks removed.
std::wstring TToolBar::HintOf(const TToolButton& b) const {
    if (!b.Hint.empty()) return b.Hint;
    if (b.Action && !b.Action->Hint().empty()) return b.Action->Hint();
    // The caption as it reads: its '&' only marks the key ("&&" is one '&').
    const std::wstring caption = TextOf(b);
    std::wstring text;
    // On '&' the loop skips to the next character and copies that one: "&Save" gives "Save" and
    // "R&&D" gives "R&D". A '&' at the very end has nothing after it and is kept.
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return text;
}

std::wstring TToolBar::TextOf(const TToolButton& b) const {
    if (!b.Caption.empty() || !b.Action) return b.Caption;
    return b.Action->Caption();
}

// A negative index on the button means it has no image of its own and defers to the action;
// without an action the negative value is returned and callers turn it into I_IMAGENONE.
int TToolBar::ImageOf(const TToolButton& b) const {
    if (b.ImageIndex >= 0 || !b.Action) return b.ImageIndex;
    return b.Action->ImageIndex();
}

int TToolBar::AddButton(const TToolButton& button) {
    FButtons.push_back(button);
    int index = ButtonCount() - 1;
    // The callback captures the index, which stays right because buttons are only appended here or
    // replaced as a whole after Unbind.
    if (button.Action) button.Action->AddClient(this, [this, index] { SyncButton(index); });
    if (FHandle) {
        InsertNative(index);
        // FShown has no entry for the button just inserted, so the record no longer describes the
        // window.
        FShownValid = false;
        FitSize();
    }
    return index;
}

void TToolBar::ClearButtons() {
    Unbind();
    FButtons.clear();
    if (FHandle) RebuildNative();
}

void TToolBar::SetButtons(std::vector<TToolButton> buttons) {
    // Must come before the assignment, while the old actions can still be reached.
    Unbind();
    FButtons = std::move(buttons);
    for (int i = 0; i < ButtonCount(); ++i)
        if (TAction* a = FButtons[static_cast<size_t>(i)].Action) a->AddClient(this, [this, i] { SyncButton(i); });
    if (FHandle) RebuildNative();
}

// The returned structure points into text, so the caller must keep that string alive and unchanged
// until the native bar has received the button. For a separator text is left untouched.
TBBUTTON TToolBar::NativeButton(int index, std::wstring& text) const {
    const TToolButton& b = FButtons[static_cast<size_t>(index)];
    TBBUTTON tb{};
    tb.idCommand = static_cast<int>(KFirstButtonId + index);
    tb.dwData = static_cast<DWORD_PTR>(index);
    if (b.Kind == TToolButtonKind::tbkSeparator) {
        tb.fsStyle = BTNS_SEP;
        // For a separator this field is its width in pixels, not an image index.
        tb.iBitmap = 6;
        return tb;
    }
    int image = ImageOf(b);
    tb.iBitmap = FImages && image >= 0 ? image : I_IMAGENONE;
    tb.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    if (b.Kind == TToolButtonKind::tbkCheck) tb.fsStyle |= BTNS_CHECK;
    // With a click handler or action the button has two parts, and just the arrow opens the menu.
    // With neither, the whole button opens it.
    if (b.Kind == TToolButtonKind::tbkDropDown) tb.fsStyle |= b.OnClick || b.Action ? BTNS_DROPDOWN : BTNS_WHOLEDROPDOWN;
    // Without captions shown, the text is only the tooltip.
    if (FShowCaptions || tb.iBitmap == I_IMAGENONE) tb.fsStyle |= BTNS_SHOWTEXT;
    // A button without an action counts as enabled and unchecked.
    bool enabled = !b.Action || b.Action->Enabled();
    bool checked = b.Action && b.Action->Checked();
    tb.fsState = static_cast<BYTE>((enabled ? TBSTATE_ENABLED : 0) | (checked ? TBSTATE_CHECKED : 0));
    text = TextOf(b);
    tb.iString = reinterpret_cast<INT_PTR>(text.c_str());
    return tb;
}

void TToolBar::InsertNative(int index) {
    std::wstring text;
    TBBUTTON tb = NativeButton(index, text);
    SendMessageW(FHandle, TB_INSERTBUTTONW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tb));
}

// Compares everything that affects the layout: image lists, fixed size, and the image, style and
// text of the buttons. States are left out on purpose, since SetNativeStates can apply them
// without a new measurement. A change of FShowCaptions is noticed through the BTNS_SHOWTEXT style
// bit.
bool TToolBar::SameAsShown(const std::vector<TBBUTTON>& native, const std::vector<std::wstring>& texts) {
    if (!FShownValid || native.size() != FShown.size() || FShownImages[0] != FImages || FShownImages[1] != FHotImages ||
        FShownImages[2] != FDisabledImages || FShownButtonSize.cx != FButtonSize.cx ||
        FShownButtonSize.cy != FButtonSize.cy)
        return false;
    // Also asks the window itself, in case its buttons no longer match the record.
    if (SendMessageW(FHandle, TB_BUTTONCOUNT, 0, 0) != static_cast<LRESULT>(native.size())) return false;
    for (size_t i = 0; i < native.size(); ++i)
        if (!(FShown[i] == TShown{native[i].iBitmap, native[i].fsStyle, texts[i]})) return false;
    return true;
}

void TToolBar::SetNativeStates(const std::vector<TBBUTTON>& native) {
    // A check button's click changes its native state before its action decides.
    for (const TBBUTTON& tb : native) {
        if (tb.fsStyle & BTNS_SEP) continue;
        const LRESULT state = SendMessageW(FHandle, TB_GETSTATE, static_cast<WPARAM>(tb.idCommand), 0);
        if (state != tb.fsState)
            SendMessageW(FHandle, TB_SETSTATE, static_cast<WPARAM>(tb.idCommand), MAKELPARAM(tb.fsState, 0));
    }
}

void TToolBar::RebuildNative() {
    if (!FHandle) return;
    // All buttons in one message: the bar measures its buttons once, not once per button added.
    std::vector<std::wstring> texts(FButtons.size());
    // The native structures point into texts, which was given its full size beforehand; growing it
    // later could move the strings and leave those pointers dangling.
    std::vector<TBBUTTON> native;
    native.reserve(FButtons.size());
    for (int i = 0; i < ButtonCount(); ++i) native.push_back(NativeButton(i, texts[static_cast<size_t>(i)]));
    if (SameAsShown(native, texts)) {
        SetNativeStates(native);
        FitSize();
        return;
    }
    // Drawing stays off while the bar is emptied and refilled, so the steps between are not seen.
    // The repaint after it is turned on again covers everything changed meanwhile.
    SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    while (SendMessageW(FHandle, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(FHandle, TB_DELETEBUTTON, 0, 0);
    SendMessageW(FHandle, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
    SendMessageW(FHandle, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(FHotImages));
    SendMessageW(FHandle, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(FDisabledImages));
    // Without images, a zero bitmap size keeps the bar from reserving room for them.
    if (!FImages) SendMessageW(FHandle, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    SendMessageW(FHandle, TB_SETMAXTEXTROWS, 1, 0);
    if (!native.empty())
        SendMessageW(FHandle, TB_ADDBUTTONSW, native.size(), reinterpret_cast<LPARAM>(native.data()));
    if (FButtonSize.cx > 0 || FButtonSize.cy > 0)
        SendMessageW(FHandle, TB_SETBUTTONSIZE, 0, MAKELPARAM(FButtonSize.cx, FButtonSize.cy));
    SendMessageW(FHandle, TB_AUTOSIZE, 0, 0);
    SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FHandle, nullptr, TRUE);
    // Recorded once the window has been filled, together with the image lists and size used, for
    // SameAsShown and SyncButton to compare with.
    FShown.clear();
    for (size_t i = 0; i < native.size(); ++i) FShown.push_back({native[i].iBitmap, native[i].fsStyle, texts[i]});
    FShownImages[0] = FImages;
    FShownImages[1] = FHotImages;
    FShownImages[2] = FDisabledImages;
    FShownButtonSize = FButtonSize;
    FShownValid = true;
    FitSize();
}

// Brings one native button in line with its action. It runs from the action's callback and after a
// click, so it tolerates a missing window or an index that is no longer valid.
void TToolBar::SyncButton(int index) {
    if (!FHandle || index < 0 || index >= ButtonCount()) return;
    const TToolButton& b = FButtons[static_cast<size_t>(index)];
    if (!b.Action) return;
    std::wstring text = TextOf(b);
    int image = ImageOf(b);
    // Must follow the same rule as NativeButton, or the comparison with FShown would report
    // differences that are not there.
    image = FImages && image >= 0 ? image : I_IMAGENONE;
    const BYTE state = static_cast<BYTE>((b.Action->Enabled() ? TBSTATE_ENABLED : 0) |
                                         (b.Action->Checked() ? TBSTATE_CHECKED : 0));
    const auto i = static_cast<size_t>(index);
    const bool sameLook = FShownValid && i < FShown.size() && FShown[i].Text == text && FShown[i].Image == image;
    if (sameLook) {
        // A new state alone: the button keeps its size, and the bar is not measured again.
        const WPARAM id = KFirstButtonId + static_cast<WPARAM>(index);
        if (SendMessageW(FHandle, TB_GETSTATE, id, 0) != state) SendMessageW(FHandle, TB_SETSTATE, id, MAKELPARAM(state, 0));
        return;
    }
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    // BYINDEX makes the message take the button's position instead of its command id.
    info.dwMask = TBIF_STATE | TBIF_TEXT | TBIF_IMAGE | TBIF_BYINDEX;
    info.pszText = text.data();
    info.iImage = image;
    info.fsState = state;
    SendMessageW(FHandle, TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    // Keeps the record true for the next RebuildNative. The recorded style stays as it was: if the
    // image vanished while captions are hidden, NativeButton now adds BTNS_SHOWTEXT, and that
    // difference leads to a full refill.
    if (FShownValid && i < FShown.size()) {
        FShown[i].Text = text;
        FShown[i].Image = image;
    }
}

SIZE TToolBar::IdealSize() {
    SIZE s{0, 0};
    if (!FHandle) return s;
    SendMessageW(FHandle, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&s));
    // When the bar reports no height, the height of a single button is used, taken from the high
    // word of the reply.
    if (s.cy == 0) s.cy = HIWORD(SendMessageW(FHandle, TB_GETBUTTONSIZE, 0, 0));
    if (FWrapable) {
        // The rows as the bar has wrapped them: down to the lowest button.
        int bottom = 0;
        for (int i = 0; i < ButtonCount(); ++i) {
            RECT r{};
            if (SendMessageW(FHandle, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
                bottom = std::max<int>(bottom, r.bottom);
        }
        // With two rows whose buttons end at 24 and 48, the height becomes 48. If no button
        // rectangle was obtained, the earlier height stands.
        if (bottom > 0) s.cy = bottom;
    }
    return s;
}

// Resizing sends WM_SIZE, which for a wrapping bar leads back here; FFitting stops that loop. A
// top or bottom bar adjusts its height alone, a client-aligned one nothing, and other alignments
// both dimensions.
void TToolBar::FitSize() {
    if (!FAutoSize || !FHandle || FFitting) return;
    FFitting = true;
    SIZE s = IdealSize();
    switch (Align()) {
        case TAlign::alTop:
        case TAlign::alBottom:
            if (s.cy > 0 && s.cy != Height()) SetHeight(s.cy);
            break;
        case TAlign::alClient:
            break;
        default:
            if (s.cx > 0 && s.cy > 0 && (s.cx != Width() || s.cy != Height())) SetBounds(Left(), Top(), s.cx, s.cy);
            break;
    }
    FFitting = false;
}

// Asks the window, not the action, and by command id. Without a window the answer is false.
bool TToolBar::ButtonEnabled(int index) {
    return FHandle && SendMessageW(FHandle, TB_ISBUTTONENABLED, KFirstButtonId + index, 0) != 0;
}

bool TToolBar::ButtonChecked(int index) {
    return FHandle && SendMessageW(FHandle, TB_ISBUTTONCHECKED, KFirstButtonId + index, 0) != 0;
}

std::wstring TToolBar::ButtonText(int index) {
    if (!FHandle) return std::wstring();
    wchar_t buf[256] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    // The buffer starts zeroed, so the result is an empty string if the bar writes nothing into
    // it.
    info.pszText = buf;
    info.cchText = 255;
    SendMessageW(FHandle, TB_GETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    return buf;
}

RECT TToolBar::ButtonRect(int index) {
    RECT r{};
    if (FHandle) SendMessageW(FHandle, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

// Does not check the index; both callers in this class have done so already.
void TToolBar::ShowDropDown(int index) {
    TPopupMenu* menu = FButtons[static_cast<size_t>(index)].DropDownMenu;
    if (!menu) return;
    RECT r = ButtonRect(index);
    // Treats the rectangle as two points and converts them to screen coordinates, so the menu
    // opens at the button's lower left corner.
    MapWindowPoints(FHandle, nullptr, reinterpret_cast<POINT*>(&r), 2);
    SendMessageW(FHandle, TB_PRESSBUTTON, KFirstButtonId + index, TRUE);
    menu->Popup(GetAncestor(FHandle, GA_ROOT), r.left, r.bottom);
    // The button is held down while the menu is open. The handle is tested again because the
    // window may be gone by the time Popup returns.
    if (FHandle) SendMessageW(FHandle, TB_PRESSBUTTON, KFirstButtonId + index, FALSE);
}

void TToolBar::ClickButton(int index) {
    if (index < 0 || index >= ButtonCount()) return;
    // Works on a copy, because a handler may replace or clear the buttons and would otherwise
    // destroy the very function being run.
    TToolButton b = FButtons[static_cast<size_t>(index)];
    if (b.Kind == TToolButtonKind::tbkSeparator) return;
    if (b.Action) {
        b.Action->Update();
        b.Action->Execute();
        // A check button has already toggled itself natively, so its state is set back to what the
        // action says.
        SyncButton(index);
    } else if (b.OnClick) {
        b.OnClick();
    } else if (b.Kind == TToolButtonKind::tbkDropDown) {
        ShowDropDown(index);
    }
}

LRESULT TToolBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            // While FitSize itself is resizing, this branch is skipped and the message just goes
            // to the base class.
            if (FWrapable && !FFitting) {
                // A new width wraps the buttons anew, and the rows may need another height.
                LRESULT r = TControl::WndProc(msg, wp, lp);
                SendMessageW(FHandle, TB_AUTOSIZE, 0, 0);
                FitSize();
                return r;
            }
            break;
        case CN_COMMAND: {
            int index = static_cast<int>(LOWORD(wp)) - static_cast<int>(KFirstButtonId);
            if (index >= 0 && index < ButtonCount()) ClickButton(index);
            return 0;
        }
        case CN_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (hdr->code == TBN_DROPDOWN) {
                auto* tb = reinterpret_cast<NMTOOLBARW*>(lp);
                int index = tb->iItem - static_cast<int>(KFirstButtonId);
                if (index >= 0 && index < ButtonCount()) ShowDropDown(index);
                return TBDDRET_DEFAULT;
            }
            if (hdr->code == TTN_GETDISPINFOW) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
                int index = static_cast<int>(hdr->idFrom) - static_cast<int>(KFirstButtonId);
                if (index >= 0 && index < ButtonCount()) {
                    // The tooltip reads the text after this call has returned, so the string must
                    // outlive it. The next request overwrites it.
                    static std::wstring tip;
                    tip = HintOf(FButtons[static_cast<size_t>(index)]);
                    di->lpszText = tip.data();
                }
                return 0;
            }
            if (hdr->code == TBN_HOTITEMCHANGE) {
                // The button under the mouse tells the status bar what it does.
                auto* hot = reinterpret_cast<NMTBHOTITEM*>(lp);
                // Leaving the bar counts as index -1, which clears the hint, as does a separator.
                const int index = hot->dwFlags & HICF_LEAVING ? -1 : hot->idNew - static_cast<int>(KFirstButtonId);
                const bool button = index >= 0 && index < ButtonCount() &&
                                    FButtons[static_cast<size_t>(index)].Kind != TToolButtonKind::tbkSeparator;
                SetApplicationHint(button ? HintOf(FButtons[static_cast<size_t>(index)]) : std::wstring());
                // Zero lets the hot item change; another value would prevent it.
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TControl* parent) : TControl(parent) { SetHeight(20); }

void TStatusBar::CreateParams(TCreateParams& p) {
    p.ClassName = STATUSCLASSNAMEW;
    p.Style = WS_CLIPSIBLINGS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
}

void TStatusBar::CreateWnd() {
    TControl::CreateWnd();
    ApplyPanels();
}

// Sends the complete stored state, so it serves both a new window and any change of layout or
// mode.
void TStatusBar::ApplyPanels() {
    if (!FHandle) return;
    std::vector<int> rights;
    int x = 0;
    for (int w : FWidths) {
        // The native bar wants right edges, not widths: 100, 50, -1 becomes 100, 150, -1. An edge
        // of -1 reaches to the end of the bar, so a negative width ends the list and panels after
        // it get no part.
        if (w < 0) {
            rights.push_back(-1);
            break;
        }
        x += w;
        rights.push_back(x);
    }
    SendMessageW(FHandle, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    for (size_t i = 0; i < FTexts.size() && i < rights.size(); ++i)
        SendMessageW(FHandle, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(FTexts[i].c_str()));
    SendMessageW(FHandle, SB_SIMPLE, FSimple, 0);
    if (FSimple) SendMessageW(FHandle, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
}

void TStatusBar::SetPanels(const std::vector<int>& widths) {
    // No widths at all means one panel across the whole bar. The texts are resized to match, so
    // panels that remain keep theirs and new ones start empty.
    FWidths = widths.empty() ? std::vector<int>{-1} : widths;
    FTexts.resize(FWidths.size());
    ApplyPanels();
}

void TStatusBar::SetPanelWidth(int index, int width) {
    if (index < 0 || index >= PanelCount()) return;
    FWidths[static_cast<size_t>(index)] = width;
    ApplyPanels();
}

std::wstring TStatusBar::PanelText(int index) const {
    if (index < 0 || index >= PanelCount()) return std::wstring();
    return FTexts[static_cast<size_t>(index)];
}

void TStatusBar::SetPanelText(int index, const std::wstring& text) {
    if (index < 0 || index >= PanelCount()) return;
    FTexts[static_cast<size_t>(index)] = text;
    if (FHandle) SetNativeText(static_cast<WPARAM>(index), text);
}

void TStatusBar::SetNativeText(WPARAM part, const std::wstring& text) {
    // The bar paints the part at once when its text is set; a shown bar paints it with the window's
    // next paint instead, together with whatever else changes meanwhile. Turning the drawing off
    // drops what was still to be painted, so the whole bar is painted again.
    const bool shown = IsWindowVisible(FHandle) != FALSE;
    // Done just for a visible bar, since turning drawing back on would make a hidden window
    // visible.
    if (shown) SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    SendMessageW(FHandle, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text.c_str()));
    if (!shown) return;
    SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TStatusBar::SetSimplePanel(bool value) {
    // ApplyPanels also sends the simple text, so one set while the mode was off appears now.
    FSimple = value;
    ApplyPanels();
}

void TStatusBar::SetSimpleText(const std::wstring& text) {
    FSimpleText = text;
    // Outside simple mode the text is merely stored.
    if (FHandle && FSimple) SetNativeText(SB_SIMPLEID, text);
}
