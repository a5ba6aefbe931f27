/*
 * Fills a check tree with the computer's drives and turns the ticked folders into name patterns.
 * Setup binds the filter and builds the drive nodes, and CheckClick changes the ticks. Closing
 * with mrOk collects the names while the nodes still exist; hiding the window then clears the
 * tree.
 */
#include "dialogs/ZANT_form_FolderTree.h"

#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Graphics.h"

#include <cwctype>

TFormRef<Tform_FolderTree> form_FolderTree;

Tform_FolderTree* CreateForm_FolderTree() { return CreateDialogOnce(form_FolderTree); }

namespace {

constexpr int kHelpContext = 50;

// Accepts exactly a letter, a colon and a backslash: "C:\" passes, "C:" and "C:\Temp" do not.
bool IsDriveRoot(const std::wstring& path) {
    return path.size() == 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

}  // namespace

Tform_FolderTree::Tform_FolderTree() : TFolderCheckForm(kHelpContext) {
    // The patterns must be read here, before OnHide empties the tree.
    OnCloseQuery = [this](bool&) {
        if (ModalResult() == mrOk) AddPatterns();
    };
    OnHide = [this] {
        ClearTree();
        // ClearTree has removed the node, so the handle to it must not be kept.
        FDefaultRoot = nullptr;
    };
}

bool Tform_FolderTree::KeepsDrive(bool fileSystem, bool canRename, bool removable, const std::wstring& parsingName) {
    return fileSystem && (canRename || removable || IsDriveRoot(parsingName));
}

int32_t Tform_FolderTree::ChildState(int32_t parentState) const {
    return parentState == csNotSelected || parentState == csSelected ? parentState : csPartly;
}

Tform_FolderTree::TChildLook Tform_FolderTree::ChildLook(IShellFolder* folder, LPCITEMIDLIST item,
                                                         const std::wstring&) const {
    // Every folder shows the Windows folder's icons: one shell look-up for the whole listing.
    static const int closed = GetShellIconIndex(WindowsFolderPath(), nullptr, false, false, false);
    // Both indices are static: they are looked up at the first call and kept while the program
    // runs.
    static const int open = GetShellIconIndex(WindowsFolderPath(), nullptr, true, false, false);
    return {ShellItemName(folder, item, false), closed, open};
}

void Tform_FolderTree::FillDrives() {
    ClearTree();
    FDefaultRoot = nullptr;
    LPITEMIDLIST raw = nullptr;
    // The shell allocates this item list; the TPidl below takes charge of it.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &raw)) || !raw) return;
    TPidl computer(raw);
    TComPtr<IShellFolder> folder = BindShellFolder(computer.Get());
    if (!folder) return;
    TWaitCursor wait;
    TComPtr<IEnumIDList> items;
    // Compared with S_OK rather than tested with SUCCEEDED, as EnumObjects may answer S_FALSE, a
    // success code, without an enumerator.
    if (folder->EnumObjects(Handle(), ListFlags(), items.Out()) == S_OK && items) {
        LPITEMIDLIST child = nullptr;
        while (items->Next(1, &child, nullptr) == S_OK) {
            TPidl item(child);
            const std::wstring path = ShellItemName(folder.Get(), item.Get(), true);
            const bool removable = ShellItemIsRemovable(folder.Get(), item.Get());
            if (!KeepsDrive(ShellItemIsFileSystem(folder.Get(), item.Get()), ShellItemCanRename(folder.Get(), item.Get()),
                            removable, path))
                continue;
            const TChildLook look{ShellItemName(folder.Get(), item.Get(), false),
                                  GetShellIconIndex(path, nullptr, false, false, false),
                                  GetShellIconIndex(path, nullptr, false, false, true)};
            // The enumerated item is relative to the computer folder, so the two are joined into a
            // full one for the node.
            TTreeNode node = AddFolderNode(nullptr, JoinPidls(computer.Get(), item.Get()), look, true, csNotSelected);
            // The first drive kept that is not removable becomes the default; it stays null when
            // there is none.
            if (!FDefaultRoot && !removable) FDefaultRoot = node;
        }
    }
}

void Tform_FolderTree::Setup(TFolderFilter* filter) {
    // Comes before FillDrives, whose nodes carry icon indices.
    PrepareImages();
    FFilter = filter;
    FillDrives();
    if (FDefaultRoot) treeSource.SetSelected(FDefaultRoot);
}

void Tform_FolderTree::CheckClick(TTreeNode node, bool leftButton) {
    TNodeRecord* r = Record(node);
    if (!r) return;
    // A click swaps ticked and not ticked; a partly selected node keeps its state, and a left
    // click hands that state to its descendants.
    const int32_t state = r->State == csNotSelected ? csSelected : r->State == csSelected ? csNotSelected : r->State;
    SetState(node, state);
    if (leftButton) SetDescendants(node, state);
    // The node and its ancestors show their own states again; a mix below a folder does not
    // change the folder's own tick, which alone decides whether its name is added.
    for (TTreeNode n = node; n; n = treeSource.ParentNode(n)) SetState(n, NodeState(n));
}

void Tform_FolderTree::AddPatterns() {
    if (!FFilter) return;
    // The drives are sibling roots, so each one is collected in turn.
    for (TTreeNode root = treeSource.RootNode(); root; root = treeSource.NextSibling(root)) {
        std::vector<TTreeNode> selected;
        CollectSelected(root, selected);
        // Ticking C:\a\obj and D:\b\obj adds "obj" twice; Normalize below reduces that to one.
        // Masks already in the filter stay.
        for (TTreeNode n : selected) FFilter->AddMask(StripPathDelim(FolderDisplayName(NodePath(n))));
    }
    FFilter->Normalize();
}

void Tform_FolderTree::DoShow() {
    SetCaption(Lang(TLang::v115_GetDirNames_Caption));
    ShowTexts(Lang(TLang::v115_GetDirNames_gbxTips), Lang(TLang::v115_GetDirNames_QTip_1) + L"\r\n\r\n" +
                                                         Lang(TLang::v115_GetDirNames_QTip_2) + L"\r\n\r\n" +
                                                         Lang(TLang::v115_GetDirNames_QTip_3));
    TForm::DoShow();
    CenterOnMainMonitor(Handle());
    // Selects the default drive again if nothing is selected once the window is up.
    if (FDefaultRoot && !treeSource.Selected()) treeSource.SetSelected(FDefaultRoot);
    treeSource.SetFocus();
}
