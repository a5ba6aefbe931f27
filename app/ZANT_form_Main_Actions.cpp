// The main window's action list, built from ZANT_form_Main_Actions.inc, and what is built from
// the actions: the menus, the menu bar, the view buttons and the accelerators.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"

#include <optional>

namespace {

// One row of the action table. The ZANT_ACTION macro fills it by position, so the fields must stay
// in the order of the macro's initialiser: name, key, hint, caption, shortcut, image, help,
// handler, rule, member.
struct TActionRow {
    const wchar_t* Name;
    // Empty when the action has no language entry; LoadActionTexts then leaves the caption at the
    // row's literal text.
    std::optional<TLang> CaptionKey;
    std::optional<TLang> HintKey;
    const wchar_t* Caption;
    TShortCut Key;
    int Image;
    int HelpContext;
    // Null for an action that does nothing by itself. Such an action gets no OnExecute and stays
    // disabled, whatever its rule says.
    void (Tform_Main::*Handler)();
    // Asked by UpdateActions with the current state; null means that having a handler is enough.
    TEnableRule Rule;
    // The form's pointer for this action. CreateActions sets it, and all later code reaches the
    // action through it.
    TAction* Tform_Main::*Member;
};

// The table is a function-local static, built on the first call and shared by CreateActions,
// UpdateActions and LoadActionTexts. The rows hold pointers to members, not objects, so they don't
// depend on a particular form.
const std::vector<TActionRow>& ActionRows() {
    using enum TLang;
    // For rows of the .inc file without a language entry. Together with the using enum above, it
    // lets the rows name their entries without a TLang:: prefix.
    constexpr std::nullopt_t NOKEY = std::nullopt;
    // Name and member come from the same macro argument, so they can't drift apart: a row named
    // actExit yields L"actExit" and &Tform_Main::actExit. A row whose action isn't declared in the
    // form doesn't compile. The helper macros are undefined after the include and so don't reach
    // the rest of the file.
    static const std::vector<TActionRow> rows = {
#define SC(key, shift) ShortCut(static_cast<WORD>(key), static_cast<TShortCut>(shift))
#define NONE nullptr
#define H(h) &Tform_Main::h
#define ZANT_ACTION(name, key, hint, caption, shortcut, image, help, handler, rule) \
    {L## #name, key, hint, caption, shortcut, image, help, handler, rule, &Tform_Main::name},
#include "app/ZANT_form_Main_Actions.inc"
#undef ZANT_ACTION
#undef H
#undef NONE
#undef SC
    };
    return rows;
}

}  // namespace

// Makes one action per row and stores its address in the form's member. It must run before
// BuildMenus, BuildViewButtons and UpdateActions, which dereference those members without a check.
void Tform_Main::CreateActions() {
    for (const TActionRow& row : ActionRows()) {
        TAction& a = ActionList.Add(row.Name);
        a.SetCaption(row.Caption);
        a.SetShortCut(row.Key);
        a.SetImageIndex(row.Image);
        a.SetHelpContext(row.HelpContext);
        if (row.Handler) {
            // The closure takes its own copy of the member pointer and calls it on this form, so
            // the action must not be executed once the form is gone.
            auto handler = row.Handler;
            a.OnExecute = [this, handler] { (this->*handler)(); };
        }
        // Only a first value: the rule isn't asked here. It stands until UpdateActions runs with
        // StartingUp off.
        a.SetEnabled(row.Handler != nullptr);
        // The member keeps the address of the list's own object, so the action must stay where it
        // is in memory for as long as the form uses it.
        this->*row.Member = &a;
    }
    // The texts of the language in use now, before any button or menu item shows them: when the
    // language is applied at start, nothing has to change.
    LoadActionTexts();
}

// The enabled state of an action: it has a handler and its rule (if any) allows it.
void Tform_Main::UpdateActions() {
    // During start the actions keep the state CreateActions gave them.
    if (StartingUp) return;
    TrackActiveSide();
    // Taken once, so that all rules and UpdateControlStates judge the same state.
    TMainActionState state = ActionState();
    const auto& rows = ActionRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        TAction* a = this->*rows[i].Member;
        // A row with a handler and no rule is enabled. A row without a handler is disabled, and
        // its rule isn't even called.
        a->SetEnabled(rows[i].Handler && (!rows[i].Rule || rows[i].Rule(state)));
    }
    UpdateControlStates(state);
    // The disk-usage view's properties and explore are offered where the window's are not.
    if (frmPie) frmPie->FollowMainActions(actProperties->Enabled(), actExplore->Enabled());
    // The "open with" programs start on the table's cursor row, as the file commands act on it.
    for (int i = 0; i < OpenWithActions.Count(); ++i) OpenWithActions.Action(i).SetEnabled(actCopyTo->Enabled());
    // ---- commands
    UpdateSortChecks();
}

