// The state snapshot that the enable and check rules of the main window's actions look at, and
// the rules themselves. A rule is a pure function of the snapshot, so it can be tested without a
// window; each concern keeps its rules in a block of its own.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "engine/ZANT_unit_DoRun.h"

#include <algorithm>

TMainActionState Tform_Main::ActionState() {
    TMainActionState s;
    s.ViewState = ViewState;
    HWND focus = GetFocus();
    // A control without its window has not the focus; asking for its handle would make the window
    // of a hidden view (and all around it) at every update.
    auto focused = [focus](TControl* c) { return focus && c && c->HandleAllocated() && focus == c->Handle(); };
    s.TreeFocused = focused(TreeViewL) || focused(TreeViewR);
    s.TableFocused = focused(SG1);
    s.StoreBusy = StoreBusy();
    // -- operation road
    // This runs at every idle moment: the figures are the ones the store keeps as its rows change,
    // never a count over the rows.
    if (DoRun && !s.StoreBusy) {
        const TScanData& store = *DoRun->ScanData;
        s.ViewRows = store.RowCount();
        const TRowFigures& figures = store.RowFigures();
        s.SelectedFiles = figures.Selected[0] + figures.Selected[1];
        // ---- synchronisation plan
        s.SyncCompared = store.lstDir.Count() > 0 && store.RowCount() > 0;
        s.SyncMarkedFiles = figures.Marked[0] + figures.Marked[1];
    }
    s.SyncByMarks = (SyncFormContainer & 0x04) != 0;
    // -- compare road
    s.Compared = DoRun && DoRun->ScanData->lstDir.Count() > 0;
    s.TreesOnFolders = TreeViewL && TreeViewR && TreeViewL->SelectedIsFileSystem() && TreeViewR->SelectedIsFileSystem();
    s.BasketShown = (MiscCheckContainer & 0x04) != 0;
    // Only the rules of the shown basket ask, and the first pair found is enough.
    if (Basket && s.BasketShown && TreesShown(s))
        s.BasketPairExists = std::any_of(Basket->Items.begin(), Basket->Items.end(),
                                         [](const auto& pair) { return pair->Exists == 1; });
    // ---- basket panels
    s.GroupsShown = (MiscCheckContainer & 0x08) != 0;
    s.BasketFilled = Basket && Basket->Count() > 0;
    s.BasketPairRow = CurrentBasketPair() != nullptr;
    s.GroupRow = CurrentGroup() >= 0;
    // ---- visibility filter bar
    s.ContentMode = (ComparisonRules & 0x20) != 0;
    // ---- action updates
    s.PieScanning = frmPie && frmPie->Scanning();
    s.NoOperation = NoOperationRunning();
    s.LeftSideActive = LeftSideActive != 0;
    s.TreesChecks = TreesCheckContainer;
    if (TBKMTree* tree = ActiveTree(); tree && TreeViewL && TreeViewR) {
        s.ActiveTreeFocused = focus && focus == tree->Handle();
        s.TreeCanGoUp = tree->CanGoUp();
        s.TreeHasExpandedRoot = tree->HasExpandedRoot();
        s.TreeHasHistory = tree->HasHistory();
        s.TreesDiffer = tree->DiffersFromAnotherTree();
        s.TreeOnFileSystem = tree->SelectedIsFileSystem();
        s.TreeCanDelete = tree->CanDeleteSelected();
    }
    return s;
}

bool Tform_Main::StoreBusy() const { return DoRun && DoRun->IsBusy(); }

// ---------------------------------------------------------------- operation road

bool RuleCopyTo(const TMainActionState& s) {
    return !s.StoreBusy && (s.ViewState == vsTable || s.ViewState == vsTreesTable) && s.ViewRows > 0;
}
bool RuleDelete(const TMainActionState& s) { return RuleCopyTo(s) && s.SelectedFiles > 0; }

// ---- synchronisation plan

