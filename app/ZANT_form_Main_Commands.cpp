// The main window's commands whose pieces exist elsewhere: the table's sorting, its fonts and
// column widths, the path bars' switch, the refresh of the table, the help and web pages, and
// the tool bars' own menu.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_HelpFile.h"
#include "core/ZANT_unit_Language.h"
#include "ui/ZUI_Dialogs.h"

namespace {

// The maker's pages; the download page is only opened, never fetched by the program.
constexpr const wchar_t* KHomePage = L"https://www.brockmyr.example/zant/";
constexpr const wchar_t* KSupportPage = L"https://www.brockmyr.example/zant/support/";
constexpr const wchar_t* KDownloadPage = L"https://www.brockmyr.example/zant/download/";

// The tool bars by their Tags: the command that shows or hides each, and the model of its buttons.
struct TToolBarOfTag {
    // Looked up against the Tag of the control the menu was opened on. The value 0 stands for no
    // control, so no row here may use it.
    intptr_t Tag;
    // A pointer to member, because this table is built without a form; the command is reached
    // later through this->*.
    TAction* Tform_Main::*Toggle;
    // The address of the owning pointer, not of the model, so a row stays right when the model is
    // made or replaced later. Readers therefore test twice: that the bar has a model at all, then
    // that it exists at the moment.
    std::unique_ptr<TTool>* Model;  // null: the bar has fixed buttons
    int HelpContext;
};
const TToolBarOfTag KToolBars[] = {
    {20, &Tform_Main::act_tlbViews, nullptr, 0},
    {21, &Tform_Main::act_tlbTrees, &ToolTrees, 660},
    {22, &Tform_Main::act_tlbTable, &ToolTable, 670},
    {23, &Tform_Main::act_tlbBasket, &ToolBasket, 650},
    {24, &Tform_Main::act_tlbVisibilityFilter, nullptr, 0},
};

// Returns null for a tag that no row has, 0 included; callers use that to tell that the menu was
// not opened on a known bar.
const TToolBarOfTag* ToolBarOfTag(intptr_t tag) {
    for (const TToolBarOfTag& t : KToolBars)
        if (t.Tag == tag) return &t;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- sorting

void Tform_Main::actByNameExecute() { SortTable(0, TableSort.Ascending, TableSort.LeftSide); }
// The sort commands change one part of the order and pass the other two on from TableSort: with
// column 0 descending on the right side, this one asks for column 1, still descending and still on
// the right.
void Tform_Main::actByExtensionExecute() { SortTable(1, TableSort.Ascending, TableSort.LeftSide); }
void Tform_Main::actByDateExecute() { SortTable(2, TableSort.Ascending, TableSort.LeftSide); }
void Tform_Main::actBySizeExecute() { SortTable(3, TableSort.Ascending, TableSort.LeftSide); }
void Tform_Main::actAscendingExecute() { SortTable(TableSort.Column, true, TableSort.LeftSide); }
void Tform_Main::actDescendingExecute() { SortTable(TableSort.Column, false, TableSort.LeftSide); }
void Tform_Main::actSortLeftExecute() { SortTable(TableSort.Column, TableSort.Ascending, true); }
void Tform_Main::actSortRightExecute() { SortTable(TableSort.Column, TableSort.Ascending, false); }
// Changes no order; it only sets the check marks again from TableSort.
void Tform_Main::actSortingFilesExecute() { UpdateSortChecks(); }

// An order already in place rebuilds nothing.
void Tform_Main::SortTable(int32_t column, bool ascending, bool leftSide) {
    if (TableSort.Column == column && TableSort.Ascending == ascending && TableSort.LeftSide == leftSide) return;
    TableSort.Column = column;
    TableSort.Ascending = ascending;
    TableSort.LeftSide = leftSide;
    // ApplySorting returns early while a job holds the store. The new order is already kept in
    // TableSort by then, and the check marks show it all the same.
    ApplySorting();
    UpdateSortChecks();
}

void Tform_Main::ApplySorting() {
    if (!DoRun || StoreBusy()) return;
    TScanData& store = *DoRun->ScanData;
    // Must come before the view is rebuilt, which can move the file to another row. The grid's row
    // 0 is its heading, so the cursor on grid row 5 means row 4 of the view.
    store.RememberRow(SG1->CursorRow() - 1);
    BuildCompareView(store);
    SelectCurrentRow();
    LayoutCompareTable();
    SG1->Invalidate();
    // Comes last because the navigator follows the cursor row that the steps above have settled.
    SyncNavigatorRow();
}

void Tform_Main::UpdateSortChecks() {
    const int32_t column = TableSort.Column;
    // Name also takes any column outside 1 to 3, so exactly one of the four column commands is
    // checked whatever TableSort holds: column 2 checks the date, column 7 the name.
    actByName->SetChecked(column < 1 || column > 3);
    actByExtension->SetChecked(column == 1);
    actByDate->SetChecked(column == 2);
    actBySize->SetChecked(column == 3);
    actAscending->SetChecked(TableSort.Ascending);
    actDescending->SetChecked(!TableSort.Ascending);
    actSortLeft->SetChecked(TableSort.LeftSide);
    actSortRight->SetChecked(!TableSort.LeftSide);
}

// ---------------------------------------------------------------- the table's fonts and columns

void Tform_Main::act_CompareFontLExecute() { ChangeColumnsFont(LeftColumnsFont); }
void Tform_Main::act_CompareFontRExecute() { ChangeColumnsFont(RightColumnsFont); }

// The dialog works on a copy, so cancelling it leaves the setting as it was. The reference decides
// which side's font is changed.
void Tform_Main::ChangeColumnsFont(TFont& setting) {
    TFont font;
    font.Assign(setting);
    if (Dialogs().FontDlg(Handle(), font)) setting.Assign(font);
    LayoutCompareTable();
    SG1->Invalidate();
    // The basket's paths are written in the column fonts too: its rows take their height.
    LayoutBasketGrid();
    SGBasket->Invalidate();
}

void Tform_Main::actAutoSizeColumnExecute() {
    SetTableScrollBars(false);
    LayoutCompareTable();
}

void Tform_Main::actRefreshTableExecute() {
    // Ignored while a job uses the store, since a refresh would work on the same records.
    if (!StoreBusy()) RefreshCompare();
}

void Tform_Main::actShowTreePathExecute() {
    // Bit 0x02 holds the setting, and both path bars and the check mark are set from it, so they
    // cannot disagree. A value of 0x0A becomes 0x08 and hides the bars; the next call brings back
    // 0x0A and shows them.
    GeneralCheckContainer ^= 0x02;
    const bool shown = (GeneralCheckContainer & 0x02) != 0;
    pnlLpath.SetVisible(shown);
    pnlRpath.SetVisible(shown);
    actShowTreePath->SetChecked(shown);
}

// ---------------------------------------------------------------- help and web pages

void Tform_Main::actHlpContentsExecute() { ShowHelpPage(Handle(), L"what_is_zant.html"); }
void Tform_Main::actHlpTutorialExecute() { ShowHelpPage(Handle(), L"tutorials.html"); }

// The page is picked by the help context stored in the action, so the nine numbered commands
// differ only in the action they hand over.
void Tform_Main::actHlpTutorialTopicsExecute(TAction& tutorial) { ShowHelpContext(Handle(), tutorial.HelpContext()); }

// F1 found the context of the focused control (or of a parent): its page in the help file, not
// the component's own pop-up help.
void Tform_Main::ZANTHelpHelp(HWND helpItem, int context, bool& callHelp) {
    ShowHelpContext(helpItem, context);
    callHelp = false;
}
void Tform_Main::actHlpTutorial1Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial1); }
void Tform_Main::actHlpTutorial2Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial2); }
void Tform_Main::actHlpTutorial3Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial3); }
void Tform_Main::actHlpTutorial4Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial4); }
void Tform_Main::actHlpTutorial5Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial5); }
void Tform_Main::actHlpTutorial6Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial6); }
void Tform_Main::actHlpTutorial7Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial7); }
void Tform_Main::actHlpTutorial8Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial8); }
void Tform_Main::actHlpTutorial9Execute() { actHlpTutorialTopicsExecute(*actHlpTutorial9); }

