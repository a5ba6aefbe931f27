// The window and control layer: thin C++ objects over Win32 windows, in the manner of a form
// designer's class library (forms, controls, alignment, fonts), so windows are built in code.
//
// How to make a control:
//   * Derive from TControl (or a ready control such as TPanel, TButton, TTreeView). The constructor
//     takes the parent; the window itself is made later, when the parent's window exists and the
//     control is first needed (Handle(), the parent's alignment, or the form being shown); a
//     hidden control waits until it is shown or its Handle() is asked for.
//   * Override CreateParams to choose the window class and styles. A native class ("BUTTON",
//     WC_TREEVIEWW...) is subclassed; ZantWindowClass() gives a plain class for self-painted
//     controls, which override Paint(HDC).
//   * Override WndProc(msg, wParam, lParam) for messages; call TControl::WndProc for the rest.
//     Notifications that a native control sends to its parent come back to the control itself as
//     CN_COMMAND, CN_NOTIFY, CN_DRAWITEM, CN_MEASUREITEM, CN_CTLCOLOR* and CN_HSCROLL/CN_VSCROLL
//     (wParam and lParam as in the original message).
//   * Keep state in fields and apply it to the window when one exists; CreateWnd re-applies it,
//     so RecreateWnd() keeps captions, bounds, fonts and the like.
//   * Children may be members of the parent's class (constructed with `this`), or be made with
//     parent.Make<TButton>() (owned and freed by the parent).
//
// How to make a form: see ui/ZUI_Form.h.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- Colours: an RGB value, or a system colour as 0x80000000 | COLOR_xxx ----
using TColor = int32_t;
constexpr TColor SysColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clBlue = 0xFF0000, clRed = 0x0000FF,
                 clGreen = 0x008000, clNavy = 0x800000, clGray = 0x808080, clSilver = 0xC0C0C0;
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE), clWindow = SysColor(COLOR_WINDOW),
                 clWindowText = SysColor(COLOR_WINDOWTEXT), clBtnText = SysColor(COLOR_BTNTEXT),
                 clGrayText = SysColor(COLOR_GRAYTEXT), clHighlight = SysColor(COLOR_HIGHLIGHT),
                 clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT),
                 clInactiveCaption = SysColor(COLOR_INACTIVECAPTION),
                 clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT),
                 clBtnShadow = SysColor(COLOR_BTNSHADOW), clHotLight = SysColor(COLOR_HOTLIGHT);
COLORREF ColorToRGB(TColor color);
// Fills the rectangle with the colour.
void FillSolid(HDC dc, const RECT& r, TColor color);

// ---- Fonts ----
// The screen's vertical resolution in pixels per inch, read once.
int ScreenPixelsPerInch();
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// A font description with colour; the GDI font is made on demand and owned.
class TFont {
public:
    TFont();  // the system's message font, window-text colour
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);
    ~TFont();

    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& name);
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return FHeight; }
    void SetHeight(int height);
    int Size() const;  // points
    void SetSize(int points);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    BYTE Charset() const { return FCharset; }
    void SetCharset(BYTE charset);
    BYTE Pitch() const { return FPitch; }  // DEFAULT_PITCH, FIXED_PITCH or VARIABLE_PITCH
    void SetPitch(BYTE pitch);
    int PixelsPerInch() const { return FPixelsPerInch; }

    LOGFONTW LogFont() const;
    void SetLogFont(const LOGFONTW& lf);  // keeps the colour
    HFONT Handle() const;
    // Copies every property and fires OnChange once.
    void Assign(const TFont& other);
    bool operator==(const TFont& other) const;
    bool operator!=(const TFont& other) const { return !(*this == other); }

    std::function<void()> OnChange;

private:
    void Changed();
    void TakeLogFont(const LOGFONTW& lf);
    void FreeHandle() const;
    std::wstring FName;
    int FHeight = -11;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    BYTE FCharset = DEFAULT_CHARSET;
    BYTE FPitch = DEFAULT_PITCH;
    int FPixelsPerInch = 96;
    mutable HFONT FHandle = nullptr;
};

// ---- Theme services: themed or classic painting, chosen at run time ----
enum class TThemeMode { Auto, Themed, Classic };
void SetThemeMode(TThemeMode mode);
// Auto follows the platform (IsAppThemed and IsThemeActive); tests force either way.
bool ThemesEnabled();

// ---- Reflected notifications ----
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;

// ---- Events ----
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 0x10, ssMiddle = 0x20,
                      ssDouble = 0x40;
TShiftState KeyboardShiftState();
TShiftState MouseShiftState(WPARAM keys);

