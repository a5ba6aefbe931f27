// The favourites of the main window: the favourites menu of a side and the favourites part of the
// trees' menu, built anew each time they open from the favourites and the trees' current folders;
// adding the current folder or pair, removing the current one, opening one in the trees, and the
// organiser. Building a menu marks each favourite current or not and notes its item's place, and
// the commands find their favourite by these two.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_OrganizeFavorites.h"
#include "dialogs/ZANT_form_SetFolder.h"

#include <initializer_list>

namespace {

// Positions in the image list the menu items draw from, handed to SetImageIndex; reordering that
// list means changing these too.
constexpr int kAddFavoriteImage = 35;
constexpr int kOptionsImage = 23;

// Finds the item by address, not by caption, so two favourites with the same title stay apart. The
// result counts positions in the same parent as the MenuIndex noted while the menu was filled, so
// the two can be compared directly. An item without a parent gives -1, which matches no noted
// place.
int IndexInParent(const TMenuItem& item) {
    const TMenuItem* parent = item.Parent();
    if (!parent) return -1;
    for (int i = 0; i < parent->Count(); ++i)
        if (&parent->Item(i) == &item) return i;
    return -1;
}

// A path as the favourites keep it: a network folder by the parsing name of its shell item, with
// an item list made again from that name; any other folder as the tree gives it.
void FavoriteFolderOf(const TBKMTree& tree, std::wstring& path, TPidl& pidl) {
    path = tree.GetSelectedPath();
    LPCITEMIDLIST own = tree.GetSelectedPidl();
    pidl = DuplicatePidl(own);
    // rfind with start 0 can only match at the very beginning, so this is a prefix test:
    // \\server\share passes, C:\Data does not. Without an item list of the selected folder even a
    // network path stays as the tree gave it.
    if (own && path.rfind(L"\\\\", 0) == 0) {
        path = PidlDisplayName(own, true);
        // Made from the path just replaced, so the stored name and item list describe the folder
        // in the same form; this takes the place of the duplicate made above.
        pidl = PathToPidl(path);
    }
}

}  // namespace

void Tform_Main::WireFavorites() {
    FavoritesPopup.OnPopup = [this] { FavoritesPopupPopup(); };
    pupTree.OnPopup = [this] { pupTreePopup(); };
    // The lambda copies the pointer b, because it runs long after the loop variable is gone.
    for (TBKMSpeedBtn* b : {&spbFavoritesL, &spbFavoritesR})
        b->OnClick = [this, b] {
            // The button is drawn by its panel: its own corner, not the panel window's.
            ShowFavoritesMenu(static_cast<int>(b->Tag), b->ClientToScreenPoint(POINT{0, b->Height()}));
        };
    // The element type is spelled out so that pointers to different control classes can share one
    // list.
    for (TControl* c : std::initializer_list<TControl*>{&pnlLeftPath, &lblLeftPath, &pnlRightPath, &lblRightPath})
        c->OnDblClick = [this] { actFavoritesExecute(); };
}

// Opens the menu at the top left corner of the active tree's client area, or at the screen origin
// when there is no active tree.
void Tform_Main::actFavoritesExecute() {
    TBKMTree* tree = ActiveTree();
    POINT at{0, 0};
    if (tree) ClientToScreen(tree->Handle(), &at);
    ShowFavoritesMenu(LeftSideActive ? 0 : 1, at);
}

void Tform_Main::ShowFavoritesMenu(int side, POINT at) {
    // Must be set before Popup, since the handler that fills the menu reads it to choose the tree.
    // It keeps its value after the menu closes, and the click handlers read it again to know the
    // side.
    FavoritesPopupTag = side;
    FavoritesPopup.Popup(Handle(), at.x, at.y);
}

void Tform_Main::FavoritesPopupPopup() {
    TMenuItem& items = FavoritesPopup.Items();
    items.Clear();
    TBKMTree* tree = FavoritesPopupTag == 0 ? TreeViewL : TreeViewR;
    // Target and top level are the same menu here, so favourites and commands end up in one list.
    // The right path goes before the left one.
    FillFavoritesMenu(items, items, TreeViewR->GetSelectedPath(), TreeViewL->GetSelectedPath(), tree->GetSelectedPath());
}

