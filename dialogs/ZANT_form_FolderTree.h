// The folder tree that turns ticked folders into folder exclude patterns: the computer's drives,
// each folder ticked with the left button together with its listed subfolders, or alone with the
// right button. After OK the names of the ticked folders below the drives (not their paths, and
// never a drive itself) are patterns of the filter, each once.
//
// The drives are the file-system items of the computer folder that are drives (a root such as
// "C:\") or that the shell marks as renamable or removable: some shells mark no fixed drive
// renamable, and a drive must not vanish from the tree for that.
//
//   form_FolderTree->Setup(&filter);
//   if (form_FolderTree->ShowModal() == mrOk) ... filter holds the added patterns
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "dialogs/ZANT_unit_FolderCheckTree.h"

#include <cstdint>
#include <string>

class Tform_FolderTree : public TFolderCheckForm {
public:
    Tform_FolderTree();

    // Binds the filter (not owned), fills the drives and selects the first fixed one.
    void Setup(TFolderFilter* filter);
    // Whether a computer-folder item is shown as a drive: part of the file system, and renamable,
    // removable or the root of a drive.
    static bool KeepsDrive(bool fileSystem, bool canRename, bool removable, const std::wstring& parsingName);

    void CheckClick(TTreeNode node, bool leftButton) override;

protected:
    void DoShow() override;
    SHCONTF ListFlags() const override { return SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN; }
    TChildLook ChildLook(IShellFolder* folder, LPCITEMIDLIST item, const std::wstring& path) const override;
    // A child takes its parent's tick; anything but ticked or not ticked stays partly selected.
    int32_t ChildState(int32_t parentState) const override;

private:
    void FillDrives();
    void AddPatterns();

    TFolderFilter* FFilter = nullptr;
    TTreeNode FDefaultRoot = nullptr;
};

extern TFormRef<Tform_FolderTree> form_FolderTree;
// Made once at start, in its place of the program's creation order.
Tform_FolderTree* CreateForm_FolderTree();
