// What the two folder-picking windows share: a shell folder tree whose nodes are ticked with check
// images, each node holding its PIDL and its check state, listed when it opens; the legend, the
// tips and the buttons below it; the walk to a given folder.
//
// Only file-system folders are ever shown, so nothing that is picked names a virtual folder.
#pragma once

#include "base/BKM_unit_Functions.h"
#include "controls/BKM_unit_Buttons.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Check states of a node.
enum : int32_t { csNotSelected = 1, csSelected = 2, csPartly = 4 };

class TFolderCheckForm : public TForm {
public:
    explicit TFolderCheckForm(int helpContext);
    ~TFolderCheckForm() override;

    // Walks the tree to the folder of path, listing and expanding on the way, and selects the
    // node where it stops. True only when that node is the folder itself: a walk that ends on an
    // ancestor (the rest is gone, is a file, or was never listed) answers false.
    bool SelectByPath(const std::wstring& path);

    int32_t NodeState(TTreeNode node) const;
    // A click on the node's check image with the left or the right button.
    virtual void CheckClick(TTreeNode node, bool leftButton) = 0;
    // The full folder path of a node, without trailing backslash.
    std::wstring NodePath(TTreeNode node) const;
    // The node whose folder is path (listed so far); null when none.
    TTreeNode FindNode(const std::wstring& path) const;
    // The file-system layer a folder is opened through before its folders are listed; null: the
    // real calls.
    std::function<TFileSystem&()> FileSystem;

    TPanel pnlBottom{this};
    TGroupBox gbxLegend{&pnlBottom};
    TCheckBox chkNotSelected{&gbxLegend};
    TCheckBox chkSelected{&gbxLegend};
    TGroupBox gbxTips{&pnlBottom};
    TLabel memTips{&gbxTips};  // the tips, read-only and wrapped
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};
    TBKMCheckTree treeSource{this};

protected:
    struct TNodeRecord {
        TPidl Pidl;  // absolute for a root, else relative to the parent
        int32_t State = csNotSelected;
    };
    // What a listed folder shows.
    struct TChildLook {
        std::wstring Text;
        int Image = 0, SelectedImage = 0;
    };
    // Listing: the enumeration flags, what a child folder shows, and its first state.
    virtual SHCONTF ListFlags() const = 0;
    virtual TChildLook ChildLook(IShellFolder* folder, LPCITEMIDLIST item, const std::wstring& path) const = 0;
    virtual int32_t ChildState(int32_t parentState) const = 0;

    TNodeRecord* Record(TTreeNode node) const;
    // A placeholder child without a record marks a node whose folders are not listed yet.
    TTreeNode AddFolderNode(TTreeNode parent, TPidl pidl, const TChildLook& look, bool hasSubfolders, int32_t state);
    // The state and the state image that shows it.
    void SetState(TTreeNode node, int32_t state);
    void SetDescendants(TTreeNode node, int32_t state);
    void SetAncestors(TTreeNode node, int32_t state);
    TPidl AbsolutePidl(TTreeNode node) const;
    // Lists a node whose folders are not listed yet. A folder that cannot be opened is told and
    // keeps its placeholder, so it stays in its place and a later expansion tries again: false.
    bool ListChildren(TTreeNode node);
    // The selected nodes below node (node itself not included), in tree order.
    void CollectSelected(TTreeNode node, std::vector<TTreeNode>& out) const;
    void ClearTree();
    // The check images and the system's small icons; before the tree is filled.
    void PrepareImages();
    // The legend, tips and button texts, and the layout of the bottom panel.
    void ShowTexts(const std::wstring& tipsCaption, const std::wstring& tips);
    void Layout();

    bool FClearing = false;

private:
    void BuildCheckImages();
    // Tells that the folder could not be opened, with the Windows error.
    void TellNotListed(const std::wstring& path, DWORD code);
    std::vector<std::unique_ptr<TNodeRecord>> FRecords;
    HIMAGELIST FCheckImages = nullptr;
    int FHelpContext;
};

// The shell folder of an absolute PIDL (the desktop for the empty one); empty when it cannot be
// bound, with the reason in *result when given.
TComPtr<IShellFolder> BindShellFolder(LPCITEMIDLIST absolute, HRESULT* result = nullptr);