// Favourites, separators and the organiser item go into target, the add and remove commands into
// topLevel. Each run overwrites IsCurrent and MenuIndex in the favourites themselves, so these
// describe the menu filled last. The three paths have the same type and the right one comes first;
// the compiler will not notice a swap.
void Tform_Main::FillFavoritesMenu(TMenuItem& target, TMenuItem& topLevel, const std::wstring& rightPath,
                                   const std::wstring& leftPath, const std::wstring& currentPath) {
    // Both sides of each comparison are put in upper case, so C:\Data and c:\data count as the
    // same folder.
    const std::wstring current = UpperCopy(currentPath), left = UpperCopy(leftPath), right = UpperCopy(rightPath);
    bool singleCurrent = false, pairCurrent = false;
    auto addFavorite = [&](TFavorItem& favorite, bool isCurrent, void (Tform_Main::*open)(const TMenuItem&)) {
        TMenuItem& item = target.Add();
        item.SetCaption(favorite.Title);
        item.SetChecked(isCurrent);
        // The current favourite is checked and gets no click handler, as its folder is already
        // showing. The lambda refers to the item itself, so the item must stay at its address
        // while the menu exists.
        if (!isCurrent) item.OnClick = [this, &item, open] { (this->*open)(item); };
        favorite.IsCurrent = isCurrent;
        favorite.MenuIndex = target.Count() - 1;
    };
    for (TFavorItem& f : FavoritesList->Singles) {
        const bool isCurrent = UpperCopy(f.Path) == current;
        singleCurrent = singleCurrent || isCurrent;
        addFavorite(f, isCurrent, &Tform_Main::DirFavoritesClick);
    }
    if (!FavoritesList->Singles.empty()) target.AddLine();
    for (TFavorItem& f : FavoritesList->Pairs) {
        // Both sides must match in place: a pair stored as A and B is not current while the trees
        // show B and A.
        const bool isCurrent = UpperCopy(f.Path) == left && UpperCopy(f.RightPath) == right;
        pairCurrent = pairCurrent || isCurrent;
        addFavorite(f, isCurrent, &Tform_Main::DirFavoritesPairClick);
    }
    if (!FavoritesList->Pairs.empty()) target.AddLine();

    // Removing the current favourite when there is one, else adding the current folder (pair).
    auto addCommand = [&](bool current, TLang remove, void (Tform_Main::*removeClick)(), TLang add,
                          void (Tform_Main::*addClick)()) {
        TMenuItem& item = topLevel.Add();
        item.SetCaption(Lang(current ? remove : add));
        if (!current) item.SetImageIndex(kAddFavoriteImage);
        // The choice is made while the menu is built and stored in the item, so a click does what
        // its caption says.
        auto click = current ? removeClick : addClick;
        item.OnClick = [this, click] { (this->*click)(); };
    };
    // The two commands are decided separately: with a known folder on this side but an unknown
    // pair, the menu offers to remove the folder and to add the pair.
    addCommand(singleCurrent, TLang::MNU_RemoveFromFavorites, &Tform_Main::RemoveFromFavoritesClick,
               TLang::MNU_AddToFavorites, &Tform_Main::AddToFavoritesClick);
    addCommand(pairCurrent, TLang::MNU_RemovePairFromFavorites, &Tform_Main::RemovePairFromFavoritesClick,
               TLang::MNU_AddPairToFavorites, &Tform_Main::AddPairToFavoritesClick);
    if (!FavoritesList->Singles.empty() || !FavoritesList->Pairs.empty()) {
        TMenuItem& organize = target.Add();
        organize.SetCaption(Lang(TLang::MNU_OrganizeFavorites));
        organize.OnClick = [this] { ChangeFavoritesClick(); };
    }
}

void Tform_Main::pupTreePopup() {
    TBKMTree* active = ActiveTree();
    if (active) active->RememberSelection();
    UpdateActions();
    TMenuItem& items = pupTree.Items();
    items.Clear();
    for (TAction* a : {actSingleClick, actAutoExpand, actSynchronizePath, actCollapse}) items.Add(*a);
    items.AddLine();
    for (TAction* a : {actCreateDir, actDeleteDir, actRenameDir}) items.Add(*a);
    items.AddLine();
    for (TAction* a : {actExplore, actProperties, actRefresh}) items.Add(*a);
    items.AddLine();
    // This menu does not open through ShowFavoritesMenu, so the side for the favourites' click
    // handlers is set here.
    FavoritesPopupTag = LeftSideActive ? 0 : 1;
    const std::wstring activePath = active ? active->GetSelectedPath() : std::wstring();
    if (FavoritesList->Singles.empty() && FavoritesList->Pairs.empty()) {
        // No submenu without favourites: only the add items are offered.
        TMenuItem none;
        // The local item dies with this block. That is harmless because with both lists empty the
        // loops, separators and organiser item add nothing to target, and the commands go to
        // items.
        FillFavoritesMenu(none, items, TreeViewR->GetSelectedPath(), TreeViewL->GetSelectedPath(), activePath);
    } else {
        TMenuItem& favorites = items.Add();
        favorites.SetCaption(Lang(TLang::FavoritesCaption));
        favorites.Name = L"mnuTreeFavorites";
        // MenuIndex now counts within the submenu, which is also the parent IndexInParent searches
        // on a click.
        FillFavoritesMenu(favorites, items, TreeViewR->GetSelectedPath(), TreeViewL->GetSelectedPath(), activePath);
    }
    items.AddLine();
    items.Add(*actChangeTreeFont);
    TMenuItem& options = items.Add();
    options.SetCaption(Lang(TLang::MNU_Options));
    options.SetHint(Lang(TLang::MNU_Hint_Options));
    options.Tag = 2;
    options.SetImageIndex(kOptionsImage);
    options.SetShortCut(ShortCut('O', scCtrl));
    options.OnClick = [this] { actOptions->Execute(); };
    items.Add(*act_tlbTrees);
    items.Add(*actShowTreePath);
}

