// What the dialogs take from the program around them: the shared fonts and colours, the main
// window's icons and settings words, and a few system calls that tests replace. The application
// fills DialogEnv at start, before it creates the dialogs; every field has a usable default, so a
// dialog can be made and driven without a main window.
//
// Also the helpers every dialog uses: measuring texts, sizing buttons, styling a form, and
// placing a message box through a thread-local hook.
#pragma once

#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Language.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Grids.h"

#include <cstdint>
#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

struct TDialogEnv {
    // The UI font (MenuFont) and the fonts of the table's two sides; null: the system's font.
    const TFont* UIFont = nullptr;
    const TFont* LeftColumnsFont = nullptr;
    const TFont* RightColumnsFont = nullptr;
    // Selected items of owner-drawn lists while they hold the focus.
    TColor FocusTextColor = clHighlightText;
    TColor FocusBackColor = clHighlight;
    // The style of the maker's buttons (SetButtonFont); null leaves them as they are.
    std::function<void(TBKMBtnEx&)> StyleButton;
    // The icon of a main-window action (actSynchronize, actDelete...) or of an image of the
    // action image list; not owned; null when there is none.
    std::function<HICON(const std::wstring& action)> ActionIcon;
    std::function<HICON(int imageIndex)> ImageIcon;
    // The main window's grid image list in use, and its basket grid (both may be null).
    HIMAGELIST GridImages = nullptr;
    const TDrawGrid* BasketGrid = nullptr;
    // Settings words the dialogs read or change; null: a default word of the dialog's own.
    int32_t* ConfirmationsContainer = nullptr;
    int32_t* GeneralCheckContainer = nullptr;
    // The screen top of the progress window: just below the main window's path bar. Null: the
    // window is centred on the main window's monitor.
    std::function<int()> ProgressWindowTop;
    // The taskbar text of the program; null: the main window's caption.
    std::function<void(const std::wstring&)> SetApplicationTitle;
    // Whether one of the program's windows is the foreground window.
    std::function<bool()> ApplicationActive;
    // Hides or shows the program's taskbar button (the tray-only mode); null: nothing.
    std::function<void(bool show)> ShowTaskbarButton;
    // Minimises the program (the main window); null: the main window is minimised.
    std::function<void()> MinimizeApplication;
    // The Windows folder with its trailing backslash; empty: asked from the system.
    std::wstring WindowsFolder;
    // ShellExecuteW with SW_SHOWDEFAULT; tests see what would be started.
    std::function<INT_PTR(HWND owner, const std::wstring& verb, const std::wstring& file,
                          const std::wstring& params)>
        ShellOpen;
    // Plays a named system sound asynchronously; false when it could not be played. A null alias
    // asks for the standard beep.
    std::function<bool(const wchar_t* alias)> PlaySystemSound;
};
extern TDialogEnv DialogEnv;

// Makes the dialog once, for the life of the program, and points its global at it: a plain
// pointer, or a TFormRef that makes it at its first use.
template <class T, class Global>
T* MakeDialogOnce(Global& global) {
    static std::unique_ptr<T> form;
    if (!form) form = std::make_unique<T>();
    global = form.get();
    return form.get();
}
template <class T>
T* CreateDialogOnce(T*& global) {
    return MakeDialogOnce<T>(global);
}
template <class T>
T* CreateDialogOnce(TFormRef<T>& global) {
    return MakeDialogOnce<T>(global);
}

// ---- helpers over DialogEnv
// The UI font for the form (its controls follow it).
void ApplyDialogFont(TForm& form);
void StyleButton(TBKMBtnEx& button);
std::wstring WindowsFolderPath();
// Whether notepad.exe stands in the Windows folder.
bool NotepadExists();
// Opens the file in that Notepad, with owner as the owner window (through ShellOpen); a failure
// is told in a warning box with this caption.
void OpenWithNotepad(HWND owner, const std::wstring& file, const std::wstring& caption);
int32_t& ConfirmationsWord();
int32_t& GeneralCheckWord();
void SetApplicationTitleText(const std::wstring& text);
bool IsApplicationActive();
HICON ActionIconOf(const std::wstring& action);
// The form's title-bar and taskbar icon (not owned); a null icon changes nothing.
void SetWindowIcon(TForm& form, HICON icon);
// The icon of the main window's action (its image), made when the form is first shown.
void SetWindowActionIcon(TForm& form, const std::wstring& action);
// The image of the action image list (ImageIcon), made when the form is first shown.
void SetWindowImageIcon(TForm& form, int imageIndex);

// An item of an owner-drawn list: the window colours, or while selected the focus colours
// (DialogEnv) when the list has the focus and the inactive-caption colours when it has not.
struct TListItemColors {
    COLORREF Back;
    COLORREF Text;
};
// Fills the item's rectangle with its background and gives both colours.
TListItemColors FillListItem(HDC dc, const RECT& rect, UINT state, bool focused);

// ---- measuring
int TextWidthIn(const TFont& font, const std::wstring& text);
// The size of the icon's picture; 0 x 0 without an icon.
SIZE IconSizeOf(HICON icon);

// The question whether to make a folder that is not there: the notice, the folder, the choice
// the user has instead, then the offer to create it.
std::wstring CreateFolderQuestion(TLang notThere, const std::wstring& folder, TLang otherwise);
int TextHeightIn(const TFont& font, const std::wstring& text);
// TextWidthIn as a measure for the path shorteners; the font must outlive it.
TTextWidthFunc TextWidthsIn(const TFont& font);
// A push button for the font: 25 pixels high at the usual 8-point font, more for larger fonts.
int ButtonHeightFor(const TFont& font);
// A push button as wide as its caption in the font plus 24 pixels, but at least 75.
int ButtonWidthFor(const TFont& font, const std::wstring& caption);
// The closing buttons of a dialog: side by side from the left of their panel, 6 pixels apart, each
// ButtonWidthFor wide and `height` high; the panel fits them, centred in `width`, at `top`.
void PlaceButtonRow(TPanel& panel, std::initializer_list<TBKMBtnEx*> buttons, const TFont& font, int height,
                    int width, int top);
// The width PlaceButtonRow gives the buttons' panel: the window must be at least that wide.
int ButtonRowWidth(std::initializer_list<TBKMBtnEx*> buttons, const TFont& font);

// A Yes/No question of the form: the box stands centred over it, its top level with the button's.
// True on Yes.
bool AskOverButton(TForm& form, TControl& button, const std::wstring& text, const std::wstring& caption);

// While it lives, the next message box of this thread (any newly activated window other than
// `except`) is moved to top-left (left, top) without activation, sizing or reordering; with
// centreOver set, it is centred horizontally over that window and `left` is not used, and a top
// of kCentred centres it vertically over that window too.
class TMessageBoxPlacer {
public:
    static constexpr int kCentred = INT_MIN;
    TMessageBoxPlacer(HWND except, HWND centreOver, int left, int top);
    ~TMessageBoxPlacer();
    TMessageBoxPlacer(const TMessageBoxPlacer&) = delete;
    TMessageBoxPlacer& operator=(const TMessageBoxPlacer&) = delete;
    // Where a box of the given size goes.
    POINT Target(int width, int height = 0) const;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp);
    HHOOK FHook = nullptr;
    HWND FExcept;
    HWND FCentreOver;
    int FLeft, FTop;
    TMessageBoxPlacer* FPrevious;
};
