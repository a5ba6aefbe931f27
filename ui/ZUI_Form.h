// Forms: top-level windows that are made once and shown, often modally, many times.
//
// How to make a form:
//   class TMyDialog : public TForm {
//   public:
//       TMyDialog() {
//           SetCaption(L"Title");
//           SetClientSize(400, 200);
//           pnlBottom.SetAlign(TAlign::alBottom);
//           pnlBottom.SetHeight(40);
//           btnOk.SetCaption(L"OK");
//           btnOk.SetModalResult(mrOk);
//           btnOk.SetDefault(true);          // Enter
//           btnCancel.SetCancel(true);       // Esc
//           OnCloseQuery = [this](bool& canClose) { canClose = Valid(); };
//       }
//       TPanel pnlBottom{this};
//       TButton btnOk{&pnlBottom}, btnCancel{&pnlBottom};
//   };
//   ... TMyDialog dlg; if (dlg.ShowModal() == mrOk) ...
// ShowModal runs its own message loop (it nests, and serves SendMessage calls of other threads),
// disables the thread's other windows while it runs and returns the ModalResult that ended it.
#pragma once

#include "ui/ZUI_Control.h"

enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

enum class TBorderStyle { bsSizeable, bsDialog, bsSingle, bsNone, bsSizeToolWin };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
// Where a form appears: where its bounds say, or centred over the main window on its monitor.
enum class TPosition { poDesigned, poMainMonitorCenter };

class TButton;

class TForm : public TControl {
public:
    TForm();
    ~TForm() override;

    void SetClientSize(int width, int height);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState state);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }

    // Shows the form modally; returns the modal result that closed it.
    int ShowModal();
    bool Modal() const { return FModal; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }
    void Show();
    void Hide();
    // A modal form ends with mrCancel; a modeless one asks OnCloseQuery and hides (the main form
    // also ends the message loop).
    void Close();
    // Runs OnCloseQuery; true when the form may close.
    virtual bool CloseQuery();

    // The control that gets the focus when the form is shown.
    void SetActiveControl(TControl* control) { FActiveControl = control; }
    TControl* ActiveControlOnShow() const { return FActiveControl; }
    // The child that had the focus when the form was last deactivated; it gets the focus back when
    // the form is activated again, as in a dialog box (null while none is kept).
    HWND FocusKept() const { return FFocusKept; }

    // Dialog keys (Enter, Esc, Tab) of a message for a window of this form; true when used.
    virtual bool PreTranslate(MSG& msg);
    // The enabled, visible button that answers Enter / Esc, or null.
    TButton* DefaultButton();
    TButton* CancelButton();

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(TCloseAction& action)> OnClose;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    virtual void DoShow();
    virtual void DoHide();

private:
    void ShowWindowNow();
    void FocusFirst();

    TBorderStyle FBorderStyle = TBorderStyle::bsSizeable;
    TWindowState FWindowState = TWindowState::wsNormal;
    TPosition FPosition = TPosition::poDesigned;
    bool FModal = false;
    int FModalResult = mrNone;
    bool FShown = false;
    TControl* FActiveControl = nullptr;
    HWND FFocusKept = nullptr;
};

// The program's loop: the accelerators of one window are translated for the messages of its
// windows; onIdle runs each time the queue has become empty. Returns WM_QUIT's code. The table is
// asked for at each message, since the window may build it anew while the loop runs.
int RunMessageLoop(HWND accelWindow, const std::function<HACCEL()>& accel, const std::function<void()>& onIdle);

// The program's main form: owner of the other forms; closing it ends the message loop.
void SetMainForm(TForm* form);
TForm* MainForm();

// The global of a form that is made when the program first asks for it: the program says how it
// is made and bound (Maker), and the first use through the global makes it; a form nobody opens
// costs nothing. A form already made is bound again at once when the maker is set.
template <class T>
class TFormRef {
public:
    TFormRef() = default;
    TFormRef(const TFormRef&) = delete;
    TFormRef& operator=(const TFormRef&) = delete;
    TFormRef& operator=(T* form) {
        FForm = form;
        return *this;
    }
    T* Get() const {
        if (!FForm && FMaker && !FMaking) {
            // Its own constructor sees the global empty, as before it was made.
            FMaking = true;
            struct TDone {
                bool& Flag;
                ~TDone() { Flag = false; }
            } done{FMaking};
            FMaker();
        }
        return FForm;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }
    bool Made() const { return FForm != nullptr; }
    // The form when it has been made; nothing is made by asking.
    T* IfMade() const { return FForm; }
    void SetMaker(std::function<void()> maker) {
        FMaker = std::move(maker);
        if (FForm && FMaker) FMaker();
    }
    // No longer made on use (the program's windows are gone); one made stays.
    void ClearMaker() { FMaker = nullptr; }

private:
    // Made by the first look, which changes nothing the caller sees but the time it takes.
    mutable T* FForm = nullptr;
    std::function<void()> FMaker;
    mutable bool FMaking = false;
};
