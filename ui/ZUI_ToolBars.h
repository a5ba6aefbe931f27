// Tool bars and the status bar over the common controls. A tool button is bound to an action
// (caption, image, enabled and checked state follow it; a click runs it), or runs its own click.
#pragma once

#include "ui/ZUI_Control.h"

#include <string>
#include <vector>

class TAction;
class TPopupMenu;

enum class TToolButtonKind { tbkButton, tbkCheck, tbkDropDown, tbkSeparator };

struct TToolButton {
    TAction* Action = nullptr;
    std::wstring Caption;  // when empty, the action's caption
    int ImageIndex = -1;   // when -1, the action's image
    TToolButtonKind Kind = TToolButtonKind::tbkButton;
    TPopupMenu* DropDownMenu = nullptr;  // not owned
    std::function<void()> OnClick;
    std::wstring Hint;  // when empty, the action's hint, else the caption
    int Width = 0;      // 0: sized to its content
};

class TToolBar : public TControl {
public:
    explicit TToolBar(TControl* parent);
    ~TToolBar() override;

    // Normal, hot and disabled image lists (not owned); null for none.
    void SetImages(HIMAGELIST images, HIMAGELIST hot = nullptr, HIMAGELIST disabled = nullptr);
    HIMAGELIST Images() const { return FImages; }
    HIMAGELIST HotImages() const { return FHotImages; }
    HIMAGELIST DisabledImages() const { return FDisabledImages; }
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool value);
    // Captions to the right of the images (list style) or below them.
    bool List() const { return FList; }
    void SetList(bool value);
    // The bar takes the height (aligned top or bottom) or width (left or right) of its buttons.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // Buttons that do not fit the bar's width go on to further rows; an auto-sized bar aligned
    // top or bottom takes the height of all rows.
    bool Wrapable() const { return FWrapable; }
    void SetWrapable(bool value);
    void SetButtonSize(int width, int height);

    int AddButton(const TToolButton& button);
    // Replaces every button; the native bar is built once for all of them.
    void SetButtons(std::vector<TToolButton> buttons);
    void ClearButtons();
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    const TToolButton& Button(int index) const { return FButtons[static_cast<size_t>(index)]; }
    // What the native button shows now.
    bool ButtonEnabled(int index);
    bool ButtonChecked(int index);
    std::wstring ButtonText(int index);
    RECT ButtonRect(int index);
    // Runs the button as a click does (the drop-down button shows its menu).
    void ClickButton(int index);
    // The size the buttons need.
    SIZE IdealSize();

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void FontChanged() override;

private:
    // What a native button shows, kept so that building the same bar again, or telling a button of
    // a change it does not show (a hint), costs nothing: each rebuild measures every button anew.
    struct TShown {
        int Image;
        BYTE Style;
        std::wstring Text;
        bool operator==(const TShown&) const = default;
    };
    TBBUTTON NativeButton(int index, std::wstring& text) const;
    bool SameAsShown(const std::vector<TBBUTTON>& native, const std::vector<std::wstring>& texts);
    void SetNativeStates(const std::vector<TBBUTTON>& native);
    void InsertNative(int index);
    void RebuildNative();
    void SyncButton(int index);
    void FitSize();
    std::wstring TextOf(const TToolButton& b) const;
    // Its tip, and the application hint while the mouse is on it.
    std::wstring HintOf(const TToolButton& b) const;
    int ImageOf(const TToolButton& b) const;
    void ShowDropDown(int index);
    void Unbind();

    std::vector<TToolButton> FButtons;
    HIMAGELIST FImages = nullptr, FHotImages = nullptr, FDisabledImages = nullptr;
    bool FShowCaptions = false;
    bool FList = true;
    bool FAutoSize = true;
    bool FWrapable = false;
    SIZE FButtonSize{0, 0};
    bool FFitting = false;
    std::vector<TShown> FShown;
    HIMAGELIST FShownImages[3] = {};
    SIZE FShownButtonSize{0, 0};
    bool FShownValid = false;
};

class TStatusBar : public TControl {
public:
    explicit TStatusBar(TControl* parent);
    // Panel widths; the last panel takes the rest when its width is -1.
    void SetPanels(const std::vector<int>& widths);
    int PanelCount() const { return static_cast<int>(FWidths.size()); }
    int PanelWidth(int index) const { return FWidths.at(static_cast<size_t>(index)); }
    void SetPanelWidth(int index, int width);
    std::wstring PanelText(int index) const;
    void SetPanelText(int index, const std::wstring& text);
    // One panel across the bar instead of the panels.
    bool SimplePanel() const { return FSimple; }
    void SetSimplePanel(bool value);
    const std::wstring& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const std::wstring& text);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void SetNativeText(WPARAM part, const std::wstring& text);
    void ApplyPanels();
    std::vector<int> FWidths{-1};
    std::vector<std::wstring> FTexts{L""};
    bool FSimple = false;
    std::wstring FSimpleText;
};
