// The group of predefined filters that both filter editors show: a tool bar of six actions (save,
// set, delete, change title, up, down) over a list of the filters' names. The list reorders
// itself (the buttons, or dragging one entry onto another); what saving, setting, deleting and
// renaming mean is the editor's.
//
//   presets.Count = [&] { return int(list.size()); };
//   presets.Name = [&](int i) { return list[i]->Name; };
//   presets.Exchange = [&](int a, int b) { std::swap(list[a], list[b]); };
//   presets.actSave->OnExecute = ...;   // and actSet, actDelete, actTitle
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Actions.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

#include <functional>
#include <string>

class TPresetList {
public:
    // The group, the bar and the list become children of parent.
    explicit TPresetList(TControl* parent, UINT firstCommandId);

    std::function<int()> Count;
    std::function<std::wstring(int)> Name;
    std::function<void(int, int)> Exchange;
    // Whether Save may run (the folder editor needs patterns to save); null: always.
    std::function<bool()> CanSave;

    // Shows Count() entries with `selected` chosen (-1: none, beyond the end: the last) and
    // updates the actions.
    void Refresh(int selected);
    int Selected() const { return lbxPresets.ItemIndex(); }
    // The selection after the selected entry was removed: the same place, or the new last one.
    void AfterDelete();
    // Moves the selected entry one place up (-1) or down (1); the selection follows it.
    void Move(int step);
    // A drop of the entry `from` on the entry at `to`: refused on itself or outside the entries;
    // taken, the two change places and the target is selected.
    bool Drop(int from, int to);
    void UpdateActions();
    // Images of the tool bar (not owned); captions without.
    void SetImages(HIMAGELIST images);
    void SetItemHeight(int height) { lbxPresets.SetItemHeight(height); }
    // Places the group at (x, y, width, height), the bar on its top and the list below.
    void Layout(int x, int y, int width, int height, const TFont& font);
    // The width the tool bar's buttons need, plus the group's frame.
    int NeededWidth();

    TGroupBox gbxPresets;
    TToolBar tlbPresets;
    TBKMListBox lbxPresets;
    TActionList Actions;
    TAction *actSave, *actSet, *actDelete, *actTitle, *actUp, *actDown;

private:
    void DrawItem(int index, HDC dc, const RECT& rect, UINT state);
    int FDragIndex = -1;
};

// An owner-drawn entry of the filter lists: a blank and the text, vertically centred, in the
// program's selection colours while the list has the focus, else in the inactive caption's.
void DrawFilterListItem(TListBox& list, const std::wstring& text, HDC dc, const RECT& rect, UINT state);
// The height of a text wrapped at words to the width, in the font.
int WrappedTextHeight(const TFont& font, const std::wstring& text, int width);

// A read-only memo of tips whose lines wrap at its width.
class TTipsMemo : public TMemo {
public:
    explicit TTipsMemo(TControl* parent);

protected:
    void CreateParams(TCreateParams& params) override;
};
