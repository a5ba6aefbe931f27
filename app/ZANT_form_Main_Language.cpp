// The main window's texts from the language table: menus and the menu bar, the actions, the
// panels, and the disk-usage frame's texts. The language applier calls these on every change.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"

namespace {

// Every item of the tree with that name: the same item may stand in several clones.
void SetNamedCaptions(TMenuItem& root, const std::wstring& name, const std::wstring& caption) {
    // Depth first through the whole tree: a match does not end the search, so later items and the
    // matched item's own children are visited too. A name that stands nowhere changes nothing, and
    // an empty menu ends the recursion.
    for (int i = 0; i < root.Count(); ++i) {
        TMenuItem& item = root.Item(i);
        if (item.Name == name) item.SetCaption(caption);
        SetNamedCaptions(item, name, caption);
    }
}

}  // namespace

// Order matters here: the action texts are loaded midway, because the lines after them copy
// captions and hints out of actions.
void Tform_Main::LoadTexts() {
    // The top menus and the menu bar's buttons that show them.
    struct TTop {
        const wchar_t* Name;
        TLang Entry;
    };
    // The order of these entries is the order of the menu bar's buttons: entry i names button i,
    // so a button added or moved there needs the same change here.
    const TTop tops[] = {{L"mnuFile", TLang::mnu_File},       {L"mnuNetwork", TLang::mnu_Network},
                         {L"mnuView", TLang::mnu_View},       {L"mnuFileOperations", TLang::mnu_FileOperations},
                         {L"mnuMark", TLang::mnu_Mark},       {L"mnuShow", TLang::mnu_Show},
                         {L"mnuBasket", TLang::mnu_Basket},   {L"mnuHelp", TLang::mnu_Help}};
    std::vector<TToolButton> bar;
    // The buttons are copied, given their captions in the copy and handed back in one call.
    for (int i = 0; i < tbMenu.ButtonCount(); ++i) bar.push_back(tbMenu.Button(i));
    for (size_t i = 0; i < std::size(tops); ++i) {
        SetNamedCaptions(pupMainMenu.Items(), tops[i].Name, Lang(tops[i].Entry));
        // With fewer buttons than entries the surplus entries still rename their menus and only
        // skip the bar.
        if (i < bar.size()) bar[i].Caption = Lang(tops[i].Entry);
    }
    tbMenu.SetButtons(std::move(bar));

    // Has to come before the uses of actChangeTreeFont's caption and actFavorites' hint further
    // down, or those would copy the words of the previous language.
    LoadActionTexts();

    // Items of their own, not bound to an action.
    struct TNamed {
        TPopupMenu* Menu;
        const wchar_t* Name;
        TLang Entry;
    };
    // Each row searches one menu only, so a name used in two menus, such as mnuToolbarsP, needs a
    // row for each.
    for (const TNamed& n : std::initializer_list<TNamed>{
             {&pupNetwork, L"mnuAddNetworkDrive", TLang::mnu_AddDrive},
             {&pupNetwork, L"mnuDisconnectNetworkDrives", TLang::mnu_DisconnectDrive},
             {&pupView, L"mnuToolbars", TLang::mnu_Toolbars},
             {&pupCompare, L"mnuToolbarsP", TLang::mnu_Toolbars},
             {&pupToolCustomize, L"mnuToolbarsP", TLang::mnu_Toolbars},
             {&pupCompare, L"mnuOpenfile", TLang::mnu_Openfile},
             {&pupToolCustomize, L"mnuTool_Hide", TLang::v118_Tool_Hide},
             {&pupToolCustomize, L"mnuTool_ShowCaptions", TLang::v118_Tool_ShowCaptions},
             {&pupToolCustomize, L"mnuTool_Customize", TLang::v118_Tool_Customize},
         })
        SetNamedCaptions(n.Menu->Items(), n.Name, Lang(n.Entry));
    SetNamedCaptions(pupDirIcon.Items(), L"mnuTreeChangeFont", actChangeTreeFont->Caption());
    const TLang sorting[] = {TLang::v113_mnuByFullPathAsc, TLang::v113_mnuByFullPathDes, TLang::v113_mnuByDirNameAsc,
                             TLang::v113_mnuByDirNameDes};
    TMenuItem& sorts = pupBasketSorting.Items();
    // The Tag picks the text, counted from 1: Tag 3 takes sorting[2], the ascending order by
    // folder name. Items with a Tag outside 1 to 4 keep their captions, and the check also keeps
    // the index inside the array.
    for (int i = 0; i < sorts.Count(); ++i)
        if (sorts.Item(i).Tag >= 1 && sorts.Item(i).Tag <= 4) sorts.Item(i).SetCaption(Lang(sorting[sorts.Item(i).Tag - 1]));

    // Panels.
    SetBasketCaption(L" " + Lang(TLang::mnu_ShowBasket));
    // Writes into the language table itself, so whoever reads FavoritesCaption afterwards gets the
    // words of the favourites action.
    Lang(TLang::FavoritesCaption) = Lang(TLang::act_Favorites);
    for (TBKMSpeedBtn* b : {&spbFavoritesL, &spbFavoritesR}) b->SetHint(actFavorites->Hint());
    // The memory figure takes the new words at the next tick.
    LastUsageText.clear();
}