void Tform_Main::actExitExecute() { Close(); }

// ---- options and language
// An action's hint is its own hint entry, else its caption entry. Actions without an entry keep
// the rows' texts.
void Tform_Main::LoadActionTexts() {
    // Works on existing actions only, so it can be repeated for another language. A row with a
    // caption entry alone shows that text as caption and hint; a row with a hint entry alone keeps
    // its literal caption; a row with neither is left untouched.
    for (const TActionRow& row : ActionRows()) {
        TAction* a = this->*row.Member;
        if (row.CaptionKey) a->SetCaption(Lang(*row.CaptionKey));
        if (row.HintKey) a->SetHint(Lang(*row.HintKey));
        else if (row.CaptionKey) a->SetHint(Lang(*row.CaptionKey));
    }
}

// ---------------------------------------------------------------- menus

void Tform_Main::BuildMenus() {
    // The actions must exist and have their texts by now. An action may stand in several menus, as
    // actExit does in the file and tray menus; these items share the one TAction and thus its
    // handler. Items added without an action get their text here, and LoadActionTexts doesn't
    // renew it.
    TMenuItem& file = pupFile.Items();
    file.Add(*actCompare);
    file.Add(*actSubDirs);
    file.Add(*actContentComparison);
    file.AddLine();
    file.Add(*actCreateDir);
    file.Add(*actDeleteDir);
    file.Add(*actRenameDir);
    file.Add(*actRemoveEmpty);
    file.AddLine();
    file.Add(*actExplore);
    file.Add(*actProperties);
    file.Add(*actComparisonReport);
    file.AddLine();
    file.Add(*actExit);

    TMenuItem& network = pupNetwork.Items();
    TMenuItem& add = network.Add();
    add.SetCaption(Lang(TLang::mnu_AddDrive));
    add.Name = L"mnuAddNetworkDrive";
    // Handle() is read at the click, not when the menu is built, so the dialog's owner is the
    // window as it is then. The result is dropped: cancelling and connecting are treated alike
    // here.
    add.OnClick = [this] { WNetConnectionDialog(Handle(), RESOURCETYPE_DISK); };
    TMenuItem& disconnect = network.Add();
    disconnect.SetCaption(Lang(TLang::mnu_DisconnectDrive));
    disconnect.Name = L"mnuDisconnectNetworkDrives";
    disconnect.OnClick = [this] { WNetDisconnectDialog(Handle(), RESOURCETYPE_DISK); };

    // The tool bar list, shared by the view menu and the table's popup.
    TMenuItem& bars = pupCustomizeToolbars.Items();
    for (TAction* a : {act_tlbViews, act_tlbTrees, act_tlbTable, act_tlbBasket, act_tlbVisibilityFilter}) bars.Add(*a);

    TMenuItem& view = pupView.Items();
    view.Add(*actShowTrees);
    view.Add(*actShowCompare);
    view.Add(*actShowTreesCompare);
    view.Add(*actDiskPie);
    // The address is kept in the form so that this item can be reached after the build; it must
    // not be removed from the menu while the pointer is in use.
    mnuToolbars = &view.Add();
    mnuToolbars->SetCaption(Lang(TLang::mnu_Toolbars));
    mnuToolbars->Name = L"mnuToolbars";
    view.AddLine();
    view.Add(*actDirectoryBasket);
    mnuNavigatorItem = &view.Add(*actNavigator);
    view.Add(*actNavigatorTree);
    view.Add(*actShowFilesPath);
    view.Add(*actShowTreePath);
    view.Add(*actFavorites);
    // Add returns the new item, and adding to that item makes a submenu. Its radio items form
    // three sets parted by lines: four sort keys, two directions and two sides.
    TMenuItem& sorting = view.Add(*actSortingFiles);
    for (TAction* a : {actByName, actByExtension, actBySize, actByDate}) sorting.Add(*a).SetRadioItem(true);
    sorting.AddLine();
    sorting.Add(*actAscending).SetRadioItem(true);
    sorting.Add(*actDescending).SetRadioItem(true);
    sorting.AddLine();
    sorting.Add(*actSortLeft).SetRadioItem(true);
    sorting.Add(*actSortRight).SetRadioItem(true);
    view.AddLine();
    view.Add(*actRefresh);
    view.Add(*actRefreshTable);
    view.AddLine();
    view.Add(*actLogViewer);
    view.Add(*actEnvironmentVars);
    view.Add(*actInfo);
    view.Add(*actOptions);
    view.AddLine();
    view.Add(*actChangeLang);

    TMenuItem& ops = pupFileOperations.Items();
    ops.Add(*actSynchronize);
    ops.Add(*actCopyTo);
    ops.Add(*actDelete);
    ops.Add(*actChangeAttributes);
    TMenuItem& openWith = ops.Add(*actOpenWithMenu);
    // Differs by its last letter from mnuOpenWith in the table's popup, which carries the same
    // action, so the two items can be told apart by name.
    openWith.Name = L"mnuOpenWithm";
    ops.AddLine();
    ops.Add(*actApplyFilter);
    ops.Add(*actSetDirPatterns);
    ops.Add(*actViewDirPatterns);

    TMenuItem& mark = pupMark.Items();
    for (TAction* a : {actSetMarkFromLeft, actSetMarkFromRight, actSetNewerToOlder, actSetOlderToNewer,
                       actSetAllMarksDefault, actReverseMarks, actClearMarks})
        mark.Add(*a);
    mark.AddLine();
    mark.Add(*actSelectAll);

    TMenuItem& show = pupShow.Items();
    for (TAction* a : {actFromLeft, actEqual, actFromRight, actSingles, actDuplicates}) show.Add(*a);

    TMenuItem& basket = pupBasket.Items();
    for (TAction* a : {actAddPair, actAddPairSubdirs, actEditBasketPair, actSwitchSubdirsSet, actDeletePair,
                       actClearBasket})
        basket.Add(*a);
    basket.AddLine();
    basket.Add(*actCompareBasket);
    basket.Add(*actGotoBasketPair);
    basket.Add(*actRefreshBasket);
    basket.AddLine();
    for (TAction* a : {actSaveGroup, actRenameGroup, actDeleteGroup, actCopyGroupContents, actShowGroups})
        basket.Add(*a);

    TMenuItem& help = pupHelp.Items();
    help.Add(*actHlpContents);
    help.Add(*actHlpTutorial);
    TMenuItem& started = help.Add(*actHlpGettingStarted);
    for (TAction* a : {actHlpTutorial1, actHlpTutorial2, actHlpTutorial3, actHlpTutorial4, actHlpTutorial5,
                       actHlpTutorial6, actHlpTutorial7, actHlpTutorial8, actHlpTutorial9})
        started.Add(*a);
    help.AddLine();
    help.Add(*actOrder_CheckForUpdate);
    help.Add(*actHomepage);
    help.Add(*actFeedback);
    help.AddLine();
    help.Add(*actAbout);

    // The table's popup: the commands on files and marks, the sorting, the tool bars.
    TMenuItem& compare = pupCompare.Items();
    // Has no action behind it, so the loop over the rows in UpdateActions doesn't touch it.
    TMenuItem& open = compare.Add();
    open.SetCaption(Lang(TLang::mnu_Openfile));
    open.SetShortCut(ShortCut(VK_RETURN, 0));
    open.Name = L"mnuOpenfile";
    compare.Add(*actOpenWithMenu).Name = L"mnuOpenWith";
    compare.AddLine();
    compare.Add(*actSynchronize);
    compare.Add(*actCopyTo);
    compare.Add(*actDelete);
    compare.Add(*actChangeAttributes);
    compare.AddLine();
    for (TAction* a : {actSetMarkFromLeft, actSetMarkFromRight, actSetNewerToOlder, actSetOlderToNewer,
                       actSetAllMarksDefault, actReverseMarks, actClearMarks, actSelectAll})
        compare.Add(*a);
    compare.AddLine();
    compare.Add(*actAutoSizeColumn);
    compare.Add(*act_CompareFontL);
    compare.Add(*act_CompareFontR);
    mnuToolbarsP = &compare.Add();
    mnuToolbarsP->SetCaption(Lang(TLang::mnu_Toolbars));
    mnuToolbarsP->Name = L"mnuToolbarsP";

    TMenuItem& navigator = pupNavigator.Items();
    for (TAction* a : {actNavAllMarksDefault, actNavMarkFromL, actNavMarkFromR, actNavClearMarks}) navigator.Add(*a);
    navigator.AddLine();
    navigator.Add(*actNavigatorTree);
    navigator.Add(*actNavInfo);

    TMenuItem& tree = pupTree.Items();
    for (TAction* a : {actUp, actCollapse, actRefresh, actSynchronizePath}) tree.Add(*a);
    tree.AddLine();
    for (TAction* a : {actCreateDir, actDeleteDir, actRenameDir, actExplore, actProperties}) tree.Add(*a);
    tree.AddLine();
    for (TAction* a : {actSingleClick, actAutoExpand, actChangeTreeFont}) tree.Add(*a);

    TMenuItem& dirIcon = pupDirIcon.Items();
    for (TAction* a : {actExplore, actProperties, actFavorites, actHistory}) dirIcon.Add(*a);
    // The font of the tree whose image was clicked (Tag 10 the right one).
    TMenuItem& treeFont = dirIcon.Add();
    // Caption and image are copied from the action as they are at this moment; the item isn't
    // bound to it, and a later change of the action's caption doesn't reach it.
    treeFont.SetCaption(actChangeTreeFont->Caption());
    treeFont.SetImageIndex(actChangeTreeFont->ImageIndex());
    treeFont.Name = L"mnuTreeChangeFont";

    TMenuItem& tray = SystemTrayPopup.Items();
    TMenuItem& activate = tray.Add();
    activate.SetCaption(L"Activate");
    activate.Name = L"mnuActivate";
    activate.SetDefault(true);
    activate.OnClick = [this] {
        // Nothing to restore when the window is already in front.
        if (GetForegroundWindow() != Handle()) RestoreFromTray();
    };
    tray.AddLine();
    tray.Add(*actAbout);
    tray.AddLine();
    tray.Add(*actExit);

    TMenuItem& splitter = pupSplitter.Items();
    // Seven items, with the share in thousandths. For 200 the caption is 20/80, the name pup20_80
    // and the Tag 200; the last, 800, gives 80/20. The Tag keeps the thousandths, while caption
    // and name show percent.
    for (int share = 200; share <= 800; share += 100) {
        TMenuItem& item = splitter.Add();
        item.SetCaption(std::to_wstring(share / 10) + L"/" + std::to_wstring(100 - share / 10));
        item.Name = L"pup" + std::to_wstring(share / 10) + L"_" + std::to_wstring(100 - share / 10);
        item.Tag = share;
    }

    // The main menu: one item per menu, each holding that menu's items.
    struct TTop {
        const wchar_t* Name;
        const wchar_t* Caption;
        TPopupMenu* Menu;
    };
    // The ampersands mark F, N, V, P, M, W, B and H as access keys, no letter twice; a new entry
    // needs a free one. These captions are fixed text, not taken from Lang.
    const TTop tops[] = {{L"mnuFile", L"&File", &pupFile},
                         {L"mnuNetwork", L"&Network", &pupNetwork},
                         {L"mnuView", L"&View", &pupView},
                         {L"mnuFileOperations", L"File o&perations", &pupFileOperations},
                         {L"mnuMark", L"&Mark", &pupMark},
                         {L"mnuShow", L"Sho&w", &pupShow},
                         {L"mnuBasket", L"&Basket", &pupBasket},
                         {L"mnuHelp", L"&Help", &pupHelp}};
    for (const TTop& t : tops) {
        TMenuItem& item = pupMainMenu.Items().Add();
        item.SetCaption(t.Caption);
        item.Name = t.Name;
        // The same entry also becomes a button on the menu bar, which drops the popup down
        // directly.
        TToolButton b;
        b.Caption = t.Caption;
        b.Kind = TToolButtonKind::tbkDropDown;
        b.DropDownMenu = t.Menu;
        tbMenu.AddButton(b);
    }
    // A menu's actions are brought up to date before it opens.
    for (TPopupMenu* m : {&pupFile, &pupNetwork, &pupView, &pupFileOperations, &pupMark, &pupShow, &pupBasket,
                          &pupHelp, &pupCompare, &pupNavigator, &pupTree, &pupDirIcon, &SystemTrayPopup})
        m->OnPopup = [this] { UpdateActions(); };
}