using TNotifyEvent = std::function<void()>;
using TMouseEvent = std::function<void(TMouseButton, TShiftState, int x, int y)>;
using TMouseMoveEvent = std::function<void(TShiftState, int x, int y)>;
using TKeyEvent = std::function<void(WORD& key, TShiftState)>;
using TMouseWheelEvent = std::function<void(TShiftState, int delta, POINT pos, bool& handled)>;
using TMouseWheelUpDownEvent = std::function<void(TShiftState, POINT pos, bool& handled)>;

struct TCreateParams {
    std::wstring ClassName;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    // Class styles to take away from a native class (the class is then copied under a new name).
    UINT RemoveClassStyle = 0;
    // The owner of a top-level window; children always use their parent's window.
    HWND WndParent = nullptr;
};

// The registered class for self-painted windows (CS_DBLCLKS, arrow cursor, no background brush).
const wchar_t* ZantWindowClass();
void InitControls();  // InitCommonControlsEx, once

class TForm;
class TPopupMenu;

class TControl {
public:
    explicit TControl(TControl* parent);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // The object that owns a window of this layer, or null.
    static TControl* FromHandle(HWND wnd);

    // Makes the window (and the parent's) when it does not exist yet; for a control that stands
    // without a window of its own, its parent's window.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // A control that only draws and takes the mouse (a label, an image, a speed button, a
    // splitter) may stand without a window of its own on a self-painted parent, as a graphic
    // control: the parent paints it and hands it the mouse. A window costs round trips to make,
    // move, show and paint; a window full of such controls opens faster without them. Set before
    // the window would be made; ParentDrawn tells whether it stands so now.
    bool ParentDrawn() const { return FParentDrawn; }
    void SetWindowless(bool value) { FWindowless = value; }
    void RecreateWnd();
    TControl* Parent() const { return FParent; }
    const std::vector<TControl*>& Controls() const { return FControls; }
    TForm* ParentForm();  // the form this control stands on (itself for a form)

    // A child owned by this control; its window is made at once when this one has a window, or,
    // while an align batch is open, with the batch's layout, once its settings are made.
    template <class T, class... A>
    T& Make(A&&... args) {
        auto p = std::make_unique<T>(this, std::forward<A>(args)...);
        T& ref = *p;
        FOwned.push_back(std::move(p));
        if (FHandle) {
            if (!AlignBatchOpen()) ref.HandleNeeded();
            Realign();
        }
        return ref;
    }

    // Bounds relative to the parent's client area (screen coordinates for a form).
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    RECT BoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    RECT ClientRect();
    int ClientWidth();
    int ClientHeight();
    // Constraints: the alignment never makes the control smaller than these.
    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    void SetMinSize(int minWidth, int minHeight);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent too.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    // For controls the user types into, the live text of the window.
    virtual std::wstring Caption() const { return FCaption; }
    virtual void SetCaption(const std::wstring& text);

    TFont& Font() { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int id);
    intptr_t Tag = 0;
    // The control a label names (for help and accelerators); null for most controls.
    virtual TControl* FocusControl() const { return nullptr; }
    // A key that the form offers to each of its controls, depth first, before its own dialog
    // handling (Ctrl+Tab, Ctrl+Shift+Tab and Alt with a letter); true when the control used it.
    virtual bool DialogKey(const MSG&) { return false; }

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // The place among the parent's children that Tab goes through, from 0; new children come last.
    int TabOrder() const;
    void SetTabOrder(int order);
    // Shown on a right click or the context-menu key (not owned).
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }
    bool CanFocus() const;
    void SetFocus();
    bool Focused() const;

    // A point of the client area in screen coordinates, also for a control drawn by its parent
    // (whose Handle is the parent's window).
    POINT ClientToScreenPoint(POINT p);

    void Invalidate();
    void Update();
    void Repaint();
    LRESULT Perform(UINT msg, WPARAM wp = 0, LPARAM lp = 0);

    // Lays out the aligned children now (also done on every resize of this control).
    void Realign();
    // While a batch is open, layouts are only noted; closing the last batch lays out every noted
    // control once, parents before children. For building a large window before it is shown.
    static void BeginAlignBatch();
    static void EndAlignBatch();
    static bool AlignBatchOpen();
    // What the aligned children left free in the last layout, in client coordinates.
    RECT AlignRemainder() const { return FRemainder; }

    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    bool MouseInControl() const { return FMouseInside; }

    // Shown as the control's tooltip, and as the application hint (a status bar's text) while
    // the mouse is on the control; none when empty.
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& hint);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
    // The native or default handling of the message being processed.
    LRESULT DefaultHandler(UINT msg, WPARAM wp, LPARAM lp);
    virtual void Paint(HDC dc);
    bool SelfPainted() const { return FSelfPainted; }  // made of ZantWindowClass
    virtual void AdjustClientRect(RECT& rect);
    virtual void Resize();
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual bool DoMouseWheel(TShiftState shift, int delta, POINT pos);
    virtual bool DoMouseWheelDown(TShiftState shift, POINT pos);
    virtual bool DoMouseWheelUp(TShiftState shift, POINT pos);
    virtual void FontChanged();
    // The mouse pointer over the control; null for its window class's own.
    virtual HCURSOR Cursor() const { return nullptr; }
    // The mouse capture was taken away while the control held it.
    virtual void CaptureLost() {}
    virtual void DoEnter();
    virtual void DoExit();
    // Text of the window, read back for controls the user types into.
    void SetCaptionField(const std::wstring& text) { FCaption = text; }
    void RequestAlign();
    void HandleNeeded() { Handle(); }
    // Fills rect with the control's colour.
    void PaintBackground(HDC dc, const RECT& rect);
    HBRUSH ColorBrush();
    // Answers CN_CTLCOLOR*: the font's colour on the control's colour.
    LRESULT CtlColor(HDC dc);

    HWND FHandle = nullptr;
    bool FAligning = false;
    // A child made in this layout changed its size or place (a bar sized to its buttons): the
    // layout runs again, or its siblings stay where its old size put them.
    bool FCreatingInLayout = false;
    bool FAlignAgain = false;

