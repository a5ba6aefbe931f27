// The file filter editor: include and exclude masks with their histories, the date, size and
// attribute conditions, and the predefined file filters. The controls edit a working copy; the
// bound filter takes it only on OK, and the mask histories then get the texts used. Changes to the
// predefined filters take effect at once, also when the editor is cancelled.
//
//   form_FileFilter->Setup(TableFileFilter.get());
//   if (form_FileFilter->ShowModal() == mrOk) ... the table is filtered again
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_unit_PresetList.h"
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tform_FileFilter : public TForm {
public:
    Tform_FileFilter();

    // The predefined filters and the mask histories (not owned); null: lists of the dialog's own.
    std::vector<std::unique_ptr<TFileFilter>>* DefinedFilters = nullptr;
    std::vector<std::wstring>* IncludeHistory = nullptr;
    std::vector<std::wstring>* ExcludeHistory = nullptr;
    int32_t HistoryCount = 30;
    // The tool bar's images (not owned).
    HIMAGELIST Images = nullptr;

    // Binds the filter (not owned) and shows a copy of it.
    void Setup(TFileFilter* bound);
    const TFileFilter& Working() const { return FWorking; }
    void LoadTexts();
    void FilterToControls();
    void ControlsToFilter();

    TLabel lblUseIncludeFilters{this};
    TComboBox cmbIncludeFilter{this, TComboBoxStyle::csDropDown};
    TCheckBox chkUseExclude{this};
    TComboBox cmbExcludeFilter{this, TComboBoxStyle::csDropDown};
    TCheckBox chkUseDate{this};
    TPanel pnlDateOptions{this};
    TRadioButton rbtFLTRDateOlder{&pnlDateOptions};
    TRadioButton rbtFLTRDateNewer{&pnlDateOptions};
    TRadioButton rbtFLTRDateBetween{&pnlDateOptions};
    TRadioButton rbtFLTRDateOut{&pnlDateOptions};
    TLabel lbldateA{&pnlDateOptions};
    TDateTimePicker dtpDateA{&pnlDateOptions};
    TDateTimePicker dtpTimeA{&pnlDateOptions};
    TBKMBtnEx btnSetZeroA{&pnlDateOptions};
    TBKMBtnEx btnNowA{&pnlDateOptions};
    TLabel lbldateB{&pnlDateOptions};
    TDateTimePicker dtpDateB{&pnlDateOptions};
    TDateTimePicker dtpTimeB{&pnlDateOptions};
    TBKMBtnEx btnSetZeroB{&pnlDateOptions};
    TBKMBtnEx btnNowB{&pnlDateOptions};
    TCheckBox chkUseSize{this};
    TPanel pnlFileSize{this};
    TRadioButton rbtFLTRSizeMore{&pnlFileSize};
    TRadioButton rbtFLTRSizeLess{&pnlFileSize};
    TRadioButton rbtFLTRSizeBetween{&pnlFileSize};
    TRadioButton rbtFLTRSizeOut{&pnlFileSize};
    TLabel lblsizeA{&pnlFileSize};
    TSpinEdit spSizeA{&pnlFileSize};
    TComboBox cmbSizeA{&pnlFileSize};
    TLabel lblsizeB{&pnlFileSize};
    TSpinEdit spSizeB{&pnlFileSize};
    TComboBox cmbSizeB{&pnlFileSize};
    TCheckBox chkUseAttr{this};
    TPanel pnlAttributes{this};
    TCheckBox chkArchive{&pnlAttributes};
    TCheckBox chkReadOnly{&pnlAttributes};
    TCheckBox chkHidden{&pnlAttributes};
    TCheckBox chkSystem{&pnlAttributes};
    TPresetList Predefined{this, 0xA400};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    std::vector<std::unique_ptr<TFileFilter>>& Defined() { return DefinedFilters ? *DefinedFilters : FOwnDefined; }
    void Layout();
    void UpdateDateControls();
    void UpdateSizeControls();
    void UpdateAttrControls();
    void FillHistory(TComboBox& combo, const std::vector<std::wstring>* history, const std::wstring& text);
    void RememberMask(std::vector<std::wstring>* history, const std::wstring& text);
    bool CloseWithOk();
    void SaveFilter();
    void SetFilter();
    void DeleteFilter();
    void RenameFilter();

    TFileFilter* FBound = nullptr;
    TFileFilter FWorking;
    bool FFilling = false;
    std::vector<std::unique_ptr<TFileFilter>> FOwnDefined;
};

extern TFormRef<Tform_FileFilter> form_FileFilter;
// Made once at start, in its place of the program's creation order.
Tform_FileFilter* CreateForm_FileFilter();