// Needs the actions with their texts in place, since each hint is the action's caption at this
// moment. After a change of language the buttons have to be built again to show the new texts.
void Tform_Main::BuildViewButtons() {
    struct TView {
        TAction* Action;
        TLang Caption;
    };
    // The number of entries must equal ViewButtonCount: more don't compile, and fewer leave
    // entries with a null Action, which is dereferenced for the hint below.
    const TView views[ViewButtonCount] = {{actShowTrees, TLang::v118_btnViewTrees},
                                          {actShowCompare, TLang::v118_btnViewCompare},
                                          {actShowTreesCompare, TLang::v118_btnViewTreeCompare},
                                          {actDiskPie, TLang::v118_btnViewPie},
                                          {actOptions, TLang::v118_btnOptions}};
    // At once: the bar measures its buttons once, and not at all when they are the ones it shows.
    std::vector<TToolButton> buttons;
    for (const TView& v : views) {
        TToolButton b;
        b.Action = v.Action;
        b.Caption = Lang(v.Caption);
        // The four views are check buttons, able to show which one is on; the options button is a
        // plain one.
        b.Kind = v.Action == actOptions ? TToolButtonKind::tbkButton : TToolButtonKind::tbkCheck;
        b.Hint = v.Action->Caption();
        buttons.push_back(std::move(b));
    }
    tlbViews.SetButtons(std::move(buttons));
}

