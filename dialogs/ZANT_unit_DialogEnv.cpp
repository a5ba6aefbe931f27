/*
 * Gives the dialogs one way to reach the surrounding program and the system. A helper looks at its
 * DialogEnv field first; when that is unset it asks Windows, uses a word kept here, or does
 * nothing. The measuring functions all rest on TextExtentIn, and the button sizes and rows are
 * built on them. Message boxes are moved by TMessageBoxPlacer, whose hook finds the current placer
 * through a thread-local pointer.
 */
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "base/BKM_BaseFunctions.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>

TDialogEnv DialogEnv;

namespace {

int32_t GOwnConfirmations = 0x1FF;
int32_t GOwnGeneral = 0;
// A hook procedure gets no user data, so it finds its placer here. The hook is set for one thread,
// hence one pointer per thread.
thread_local TMessageBoxPlacer* GPlacer = nullptr;

}  // namespace

void ApplyDialogFont(TForm& form) {
    if (DialogEnv.UIFont) form.Font().Assign(*DialogEnv.UIFont);
}

void StyleButton(TBKMBtnEx& button) {
    if (DialogEnv.StyleButton) DialogEnv.StyleButton(button);
}

std::wstring WindowsFolderPath() {
    std::wstring folder = DialogEnv.WindowsFolder;
    if (folder.empty()) {
        wchar_t buf[MAX_PATH] = {};
        UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
        // A result of MAX_PATH or more is the size needed, not a filled buffer, so the folder then
        // stays empty and gets no backslash.
        if (n > 0 && n < MAX_PATH) folder = buf;
    }
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

bool NotepadExists() { return PathExists(WindowsFolderPath() + L"notepad.exe"); }

void OpenWithNotepad(HWND owner, const std::wstring& file, const std::wstring& caption) {
    const std::wstring notepad = WindowsFolderPath() + L"notepad.exe";
    // Quoted: a path with blanks is one argument, not a file named by its first word.
    const std::wstring params = L"\"" + file + L"\"";
    const INT_PTR result = DialogEnv.ShellOpen
                               ? DialogEnv.ShellOpen(owner, L"open", notepad, params)
                               : reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", notepad.c_str(),
                                                                        params.c_str(), L"", SW_SHOWDEFAULT));
    // ShellExecuteW reports success by a value above 32; anything up to 32 is an error code.
    if (result <= 32)
        ShowMessageBox(owner, ShellExecuteErrorText(static_cast<unsigned>(result)) + L"\r\n\r\n" + file, caption,
                       MB_OK | MB_ICONWARNING);
}

// Returns a reference, so a dialog that changes the word writes straight into the program's
// setting, or into the word kept here for the life of the process.
int32_t& ConfirmationsWord() {
    return DialogEnv.ConfirmationsContainer ? *DialogEnv.ConfirmationsContainer : GOwnConfirmations;
}

int32_t& GeneralCheckWord() { return DialogEnv.GeneralCheckContainer ? *DialogEnv.GeneralCheckContainer : GOwnGeneral; }

void SetApplicationTitleText(const std::wstring& text) {
    if (DialogEnv.SetApplicationTitle) DialogEnv.SetApplicationTitle(text);
    else if (MainForm()) MainForm()->SetCaption(text);
}

bool IsApplicationActive() {
    if (DialogEnv.ApplicationActive) return DialogEnv.ApplicationActive();
    DWORD pid = 0;
    HWND fg = GetForegroundWindow();
    if (fg) GetWindowThreadProcessId(fg, &pid);
    // There may be no foreground window at all, for example while activation is changing; that
    // counts as not active.
    return fg && pid == GetCurrentProcessId();
}

HICON ActionIconOf(const std::wstring& action) {
    return DialogEnv.ActionIcon ? DialogEnv.ActionIcon(action) : nullptr;
}