void Tform_Main::actHomepageExecute() { CallShellExecute(Handle(), L"open", KHomePage, L"", L"", SW_SHOW); }

void Tform_Main::actFeedbackExecute() {
    const unsigned result = CallShellExecute(Handle(), L"open", KSupportPage, L"", L"", SW_SHOWNORMAL);
    if (result < 32) ShowMessageBox(Handle(), std::to_wstring(result), ApplicationTitle, MB_OK);
}

// The browser shows the download page; the program itself downloads nothing.
void Tform_Main::actOrder_CheckForUpdateExecute() {
    CallShellExecute(Handle(), L"open", KDownloadPage, L"", L"", SW_SHOW);
}

// ---------------------------------------------------------------- the tool bars' menu

void Tform_Main::BuildToolBarMenu() {
    // To be run once: the items are added to whatever the menu already holds, so a second run
    // would double them.
    TMenuItem& items = pupToolCustomize.Items();
    TMenuItem& hide = items.Add();
    hide.SetCaption(Lang(TLang::v118_Tool_Hide));
    // The handlers find the items by these names and use the result without a null test, so a name
    // changed here must be changed there too.
    hide.Name = L"mnuTool_Hide";
    hide.OnClick = [this] { mnuTool_HideClick(); };
    TMenuItem& captions = items.Add();
    captions.SetCaption(Lang(TLang::v118_Tool_ShowCaptions));
    captions.Name = L"mnuTool_ShowCaptions";
    captions.OnClick = [this] { mnuTool_ShowCaptionsClick(); };
    TMenuItem& customize = items.Add();
    customize.SetCaption(Lang(TLang::v118_Tool_Customize));
    customize.Name = L"mnuTool_Customize";
    customize.SetImageIndex(45);
    // The tag is read at the click, not when the menu is built, because tlbToolbarContextPopup
    // sets it anew at each opening.
    customize.OnClick = [this] { CustomizeToolbar(pupToolCustomize.Items().Find(L"mnuTool_Customize")->Tag); };
    items.AddLine().Name = L"mnuToolSep";
    TMenuItem& bars = items.Add();
    bars.SetCaption(Lang(TLang::mnu_Toolbars));
    bars.Name = L"mnuToolbarsP";
    CloneMenuItems(bars, pupCustomizeToolbars.Items());
    pupToolCustomize.OnPopup = [this] { tlbToolbarContextPopup(); };
    // These controls share one menu, so what it offers has to be worked out from the control it
    // was opened on.
    for (TControl* c : std::initializer_list<TControl*>{&tlbViews, &tlbTrees, &tlbTable, &tlbBasket,
                                                         &pnlVisibilityFilter, &pnlMainControl})
        c->SetPopupMenu(&pupToolCustomize);
}

