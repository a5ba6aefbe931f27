// The everyday controls: panel, label, buttons, check and radio boxes, edit, list box, splitter,
// speed button, group box.
#pragma once

#include "ui/ZUI_Control.h"

#include <string>
#include <vector>

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A container with an optional bevel and a centred caption.
class TPanel : public TControl {
public:
    explicit TPanel(TControl* parent);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut bevel);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int width);
    // Where the caption stands (always centred vertically).
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(RECT& rect) override;
    void Paint(HDC dc) override;

private:
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    int FBorderWidth = 0;
    TAlignment FAlignment = TAlignment::taCenter;
};

// Text drawn in the font's colour on the parent's colour; sizes itself to the text by default.
class TLabel : public TControl {
public:
    explicit TLabel(TControl* parent);
    void SetCaption(const std::wstring& text) override;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    TControl* FocusControl() const override { return FFocusControl; }
    void SetFocusControl(TControl* control) { FFocusControl = control; }

protected:
    void CreateWnd() override;
    void Paint(HDC dc) override;
    void FontChanged() override;
    UINT DrawFlags() const;
    void AdjustBounds();

private:
    bool FAutoSize = true;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TControl* FFocusControl = nullptr;
};

// A push button; with a modal result, clicking it ends its modal form with that result.
class TButton : public TControl {
public:
    explicit TButton(TControl* parent);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // Sets the form's modal result, then fires OnClick.
    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Shows the button as the default one or not.
    virtual void SetButtonStyle(bool isDefault);

private:
    int FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
};

// A button with an optional icon beside the caption.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TControl* parent) : TButton(parent) {}
    // The icon is not owned.
    void SetGlyph(HICON icon);
    HICON Glyph() const { return FGlyph; }

protected:
    void CreateWnd() override;

private:
    HICON FGlyph = nullptr;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TControl* parent);
    bool Checked() const { return FState == TCheckBoxState::cbChecked; }
    // A change fires OnClick.
    void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TCheckBoxState FState = TCheckBoxState::cbUnchecked;
    bool FAllowGrayed = false;
};

// Radio buttons with one parent form one group.
class TRadioButton : public TControl {
public:
    explicit TRadioButton(TControl* parent);
    bool Checked() const { return FChecked; }
    // Checking unchecks the sibling radio buttons; a change fires OnClick.
    void SetChecked(bool value);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool FChecked = false;
};

class TEdit : public TControl {
public:
    explicit TEdit(TControl* parent);
    std::wstring Caption() const override;  // the text as typed
    std::wstring Text() const { return Caption(); }
    void SetText(const std::wstring& text) { SetCaption(text); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    void SelectAll();
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool FMultiLine = false;

private:
    bool FReadOnly = false;
    int FMaxLength = 0;
};

// A multi-line edit.
class TMemo : public TEdit {
public:
    explicit TMemo(TControl* parent);
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtualOwnerDraw };
using TDrawItemEvent = std::function<void(int index, HDC dc, const RECT& rect, UINT state)>;
using TMeasureItemEvent = std::function<void(int index, int& height)>;

// A list of texts; OnClick fires when the user changes the selection. The texts are kept here as
// well, so they survive a re-created window.
class TListBox : public TControl {
public:
    explicit TListBox(TControl* parent);

    int Count() const;
    const std::wstring& Item(int index) const { return FItems.at(static_cast<size_t>(index)); }
    const std::vector<std::wstring>& Items() const { return FItems; }
    int AddItem(const std::wstring& text);
    void InsertItem(int index, const std::wstring& text);
    void DeleteItem(int index);
    void SetItem(int index, const std::wstring& text);
    void SetItems(const std::vector<std::wstring>& items);
    void Clear();
    // lbVirtualOwnerDraw only: the number of rows, drawn by OnDrawItem.
    void SetCount(int count);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int TopIndex() const;
    void SetTopIndex(int index);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle style);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    RECT ItemRect(int index) const;
    int ItemAtPos(POINT pt, bool existing) const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    virtual void DrawItem(int index, HDC dc, const RECT& rect, UINT state);

private:
    void FillWindow();
    std::vector<std::wstring> FItems;
    int FVirtualCount = 0;
    int FItemIndex = -1;  // while there is no window
    bool FMultiSelect = false;
    TListBoxStyle FStyle = TListBoxStyle::lbStandard;
    int FItemHeight = 0;
    bool FSorted = false;
};

// Resizes the control beside it (the previous one aligned to the same side) while dragged.
class TSplitter : public TControl {
public:
    explicit TSplitter(TControl* parent);
    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value; }
    bool Beveled() const { return FBeveled; }
    void SetBeveled(bool value);
    // The control the splitter resizes now, or null.
    TControl* ResizeControl();
    bool Dragging() const { return FDragging; }
    TNotifyEvent OnMoved;
    std::function<void(int& newSize, bool& accept)> OnCanResize;

protected:
    void Paint(HDC dc) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    HCURSOR Cursor() const override;
    void CaptureLost() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Horizontal() const;  // top or bottom: drags vertically
    int FMinSize = 30;
    bool FBeveled = false;
    bool FDragging = false;
    TControl* FControl = nullptr;
    POINT FDownPos{};
    int FStartSize = 0;
    int FMaxSize = 0;
};

// A flat button that does not take the focus; with a group index it stays down like a radio
// button.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TControl* parent);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    // Not owned.
    void SetGlyph(HICON icon);
    HICON Glyph() const { return FGlyph; }
    // Pressed by the mouse right now.
    bool Pushed() const { return FPushed; }
    void Click() override;

protected:
    void Paint(HDC dc) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    // The plain look: frame, glyph, caption.
    void PaintStandard(HDC dc);

private:
    bool FDown = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FPushed = false;
    HICON FGlyph = nullptr;
};

class TGroupBox : public TControl {
public:
    explicit TGroupBox(TControl* parent);

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(RECT& rect) override;
    // The native group box paints only its frame: the room inside, where its controls stand, is
    // filled here.
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
