/*
 * Implements top-level windows and the message loops that drive them. A loop takes a message from
 * the queue and offers it to IsFormMessage, which finds the form at the root of the target window
 * and lets PreTranslate handle dialog keys; what is not taken there is translated and dispatched,
 * and reaches the form's WndProc. ShowModal runs a loop of its own until a result is accepted, the
 * form is gone or the program quits. GMainForm owns the windows of the other forms, and closing it
 * posts the quit message that ends the loops.
 */
#include "ui/ZUI_Form.h"

#include "ui/ZUI_EditKeys.h"
#include "ui/ZUI_StdCtrls.h"

#include "base/BKM_unit_Monitors.h"

#include <functional>

namespace {

TForm* GMainForm = nullptr;

// Every descendant, depth first.
void ForEachControl(TControl* root, const std::function<bool(TControl*)>& fn) {
    for (TControl* c : root->Controls()) {
        if (!fn(c)) return;
        ForEachControl(c, fn);
    }
}

TButton* FindButton(TControl* root, bool cancel) {
    TButton* found = nullptr;
    ForEachControl(root, [&](TControl* c) {
        auto* b = dynamic_cast<TButton*>(c);
        // A button that has no window, is hidden or is disabled must not answer Enter or Esc.
        if (b && (cancel ? b->Cancel() : b->Default()) && b->HandleAllocated() && IsWindowVisible(b->Handle()) &&
            IsWindowEnabled(b->Handle())) {
            found = b;
            return false;
        }
        return true;
    });
    return found;
}

// Disables the thread's other visible top-level windows; returns them for re-enabling.
std::vector<HWND> DisableThreadWindows(HWND except) {
    struct Ctx {
        HWND except;
        std::vector<HWND> list;
    } ctx{except, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(lp);
            // Windows that are already disabled are left out of the list. With nested modal forms,
            // ending the inner one therefore does not enable what the outer one had disabled.
            if (w != c->except && IsWindowVisible(w) && IsWindowEnabled(w)) c->list.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    for (HWND w : ctx.list) EnableWindow(w, FALSE);
    return ctx.list;
}

}  // namespace

void SetMainForm(TForm* form) { GMainForm = form; }
TForm* MainForm() { return GMainForm; }

TForm::TForm() : TControl(nullptr) {
    TControl::SetVisible(false);
    SetBounds(100, 100, 480, 360);
}

TForm::~TForm() {
    // Otherwise MainForm() and CreateParams would go on using a destroyed form.
    if (GMainForm == this) GMainForm = nullptr;
}

void TForm::CreateParams(TCreateParams& p) {
    p.ClassName = ZantWindowClass();
    p.ExStyle = WS_EX_CONTROLPARENT;
    switch (FBorderStyle) {
        case TBorderStyle::bsSizeable:
            p.Style = WS_OVERLAPPEDWINDOW;
            break;
        case TBorderStyle::bsDialog:
            p.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
            p.ExStyle |= WS_EX_DLGMODALFRAME;
            break;
        case TBorderStyle::bsSingle:
            p.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
            break;
        case TBorderStyle::bsNone:
            p.Style = WS_POPUP;
            break;
        case TBorderStyle::bsSizeToolWin:
            p.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            p.ExStyle |= WS_EX_TOOLWINDOW;
            break;
    }
    p.Style |= WS_CLIPCHILDREN;
    // For these top-level styles the parent is the owner: the form stays above the main window and
    // is hidden when that is minimised.
    if (GMainForm && GMainForm != this) p.WndParent = GMainForm->Handle();
}

void TForm::SetBorderStyle(TBorderStyle style) {
    if (style == FBorderStyle) return;
    FBorderStyle = style;
    RecreateWnd();
}

void TForm::SetClientSize(int width, int height) {
    TCreateParams p;
    CreateParams(p);
    RECT r{0, 0, width, height};
    // An existing window is measured by the styles it really has, one not yet made by those
    // CreateParams would give it.
    if (HandleAllocated()) {
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE)));
    } else {
        AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
    }
    SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
    if (HandleAllocated()) {
        // The frame may differ from what AdjustWindowRectEx says (menus wrap, themes): correct once.
        RECT c;
        GetClientRect(FHandle, &c);
        // If 400 was asked for and the client area came out 396 wide, dw is 4 and the window grows
        // by 4.
        int dw = width - (c.right - c.left), dh = height - (c.bottom - c.top);
        if (dw || dh) SetBounds(Left(), Top(), Width() + dw, Height() + dh);
    }
}

void TForm::SetWindowState(TWindowState state) {
    FWindowState = state;
    // A hidden form just remembers the state; ShowWindowNow() applies it when the form is shown.
    if (HandleAllocated() && IsWindowVisible(FHandle))
        ShowWindow(FHandle, state == TWindowState::wsMaximized   ? SW_MAXIMIZE
                            : state == TWindowState::wsMinimized ? SW_MINIMIZE
                                                                 : SW_RESTORE);
}

