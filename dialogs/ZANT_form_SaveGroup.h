// Asks for the name under which the basket is saved as a group of folder pairs (SaveMode 2), or
// for a group's new name (SaveMode 1; the caller puts the current name into edtGroupName). The
// program tells it the groups' captions and the basket's size. Saving over an existing group
// asks first; a refusal keeps the dialog open.
//
//   form_SaveGroup->SaveMode = 2;
//   if (form_SaveGroup->ShowModal() == mrOk) ... GroupIndex (-1: a new group), edtGroupName ...
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Tform_SaveGroup : public TForm {
public:
    Tform_SaveGroup();

    // 2 save the basket as a group, 1 rename a group.
    int32_t SaveMode = 2;
    // After closing: the index of the group chosen in the list, -1 for none (a new group).
    int32_t GroupIndex = -1;
    // The captions of the groups in their order, and the number of the basket's pairs.
    std::function<std::vector<std::wstring>()> GroupCaptions;
    std::function<int32_t()> BasketCount;
    void LoadTexts();

    TPanel pnlTop{this};
    TLabel lblInfo{&pnlTop};
    TPanel pnlControls{this};
    TEdit edtGroupName{&pnlControls};
    TBKMListBox lbxGroups{&pnlControls};
    TPanel pnlBottom{this};
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;
    void DoHide() override;

private:
    void Layout();
    void edtGroupNameChange();
    void lbxGroupsClick();
    int FindGroup(const std::wstring& name) const;
    // Saving over the group chosen in the list: true when the person agrees (or none is chosen).
    bool ReplaceConfirmed();
};

extern TFormRef<Tform_SaveGroup> form_SaveGroup;
// Made once at start, in its place of the program's creation order.
Tform_SaveGroup* CreateForm_SaveGroup();
