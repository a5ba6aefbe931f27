// The settings of a standalone removal of empty folders: the main folder with its history, the
// options, and include and exclude lines below the main folder picked from a folder tree. Works
// on a copy of the settings and writes them back only on Start.
//
//   form_RemoveEmpty->History = &RemoveEmptyHistory;
//   form_RemoveEmpty->Setup(*RemoveEmpty);
//   if (form_RemoveEmpty->ShowModal() == mrOk) ... show the removal progress window
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "engine/ZANT_class_RemoveEmpty.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Tform_RemoveEmpty : public TForm {
public:
    Tform_RemoveEmpty();

    // The caller's history of main folders (not owned); the main folder typed joins it on Start.
    std::vector<std::wstring>* History = nullptr;
    int32_t HistoryCount = 20;
    // Lets the user tick folders below base in a tree: in the full paths to show ticked, out the
    // chosen ones; false on Cancel. Null: the folder-picking tree window.
    std::function<bool(std::vector<std::wstring>& paths, const std::wstring& base, const std::wstring& title)>
        PickFolders;

    // Keeps the target and edits a copy of it.
    void Setup(TRemoveEmpty& settings);
    bool ValidateMainFolder();
    // Replaces the memo's lines by a choice in the folder tree.
    void PickFromTree(TMemo& memo, const std::wstring& title);
    void LoadTexts();
    // The edited copy.
    const TRemoveEmpty& Copy() const { return FCopy; }

    TGroupBox gbxMainFolder{this};
    TComboBox cmbMainFolder{&gbxMainFolder, TComboBoxStyle::csDropDown};
    TBKMBtnEx btnBrowse{&gbxMainFolder};
    TCheckBox chkSubfolders{&gbxMainFolder};
    TCheckBox chkAllowHidden{&gbxMainFolder};
    TCheckBox chkAllowSystem{&gbxMainFolder};
    TCheckBox chkRemoveLog{&gbxMainFolder};
    TGroupBox gbxInclude{this};
    TMemo memInclude{&gbxInclude};
    TBKMBtnEx btnTreeInclude{&gbxInclude};
    TBKMBtnEx btnIncludeClear{&gbxInclude};
    TGroupBox gbxExclude{this};
    TMemo memExclude{&gbxExclude};
    TBKMBtnEx btnTreeExclude{&gbxExclude};
    TBKMBtnEx btnExcludeClear{&gbxExclude};
    TPanel pnlButtons{this};
    TBKMBtnEx btnStart{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
    bool CloseWithStart();
    void UpdateClearButtons();
    static std::vector<std::wstring> MemoLines(const TMemo& memo);
    static void SetMemoLines(TMemo& memo, const std::vector<std::wstring>& lines);

    TRemoveEmpty* FTarget = nullptr;
    TRemoveEmpty FCopy;
};

extern TFormRef<Tform_RemoveEmpty> form_RemoveEmpty;
// Made once at start, in its place of the program's creation order.
Tform_RemoveEmpty* CreateForm_RemoveEmpty();