// Fills the dialog from both trees; the callers then show it through form_SetFolder, so this has
// to run first.
void Tform_Main::PrepareSetFolderDialog(bool titleMode, bool singleFolder, bool leftSide) {
    Tform_SetFolder& f = *CreateForm_SetFolder();
    f.TitleMode = titleMode;
    f.SingleFolder = singleFolder;
    f.SiblingAllowed = ActiveTree()->CanDeleteSelected();
    f.LeftCaption = TreeViewL->NodeText(TreeViewL->Selected());
    f.LeftPath = TreeViewL->GetSelectedPath();
    f.LeftPidl = TreeViewL->GetSelectedPidl();
    f.RightCaption = TreeViewR->NodeText(TreeViewR->Selected());
    f.RightPath = TreeViewR->GetSelectedPath();
    f.RightPidl = TreeViewR->GetSelectedPidl();
    // The leftSide argument counts only for a single folder; for a pair the active side is used.
    f.LeftSideActive = singleFolder ? leftSide : LeftSideActive;
    f.History = &NewDirHistory;
    f.HistoryCount = HistoryCount;
}

void Tform_Main::AddToFavoritesClick() {
    const bool left = FavoritesPopupTag == 0;
    PrepareSetFolderDialog(true, true, left);
    if (form_SetFolder->ShowModal() != mrOk) return;
    std::wstring path;
    TPidl pidl;
    // Only the title comes from the dialog; the folder is read from the tree after the dialog is
    // confirmed. Cancelling has returned before this and adds nothing.
    FavoriteFolderOf(*(left ? TreeViewL : TreeViewR), path, pidl);
    FavoritesList->AddSingle(TrimText(form_SetFolder->edtName.Text()), path, pidl.Get());
}

void Tform_Main::AddPairToFavoritesClick() {
    PrepareSetFolderDialog(true, false, LeftSideActive);
    if (form_SetFolder->ShowModal() != mrOk) return;
    std::wstring leftPath, rightPath;
    TPidl leftPidl, rightPidl;
    FavoriteFolderOf(*TreeViewL, leftPath, leftPidl);
    FavoriteFolderOf(*TreeViewR, rightPath, rightPidl);
    FavoritesList->AddPair(TrimText(form_SetFolder->edtName.Text()), leftPath, rightPath, leftPidl.Get(),
                           rightPidl.Get());
}

// No favourite is passed along: the one to remove is known by the mark set when the menu was
// filled, and the menu offers this command only if a favourite was marked.
void Tform_Main::RemoveFromFavoritesClick() { FavoritesList->RemoveCurrentSingle(); }

void Tform_Main::RemovePairFromFavoritesClick() { FavoritesList->RemoveCurrentPair(); }

void Tform_Main::ChangeFavoritesClick() {
    Tform_OrganizeFavorites& f = *CreateForm_OrganizeFavorites();
    // The organiser gets pointers to the window's own list and settings, so it works on these
    // directly and the window keeps ownership.
    f.Favorites = FavoritesList.get();
    f.CheckContainer = &FavoritesCheckContainer;
    f.ShowModal();
}

void Tform_Main::DirFavoritesClick(const TMenuItem& item) {
    const int index = IndexInParent(item);
    for (const TFavorItem& f : FavoritesList->Singles)
        if (f.MenuIndex == index) {
            const uint8_t saved = LeftSideActive;
            // Switched for the moment so that ActiveTree gives the tree the menu was opened for,
            // which may not be the active one. The old value is put back before returning, so
            // opening a favourite does not change the active side.
            LeftSideActive = FavoritesPopupTag == 0;
            ActiveTree()->SelectPath(f.Path, f.Pidl.Get());
            LeftSideActive = saved;
            return;
        }
}

// Both trees are addressed by name, so the active side and FavoritesPopupTag play no part. An
// index that matches no pair leaves both trees alone.
void Tform_Main::DirFavoritesPairClick(const TMenuItem& item) {
    const int index = IndexInParent(item);
    for (const TFavorItem& f : FavoritesList->Pairs)
        if (f.MenuIndex == index) {
            // A side that shows its folder already keeps its tree as it is.
            if (TreeViewL->GetSelectedPath() != f.Path) TreeViewL->SelectPath(f.Path, f.Pidl.Get());
            // Unlike the check mark in the menu, this comparison is case-sensitive, so a path
            // differing only in case is selected again.
            if (TreeViewR->GetSelectedPath() != f.RightPath) TreeViewR->SelectPath(f.RightPath, f.RightPidl.Get());
            return;
        }
}