void TForm::DoShow() {
    if (OnShow) OnShow();
}

void TForm::DoHide() {
    if (OnHide) OnHide();
}

void TForm::ShowWindowNow() {
    ShowWindow(FHandle, FWindowState == TWindowState::wsMaximized   ? SW_SHOWMAXIMIZED
                        : FWindowState == TWindowState::wsMinimized ? SW_SHOWMINIMIZED
                                                                    : SW_SHOWNORMAL);
}

void TForm::FocusFirst() {
    if (FActiveControl && FActiveControl->CanFocus()) {
        FActiveControl->SetFocus();
        return;
    }
    // With no tab stop to go to, the form itself takes the focus, so keys still arrive at this
    // window.
    HWND first = GetNextDlgTabItem(FHandle, nullptr, FALSE);
    ::SetFocus(first ? first : FHandle);
}

void TForm::Show() {
    if (!Handle()) return;
    if (IsWindowVisible(FHandle)) {
        SetForegroundWindow(FHandle);
        return;
    }
    // Layout and OnShow run while the form is still hidden, so the handler's changes are there at
    // the first paint. A window state set by the handler also counts in the lines below.
    Realign();
    DoShow();
    if (FPosition == TPosition::poMainMonitorCenter && FWindowState == TWindowState::wsNormal) CenterOnMainMonitor(FHandle);
    TControl::SetVisible(true);
    ShowWindowNow();
    SetForegroundWindow(FHandle);
    FocusFirst();
}

void TForm::Hide() {
    if (!Visible()) return;
    // Cleared before OnHide runs, so a Hide() from the handler returns at once.
    TControl::SetVisible(false);
    DoHide();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    return canClose;
}

void TForm::Close() {
    // A modal form is not closed here: the result makes the loop in ShowModal ask CloseQuery and
    // OnClose, which may still refuse.
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(action);
    if (action == TCloseAction::caNone) return;
    if (action == TCloseAction::caMinimize) {
        SetWindowState(TWindowState::wsMinimized);
        return;
    }
    Hide();
    // WM_QUIT ends the running message loop; for other forms, closing means hiding.
    if (this == GMainForm) PostQuitMessage(0);
}

