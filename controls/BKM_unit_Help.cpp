/*
 * Catches F1 through a keyboard hook and passes it to HandleF1, which looks up a help context with
 * ShowContextHelp, enters what's-this mode or asks for a fixed help page. Around that a second
 * hook watches for WM_HELP and subclasses the window it is sent to, so that the message ends
 * there; a posted message removes this hook later. The hook handles and the active instance are
 * shared by all instances, so activating one suspends the one that held them. Loaded must create
 * the hidden window before Activate can take effect.
 */
#include "controls/BKM_unit_Help.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Thread.h"
#include "ui/ZUI_Form.h"

#include <stdexcept>

std::function<void(UINT, DWORD_PTR)> ApplicationHelpCommand;

namespace {

constexpr wchar_t GroundClassName[] = L"TBKMGround";
constexpr wchar_t OldProcProp[] = L"TBKMHelp.OldWndProc";

// Head of the chain of instances linked by FPrevious. Deactivate leaves it set, so FHooked tells
// whether the hooks are really held.
TBKMHelp* ActiveHelp = nullptr;
HHOOK KeyboardHook = nullptr;
HHOOK CallWndHook = nullptr;

void HelpCommand(UINT command, DWORD_PTR data) {
    if (ApplicationHelpCommand) ApplicationHelpCommand(command, data);
}

bool IsForm(HWND window) {
    if (TControl* control = TControl::FromHandle(window)) return dynamic_cast<TForm*>(control) != nullptr;
    return !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD);
}

bool ForegroundIsOurs() {
    DWORD pid = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &pid);
    return pid == GetCurrentProcessId();
}

} // namespace

// ---- TGround ----

TGround::~TGround() {
    if (FHandle) {
        // Cut the link first: DestroyWindow sends messages, and by now the derived part of the
        // object is gone. With 0 stored, GroundWndProc hands them to DefWindowProcW.
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
}

void TGround::Loaded() {
    if (FHandle) return;
    FHandle = CreateMessageWindow(GroundClassName, GroundWndProc);
    if (!FHandle) throw std::runtime_error("EBKMBase component cannot create window handle.");
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT TGround::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(FHandle, msg, wParam, lParam);
}

LRESULT CALLBACK TGround::GroundWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TGround*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // No C++ exception may leave a window procedure and unwind through the system's frames.
    try {
        return self->WndProc(msg, wParam, lParam);
    } catch (...) {
        ReportWindowException(hwnd, msg);
        return 0;
    }
}

// ---- TBKMHelp ----

TBKMHelp::TBKMHelp(std::wstring name) : FName(std::move(name)) {}

TBKMHelp::~TBKMHelp() {
    try {
        if (FHooked) Deactivate();
        if (ActiveHelp == this) {
            ActiveHelp = FPrevious;
            // ActiveHelp already names the previous instance here, so its Activate keeps its own
            // FPrevious link.
            if (FPrevious && FPrevious->Active()) FPrevious->Activate();
        } else {
            // Destroyed while suspended: no one may resume a freed instance.
            Unlink();
        }
    } catch (...) {
    }
}

// If B is active above A and A is activated again, B's link to A is replaced by A's old link. A
// can then point to B without making a ring that the loop here could follow without end.
void TBKMHelp::Unlink() {
    for (TBKMHelp* h = ActiveHelp; h; h = h->FPrevious)
        if (h->FPrevious == this) {
            h->FPrevious = FPrevious;
            break;
        }
    FPrevious = nullptr;
}

TBKMHelp* TBKMHelp::ActiveInstance() {
    return ActiveHelp;
}

void TBKMHelp::Loaded() {
    TGround::Loaded();
    FLoaded = true;
    if (FActive) {
        try {
            Activate();
        } catch (...) {
        }
    }
}

void TBKMHelp::SetActive(bool value) {
    FActive = value;
    // Compared with FHooked, not with the old FActive, so setting true again revives an instance
    // that was suspended or whose hook failed. Before Loaded the value is just remembered.
    if (FLoaded && value != FHooked) {
        if (value)
            Activate();
        else
            Deactivate();
    }
}

