// The model behind one customisable toolbar: the command ids it may show, the ones it shows in
// their order, and its default order. Id 0 is the separator, which may appear any number of times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Window-layer types the model only hands on to the toolbar.
class TAction;
class TPopupMenu;

enum TToolButtonStyle : int32_t {
    tbsButton = 0,
    tbsCheck = 1,
    tbsDropDown = 2,
    tbsSeparator = 3,
};

// What the catalogue tells about one command id.
struct TToolButtonInfo {
    TAction* Action = nullptr;    // none for the separator
    std::wstring ActionCaption;   // the action's caption, listed in place of Caption when Action is set
    std::wstring Caption;         // the short caption on the button
    int32_t ImageIndex = -1;
    TToolButtonStyle Style = tbsButton;
    TPopupMenu* DropDownMenu = nullptr;
};

using TToolCatalogue = std::function<TToolButtonInfo(int32_t id)>;

// One button to create: the catalogue's answer and how the button is sized.
struct TToolButtonPlan {
    TToolButtonInfo Info;
    bool AutoSize = false;  // buttons and check buttons size to their caption
    int Width = 0;          // a fixed width; 0 when none
};

// The toolbar control a model owns the buttons of; the window layer implements it.
class TToolBarLink {
public:
    virtual ~TToolBarLink() = default;
    virtual bool GetShowCaptions() const = 0;
    virtual void SetShowCaptions(bool show) = 0;
    virtual void SetButtonSize(int width, int height) = 0;
    // Switches auto-size off, destroys every button, creates the planned ones in order (each
    // with its action, caption, image, style, own hint shown and drop-down menu), sets the
    // button width to 8 and finally auto-size to autoSize.
    virtual void RebuildButtons(const std::vector<TToolButtonPlan>& buttons, bool autoSize) = 0;
};

class TTool {
public:
    static constexpr int32_t SeparatorId = 0;

    TTool(TToolBarLink& toolbar, TToolCatalogue catalogue);
    virtual ~TTool() = default;
    TTool(const TTool&) = delete;
    TTool& operator=(const TTool&) = delete;

    bool ShowCaptions = false;

    void RegisterCommand(int32_t id) { FRegistered.push_back(id); }
    void AddDefault(int32_t id) { FDefault.push_back(id); }
    void AddCurrent(int32_t id) { FCurrent.push_back(id); }
    void ClearCurrent() { FCurrent.clear(); }

    int AvailableCount() const { return static_cast<int>(FAvailable.size()); }
    int CurrentCount() const { return static_cast<int>(FCurrent.size()); }
    // -1 when the index is out of range.
    int32_t CurrentId(int index) const;
    bool IsCurrent(int32_t id) const;

    // The listed caption of an entry; "??" (and image -1) when the index is out of range.
    std::wstring AvailableCaption(int index, int32_t& imageIndex) const;
    std::wstring CurrentCaption(int index, int32_t& imageIndex) const;

    // Sorts the available list first; -1 when absent.
    int IndexOfAvailable(int32_t id);
    // Available := every registered id not shown, plus the separator once; sorted ascending.
    void RebuildAvailable();
    void ResetToDefault();
    void RebuildButtons();
    // The buttons RebuildButtons creates; autoSize is false when there is nothing but separators.
    std::vector<TToolButtonPlan> PlanButtons(bool& autoSize) const;

    // Inserts the available entry into the current list at currentIndex (-1 or past the end:
    // appended) and returns where it went. The separator stays available. An out-of-range
    // available index changes nothing and returns currentIndex.
    int MoveToCurrent(int availableIndex, int currentIndex);
    // Takes the entry off the current list and returns its index in the sorted available list;
    // a separator is dropped. An out-of-range current index changes nothing and returns
    // availableIndex.
    int MoveToAvailable(int currentIndex, int availableIndex);
    void ExchangeCurrent(int a, int b);
    void MoveCurrent(int from, int to);
    void SetShowCaptions(bool show);

private:
    std::wstring CaptionOf(int32_t id, int32_t& imageIndex) const;
    void SortAvailable();

    TToolBarLink& FToolBar;
    TToolCatalogue FCatalogue;
    std::vector<int32_t> FRegistered;
    std::vector<int32_t> FAvailable;
    std::vector<int32_t> FCurrent;
    std::vector<int32_t> FDefault;
};
