// Asks for the title of a new favourite folder or folder pair (title mode), or for the name of a
// new folder to be made in a tree beside or below its current folder (folder mode). The caller
// fills the inputs, shows the window and reads edtName, cmbPath and the radio buttons after mrOk.
// In folder mode a name the file system cannot take, or one that exists already, keeps the window
// open; an accepted name joins the history.
//
//   form_SetFolder->TitleMode = 1; form_SetFolder->SingleFolder = 0; ... LeftPath, RightPath ...
//   if (form_SetFolder->ShowModal() == mrOk) AddPair(TrimText(form_SetFolder->edtName.Text()), ...);
#pragma once

#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

class Tform_SetFolder : public TForm {
public:
    Tform_SetFolder();

    // ---- inputs
    uint8_t TitleMode = 1;       // 1 a favourite's title, 0 a new folder's name
    uint8_t SingleFolder = 1;    // 1 one folder, 0 a folder pair
    uint8_t LeftSideActive = 1;  // one folder: the left tree's (1) or the right tree's (0)
    uint8_t SiblingAllowed = 1;  // a folder may be made beside the current one (it is no drive root)
    // The trees' selected node texts, current paths and item lists (not owned).
    std::wstring LeftCaption, LeftPath, RightCaption, RightPath;
    LPCITEMIDLIST LeftPidl = nullptr;
    LPCITEMIDLIST RightPidl = nullptr;
    // The history of new folder names (not owned); null: none is kept.
    std::vector<std::wstring>* History = nullptr;
    int32_t HistoryCount = 30;

    // ---- outputs
    // The folder the new folder goes in or beside; of a pair the left folder, SecondBaseFolder the right.
    std::wstring BaseFolder;
    std::wstring SecondBaseFolder;

    void LoadTexts();
    // The folder a new folder of this name would be: beside or below BaseFolder.
    std::wstring NewFolderPath(const std::wstring& name) const;

    TPanel pnlInputBox{this};
    TGroupBox gbxPath{&pnlInputBox};
    TEdit edtName{&gbxPath};
    TComboBox cmbPath{&gbxPath, TComboBoxStyle::csDropDown};
    TPanel pnlChooseDirLevel{this};
    TGroupBox gbxPlacedDir{&pnlChooseDirLevel};
    TRadioButton rbtSibling{&gbxPlacedDir};
    TRadioButton rbtChildren{&gbxPlacedDir};
    TPanel pnlFirstDir{this};
    TImage imgFirstDirIcon{&pnlFirstDir};
    TLabel lblFirstCurDir{&pnlFirstDir};
    TLabel lblFirstCurrentPath{&pnlFirstDir};
    TPanel pnlSecondDir{this};
    TImage imgSecondDirIcon{&pnlSecondDir};
    TLabel lblSecondCurDir{&pnlSecondDir};
    TLabel lblSecondCurrentPath{&pnlSecondDir};
    TPanel pnlButton{this};
    TBKMBtnEx btnOk{&pnlButton};
    TBKMBtnEx btnCancel{&pnlButton};
    TBKMBtnEx btnHelp{&pnlButton};

protected:
    void DoShow() override;

private:
    void Layout();
    void ShowFolder(TLabel& label, TImage& image, TIconHandle& icon, const std::wstring& path, LPCITEMIDLIST pidl);
    void LoadHistory();
    bool AcceptFolderName();
    // OK is there for a title only once it has more than blanks.
    void UpdateOkButton();
    void Refuse(const std::wstring& text);

    TIconHandle FFirstIcon, FSecondIcon;
};

extern TFormRef<Tform_SetFolder> form_SetFolder;
// Made once at start, in its place of the program's creation order.
Tform_SetFolder* CreateForm_SetFolder();
