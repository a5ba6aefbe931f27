// F1 for the whole thread: finds the help context of the focused control (walking up its parents),
// lets the owner handle the request, and otherwise asks the application's help command.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

constexpr UINT WM_ZANT_HELPATPOINT = 0x0465; // wParam x, lParam y
constexpr UINT WM_ZANT_HELPUNHOOK = 0x0466;

// A component with a hidden message window of its own.
class TGround {
public:
    TGround() = default;
    virtual ~TGround();
    TGround(const TGround&) = delete;
    TGround& operator=(const TGround&) = delete;

    // Creates the hidden window; throws std::runtime_error when it cannot.
    virtual void Loaded();
    HWND Handle() const { return FHandle; }

protected:
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK GroundWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND FHandle = nullptr;
};

enum TBKMHelpOption : uint8_t {
    wtNoContextHelp = 1,      // F1 also acts when no context is found
    wtInheritFormContext = 2, // the form's own context counts
    wtUseTag = 4,             // a control's tag counts as its context
    wtUseAppKey = 8,          // accepted, no effect
};
using TBKMHelpOptions = uint8_t;

enum class TF1Action { goContext, goDefault, goTOC };

class TBKMHelp;
// (sender, help item, context, call help): clearing callHelp cancels the default help.
using TWTHelpEvent = std::function<void(TBKMHelp& sender, HWND helpItem, int context, bool& callHelp)>;

// The application's help command (WinHelp command numbers: 1 context, 3 contents, 8 context
// pop-up, 13 pop-up position, 15 tab of contents). Empty: nothing happens.
// WinHelp's HELP_TAB, which the cross compiler's headers lack.
constexpr UINT HELP_TAB_CMD = 0x000F;
extern std::function<void(UINT command, DWORD_PTR data)> ApplicationHelpCommand;

class TBKMHelp : public TGround {
public:
    explicit TBKMHelp(std::wstring name = L"BKMHelp");
    ~TBKMHelp() override;

    void Loaded() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TBKMHelpOptions Options = wtNoContextHelp | wtInheritFormContext;
    TF1Action F1Action = TF1Action::goContext;
    TWTHelpEvent OnHelp;
    const std::wstring& Name() const { return FName; }

    bool Hooked() const { return FHooked; }
    bool InWhatsThisMode() const { return FHelpMode == 3; }
    void Activate();
    void Deactivate();
    // Throw std::runtime_error "<Name> is currently not active." when not hooked.
    void EnterWhatsThisMode();
    void LeaveWhatsThisMode();
    bool ShowContextHelp(int x, int y);

    // The instance that holds the hooks now, if any.
    static TBKMHelp* ActiveInstance();

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CallWndHookProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool HandleF1();
    int ContextOf(HWND item) const;
    void Subclass(HWND window);
    void EndSubclass();
    void RemoveCallWndHook();
    // Takes this instance out of the chain of suspended ones.
    void Unlink();

    std::wstring FName;
    bool FActive = true;
    bool FLoaded = false;
    bool FHooked = false;
    uint8_t FHelpMode = 0; // 0 normal, 3 what's-this
    HWND FHelpItem = nullptr;
    HWND FSubclassed = nullptr; // its previous procedure is kept in a window property
    TBKMHelp* FPrevious = nullptr;
};
