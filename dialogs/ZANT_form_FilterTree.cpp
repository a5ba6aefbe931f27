/*
 * Lets the user tick folders in a tree and hands the ticked paths back through the caller's list.
 * Setup builds the root, ticks the folders the list names and sets aside in FUnreached the entries
 * it can't find, which DoShow then reports. Closing with OK writes the ticks and the unreached
 * entries into the list. Hiding the form clears the tree, so Setup has to run before each showing.
 */
#include "dialogs/ZANT_form_FilterTree.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "ui/ZUI_Dialogs.h"

#include <memory>

TFormRef<Tform_FilterTree> form_FilterTree;

Tform_FilterTree* CreateForm_FilterTree() { return CreateDialogOnce(form_FilterTree); }

namespace {
constexpr int kHelpContext = 20;
}  // namespace

Tform_FilterTree::Tform_FilterTree() : TFolderCheckForm(kHelpContext) {
    // The paths are read here because OnHide clears the nodes they come from. Unreached entries go
    // in after the ticked ones, so the list's former order isn't kept.
    OnCloseQuery = [this](bool&) {
        if (ModalResult() == mrOk && FList) {
            FList->clear();
            // The main folder ticked stands for all of it, as its line in the caller's list does:
            // it is a choice like any folder below it, not one to drop.
            std::vector<TTreeNode> selected;
            if (NodeState(treeSource.RootNode()) == csSelected) selected.push_back(treeSource.RootNode());
            CollectSelected(treeSource.RootNode(), selected);
            for (TTreeNode n : selected) FList->push_back(NodePath(n));
            FList->insert(FList->end(), FUnreached.begin(), FUnreached.end());
        }
    };
    OnHide = [this] { ClearTree(); };
    // In the language in use when it is made, which may be after the language was chosen.
    LoadTexts();
}

// Works from the path alone. FillRoot makes the root's look itself, with the whole path as its
// text.
Tform_FilterTree::TChildLook Tform_FilterTree::ChildLook(IShellFolder*, LPCITEMIDLIST, const std::wstring& path) const {
    // The name as it is stored on disk.
    return {ExtractLastPart(path), GetShellIconIndex(path, nullptr, false, false, false),
            GetShellIconIndex(path, nullptr, false, false, true)};
}

// Keeps the rule that a ticked folder has no other tick above or below it, so the list never names
// a folder and its subfolder at once through this path.
void Tform_FilterTree::SelectOnly(TTreeNode node) {
    SetState(node, csSelected);
    SetDescendants(node, csNotSelected);
    SetAncestors(node, csNotSelected);
}

// The buttons differ only on a ticked folder: left clears it, right hands the tick to its
// children. On an unticked one both call SelectOnly.
void Tform_FilterTree::CheckClick(TTreeNode node, bool leftButton) {
    TNodeRecord* r = Record(node);
    if (!r) return;
    if (leftButton) {
        if (r->State == csNotSelected) SelectOnly(node);
        else if (r->State == csSelected) SetState(node, csNotSelected);
        return;
    }
    if (r->State == csNotSelected) {
        SelectOnly(node);
    } else if (r->State == csSelected) {
        // The selection moves down to the folders directly inside.
        SetState(node, csNotSelected);
        // The parent was cleared first, so no tick ends up inside another. Without child nodes the
        // folder simply ends up unticked.
        for (TTreeNode c = treeSource.FirstChild(node); c; c = treeSource.NextSibling(c)) SetState(c, csSelected);
    }
}

void Tform_FilterTree::FillRoot(const std::wstring& initialFolder) {
    ClearTree();
    TPidl pidl = PathToPidl(initialFolder);
    if (!pidl) {
        ShowMessageBox(Handle(), L"wrong initial path", Caption(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The parent folder tells whether the root has folders below it.
    TPidl parentPidl = DuplicatePidl(pidl.Get());
    RemoveLastPidlItem(parentPidl.Get());
    TComPtr<IShellFolder> parent = BindShellFolder(parentPidl.Get());
    TPidl last = PidlItemAt(pidl.Get(), PidlItemCount(pidl.Get()) - 1);
    // Stays true when the parent can't be bound, so the root still counts as having subfolders.
    bool subfolders = true;
    if (parent && last)
        subfolders = ShellItemIsFileSysAncestor(parent.Get(), last.Get()) && ShellItemHasSubfolders(parent.Get(), last.Get());
    const TChildLook look{initialFolder, GetShellIconIndex(initialFolder, nullptr, false, false, false),
                          GetShellIconIndex(initialFolder, nullptr, false, false, true)};
    AddFolderNode(nullptr, std::move(pidl), look, subfolders, csNotSelected);
}

void Tform_FilterTree::Setup(std::vector<std::wstring>* list, const std::wstring& initialFolder) {
    PrepareImages();
    FList = list;
    FUnreached.clear();
    FillRoot(initialFolder);
    if (list) {
        for (const std::wstring& entry : *list) {
            if (SelectByPath(entry)) {
                // The node SelectByPath found is the tree's selected one. A repeated entry is
                // already ticked and skipped. For X\sub followed by X, the second call clears the
                // first tick and only X remains.
                if (NodeState(treeSource.Selected()) != csSelected) SelectOnly(treeSource.Selected());
            } else {
                FUnreached.push_back(entry);
            }
        }
        // The entries now live on as ticks or in FUnreached; OnCloseQuery fills the list again on
        // OK.
        list->clear();
    }
}

void Tform_FilterTree::LoadTexts() {
    ShowTexts(L"Tips", L"Click right mouse button on the image to select/deselect all of subdirectories and files of a "
              L"directory.\r\n\r\nClick left mouse button on the image to select/deselect a single directory or "
              L"file only.");
}

void Tform_FilterTree::DoShow() {
    LoadTexts();
    TForm::DoShow();
    CenterOnMainMonitor(Handle());
    if (TTreeNode root = treeSource.RootNode()) {
        treeSource.Expand(root);
        // Falls back to the root only when Setup left no node selected.
        if (!treeSource.Selected()) treeSource.SetSelected(root);
    }
    treeSource.SetFocus();
    // FUnreached is only read here, since OnCloseQuery still needs it.
    if (!FUnreached.empty()) {
        std::wstring text = FormatLang(Lang(TLang::s_FoldersNotFoundBelow), {NodePath(treeSource.RootNode())}) + L"\r\n";
        for (const std::wstring& u : FUnreached) text += L"\r\n" + u;
        text += L"\r\n\r\n" + Lang(TLang::s_FoldersNotFoundKept);
        ShowMessageBox(Handle(), text, Lang(TLang::s_FoldersNotFound), MB_OK | MB_ICONWARNING);
    }
}