int TForm::ShowModal() {
    // A form that is already modal cannot start a second loop; the caller gets mrNone.
    if (FModal || !Handle()) return mrNone;
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableThreadWindows(FHandle);
    // The form may itself have been disabled by an outer modal form, and would then take no input.
    EnableWindow(FHandle, TRUE);
    FModal = true;
    // Reset before Show(), so a result set in OnShow counts: the loop looks at it before waiting
    // for a message.
    FModalResult = mrNone;
    Show();
    MSG m;
    for (;;) {
        if (FModalResult != mrNone) {
            TCloseAction action = TCloseAction::caHide;
            if (CloseQuery()) {
                if (OnClose) OnClose(action);
                // OnClose can keep the form open with caNone; the other actions end the loop,
                // caMinimize included.
                if (action != TCloseAction::caNone) break;
            }
            // The close was refused, so the answer is dropped and the loop waits for a new one.
            FModalResult = mrNone;
        }
        if (!FHandle || !Visible()) {
            // Hidden by code or destroyed: the loop would never end. (A form that the system
            // hides with its minimised owner is still Visible and goes on.)
            if (FModalResult == mrNone) FModalResult = mrCancel;
            break;
        }
        BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // This loop has swallowed WM_QUIT, so it is posted again with its exit code for the
            // outer loop to end too. After an error (-1) the code is 0.
            PostQuitMessage(got == 0 ? static_cast<int>(m.wParam) : 0);
            FModalResult = mrCancel;
            break;
        }
        if (!IsFormMessage(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // Copied before Hide(), because FModal is still set there and a Close() from OnHide would
    // change FModalResult to mrCancel.
    int result = FModalResult;
    // Enable the others before hiding, so that activation can go back to them.
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    Hide();
    FModal = false;
    if (previous && IsWindow(previous) && previous != FHandle) SetActiveWindow(previous);
    return result;
}

TButton* TForm::DefaultButton() { return FindButton(this, false); }
TButton* TForm::CancelButton() { return FindButton(this, true); }

namespace {
bool OfferDialogKey(TControl& control, const MSG& m) {
    // The control is asked before its children, and the search stops at the first one that takes
    // the key.
    if (control.DialogKey(m)) return true;
    for (TControl* c : control.Controls())
        if (OfferDialogKey(*c, m)) return true;
    return false;
}
}  // namespace

bool TForm::PreTranslate(MSG& m) {
    // A form disabled behind a modal one handles no keys.
    if (!FHandle || !IsWindowEnabled(FHandle)) return false;
    if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) return false;
    // Alt+F4 is the Close of the window's system menu, whichever control has the focus: left to
    // the default handling it does not reach the main window's closing.
    if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4 && (HIWORD(m.lParam) & KF_ALTDOWN)) {
        PostMessageW(FHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    const bool ctrlTab = m.message == WM_KEYDOWN && m.wParam == VK_TAB && (KeyboardShiftState() & ssCtrl);
    // Ctrl+Tab and Alt with a character go to the controls first, before IsDialogMessageW can use
    // them for its own navigation.
    if ((ctrlTab || m.message == WM_SYSCHAR) && OfferDialogKey(*this, m)) return true;
    if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE) &&
        (KeyboardShiftState() & (ssAlt | ssCtrl)) == 0) {
        LRESULT code = SendMessageW(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&m));
        // A control that claims the key, as a multi-line edit may do with Enter, keeps it, and no
        // button is clicked.
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            TButton* b = nullptr;
            if (m.wParam == VK_ESCAPE) {
                b = CancelButton();
            } else {
                // Enter on a focused button clicks that one, even if another is the default;
                // elsewhere the default button answers.
                b = dynamic_cast<TButton*>(TControl::FromHandle(m.hwnd));
                if (!b) b = DefaultButton();
            }
            if (b) {
                b->Click();
                return true;
            }
        }
    }
    // When this returns true, the message has already been processed and dispatched, so the caller
    // must not dispatch it again.
    return IsDialogMessageW(FHandle, &m) != FALSE;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CLOSE:
            Close();
            return 0;
        case WM_SIZE:
            // Keeps FWindowState true to what the user does with the frame, so a later Show() uses
            // the same state.
            if (wp == SIZE_MAXIMIZED) FWindowState = TWindowState::wsMaximized;
            else if (wp == SIZE_MINIMIZED) FWindowState = TWindowState::wsMinimized;
            else if (wp == SIZE_RESTORED) FWindowState = TWindowState::wsNormal;
            break;
        case WM_ACTIVATE: {
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Remembered on leaving, if the focus is inside this form, for the next
                // activation.
                if (focus && IsChild(FHandle, focus)) FFocusKept = focus;
                if (OnDeactivate) OnDeactivate();
                break;
            }
            // The default handling gives the focus to the form itself; the control the user left
            // takes it back, so switching to another program and back keeps the caret in place.
            LRESULT res = TControl::WndProc(msg, wp, lp);
            HWND kept = FFocusKept;
            FFocusKept = nullptr;
            // HIWORD(wp) is nonzero for a minimised window, which gets no focus back. The control
            // may have been destroyed, hidden or disabled meanwhile, and a focus already moved
            // elsewhere is left there.
            if (kept && !HIWORD(wp) && IsChild(FHandle, kept) && IsWindowVisible(kept) && IsWindowEnabled(kept) &&
                GetFocus() == FHandle)
                ::SetFocus(kept);
            if (OnActivate) OnActivate();
            return res;
        }
        case WM_SHOWWINDOW:
            // The system hides owned windows with their owner: keep Visible in step.
            if (!wp && lp == 0 && Visible()) TControl::SetVisible(false);
            break;
        default:
            break;
    }
    return TControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------- message loop

bool IsFormMessage(MSG& msg) {
    // Messages without a window, such as the ticks of TTimer, belong to no form and are left for
    // the caller to dispatch.
    if (!msg.hwnd) return false;
    // Comes before the form lookup, so Ctrl+A also works in an edit box whose root window is not a
    // TForm.
    if (SelectAllInEditBox(msg)) return true;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    auto* form = dynamic_cast<TForm*>(TControl::FromHandle(root));
    return form && form->PreTranslate(msg);
}

void ProcessMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Posted again, because the quit is meant for the loop that called into this code.
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (!IsFormMessage(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

int RunMessageLoop() {
    MSG m;
    // Stops on WM_QUIT (0) and also on an error (-1), which a plain test for nonzero would take as
    // a message.
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (!IsFormMessage(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    return static_cast<int>(m.wParam);
}

int RunMessageLoop(HWND accelWindow, const std::function<HACCEL()>& accel, const std::function<void()>& onIdle) {
    MSG m;
    for (;;) {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return static_cast<int>(m.wParam);
            bool translated = false;
            // The editing keys of an edit box are its own before they are shortcuts.
            if (accel && accelWindow && m.hwnd && IsWindowEnabled(accelWindow) && !IsEditBoxKey(m) &&
                GetAncestor(m.hwnd, GA_ROOT) == accelWindow)
                if (HACCEL table = accel()) translated = TranslateAcceleratorW(accelWindow, table, &m) != 0;
            if (!translated && !IsFormMessage(m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        // Runs once the queue is empty and before the wait. A message it posts is new to the
        // queue, so WaitMessage returns at once and the message is handled.
        if (onIdle) onIdle();
        WaitMessage();
    }
}