// ---- the disk-usage frame

void TfrmPie::LoadTexts() {
    struct TText {
        TAction* Action;
        TLang Entry;
    };
    // Caption and hint first get the same text; the two actions with a hint of their own,
    // actPieColors and actOptions, have it replaced after the loop.
    for (const TText& t : std::initializer_list<TText>{
             {actShowsSize, TLang::act_ShowsSize},
             {actShowsPercent, TLang::act_ShowsPercent},
             {actCutNames, TLang::act_CutNames},
             {actLimDirs, TLang::act_LimDirs},
             {actLimFiles, TLang::act_LimFiles},
             {actShowsDirs, TLang::act_ShowsDirs},
             {actShowsFiles, TLang::act_ShowsFiles},
             {actShowsDirsAndFiles, TLang::act_ShowsDirsAndFiles},
             {actShowOnPie, TLang::mnu_ShowOnPie},
             {act3DPie, TLang::act_3DPie},
             {actPieToolbar, TLang::act_PieToolbar},
             {actSwapPanels, TLang::v113_actSwapPanels},
             {actPieColorDir, TLang::act_PieColorDir},
             {actPieColorDirHidden, TLang::act_PieColorDirHidden},
             {actPieColorFiles, TLang::act_PieColorFiles},
             {actPieColorFilesHidden, TLang::act_PieColorFilesHidden},
             {actPieColorFree, TLang::act_PieColorFree},
             {actPieColors, TLang::mnu_PieColors},
             {actProperties, TLang::act_Properties},
             {actExplore, TLang::v119_actExplore},
             {actOptions, TLang::MNU_Options},
         }) {
        t.Action->SetCaption(Lang(t.Entry));
        t.Action->SetHint(Lang(t.Entry));
    }
    // Must stay below the loop, which would otherwise overwrite this hint with the caption.
    actPieColors->SetHint(Lang(TLang::btn_PieColors));
    SetNamedCaptions(PieTreePopup.Items(), L"mnuPieSettings", Lang(TLang::mnu_PieSettings));
    actOptions->SetHint(Lang(TLang::MNU_Hint_Options));
    // Reads the caption that the loop has just set, so both menus show the new language's word.
    for (TPopupMenu* m : {&PiePopup, &PieTreePopup}) SetNamedCaptions(m->Items(), L"mnuPieOptions", actOptions->Caption());
    // The button both starts and stops a scan, so a language change during a scan has to keep the
    // stop text.
    btnGoPie.SetCaption(Lang(FScanning ? TLang::cap_btnStopPie : TLang::cap_btnGoPie));
    // The buttons take the new captions and widths.
    BuildToolBar();
}