namespace {
void ApplyWindowIcon(TForm& form, HICON icon) {
    SendMessageW(form.Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(form.Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// Now when the form has its window, else when it is shown: asking for the window here would make a
// dialog's whole window at the program's start.
void WhenShown(TForm& form, std::function<void()> apply) {
    if (form.HandleAllocated()) {
        apply();
        return;
    }
    // The earlier OnShow handler is captured before it is replaced and is called after apply. The
    // wrapper stays in place, so apply runs again at later showings; whatever it captures must
    // live as long as the form can be shown.
    form.OnShow = [apply = std::move(apply), shown = form.OnShow] {
        apply();
        if (shown) shown();
    };
}
}  // namespace

void SetWindowIcon(TForm& form, HICON icon) {
    // The handle is kept until the form is shown, so its owner must not destroy it before then.
    if (icon) WhenShown(form, [&form, icon] { ApplyWindowIcon(form, icon); });
}

void SetWindowActionIcon(TForm& form, const std::wstring& action) {
    // The icon is made then too: an icon costs round trips to the window manager, and the dialogs
    // are all made at the program's start.
    WhenShown(form, [&form, action] {
        if (HICON icon = ActionIconOf(action)) ApplyWindowIcon(form, icon);
    });
}

SIZE IconSizeOf(HICON icon) {
    SIZE size{0, 0};
    ICONINFO info{};
    // GetIconInfo creates new bitmaps that the caller must delete, which is why both are released
    // below whether or not GetObjectW succeeds. A colourless 32 x 32 icon has a mask of 32 x 64,
    // and the halved height gives 32 again.
    if (!icon || !GetIconInfo(icon, &info)) return size;
    BITMAP bm{};
    if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm)) {
        size.cx = bm.bmWidth;
        // A mask without colour holds the AND and the XOR mask one above the other.
        size.cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

void SetWindowImageIcon(TForm& form, int imageIndex) {
    WhenShown(form, [&form, imageIndex] {
        if (HICON icon = DialogEnv.ImageIcon ? DialogEnv.ImageIcon(imageIndex) : nullptr) ApplyWindowIcon(form, icon);
    });
}

TListItemColors FillListItem(HDC dc, const RECT& rect, UINT state, bool focused) {
    TListItemColors colors{GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)};
    if (state & ODS_SELECTED) {
        colors.Back = focused ? ColorToRGB(DialogEnv.FocusBackColor) : GetSysColor(COLOR_INACTIVECAPTION);
        colors.Text = focused ? ColorToRGB(DialogEnv.FocusTextColor) : GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    }
    TGdiObject<HBRUSH> brush(CreateSolidBrush(colors.Back));
    FillRect(dc, &rect, brush.Get());
    return colors;
}

namespace {
SIZE TextExtentIn(const TFont& font, const std::wstring& text) {
    SIZE s{};
    TMeasureDC dc;
    // Without a device context the size is 0 x 0, and the button helpers fall back on their
    // minimum sizes.
    if (!dc) return s;
    TSelect sel(dc, font.Handle());
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
}
}  // namespace

int TextWidthIn(const TFont& font, const std::wstring& text) { return TextExtentIn(font, text).cx; }

std::wstring CreateFolderQuestion(TLang notThere, const std::wstring& folder, TLang otherwise) {
    return Lang(notThere) + L"\r\n\r\n" + folder + L"\r\n\r\n" + Lang(otherwise) + L"\r\n" +
           Lang(TLang::v120_CreateFolder) + L"\r\n\r\n" + Lang(TLang::v120_WantToCreate);
}

int TextHeightIn(const TFont& font, const std::wstring& text) { return TextExtentIn(font, text).cy; }

TTextWidthFunc TextWidthsIn(const TFont& font) {
    return [&font](const std::wstring& text) { return TextWidthIn(font, text); };
}

// A text height of 13 gives exactly 25; a height of 16 gives 28.
int ButtonHeightFor(const TFont& font) { return std::max(25, TextHeightIn(font, L"Ty") + 12); }

int ButtonWidthFor(const TFont& font, const std::wstring& caption) {
    return std::max(75, TextWidthIn(font, caption) + 24);
}

// Widths of 75, 90 and 75 bring x to 258; taking off the last gap leaves a row of 252, which
// starts at 64 in a width of 380. An empty list would give -6, so the row is held at 0.
void PlaceButtonRow(TPanel& panel, std::initializer_list<TBKMBtnEx*> buttons, const TFont& font, int height,
                    int width, int top) {
    int x = 0;
    for (TBKMBtnEx* b : buttons) {
        const int w = ButtonWidthFor(font, b->Caption());
        b->SetBounds(x, 0, w, height);
        x += w + 6;
    }
    const int row = std::max(0, x - 6);
    panel.SetBounds((width - row) / 2, top, row, height);
}

int ButtonRowWidth(std::initializer_list<TBKMBtnEx*> buttons, const TFont& font) {
    int x = 0;
    for (TBKMBtnEx* b : buttons) x += ButtonWidthFor(font, b->Caption()) + 6;
    return std::max(0, x - 6);
}

bool AskOverButton(TForm& form, TControl& button, const std::wstring& text, const std::wstring& caption) {
    // Without a button window the rectangle stays zero and the box goes to the top of the screen.
    // The placer must live until ShowMessageBox returns.
    RECT r{};
    if (button.HandleAllocated()) GetWindowRect(button.Handle(), &r);
    TMessageBoxPlacer placer(form.Handle(), form.Handle(), 0, r.top);
    return ShowMessageBox(form.Handle(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Placers may be nested: the new one takes over and remembers the one before it. They must be
// destroyed in reverse order, or GPlacer would be set back to a placer that is gone.
TMessageBoxPlacer::TMessageBoxPlacer(HWND except, HWND centreOver, int left, int top)
    : FExcept(except), FCentreOver(centreOver), FLeft(left), FTop(top), FPrevious(GPlacer) {
    GPlacer = this;
    FHook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

TMessageBoxPlacer::~TMessageBoxPlacer() {
    if (FHook) UnhookWindowsHookEx(FHook);
    GPlacer = FPrevious;
}

POINT TMessageBoxPlacer::Target(int width, int height) const {
    POINT p{FLeft, FTop};
    RECT r;
    if (FCentreOver && GetWindowRect(FCentreOver, &r)) {
        // A box 200 wide over a window from 100 to 700 gets x = 100 + (600 - 200) / 2 = 300.
        p.x = r.left + (r.right - r.left - width) / 2;
        if (FTop == kCentred) p.y = r.top + (r.bottom - r.top - height) / 2;
    }
    return p;
}

LRESULT CALLBACK TMessageBoxPlacer::Hook(int code, WPARAM wp, LPARAM lp) {
    TMessageBoxPlacer* self = GPlacer;
    HHOOK hook = self ? self->FHook : nullptr;
    // HCBT_ACTIVATE comes just before a window is activated, when the box already has its final
    // size, so it is moved before the user works with it. Passing the call on lets the activation
    // proceed.
    if (self && code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wp);
        if (box != self->FExcept) {
            RECT r;
            GetWindowRect(box, &r);
            POINT p = self->Target(r.right - r.left, r.bottom - r.top);
            SetWindowPos(box, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return CallNextHookEx(hook, code, wp, lp);
}