bool SynchronizeRule(const TMainActionState& s) {
    const bool table = s.ViewState == vsTable || s.ViewState == vsTreesTable;
    if (s.StoreBusy || !table || !s.SyncCompared) return false;
    return !s.SyncByMarks || s.SyncMarkedFiles > 0;
}

// ---------------------------------------------------------------- compare road

bool RuleCompare(const TMainActionState& s) { return !s.StoreBusy && TreesShown(s) && s.TreesOnFolders; }
bool RuleCompareBasket(const TMainActionState& s) {
    return !s.StoreBusy && TreesShown(s) && s.BasketShown && s.BasketPairExists;
}
bool RuleRefreshTable(const TMainActionState& s) { return !s.StoreBusy && TableShown(s) && s.Compared; }
bool RuleContentComparison(const TMainActionState& s) { return !s.StoreBusy && s.ViewState != vsDiskPie; }
bool RuleNavigator(const TMainActionState& s) { return !s.StoreBusy && TableShown(s); }
bool RuleDiskPie(const TMainActionState& s) { return !s.StoreBusy; }
// ---------------------------------------------------------------- table commands

// Marks and selection change the store: they are offered exactly when Copy To is, never while a
// job reads or writes the store.
bool RuleTableMarks(const TMainActionState& s) { return RuleCopyTo(s); }
// ---------------------------------------------------------------- folder dialogs

bool RuleChangeAttributes(const TMainActionState& s) { return RuleCopyTo(s) && s.SelectedFiles > 0; }
// ---------------------------------------------------------------- favourites

// Favourites open in the trees: offered while the trees are shown.
bool RuleFavorites(const TMainActionState& s) { return TreesShown(s); }
// ---------------------------------------------------------------- basket panels

bool RuleBasketTrees(const TMainActionState& s) { return TreesShown(s); }
bool RuleBasketShown(const TMainActionState& s) { return TreesShown(s) && s.BasketShown; }
bool RuleAddPair(const TMainActionState& s) { return RuleBasketShown(s) && s.TreesOnFolders; }
bool RuleBasketPairRow(const TMainActionState& s) { return RuleBasketShown(s) && s.BasketPairRow; }
bool RuleBasketFilled(const TMainActionState& s) { return RuleBasketShown(s) && s.BasketFilled; }
bool RuleGotoBasketPair(const TMainActionState& s) { return RuleBasketShown(s) && s.BasketPairExists; }
bool RuleGroupRow(const TMainActionState& s) { return RuleBasketShown(s) && s.GroupsShown && s.GroupRow; }
// ---------------------------------------------------------------- visibility filter bar

bool RuleVisibility(const TMainActionState& s) { return !s.StoreBusy && TableShown(s); }
bool RuleContentVisibility(const TMainActionState& s) { return RuleVisibility(s) && s.ContentMode; }
// ---------------------------------------------------------------- action updates

bool RuleSorting(const TMainActionState& s) { return !s.StoreBusy && s.Compared && TableShown(s); }
bool RuleViews(const TMainActionState& s) { return !s.PieScanning; }
bool RuleNotPie(const TMainActionState& s) { return s.ViewState != vsDiskPie; }
bool RuleRefreshTree(const TMainActionState& s) { return RuleDiskPie(s) && TreesShown(s); }
bool RuleTrees(const TMainActionState& s) { return TreesShown(s); }
bool RuleTreeUp(const TMainActionState& s) { return s.TreeCanGoUp && s.NoOperation && TreesShown(s); }
bool RuleTreeCollapse(const TMainActionState& s) { return s.TreeHasExpandedRoot && s.NoOperation && TreesShown(s); }
bool RuleTreeHistory(const TMainActionState& s) { return s.TreeHasHistory && s.NoOperation && TreesShown(s); }
bool RuleSynchronizePath(const TMainActionState& s) { return s.TreesDiffer && s.NoOperation && TreesShown(s); }
bool RuleProperties(const TMainActionState& s) { return s.TreeFocused || s.TableFocused; }
bool RuleCreateDir(const TMainActionState& s) {
    return TreesShown(s) && !s.StoreBusy && s.ActiveTreeFocused && s.TreeOnFileSystem;
}
bool RuleDeleteDir(const TMainActionState& s) {
    const bool folder = RuleCreateDir(s) && s.TreeCanDelete;
    const bool files = !s.StoreBusy && TableShown(s) && s.TableFocused;
    return (folder || files) && (s.TreeFocused || s.TableFocused);
}
bool RuleRenameDir(const TMainActionState& s) { return RuleDeleteDir(s) && s.TreeFocused; }
bool RuleComparisonReport(const TMainActionState& s) { return !s.StoreBusy && s.Compared && RuleNotPie(s); }
bool RuleTableIdle(const TMainActionState& s) { return !s.StoreBusy && TableShown(s); }