void TBKMHelp::Activate() {
    if (ActiveHelp && ActiveHelp != this && ActiveHelp->FHooked) {
        // A suspended instance coming back must not stay in the chain below itself.
        Unlink();
        ActiveHelp->Deactivate();
        FPrevious = ActiveHelp;
    }
    if (!Handle()) return;
    FSubclassed = nullptr;
    FHelpMode = 0;
    ActiveHelp = this;
    if (!KeyboardHook)
        KeyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
    // Without a keyboard hook the instance is still head of the chain but counts as not hooked,
    // and the what's-this calls throw.
    FHooked = KeyboardHook != nullptr;
}

void TBKMHelp::Deactivate() {
    RemoveCallWndHook();
    EndSubclass();
    // Must run before FHooked is cleared, because LeaveWhatsThisMode throws on an unhooked
    // instance.
    if (FHelpMode == 3) LeaveWhatsThisMode();
    if (KeyboardHook) {
        UnhookWindowsHookEx(KeyboardHook);
        KeyboardHook = nullptr;
    }
    FHooked = false;
}

void TBKMHelp::EnterWhatsThisMode() {
    if (!FHooked) throw std::runtime_error(WideToUtf8(FName) + " is currently not active.");
    FHelpMode = 3;
}

void TBKMHelp::LeaveWhatsThisMode() {
    if (!FHooked) throw std::runtime_error(WideToUtf8(FName) + " is currently not active.");
    FHelpMode = 0;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

int TBKMHelp::ContextOf(HWND item) const {
    // The context lives with the window (SetWindowContextHelpId); the control object adds a
    // label's focus control and the tag.
    int context = static_cast<int>(GetWindowContextHelpId(item));
    const TControl* control = TControl::FromHandle(item);
    if (context == 0 && control && control->FocusControl()) context = control->FocusControl()->HelpContext();
    if (context == 0 && control && (Options & wtUseTag)) context = static_cast<int>(control->Tag);
    return context;
}

bool TBKMHelp::ShowContextHelp(int x, int y) {
    if (!FHelpItem) return false;
    int context = 0;
    for (HWND w = FHelpItem; w && context == 0; w = GetAncestor(w, GA_PARENT)) {
        if (w == GetDesktopWindow()) break;
        if (IsForm(w) && !(Options & wtInheritFormContext)) continue;
        context = ContextOf(w);
    }
    // With wtNoContextHelp OnHelp is called even for context 0, but the default action below then
    // sends no command.
    const bool found = context != 0 || (Options & wtNoContextHelp);
    if (found) {
        bool callHelp = true;
        if (OnHelp) OnHelp(*this, FHelpItem, context, callHelp);
        if (callHelp) {
            // The sign picks the command: -120 asks for HELP_CONTEXT 120, while 120 asks for
            // HELP_CONTEXTPOPUP 120. Widening to 64 bits keeps the negation of the smallest int
            // from overflowing.
            if (context < 0) {
                HelpCommand(HELP_CONTEXT, static_cast<DWORD_PTR>(-static_cast<int64_t>(context)));
            } else if (context > 0) {
                if (x != 0 && y != 0)
                    HelpCommand(HELP_SETPOPUP_POS, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
                HelpCommand(HELP_CONTEXTPOPUP, static_cast<DWORD_PTR>(context));
            }
        }
    }
    FHelpItem = nullptr;
    return found;
}

LRESULT TBKMHelp::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ZANT_HELPATPOINT:
        ShowContextHelp(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_ZANT_HELPUNHOOK:
        RemoveCallWndHook();
        return 0;
    default:
        return TGround::WndProc(msg, wParam, lParam);
    }
}

// Returns true when the F1 press is consumed.
bool TBKMHelp::HandleF1() {
    FHelpMode = 0;
    if (!ForegroundIsOurs() && F1Action == TF1Action::goContext) return false;
    FHelpItem = GetFocus();
    if (!CallWndHook)
        CallWndHook = SetWindowsHookExW(WH_CALLWNDPROC, CallWndHookProc, nullptr, GetCurrentThreadId());
    // The Shift key's own state, not a flag kept from key events: auto-repeat of a held Shift
    // must not turn Shift+F1 into F1.
    if (GetKeyState(VK_SHIFT) < 0) {
        EnterWhatsThisMode();
    } else {
        switch (F1Action) {
        case TF1Action::goContext: {
            POINT pt{};
            if (FHelpItem)
                ClientToScreen(FHelpItem, &pt);
            else
                GetCursorPos(&pt);
            ShowContextHelp(pt.x, pt.y);
            break;
        }
        case TF1Action::goDefault:
            HelpCommand(HELP_CONTENTS, 0);
            break;
        case TF1Action::goTOC:
            HelpCommand(HELP_TAB_CMD, 0);
            break;
        }
    }
    // Posted, so that the hook stays until the message loop reaches this message and a WM_HELP
    // sent before then is still seen.
    PostMessageW(Handle(), WM_ZANT_HELPUNHOOK, 0, 0);
    return true;
}

LRESULT CALLBACK TBKMHelp::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    // HC_NOREMOVE is a peek at a key that will come again; act once, when it is taken.
    if (code == HC_ACTION && ActiveHelp) {
        try {
            // The mask covers bits 29 to 31: Alt held, key already down, key released. A first
            // press of F1 with lParam 0x003B0001 gives 0 and is fresh; its auto-repeat 0x403B0001
            // leaves bit 30 set and is not.
            const bool fresh = (static_cast<DWORD>(lParam) & 0xE0000000u) == 0;
            if (fresh) {
                // A fresh key press ends what's-this mode before F1 is looked at, so a further
                // Shift+F1 can start it again.
                if (ActiveHelp->FHelpMode == 3) ActiveHelp->LeaveWhatsThisMode();
                if (wParam == VK_F1 && ActiveHelp->HandleF1()) return 1;
            }
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK TBKMHelp::CallWndHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && ActiveHelp) {
        try {
            const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
            // This kind of hook can watch a message but not stop it, which is why the window is
            // subclassed to swallow WM_HELP.
            if (cwp->message == WM_HELP) ActiveHelp->Subclass(cwp->hwnd);
        } catch (...) {
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void TBKMHelp::Subclass(HWND window) {
    if (window == FSubclassed) return;
    EndSubclass();
    if (GetPropW(window, OldProcProp)) {
        // Still in its chain from an earlier F1 (subclassed again after us): already sees WM_HELP.
        FSubclassed = window;
        return;
    }
    const LONG_PTR old = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassWndProc));
    if (!old) return;
    // The property is the link to the old procedure; without it SubclassWndProc falls back to
    // DefWindowProcW.
    SetPropW(window, OldProcProp, reinterpret_cast<HANDLE>(old));
    FSubclassed = window;
}

void TBKMHelp::EndSubclass() {
    if (!FSubclassed) return;
    // Only undo our own change: when someone subclassed the window after us, we stay in the
    // chain and pass everything on.
    if (GetWindowLongPtrW(FSubclassed, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(SubclassWndProc)) {
        SetWindowLongPtrW(FSubclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropW(FSubclassed, OldProcProp)));
        RemovePropW(FSubclassed, OldProcProp);
    }
    FSubclassed = nullptr;
}

LRESULT CALLBACK TBKMHelp::SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Read before anything else, since EndSubclass and the WM_NCDESTROY step remove the property
    // while the last line still needs the procedure.
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, OldProcProp));
    if (!old) return DefWindowProcW(hwnd, msg, wParam, lParam);
    TBKMHelp* self = ActiveHelp;
    const bool ours = self && self->FSubclassed == hwnd;
    if (ours && msg == WM_HELP) {
        // One WM_HELP is swallowed per subclassing; the window then gets its old procedure back
        // unless someone subclassed it later.
        self->EndSubclass();
        return TRUE;
    }
    if (ours && msg == WM_DESTROY) self->EndSubclass();
    if (msg == WM_NCDESTROY) RemovePropW(hwnd, OldProcProp);
    return CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

void TBKMHelp::RemoveCallWndHook() {
    if (CallWndHook) {
        UnhookWindowsHookEx(CallWndHook);
        CallWndHook = nullptr;
    }
}
