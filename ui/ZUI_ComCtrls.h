// Common controls: the tree view, the date and time picker, the spin edit, the page control.
#pragma once

#include "ui/ZUI_Control.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>
#include <vector>

using TTreeNode = HTREEITEM;

// A tree view over SysTreeView32. Nodes are the native items; each carries one LPARAM of data.
// Derived trees override the Can*/Change hooks (or set the events) to steer selection, expansion
// and label editing. Nodes do not survive RecreateWnd. The window goes in the base destructor,
// when the derived part is gone: a tree that owns data behind its nodes frees it in its own
// destructor (ClearNodes there fires Delete for every node).
class TTreeView : public TControl {
public:
    explicit TTreeView(TControl* parent);

    TTreeNode AddNode(TTreeNode parent, const std::wstring& text, LPARAM data = 0, TTreeNode after = TVI_LAST);
    void DeleteNode(TTreeNode node);
    void DeleteChildren(TTreeNode node);
    void ClearNodes();
    int NodeCount() const;

    TTreeNode RootNode() const;
    TTreeNode FirstChild(TTreeNode node) const;
    TTreeNode NextSibling(TTreeNode node) const;
    TTreeNode PrevSibling(TTreeNode node) const;
    TTreeNode ParentNode(TTreeNode node) const;
    // The node after this one in display order, expanded or not (for walking the whole tree).
    TTreeNode NextNode(TTreeNode node) const;

    std::wstring NodeText(TTreeNode node) const;
    void SetNodeText(TTreeNode node, const std::wstring& text);
    LPARAM NodeData(TTreeNode node) const;
    void SetNodeData(TTreeNode node, LPARAM data);
    void SetNodeImages(TTreeNode node, int image, int selectedImage);
    // The state image index (0 none); shows the image of that number in the state image list.
    int StateIndex(TTreeNode node) const;
    void SetStateIndex(TTreeNode node, int index);
    bool HasChildren(TTreeNode node) const;
    // Shows an expand button although the node has no children yet.
    void SetHasChildren(TTreeNode node, bool value);

    TTreeNode Selected() const;
    void SetSelected(TTreeNode node);
    void Expand(TTreeNode node, bool recurse = false);
    void Collapse(TTreeNode node);
    bool IsExpanded(TTreeNode node) const;
    void MakeVisible(TTreeNode node);
    RECT NodeRect(TTreeNode node, bool textOnly) const;
    TTreeNode NodeAt(int x, int y) const;
    // TVHT_* flags of the point; the node there, if any.
    UINT HitTest(int x, int y, TTreeNode* node) const;
    void SortChildren(TTreeNode node, PFNTVCOMPARE compare, LPARAM data, bool recurse);
    // Paint updates off and on, nested.
    void BeginUpdate();
    void EndUpdate();

    void SetImages(HIMAGELIST images);
    void SetStateImages(HIMAGELIST images);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool value) { FShowLines = value; UpdateStyle(); }
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool value) { FShowRoot = value; UpdateStyle(); }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool value) { FShowButtons = value; UpdateStyle(); }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value) { FHideSelection = value; UpdateStyle(); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; UpdateStyle(); }
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value) { FHotTrack = value; UpdateStyle(); }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }

    std::function<void(TTreeNode node, bool& allow)> OnChanging;
    std::function<void(TTreeNode node)> OnChange;
    std::function<void(TTreeNode node, bool& allow)> OnExpanding;
    std::function<void(TTreeNode node)> OnExpanded;
    std::function<void(TTreeNode node, bool& allow)> OnCollapsing;
    std::function<void(TTreeNode node)> OnCollapsed;
    std::function<void(TTreeNode node, bool& allow)> OnEditing;
    std::function<void(TTreeNode node, std::wstring& text)> OnEdited;
    std::function<void(TTreeNode node, LPARAM data)> OnDeletion;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Hooks of the notifications; the defaults fire the events.
    virtual bool CanChange(TTreeNode node);
    virtual void Change(TTreeNode node);
    virtual bool CanExpand(TTreeNode node);
    virtual void DoExpanded(TTreeNode node);
    virtual bool CanCollapse(TTreeNode node);
    virtual void DoCollapsed(TTreeNode node);
    virtual bool CanEdit(TTreeNode node);
    // text is the new label; the edit is taken when the hook leaves it non-empty.
    virtual void Edit(TTreeNode node, std::wstring& text);
    // The label edit ended without a text (Esc).
    virtual void EditCancelled(TTreeNode) {}
    virtual void Delete(TTreeNode node, LPARAM data);