// The menu offers what the bar it was opened on allows; the bar's Tag is kept for the commands.
void Tform_Main::tlbToolbarContextPopup() {
    UpdateActions();
    TMenuItem& items = pupToolCustomize.Items();
    TMenuItem* customize = items.Find(L"mnuTool_Customize");
    const intptr_t tag = pupToolCustomize.PopupComponent ? pupToolCustomize.PopupComponent->Tag : 0;
    // The customize item carries the tag for the hide and captions commands as well, even when it
    // is itself invisible.
    customize->Tag = tag;
    const TToolBarOfTag* bar = ToolBarOfTag(tag);
    items.Find(L"mnuTool_Hide")->SetVisible(bar != nullptr);
    TMenuItem* captions = items.Find(L"mnuTool_ShowCaptions");
    // Tags 21 to 23 have a model and offer hiding, captions and customizing; 20 and 24 have fixed
    // buttons and offer hiding only. An unknown tag offers none of the three, which leaves the
    // list of tool bars.
    captions->SetVisible(bar && bar->Model);
    customize->SetVisible(bar && bar->Model);
    captions->SetChecked(bar && bar->Model && *bar->Model && (*bar->Model)->ShowCaptions);
}

void Tform_Main::mnuTool_HideClick() {
    const TMenuItem* customize = pupToolCustomize.Items().Find(L"mnuTool_Customize");
    // Runs the bar's own show-or-hide command instead of hiding the control directly, so it takes
    // the same path as that command does elsewhere. The menu opens on a visible bar, so the switch
    // hides it.
    if (const TToolBarOfTag* bar = ToolBarOfTag(customize->Tag)) (this->*bar->Toggle)->Execute();
}

void Tform_Main::mnuTool_ShowCaptionsClick() {
    const TMenuItem* customize = pupToolCustomize.Items().Find(L"mnuTool_Customize");
    const TToolBarOfTag* bar = ToolBarOfTag(customize->Tag);
    if (bar && bar->Model && *bar->Model) (*bar->Model)->SetShowCaptions(!(*bar->Model)->ShowCaptions);
}

// ---------------------------------------------------------------- messages

void Tform_Main::WMDeviceChange() {
    // Both trees take up the changed drives before the compared folders are checked, as a folder
    // may have come or gone with its drive. The kind of device change is not looked at.
    TreeViewL->RefreshDrives();
    TreeViewR->RefreshDrives();
    CheckComparedDirs();
}
