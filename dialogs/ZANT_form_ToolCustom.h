// The toolbar customiser: which commands one of the main window's toolbars shows, in which order,
// with separators, and whether its buttons show text labels. It edits the toolbar's model
// directly, so every change is on the toolbar at once and there is nothing to cancel.
//
//   form_ToolCustom->Setup(*ToolTable, helpContext);
//   form_ToolCustom->ShowModal();
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Tool.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <commctrl.h>

#include <functional>

class Tform_ToolCustom : public TForm {
public:
    Tform_ToolCustom();

    // The toolbars' image list in use (small or large); null: no icons.
    std::function<HIMAGELIST()> ToolImages;

    void Setup(TTool& tool, int helpContext);
    void LoadTexts();
    TTool* Tool() const { return FTool; }

    // The commands, as the buttons and the lists' double clicks give them.
    void AddClick();
    void RemoveClick();
    void MoveClick(int step);
    void ResetClick();
    // A drop on item `index` of lbxCurrent from that list or from lbxAvailable: whether it is
    // taken, and taking it.
    bool CanDropOnCurrent(const TBKMListBox& source, int index) const;
    void DropOnCurrent(const TBKMListBox& source, int index);

    TLabel lblAvailable{this};
    TBKMListBox lbxAvailable{this};
    TLabel lblCurrent{this};
    TBKMListBox lbxCurrent{this};
    TBKMBtnEx btnAdd{this};
    TBKMBtnEx btnRemove{this};
    TBKMBtnEx btnClose{this};
    TBKMBtnEx btnReset{this};
    TBKMBtnEx btnMoveUp{this};
    TBKMBtnEx btnMoveDown{this};
    TBKMBtnEx btnHelp{this};
    TCheckBox chkTextLabels{this};

private:
    void ArrangeControls();
    void RefreshCounts();
    void ApplyChange();
    void UpdateMoveButtons();
    void DrawItem(TBKMListBox& list, int index, HDC dc, const RECT& rect, UINT state);

    TTool* FTool = nullptr;
    HIMAGELIST FImages = nullptr;
    int FIconSize = 0;
    int FTextHeight = 0;
    TBKMListBox* FDragSource = nullptr;
    int FDragIndex = -1;
    bool FSettingUp = false;
};

extern TFormRef<Tform_ToolCustom> form_ToolCustom;
// Made once at start, in its place of the program's creation order.
Tform_ToolCustom* CreateForm_ToolCustom();