private:
    DWORD TreeStyle() const;
    void UpdateStyle();
    void MakeToolTips();
    HIMAGELIST FImages = nullptr;
    bool FToolTipsMade = false;
    HIMAGELIST FStateImages = nullptr;
    bool FShowLines = true, FShowRoot = true, FShowButtons = true, FHideSelection = true, FReadOnly = false,
         FHotTrack = false, FRightClickSelect = false;
    int FUpdateCount = 0;
};

// ---------------------------------------------------------------- date and time picker

enum class TDateTimeKind { dtkDate, dtkTime };

// A date or a time over SysDateTimePick32, as local wall-clock fields.
class TDateTimePicker : public TControl {
public:
    explicit TDateTimePicker(TControl* parent);
    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind kind);
    // The picker's value, read from the window while it exists.
    SYSTEMTIME Value() const;
    void SetValue(const SYSTEMTIME& value);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    TDateTimeKind FKind = TDateTimeKind::dtkDate;
    SYSTEMTIME FValue{};
};

// ---------------------------------------------------------------- spin edit

// A number edit with up and down arrows (msctls_updown32 beside it) within a range. Typed text is
// not kept to the range: Value reads what stands in the edit.
class TSpinEdit : public TEdit {
public:
    explicit TSpinEdit(TControl* parent);
    int MinValue() const { return FMin; }
    int MaxValue() const { return FMax; }
    void SetRange(int minValue, int maxValue);
    // How far one click of an arrow moves the number.
    int Increment() const { return FIncrement; }
    void SetIncrement(int step);
    // 0 when the text is not a number.
    int Value() const;
    void SetValue(int value);
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    void PlaceArrows();
    HWND FArrows = nullptr;
    int FMin = 0, FMax = 100;
    int FIncrement = 1;
};

// ---------------------------------------------------------------- page control

class TPageControl;

// One page of a page control: a plain container shown while its tab is selected. Its caption is
// the tab's text.
class TTabSheet : public TControl {
public:
    explicit TTabSheet(TPageControl* pageControl);
    ~TTabSheet() override;
    void SetCaption(const std::wstring& text) override;
    TPageControl* PageControl() const { return FPageControl; }
    int PageIndex() const;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl;
};

// Tabs over SysTabControl32 with one sheet per tab; only the sheet of the selected tab is shown,
// filling the tabs' display area (TCM_ADJUSTRECT). The sheets stand beside the native tab strip,
// above it, not in it: so the dialog keys reach the tabs as one tab stop and the sheets' controls
// as the next ones. The keyboard is the native control's (arrows on the tabs),
// plus Ctrl+Tab and Ctrl+Shift+Tab while the focus is inside, and Alt with a tab's underlined
// letter anywhere on the form.
class TPageControl : public TControl {
public:
    explicit TPageControl(TControl* parent);
    ~TPageControl() override;
    // The native tab strip under the sheets (null before the window is made).
    HWND TabsHandle() const { return FTabs; }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Page(int index) const;
    // -1 while there is no page.
    int ActivePageIndex() const { return FActive; }
    TTabSheet* ActivePage() const { return Page(FActive); }
    // Shows that page; OnChange is not fired (it tells of changes the user makes).
    void SetActivePageIndex(int index);
    void SetActivePage(TTabSheet* page) { SetActivePageIndex(page ? page->PageIndex() : -1); }
    // The next (or previous) page, round; fires OnChange.
    void SelectNextPage(bool forward);
    // The user chose another page.
    TNotifyEvent OnChange;

    bool DialogKey(const MSG& msg) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void AdjustClientRect(RECT& rect) override;
    void FontChanged() override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PageCaptionChanged(TTabSheet* page);
    void InsertTabs();
    void ShowActive();
    // Changes the page as the user asked; true when it changed.
    bool UserSelect(int index);
    void PlaceTabs();
    std::vector<TTabSheet*> FPages;
    int FActive = -1;
    HWND FTabs = nullptr;
};

// ---------------------------------------------------------------- track bar

// A slider over msctls_trackbar32. Position stays within 0..Max; OnChange fires on every change,
// by the user or by SetMax/SetPosition.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TControl* parent);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Changed(int position);
    int FMax = 10, FPosition = 0;
};
