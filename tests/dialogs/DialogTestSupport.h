// Shared pieces of the dialog tests: running code from a modal loop, an answering dialog service,
// a language file that is undone afterwards, and pictures of the dialogs.
#pragma once

#include "core/ZANT_unit_Language.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Shows the form modally and runs `act` from its loop once it is on the screen; the result.
int ShowModalAnd(TForm& form, std::function<void()> act);
// Posts a key press to a window, as the keyboard would.
void PressKey(HWND wnd, WPARAM key);
// A key press handed to a window of the form at once, as the message loop hands it over, with
// the form made the active window just before. Windows of other programs on the same display
// take the activation whenever this thread handles messages, so none are handled in between.
// False when the form could not be made active.
bool PressKeyInActiveForm(TForm& form, HWND wnd, WPARAM key);
void ClickButton(TControl& button);
// Runs act from the form's modal loop the next time the form is shown, whoever shows it.
void WhenShown(TForm& form, std::function<void()> act);
// Clicks an enabled button; a disabled one would leave the dialog open: it is cancelled instead.
void Press(TForm& form, TControl& button);
// Handles messages until done() holds (true) or ms have passed (false).
bool PumpFor(const std::function<bool()>& done, DWORD ms = 20000);

// Answers every message box from a queue (IDNO when it runs dry) and records what was asked.
class TAnsweringDialogs : public TDialogService {
public:
    TAnsweringDialogs();
    ~TAnsweringDialogs() override;
    struct TAsked {
        std::wstring Text, Caption;
        UINT Flags;
    };
    std::deque<int> Answers;
    std::vector<TAsked> Asked;
    int MessageDlg(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;
};

// Answers the folder browser too: with Chosen (empty: cancelled), noting where it started.
class TBrowsingDialogs : public TAnsweringDialogs {
public:
    std::wstring Chosen;
    std::wstring StartedIn, Title;
    bool BrowseFolder(HWND, const std::wstring& title, std::wstring& path) override {
        Title = title;
        StartedIn = path;
        if (Chosen.empty()) return false;
        path = Chosen;
        return true;
    }
};

// Loads a language file with these entries; the entries get their old texts back afterwards.
class TTestLanguage {
public:
    explicit TTestLanguage(std::vector<std::pair<TLang, std::wstring>> entries);
    ~TTestLanguage();

private:
    std::vector<std::pair<TLang, std::wstring>> FSaved;
};

// Drags item `from` of the list onto item `to` with the left mouse button.
void DragItem(TListBox& list, int from, int to);

// The visible controls that are no containers stand inside the client area and do not overlap
// each other.
void ExpectTidy(TForm& form, const char* name);

// Writes what the window shows into <name>.bmp in the folder of ZANT_PICTURES (nothing without it).
void CaptureDialog(TForm& form, const std::wstring& name);