private:
    static LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    void AttachHandle(HWND wnd);
    void DetachHandle();
    void AlignControls();
    void ChildrenCreate();
    void PlaceAmongSiblings();
    void ParentFontChanged(const TFont& font);
    void ParentColorChanged(TColor color);
    LRESULT Reflect(HWND child, UINT msg, WPARAM wp, LPARAM lp, bool& handled);
    void UpdateBoundsFromWindow();
    void ApplyTabOrder();
    void InvalidateInParent(const RECT& r);
    void PaintDrawnChildren(HDC dc, const RECT& area);
    TControl* DrawnChildAt(POINT p) const;
    bool RouteToDrawn(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    void DrawnMouse(UINT msg, WPARAM wp, int x, int y);
    void LeaveParent();
    void TrackMouseEnter();
    // The mouse came onto the control or left it: its hint, then MouseEnter or MouseLeave.
    void MouseEntered();
    void MouseLeft();

    TControl* FParent = nullptr;
    WNDPROC FOldProc = nullptr;  // the window's procedure before ours
    std::vector<TControl*> FControls;
    std::vector<TControl*> FTabList;  // the children in tab order
    bool FTabReordered = false;
    TPopupMenu* FPopupMenu = nullptr;
    std::vector<std::unique_ptr<TControl>> FOwned;
    int FLeft = 0, FTop = 0, FWidth = 75, FHeight = 25;
    int FMinWidth = 0, FMinHeight = 0;
    TAlign FAlign = TAlign::alNone;
    bool FVisible = true;
    bool FEnabled = true;
    bool FTabStop = false;
    bool FParentFont = true;
    bool FParentColor = true;
    bool FFontPropagating = false;
    bool FMouseInside = false;
    int FWheelAccumulator = 0;
    std::wstring FCaption;
    TFont FFont;
    TColor FColor = clBtnFace;
    int FHelpContext = 0;
    UINT FCtlId = 0;
    RECT FRemainder{};
    HBRUSH FBrush = nullptr;
    TColor FBrushColor = clNone;
    bool FPressed = false;
    bool FSelfPainted = false;
    bool FWindowless = false;    // may stand without a window
    bool FParentDrawn = false;   // stands without one now
    TControl* FDrawnHover = nullptr;  // the child without a window under the mouse
    std::wstring FHint;
};

// ---- Exceptions in window procedures ----
// No exception may cross a window procedure: one that reaches it is stopped there and described
// to this hook, which the program points at its error log (this layer cannot reach that log).
using TWindowExceptionHook = void (*)(const std::wstring& text);
void SetWindowExceptionHook(TWindowExceptionHook hook);
// Called in a catch block of a window procedure: describes the exception being handled, with the
// window's class and the message, to the hook.
void ReportWindowException(HWND wnd, UINT msg) noexcept;

// ---- The thread's message handling ----
// Gives the message to the form it belongs to (dialog keys, tab navigation); true when used.
bool IsFormMessage(MSG& msg);
// Handles every waiting message and returns (never blocks).
void ProcessMessages();
// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();
// The control of this layer that holds the focus (or contains the focused window), or null.
TControl* ActiveControl();
