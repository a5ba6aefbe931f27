// The favourites organiser: renames, deletes and reorders the favourite folders and folder pairs.
// It works on a copy of the favourites and gives it back only on OK; which lists it shows is a
// settings word of its own.
//
//   form_OrganizeFavorites->Favorites = FavoritesList.get();
//   form_OrganizeFavorites->CheckContainer = &FavoritesCheckContainer;
//   form_OrganizeFavorites->ShowModal();
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "engine/ZANT_class_RemoveEmpty.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>

// A sunken panel whose text stands at its left, for a path.
class TPathPanel : public TPanel {
public:
    explicit TPathPanel(TControl* parent);

protected:
    void Paint(HDC dc) override;
};

class Tform_OrganizeFavorites : public TForm {
public:
    Tform_OrganizeFavorites();

    // The favourites edited (not owned); given back on OK. Null: an empty store of the window's own.
    TFavorites* Favorites = nullptr;
    // Which lists are shown: 0 singles, 0x01 pairs, 0x02 both (not owned). Null: the window's own.
    int32_t* CheckContainer = nullptr;
    // Asks for a new title; true on OK. Null: the title dialog.
    std::function<bool(const std::wstring& prompt, std::wstring& title)> AskTitle;

    void LoadTexts();
    // The working copy the lists show.
    TFavorites& Working() { return FWorking; }
    bool SingleListActive() const { return FSingleListActive; }
    // What a list shows for an item: a blank and the title.
    std::wstring ItemText(bool single, int index) const;
    // A drop of the dragged item of source on item `index` of target: whether it is taken, and
    // taking it (the two favourites change places).
    bool CanDrop(const TBKMListBox& target, const TBKMListBox& source, int index) const;
    void DropOn(TBKMListBox& target, int index);

    TPanel pnlSingleControl{this};
    TPanel pnlSingleCaption{&pnlSingleControl};
    TBKMListBox lbxSingle{&pnlSingleControl};
    TPanel pnlPairControl{this};
    TPanel pnlPairCaption{&pnlPairControl};
    TBKMListBox lbxDouble{&pnlPairControl};
    TPanel pnlFirstPath{this};
    TLabel lblPath{&pnlFirstPath};
    TPathPanel pnlEditPath{&pnlFirstPath};
    TPanel pnlPairPath{this};
    TLabel lblSecondPath{&pnlPairPath};
    TPathPanel pnlEditSecondPath{&pnlPairPath};
    TPanel pnlItemButtons{this};
    TBKMBtnEx btnUpItem{&pnlItemButtons};
    TBKMBtnEx btnDownItem{&pnlItemButtons};
    TBKMBtnEx btnDeleteItem{&pnlItemButtons};
    TBKMBtnEx btnChangeTitle{&pnlItemButtons};
    TGroupBox gbxShowFavorites{&pnlItemButtons};
    TRadioButton rbtSingle{&gbxShowFavorites};
    TRadioButton rbtPair{&gbxShowFavorites};
    TRadioButton rbtSingleAndPair{&gbxShowFavorites};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
    void ShowListsClick();
    void ListFocused(TBKMListBox& list);
    void UpdatePaths();
    void UpdateButtons();
    TBKMListBox& ActiveList() { return FSingleListActive ? lbxSingle : lbxDouble; }
    std::vector<TFavorItem>& ActiveItems() { return FSingleListActive ? FWorking.Singles : FWorking.Pairs; }
    void FillList(TBKMListBox& list, int count);
    void MoveItem(int step);
    void DeleteItem();
    void ChangeTitle();
    void DrawItem(TBKMListBox& list, bool single, int index, HDC dc, const RECT& rect, UINT state);
    void Wheel(TBKMListBox& list, bool down, bool& handled);
    std::wstring ShownPath(TPathPanel& panel, const std::wstring& path);

    TFavorites FWorking;
    TFavorites FOwnFavorites;
    int32_t FOwnCheckContainer = 0;
    bool FSingleListActive = true;
    TBKMListBox* FDragSource = nullptr;
    int FDragIndex = -1;
};

extern TFormRef<Tform_OrganizeFavorites> form_OrganizeFavorites;
// Made once at start, in its place of the program's creation order.
Tform_OrganizeFavorites* CreateForm_OrganizeFavorites();
