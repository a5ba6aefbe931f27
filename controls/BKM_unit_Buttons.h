// The maker's small controls: a button with a hover font and a push-like toggle mode, a speed
// button drawn as a caption button, a label with enter and leave events, a splitter with public
// mouse events, a list box whose wheel moves the selection, and a tree whose state-icon clicks
// go to the owner.
#pragma once

#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>

class TBKMBtnEx : public TBitBtn {
public:
    explicit TBKMBtnEx(TControl* parent);

    // Swap to NewFont while the mouse is over the button.
    bool UseNewStyle() const { return FUseNewStyle; }
    void SetUseNewStyle(bool value) { FUseNewStyle = value; }
    const TFont& NewFont() const { return FNewFont; }
    void SetNewFont(const TFont& font) { FNewFont.Assign(font); }
    // With PushLike the button is a push-like check box that toggles on each click; setting
    // Checked then fires OnClick.
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool PushLike() const { return FPushLike; }
    void SetPushLike(bool value);
    bool HoverFontShown() const { return FHoverShown; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void SetButtonStyle(bool isDefault) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    TFont FNewFont;
    TFont FSavedFont;
    bool FUseNewStyle = false;
    bool FChecked = false;
    bool FPushLike = false;
    bool FHoverShown = false;
};

enum class TStyleExt { bsNone, bsClose, bsMaximize, bsMinimize, bsRestore, bsImage };

struct TThemePart {
    int Part = 0;
    int State = 0;
};
// The part and state of the window theme that draw a close button in this situation.
TThemePart CloseButtonThemePart(bool small, bool enabled, bool pushed, bool hot, bool focused);
// DrawFrameControl flags (DFC_CAPTION) for a caption-button style drawn the classic way.
UINT CaptionButtonFrameFlags(TStyleExt style, bool enabled, bool pushed);

class TBKMSpeedBtn : public TSpeedButton {
public:
    explicit TBKMSpeedBtn(TControl* parent) : TSpeedButton(parent) {}
    TStyleExt StyleExtension() const { return FStyleExt; }
    void SetStyleExtension(TStyleExt style);
    // Drawn as in an active window (a speed button never holds the focus itself).
    bool Focused() const { return FFocused; }
    void SetFocused(bool value);
    bool Small() const { return FSmall; }
    void SetSmall(bool value);

protected:
    void Paint(HDC dc) override;

private:
    TStyleExt FStyleExt = TStyleExt::bsNone;
    bool FFocused = false;
    bool FSmall = false;
};

using TBKMLabelEvent = std::function<void()>;

class TBKMLabel : public TLabel {
public:
    explicit TBKMLabel(TControl* parent) : TLabel(parent) {}
    TBKMLabelEvent OnMouseEnter;
    TBKMLabelEvent OnMouseLeave;

protected:
    void MouseEnter() override;
    void MouseLeave() override;
};

// The splitter's mouse events (OnMouseDown, OnMouseMove, OnMouseUp) are for its owner.
class TBKMSplitter : public TSplitter {
public:
    explicit TBKMSplitter(TControl* parent) : TSplitter(parent) {}
};

using TBKMlbxEvent = std::function<void(HWND focusedWnd)>;
struct TBKMPaintMessage {
    UINT Msg = WM_PAINT;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};
using TBKMlbxPaint = std::function<void(TBKMPaintMessage& message)>;

class TBKMListBox : public TListBox {
public:
    explicit TBKMListBox(TControl* parent) : TListBox(parent) {}
    TBKMlbxEvent OnKillFocus;
    TBKMlbxEvent OnSetFocus;
    TBKMlbxPaint OnPaint;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // One notch moves the selection one item, whatever the system's scroll setting.
    bool DoMouseWheelDown(TShiftState shift, POINT pos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT pos) override;

private:
    void StepSelection(int by);
};

using TBKMCheckClickEvent = std::function<void(bool leftMouseButton, uint16_t xPos, uint16_t yPos)>;

// Mouse presses on a node's state icon go to OnCheckClick (when set) instead of the tree.
class TBKMCheckTree : public TTreeView {
public:
    explicit TBKMCheckTree(TControl* parent) : TTreeView(parent) {}
    TBKMCheckClickEvent OnCheckClick;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
