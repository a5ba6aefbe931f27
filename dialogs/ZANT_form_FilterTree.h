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

#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <shlobj.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Check states of a node.
enum : int32_t { csNotSelected = 1, csSelected = 2, csPartly = 4 };

class Tform_FilterTree : public TForm {
public:
    Tform_FilterTree();
    ~Tform_FilterTree() override;

    // list: the folders to show selected (full paths); it is emptied, and after OK holds the
    // selected folders, without trailing backslash, then the entries that could not be reached.
    void Setup(std::vector<std::wstring>* list, const std::wstring& initialFolder);
    // Walks the tree to the folder of path, listing and expanding on the way, and selects the
    // node where it stops. True only when that node is the folder itself.
    bool SelectByPath(const std::wstring& path);
    // Entries of the last Setup that were not reached.
    const std::vector<std::wstring>& Unreached() const { return FUnreached; }

    int32_t NodeState(TTreeNode node) const;
    // A click on the node's check image with the left or the right button.
    void CheckClick(TTreeNode node, bool leftButton);
    // The full folder path of a node, without trailing backslash.
    std::wstring NodePath(TTreeNode node) const;
    // The node whose folder is path (listed so far); null when none.
    TTreeNode FindNode(const std::wstring& path) const;

    TPanel pnlBottom{this};
    TGroupBox gbxLegend{&pnlBottom};
    TCheckBox chkNotSelected{&gbxLegend};
    TCheckBox chkSelected{&gbxLegend};
    TLabel memTips{&pnlBottom};  // the tips, read-only and wrapped
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};
    TBKMCheckTree treeSource{this};

protected:
    void DoShow() override;

private:
    struct TNodeRecord {
        TPidl Pidl;  // absolute for the root, else relative to the parent
        int32_t State = csNotSelected;
    };
    TNodeRecord* Record(TTreeNode node) const;
    TTreeNode AddFolderNode(TTreeNode parent, TPidl pidl, const std::wstring& text, const std::wstring& path,
                            bool hasSubfolders, int32_t state);
    void SetState(TTreeNode node, int32_t state);
    void SetDescendants(TTreeNode node, int32_t state);
    void SetAncestors(TTreeNode node, int32_t state);
    void SelectOnly(TTreeNode node);
    TPidl AbsolutePidl(TTreeNode node) const;
    void FillRoot(const std::wstring& initialFolder);
    // Lists a node whose folders are not listed yet.
    void ListChildren(TTreeNode node);
    void CollectSelected(TTreeNode node, std::vector<std::wstring>& out) const;
    void ClearTree();
    void BuildCheckImages();
    void Layout();

    std::vector<std::wstring>* FList = nullptr;
    std::vector<std::wstring> FUnreached;
    std::vector<std::unique_ptr<TNodeRecord>> FRecords;
    HIMAGELIST FCheckImages = nullptr;
    bool FClearing = false;
};

extern Tform_FilterTree* form_FilterTree;
// Made once at start, in its place of the program's creation order.
Tform_FilterTree* CreateForm_FilterTree();
