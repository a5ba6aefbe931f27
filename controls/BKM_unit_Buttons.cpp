/*
 * Extends standard controls with a push-like button that can also change its font under the mouse,
 * a speed button painted as a caption button, a label and a list box that report more events, and
 * a tree that reports clicks on its state icons. Most overrides run the inherited handling first
 * and then call an optional handler or add their own step. The checked state and the saved font
 * live in fields, not in the window, so they outlast its re-creation.
 */
#include "controls/BKM_unit_Buttons.h"

#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

// ---------------------------------------------------------------- TBKMBtnEx

TBKMBtnEx::TBKMBtnEx(TControl* parent) : TBitBtn(parent) {}

void TBKMBtnEx::CreateParams(TCreateParams& p) {
    TBitBtn::CreateParams(p);
    if (FPushLike) {
        // The button type is a number in the low bits, not a set of flags, so the old one must be
        // cleared first: a default push button's 1 combined with BS_CHECKBOX, 2, would give 3, an
        // automatic check box. The plain check box does not toggle itself; WndProc does that.
        p.Style = (p.Style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_PUSHLIKE | BS_CHECKBOX;
        p.RemoveClassStyle = CS_HREDRAW | CS_VREDRAW;
    }
}

void TBKMBtnEx::CreateWnd() {
    TBitBtn::CreateWnd();
    // A new window starts unchecked, so the state kept in the field is sent to it again.
    if (FPushLike && HandleAllocated()) SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TBKMBtnEx::SetButtonStyle(bool isDefault) {
    if (FPushLike) return;  // the default-button style would replace the push-like one
    TBitBtn::SetButtonStyle(isDefault);
}

void TBKMBtnEx::SetChecked(bool value) {
    // Setting the same value again does nothing, so Click runs only on a real change.
    if (value == FChecked) return;
    FChecked = value;
    if (!FPushLike) return;
    if (HandleAllocated()) SendMessageW(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    // Runs for changes made by code as well as by the user, and after the field is set, so a click
    // handler reads the new state. A button that is not push-like only stores the value.
    Click();
}

void TBKMBtnEx::SetPushLike(bool value) {
    if (value == FPushLike) return;
    FPushLike = value;
    // The style is applied in CreateParams, so an existing window has to be built anew to show it.
    RecreateWnd();
}

LRESULT TBKMBtnEx::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == CN_COMMAND && FPushLike && HIWORD(wp) == BN_CLICKED) {
        // SetChecked updates the window and calls Click itself, so the notification ends here and
        // is not passed on to the inherited handling.
        SetChecked(!FChecked);
        return 0;
    }
    return TBitBtn::WndProc(msg, wp, lp);
}

void TBKMBtnEx::MouseEnter() {
    TBitBtn::MouseEnter();
    // Entering again while the hover font shows (a re-created window forgets that the mouse
    // was inside) must not take the hover font for the button's own.
    if (!FUseNewStyle || FHoverShown) return;
    FSavedFont.Assign(Font());
    FHoverShown = true;
    Font().Assign(FNewFont);
}

void TBKMBtnEx::MouseLeave() {
    TBitBtn::MouseLeave();
    // Tests what is shown and not FUseNewStyle, so the button's own font comes back even if the
    // option was switched off while the mouse was inside.
    if (!FHoverShown) return;
    FHoverShown = false;
    Font().Assign(FSavedFont);
}

// ---------------------------------------------------------------- TBKMSpeedBtn

TThemePart CloseButtonThemePart(bool small, bool enabled, bool pushed, bool hot, bool focused) {
    TThemePart t;
    t.Part = small ? WP_SMALLCLOSEBUTTON : WP_CLOSEBUTTON;
    // The order sets the precedence: a disabled button never looks pushed or hot, and a pushed one
    // stays pushed under the mouse.
    if (!enabled) t.State = CBS_DISABLED;
    else if (pushed) t.State = CBS_PUSHED;
    else if (hot) t.State = CBS_HOT;
    else if (focused) t.State = CBS_NORMAL;
    else t.State = CBS_DISABLED;  // as in an inactive window
    return t;
}

UINT CaptionButtonFrameFlags(TStyleExt style, bool enabled, bool pushed) {
    UINT f = 0;
    switch (style) {
        case TStyleExt::bsMaximize: f = DFCS_CAPTIONMAX; break;
        case TStyleExt::bsMinimize: f = DFCS_CAPTIONMIN; break;
        case TStyleExt::bsRestore: f = DFCS_CAPTIONRESTORE; break;
        default: f = DFCS_CAPTIONCLOSE; break;
    }
    // The kind is a value in the low bits and the states are separate bits above it, so they
    // combine freely: a pushed restore button is 3 | 0x200 = 0x203.
    if (!enabled) f |= DFCS_INACTIVE;
    if (pushed) f |= DFCS_PUSHED;
    return f;
}

void TBKMSpeedBtn::SetStyleExtension(TStyleExt style) {
    FStyleExt = style;
    Invalidate();
}

void TBKMSpeedBtn::SetFocused(bool value) {
    FFocused = value;
    Invalidate();
}

void TBKMSpeedBtn::SetSmall(bool value) {
    FSmall = value;
    Invalidate();
}

void TBKMSpeedBtn::Paint(HDC dc) {
    RECT r = ClientRect();
    // Looks pressed both while latched down and while the mouse holds it.
    bool pushed = Down() || Pushed();
    switch (FStyleExt) {
        case TStyleExt::bsNone:
            PaintStandard(dc);
            return;
        case TStyleExt::bsImage:
            // The caption is dropped for good at the first paint in this style; going back to
            // another style does not restore it.
            if (!Caption().empty()) SetCaptionField(std::wstring());
            PaintStandard(dc);
            return;
        case TStyleExt::bsClose:
            if (ThemesEnabled()) {
                // Opened and closed within each paint, so no handle has to be renewed after a
                // theme change. A null handle falls through to the classic drawing.
                if (HTHEME theme = OpenThemeData(Handle(), L"WINDOW")) {
                    TThemePart t = CloseButtonThemePart(FSmall, Enabled(), pushed, MouseInControl(), FFocused);
                    DrawThemeBackground(theme, dc, t.Part, t.State, &r, nullptr);
                    CloseThemeData(theme);
                    return;
                }
            }
            break;
        default:
            break;
    }
    // The classic caption button (also where the theme cannot be opened).
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    DrawFrameControl(dc, &r, DFC_CAPTION, CaptionButtonFrameFlags(FStyleExt, Enabled(), pushed));
    SelectObject(dc, old);
}

// ---------------------------------------------------------------- TBKMLabel

void TBKMLabel::MouseEnter() {
    TLabel::MouseEnter();
    if (OnMouseEnter) OnMouseEnter();
}

void TBKMLabel::MouseLeave() {
    TLabel::MouseLeave();
    if (OnMouseLeave) OnMouseLeave();
}

// ---------------------------------------------------------------- TBKMListBox

LRESULT TBKMListBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETFOCUS: {
            LRESULT r = TListBox::WndProc(msg, wp, lp);
            if (OnSetFocus) OnSetFocus(reinterpret_cast<HWND>(wp));
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = TListBox::WndProc(msg, wp, lp);
            if (OnKillFocus) OnKillFocus(reinterpret_cast<HWND>(wp));
            return r;
        }
        case WM_PAINT: {
            TBKMPaintMessage m{msg, wp, lp, 0};
            // The list paints itself first, so the handler can draw over the finished rows, and
            // the result is read only after the handler has run.
            m.Result = TListBox::WndProc(msg, wp, lp);
            if (OnPaint) OnPaint(m);
            return m.Result;
        }
        default:
            return TListBox::WndProc(msg, wp, lp);
    }
}

