// The folder exclude patterns of the next comparison: typed, picked in a folder tree or set from
// a predefined folder filter. The editor works on a copy; the caller's list takes it only on OK.
// Changes to the predefined folder filters take effect at once, also when the editor is cancelled.
//
//   form_FolderFilters->Setup(&DirPatternList, proposedName);
//   form_FolderFilters->ShowModal();
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_unit_PresetList.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

// Whether a typed text can be added as a pattern: not blank, and no path characters.
bool IsFolderPattern(const std::wstring& text);

class Tform_FolderFilters : public TForm {
public:
    Tform_FolderFilters();

    // The predefined folder filters (not owned); null: a list of the dialog's own.
    std::vector<std::unique_ptr<TFolderFilter>>* DefinedFilters = nullptr;
    // The tool bar's images (not owned).
    HIMAGELIST Images = nullptr;
    // The text of the shortcut that opens the pattern viewer, for the tips.
    std::wstring ViewShortCutText;

    // Binds the list (not owned), shows a copy of its patterns and proposes `initial` to add.
    void Setup(std::vector<std::wstring>* patterns, const std::wstring& initial);
    const TFolderFilter& Working() const { return FWorking; }
    void LoadTexts();
    // The tips, lines joined by CR LF.
    std::wstring TipsText() const;

    TLabel lblIntro{this};
    TEdit edtDirPattern{this};
    TBKMBtnEx btnAdd{this};
    TLabel lblList{this};
    TBKMListBox lbxPatterns{this};
    TBKMBtnEx btnGetFromTree{this};
    TBKMBtnEx btnDelete{this};
    TBKMBtnEx btnClear{this};
    TTipsMemo memTips{this};
    TPresetList Predefined{this, 0xA500};
    TPanel pnlBottom{this};
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;
    bool PreTranslate(MSG& msg) override;

private:
    std::vector<std::unique_ptr<TFolderFilter>>& Defined() { return DefinedFilters ? *DefinedFilters : FOwnDefined; }
    void Layout();
    void edtDirPatternChange();
    void UpdateButtons();
    void RefreshPatterns(int selected);
    void AddPattern();
    void AddFromTree();
    void DeletePattern();
    void ClearPatterns();
    void CloseWithOk();
    void SaveFilter();
    void SetFilter();
    void DeleteFilter();
    void RenameFilter();

    std::vector<std::wstring>* FPatterns = nullptr;
    TFolderFilter FWorking;
    std::vector<std::unique_ptr<TFolderFilter>> FOwnDefined;
};

extern TFormRef<Tform_FolderFilters> form_FolderFilters;
// Made once at start, in its place of the program's creation order.
Tform_FolderFilters* CreateForm_FolderFilters();
