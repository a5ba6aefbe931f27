// Small controls: an icon or picture, a bevel line or frame, a progress bar, the combo box, the
// timer and the notification-area icon.
#pragma once

#include "ui/ZUI_Control.h"
#include "ui/ZUI_ImgList.h"

#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

// Draws one icon (not owned) at its top-left corner, at the control's size; or, without an icon,
// a picture (owned), which may be stretched or centred.
class TImage : public TControl {
public:
    explicit TImage(TControl* parent);
    HICON Icon() const { return FIcon; }
    void SetIcon(HICON icon);
    TPicture& Picture() { return FPicture; }
    // After the picture was changed.
    void PictureChanged();
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    // Takes the picture's size when it changes.
    bool AutoSize = false;

protected:
    void Paint(HDC dc) override;

private:
    HICON FIcon = nullptr;
    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };

// An etched line or frame.
class TBevel : public TControl {
public:
    explicit TBevel(TControl* parent);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);

protected:
    void Paint(HDC dc) override;

private:
    TBevelShape FShape = TBevelShape::bsTopLine;
};

// A progress bar over msctls_progress32 with a 32-bit range.
class TProgressBar : public TControl {
public:
    explicit TProgressBar(TControl* parent);
    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    int32_t Position() const { return FPosition; }
    void SetMin(int32_t value);
    void SetMax(int32_t value);
    // Kept within Min..Max, as the native bar does.
    void SetPosition(int32_t value);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void Apply();
    int32_t FMin = 0, FMax = 100, FPosition = 0;
    // What the native bar was last told: it repaints at once on every range or position it gets.
    bool FSent = false;
    int32_t FSentMin = 0, FSentMax = 0, FSentPosition = 0;
};

// csDropDownList: the text is one of the list's; csDropDown: it is typed or taken from the list
// (a history).
enum class TComboBoxStyle { csDropDown, csDropDownList };

// A combo box; owner-drawn items go to OnDrawItem. The height given is the one of the dropped
// list; the box itself takes the height of its font.
class TComboBox : public TControl {
public:
    explicit TComboBox(TControl* parent, TComboBoxStyle style = TComboBoxStyle::csDropDownList);
    TComboBoxStyle Style() const { return FStyle; }
    // csDropDown: the text as typed.
    std::wstring Caption() const override;
    std::wstring Text() const { return Caption(); }
    void SetText(const std::wstring& text) { SetCaption(text); }
    // csDropDown keeps the typed text and chooses no item.
    void SetItems(const std::vector<std::wstring>& items);
    const std::vector<std::wstring>& Items() const { return FItems; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);
    // Height of the closed box (what the control makes of its font), known without the window.
    int BoxHeight();
    // Width of the dropped list; 0: the box's.
    void SetDroppedWidth(int width);
    // Items the dropped list shows before it scrolls.
    void SetDropDownCount(int count);
    // Height of the list's items (owner-drawn boxes); 0: what the control makes of its font.
    void SetItemHeight(int height);
    void DropDown();
    // The user chose another item (its text is the box's text then), or (csDropDown) changed
    // the text.
    TNotifyEvent OnChange;
    // index, dc, rect, ODS_* state
    std::function<void(int, HDC, const RECT&, UINT)> OnDrawItem;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Fill();
    const TComboBoxStyle FStyle;
    std::vector<std::wstring> FItems;
    int FItemIndex = -1;
    int FDroppedWidth = 0;
    int FDropDownCount = 0;
    int FItemHeight = 0;
    bool FOwnerDraw = false;
    bool FSettingChosen = false;  // the chosen entry is being put into the edit
};

// A timer of the main thread; fires OnTimer every Interval milliseconds while enabled.
class TTimer {
public:
    TTimer() = default;
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    UINT Interval() const { return FInterval; }
    void SetInterval(UINT ms);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TNotifyEvent OnTimer;

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void Restart();
    UINT FInterval = 1000;
    bool FEnabled = false;
    UINT_PTR FId = 0;
};

// The notification-area icon of a window. Flags() is 0 while no icon is shown.
class TTrayIcon {
public:
    TTrayIcon();
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;
    // Adds the icon (icon not owned); false when the shell refused.
    bool Add(HWND wnd, UINT id, UINT callbackMessage, HICON icon, const std::wstring& tip);
    void Delete();
    // Adds the icon again with the same data, after the shell's taskbar was re-created.
    bool Readd();
    bool Shown() const { return FData.uFlags != 0; }
    UINT Flags() const { return FData.uFlags; }
    const NOTIFYICONDATAW& Data() const { return FData; }
    // Test seam: the shell call.
    using TShellNotifyFn = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
    static TShellNotifyFn ShellNotify;

private:
    NOTIFYICONDATAW FData{};
    NOTIFYICONDATAW FLast{};  // what was added last, for Readd
};