// A notch is an arrow key: the selection moves and the list tells of it as of the user's choice.
void TBKMListBox::StepSelection(int by) {
    const int index = ItemIndex() + by;
    // The selection stops at both ends without a click event. From an index of -1, a step down
    // selects the first row and a step up does nothing.
    if (index < 0 || index >= Count()) return;
    SetItemIndex(index);
    // Windows sends no selection notice for a change made by code, so the handler is called by
    // hand.
    if (OnClick) OnClick();
}

bool TBKMListBox::DoMouseWheelDown(TShiftState shift, POINT pos) {
    // The selection steps only if the inherited handling did not take the notch. Either way the
    // wheel is reported as handled.
    if (!TListBox::DoMouseWheelDown(shift, pos)) StepSelection(1);
    return true;
}

bool TBKMListBox::DoMouseWheelUp(TShiftState shift, POINT pos) {
    if (!TListBox::DoMouseWheelUp(shift, pos)) StepSelection(-1);
    return true;
}

// ---------------------------------------------------------------- TBKMCheckTree

LRESULT TBKMCheckTree::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            // Without a handler the tree treats the click as usual. With one, a click on the state
            // icon never reaches the tree, so it does not change the selection; double clicks
            // count too, so two quick clicks give two calls.
            if (OnCheckClick && (HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), nullptr) & TVHT_ONITEMSTATEICON)) {
                OnCheckClick(msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK, LOWORD(lp), HIWORD(lp));
                return 0;
            }
            break;
        default:
            break;
    }
    return TTreeView::WndProc(msg, wp, lp);
}
