// Saves a file or folder filter as a predefined one, or renames a predefined one. Saving under a
// name that exists (in any letter case) asks before it overwrites that filter; renaming refuses
// every name that exists, the filter's own included, by a disabled OK.
//
//   form_SaveFilter->FileFilters = &DefinedFileFilters;
//   form_SaveFilter->Setup(sfSaveFile, &working, nullptr, left, width, top, height);
//   if (form_SaveFilter->ShowModal() == mrOk) ... the list holds the filter
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TSaveFilterMode : int32_t { sfSaveFile = 0, sfRenameFile = 1, sfSaveFolder = 2, sfRenameFolder = 3 };

class Tform_SaveFilter : public TForm {
public:
    Tform_SaveFilter();

    // The predefined lists (not owned); a null list is an empty one of the dialog's own.
    std::vector<std::unique_ptr<TFileFilter>>* FileFilters = nullptr;
    std::vector<std::unique_ptr<TFolderFilter>>* FolderFilters = nullptr;

    // fileFilter serves modes 0 and 1, folderFilter modes 2 and 3; the window is centred on the
    // caller's rectangle.
    void Setup(TSaveFilterMode mode, TFileFilter* fileFilter, TFolderFilter* folderFilter, int left, int width,
               int top, int height);
    TSaveFilterMode Mode() const { return FMode; }
    void LoadTexts();

    TLabel lblInfo{this};
    TEdit edtFilterName{this};
    TLabel lblList{this};
    TBKMListBox lbxFilters{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    bool Saving() const { return FMode == sfSaveFile || FMode == sfSaveFolder; }
    bool FileMode() const { return FMode == sfSaveFile || FMode == sfRenameFile; }
    int ListCount() const;
    std::wstring ListName(int index) const;
    void Layout();
    void edtFilterNameChange();
    bool CloseWithOk();

    TSaveFilterMode FMode = sfSaveFile;
    TFileFilter* FFileFilter = nullptr;
    TFolderFilter* FFolderFilter = nullptr;
    RECT FCaller{};
    std::vector<std::unique_ptr<TFileFilter>> FOwnFiles;
    std::vector<std::unique_ptr<TFolderFilter>> FOwnFolders;
};

extern TFormRef<Tform_SaveFilter> form_SaveFilter;
// Made once at start, in its place of the program's creation order.
Tform_SaveFilter* CreateForm_SaveFilter();