bool CheckSingleClick(const TMainActionState& s) { return (s.TreesChecks & (s.LeftSideActive ? 0x01 : 0x04)) != 0; }
bool CheckAutoExpand(const TMainActionState& s) { return (s.TreesChecks & (s.LeftSideActive ? 0x02 : 0x08)) != 0; }

bool Tform_Main::NoOperationRunning() const {
    const bool pie = frmPie && frmPie->Scanning();
    return !pie && !(DoRun && (DoRun->OperationBusy || DoRun->ChangeAttrBusy));
}

void Tform_Main::TrackActiveSide() {
    const HWND focus = GetFocus();
    if (!focus) return;
    if (TreeViewL && focus == TreeViewL->Handle()) LeftSideActive = 1;
    else if (TreeViewR && focus == TreeViewR->Handle()) LeftSideActive = 0;
}

namespace {

// The menu bar's buttons have no actions to follow; the native button is set. The bar is built once,
// and a rebuild is followed by the next update.
void EnableMenuButton(TToolBar& bar, int index, bool enabled) {
    TBBUTTON button{};
    if (!bar.Handle() || !SendMessageW(bar.Handle(), TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return;
    if (bar.ButtonEnabled(index) != enabled) SendMessageW(bar.Handle(), TB_ENABLEBUTTON, static_cast<WPARAM>(button.idCommand), enabled);
}

struct TCheckRule {
    TAction* Tform_Main::*Action;
    TEnableRule Rule;
};
constexpr TCheckRule KCheckRules[] = {{&Tform_Main::actSingleClick, CheckSingleClick},
                                      {&Tform_Main::actAutoExpand, CheckAutoExpand}};

}  // namespace

void Tform_Main::UpdateControlStates(const TMainActionState& state) {
    for (const TCheckRule& r : KCheckRules) (this->*r.Action)->SetChecked(r.Rule(state));
    cmbVisibilityFilter.SetEnabled(actFromLeft->Enabled());
    // The menu bar's items and buttons of the menus whose commands all wait for the table.
    struct TMenuState {
        const wchar_t* Item;
        TPopupMenu* Menu;
        bool Enabled;
    };
    const TMenuState menus[] = {{L"mnuFileOperations", &pupFileOperations, actFromLeft->Enabled()},
                                {L"mnuShow", &pupShow, cmbVisibilityFilter.Enabled()},
                                {L"mnuBasket", &pupBasket, actDirectoryBasket->Enabled()},
                                {nullptr, &pupMark, actCopyTo->Enabled()}};
    for (const TMenuState& m : menus) {
        if (m.Item)
            if (TMenuItem* item = pupMainMenu.Items().Find(m.Item)) item->SetEnabled(m.Enabled);
        for (int i = 0; i < tbMenu.ButtonCount(); ++i)
            if (tbMenu.Button(i).DropDownMenu == m.Menu) EnableMenuButton(tbMenu, i, m.Enabled);
    }
}
