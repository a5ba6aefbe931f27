// Edits one folder pair of the basket: its two paths as entered (they may hold environment
// variables) and whether it is compared with its subfolders. The pair changes only when the
// window closes with OK; a pair that another item of the basket holds already is refused.
//
//   form_EditPair->Setup(pair);
//   if (form_EditPair->ShowModal() == mrOk) ... the pair's derived paths are made again ...
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "dialogs/ZANT_unit_PathHints.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

class TBasket;
struct TDirPairItem;

class Tform_EditPair : public TForm {
public:
    Tform_EditPair();

    // The basket the pair belongs to and the paths typed before, newest first; set by the
    // application at start.
    const TBasket* Basket = nullptr;
    std::vector<std::wstring>* LeftHistory = nullptr;
    std::vector<std::wstring>* RightHistory = nullptr;
    int32_t HistoryCount = 20;

    void Setup(TDirPairItem* pair);
    // What the labels of the actual paths show, and their hints (empty: none).
    std::wstring HintOf(const TControl& control) const { return FHints.HintOf(control); }
    // Puts the variable after the focused combo's text (nothing while neither has the focus).
    void InsertVariable(const std::wstring& variable);
    void LoadTexts();

    TLabel lblDirPathL{this};
    TComboBox cmbPathL{this, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowseL{this};
    TLabel lblDirPathR{this};
    TComboBox cmbPathR{this, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowseR{this};
    TImage imgSub{this};
    TCheckBox chkCompareSub{this};
    TGroupBox gbxVariables{this};
    TLinkLabel lblVar_Userprofile{&gbxVariables};
    TLinkLabel lblVar_Username{&gbxVariables};
    TBKMBtnEx btnVariables{&gbxVariables};
    TGroupBox gbxActualPaths{this};
    TLabel lblInfLeft{&gbxActualPaths};
    TLabel lblLeft{&gbxActualPaths};
    TLabel lblInfRight{&gbxActualPaths};
    TLabel lblRight{&gbxActualPaths};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;
    void DoHide() override;

private:
    void Layout();
    void UpdateActualPaths();
    void UpdateOkButton();
    void UpdateSubImage();
    void Browse(TComboBox& combo);
    void FillCombo(TComboBox& combo, const std::vector<std::wstring>* history, const std::wstring& text);
    void FormCloseQuery(bool& canClose);
    static void AddToHistory(std::vector<std::wstring>* history, const std::wstring& text, int32_t count);

    TDirPairItem* FPair = nullptr;
    TPathHints FHints;
};

extern TFormRef<Tform_EditPair> form_EditPair;
// Made once at start, in its place of the program's creation order.
Tform_EditPair* CreateForm_EditPair();
