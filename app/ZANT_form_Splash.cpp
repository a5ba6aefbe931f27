/*
 * Puts up one borderless picture window at program start; ShowSplash makes it unless one exists,
 * then places and paints it, and FreeSplash deletes it and clears the shared pointer.
 */
#include "app/ZANT_form_Splash.h"

#include "app/ZANT_Program.h"
#include "base/BKM_unit_Monitors.h"

Tform_Splash* form_Splash = nullptr;

Tform_Splash::Tform_Splash() {
    SetBorderStyle(TBorderStyle::bsNone);
    SetBounds(0, 0, 400, 300);
    imgSplash.SetBounds(0, 0, 400, 300);
    imgSplash.AutoSize = true;
    if (imgSplash.Picture().LoadFromResource(GetModuleHandleW(nullptr), L"SPLASH", true)) imgSplash.PictureChanged();
    // Sized to the picture.
    SetBounds(0, 0, imgSplash.Width(), imgSplash.Height());
}

void Tform_Splash::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // No taskbar button of its own: a tool window owned by the application window.
    params.ExStyle |= WS_EX_TOOLWINDOW;
    params.ExStyle &= ~static_cast<DWORD>(WS_EX_APPWINDOW);
    params.WndParent = ApplicationHandle();
}

void Tform_Splash::prepareShow() {
    RECT w = GetPrimaryWorkArea(Monitors());
    // Adding both edges keeps the centre right when the work area does not begin at 0: edges 100
    // and 1900 with a width of 400 give 800.
    SetBounds((w.left + w.right - Width()) / 2, (w.top + w.bottom - Height()) / 2, Width(), Height());
}

void ShowSplash() {
    if (form_Splash) return;
    form_Splash = new Tform_Splash;
    form_Splash->prepareShow();
    HWND wnd = form_Splash->Handle();
    // Shown without activation, so the splash does not take the focus.
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    form_Splash->TControl::SetVisible(true);
    UpdateWindow(wnd);
}

void FreeSplash() {
    delete form_Splash;
    form_Splash = nullptr;
}