// ---------------------------------------------------------------- tool bars of the models

void TMainToolBarLink::RebuildButtons(const std::vector<TToolButtonPlan>& buttons, bool autoSize) {
    // Off while the buttons are exchanged, so the bar doesn't size itself on the way; the caller's
    // choice is set at the end, when the new buttons are in place.
    FBar.SetAutoSize(false);
    std::vector<TToolButton> bar;
    bar.reserve(buttons.size());
    for (const TToolButtonPlan& plan : buttons) {
        TToolButton b;
        b.Action = plan.Info.Action;
        b.Caption = plan.Info.Caption;
        b.ImageIndex = plan.Info.ImageIndex;
        b.DropDownMenu = plan.Info.DropDownMenu;
        // A button with an action shows the action's caption as its hint, which may differ from
        // the caption on the button; one without an action repeats its own caption.
        b.Hint = plan.Info.Action ? plan.Info.ActionCaption : plan.Info.Caption;
        // A style not named here falls to the plain button.
        switch (plan.Info.Style) {
            case tbsCheck: b.Kind = TToolButtonKind::tbkCheck; break;
            case tbsDropDown: b.Kind = TToolButtonKind::tbkDropDown; break;
            case tbsSeparator: b.Kind = TToolButtonKind::tbkSeparator; break;
            default: b.Kind = TToolButtonKind::tbkButton; break;
        }
        b.Width = plan.Width;
        bar.push_back(std::move(b));
    }
    // Handed over as a whole, replacing the former buttons in one step rather than one by one.
    FBar.SetButtons(std::move(bar));
    FBar.SetAutoSize(autoSize);
}

// Finds a menu by its exact name, case included. Only the six listed names are known: pupMark, for
// one, gives nullptr although the form has that menu, so the caller must check the result. The
// menu returned belongs to the form.
TPopupMenu* Tform_Main::FindMenu(const std::wstring& name) {
    struct TNamed {
        const wchar_t* Name;
        TPopupMenu* Menu;
    };
    // Not static, because it holds addresses of this form's own members.
    const TNamed menus[] = {{L"pupOpenWith", &pupOpenWith}, {L"pupCompare", &pupCompare},
                            {L"pupBasket", &pupBasket},     {L"pupTree", &pupTree},
                            {L"pupNavigator", &pupNavigator}, {L"FavoritesPopup", &FavoritesPopup}};
    for (const TNamed& m : menus)
        if (name == m.Name) return m.Menu;
    return nullptr;
}
