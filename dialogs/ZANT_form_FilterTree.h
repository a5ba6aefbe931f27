// The folder tree that picks folders below one folder by ticking check images: the remove-empty
// dialog's include and exclude lists are chosen with it. A selected folder never lies inside
// another selected folder.
//
// A folder of the list given to Setup that the tree cannot reach (gone, not a folder, outside the
// root) is reported when the window shows and given back unchanged after OK: it is neither
// widened to the ancestor the walk got to nor dropped.
//
//   form_FilterTree->SetCaption(title);
//   form_FilterTree->Setup(&paths, mainFolder);
//   if (form_FilterTree->ShowModal() == mrOk) ... paths holds the chosen folders
#pragma once

#include "dialogs/ZANT_unit_FolderCheckTree.h"

#include <cstdint>
#include <string>
#include <vector>

class Tform_FilterTree : public TFolderCheckForm {
public:
    Tform_FilterTree();

    // list: the folders to show selected (full paths); it is emptied, and after OK holds the
    // selected folders (the initial folder itself when it is ticked), without trailing backslash,
    // then the entries that could not be reached.
    void Setup(std::vector<std::wstring>* list, const std::wstring& initialFolder);
    // Entries of the last Setup that were not reached.
    const std::vector<std::wstring>& Unreached() const { return FUnreached; }

    void CheckClick(TTreeNode node, bool leftButton) override;
    // The legend, the buttons and the tips.
    void LoadTexts();

protected:
    void DoShow() override;
    SHCONTF ListFlags() const override { return SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN; }
    TChildLook ChildLook(IShellFolder* folder, LPCITEMIDLIST item, const std::wstring& path) const override;
    int32_t ChildState(int32_t) const override { return csNotSelected; }

private:
    void SelectOnly(TTreeNode node);
    void FillRoot(const std::wstring& initialFolder);

    std::vector<std::wstring>* FList = nullptr;
    std::vector<std::wstring> FUnreached;
};

extern TFormRef<Tform_FilterTree> form_FilterTree;
// Made once at start, in its place of the program's creation order.
Tform_FilterTree* CreateForm_FilterTree();
