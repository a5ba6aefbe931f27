// The main window. One class; its code is split by concern, one file each:
//   ZANT_form_Main.cpp            creation: designed controls, run-time controls, FormCreate, FormShow,
//                                 FormDestroy, the error box and the small helpers
//   ZANT_form_Main_Layout.cpp     InitLayout, ApplyIconSize, the views, the navigator, the tool bar
//                                 and panel layout, the splitters
//   ZANT_form_Main_Placement.cpp  first showing on the monitors, StoreWindowPlacement
//   ZANT_form_Main_Tray.cpp       the taskbar button and the notification-area icon
//   ZANT_form_Main_Actions.cpp    the action list from ZANT_form_Main_Actions.inc, menus, tool bars,
//                                 accelerators, the handlers of this file's commands
//   ZANT_form_Main_Updates.cpp    ActionState, StoreBusy and the enable rules over the snapshot
//   ZANT_form_Main_Messages.cpp   the window procedure: commands, tray and shell messages
// Later commands add their own files (compare road, table commands, operation road, painting,
// basket panels, visibility bar, tree events).
#pragma once

#include "base/BKM_unit_Monitors.h"
#include "app/ZANT_frame_Pie.h"
#include "controls/BKMTree.h"
#include "controls/BKM_DGrid.h"
#include "controls/BKM_unit_Buttons.h"
#include "controls/BKM_unit_Help.h"
#include "core/ZANT_unit_Tool.h"
#include "engine/ZANT_unit_DoRun.h"
#include "ui/ZUI_Actions.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_Hint.h"
#include "ui/ZUI_ImgList.h"
#include "ui/ZUI_Menus.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr UINT WM_ZANT_TRAYNOTIFY = 0x0400;
constexpr UINT WM_ZANT_RECHECK = 0x0411;
constexpr UINT WM_ZANT_CHECKUPDATE = 0x0416;
// Posted by the synchronisation dialog and the log viewer: the options on the log files sheet.
constexpr UINT WM_ZANT_LOGOPTIONS = 0x041C;
// Posted at the first showing: the path bars' icons, once the start's icon worker is done.
constexpr UINT WM_ZANT_LINEIMAGES = WM_APP + 0x120;

// TViewState
enum : int32_t { vsTrees = 1, vsTable = 2, vsTreesTable = 3, vsDiskPie = 4 };

// What the enable rules of the actions look at: one snapshot of the window's state.
struct TMainActionState {
    int32_t ViewState = vsTrees;
    bool TreeFocused = false;
    bool TableFocused = false;
    // A job reads or writes the result store: nothing may clear or rebuild it.
    bool StoreBusy = false;
    // -- operation road (counted only while no job uses the store)
    int32_t ViewRows = 0;       // rows of the table view
    int32_t SelectedFiles = 0;  // selected files of both sides
    // ---- synchronisation plan
    bool SyncByMarks = true;      // SyncFormContainer 0x04: the run follows the marks
    bool SyncCompared = false;    // the store holds a comparison and the table has rows
    int32_t SyncMarkedFiles = 0;  // files marked for a copy, both sides
    // -- compare road
    bool Compared = false;          // the store holds folder records
    bool TreesOnFolders = false;    // both trees' current nodes are file-system folders
    bool BasketShown = false;       // MiscCheckContainer 0x04
    bool BasketPairExists = false;  // a pair of the basket was found to exist at its last check
    // ---- basket panels
    bool GroupsShown = false;     // MiscCheckContainer 0x08
    bool BasketFilled = false;    // the basket holds pairs
    bool BasketPairRow = false;   // the basket grid's current row is a pair
    bool GroupRow = false;        // the groups grid's current row is a group
    // ---- visibility filter bar
    bool ContentMode = false;  // ComparisonRules 0x20
    // ---- action updates
    bool PieScanning = false;  // the disk-usage scan runs
    bool NoOperation = true;   // NoOperationRunning
    bool LeftSideActive = true;
    int32_t TreesChecks = 0;  // TreesCheckContainer
    // the active tree
    bool ActiveTreeFocused = false;
    bool TreeCanGoUp = false;
    bool TreeHasExpandedRoot = false;
    bool TreeHasHistory = false;
    bool TreesDiffer = false;       // its folder differs from the other tree's
    bool TreeOnFileSystem = false;  // its current node is a file-system folder
    bool TreeCanDelete = false;
};
using TEnableRule = bool (*)(const TMainActionState&);
// The enable rules named in ZANT_form_Main_Actions.inc live in ZANT_form_Main_Updates.cpp and are
// declared here, one block per concern.
inline bool TreesShown(const TMainActionState& s) { return s.ViewState == vsTrees || s.ViewState == vsTreesTable; }
inline bool TableShown(const TMainActionState& s) { return s.ViewState == vsTable || s.ViewState == vsTreesTable; }
// -- operation road
bool RuleCopyTo(const TMainActionState& s);
// A delete needs a selected file: with none it would ask about nothing.
bool RuleDelete(const TMainActionState& s);
// -- compare road
bool RuleCompare(const TMainActionState& s);
bool RuleCompareBasket(const TMainActionState& s);
bool RuleRefreshTable(const TMainActionState& s);
bool RuleContentComparison(const TMainActionState& s);
bool RuleNavigator(const TMainActionState& s);
bool RuleDiskPie(const TMainActionState& s);

// When the last comparison started and showed its result (local time, days), and the fixed hour
// shift of the comparisons in 100-ns units.
extern double CompareStartTime;
extern double CompareEndTime;
extern int64_t TimeShift;
// The status text of a compare scan's stage.
std::wstring ScanStageText(int32_t stage, int32_t dirsScanned);
// ---- table commands: the mark and selection commands, of the table and of the navigator.
bool RuleTableMarks(const TMainActionState& s);
// -- folder dialogs
// Attributes change on the selected files: with none there is nothing to change.
bool RuleChangeAttributes(const TMainActionState& s);

// ---- favourites
bool RuleFavorites(const TMainActionState& s);

// ---- basket panels
bool RuleBasketTrees(const TMainActionState& s);
bool RuleBasketShown(const TMainActionState& s);
// Adding takes the trees' two folders.
bool RuleAddPair(const TMainActionState& s);
bool RuleBasketPairRow(const TMainActionState& s);
bool RuleBasketFilled(const TMainActionState& s);
bool RuleGotoBasketPair(const TMainActionState& s);
bool RuleGroupRow(const TMainActionState& s);
// ---- visibility filter bar
// The show buttons and presets filter the table's view: offered while the table is shown and no
// job uses the store; the content buttons only in content mode.
bool RuleVisibility(const TMainActionState& s);
bool RuleContentVisibility(const TMainActionState& s);

// ---- action updates
bool RuleSorting(const TMainActionState& s);
// The views cannot change while the disk-usage scan fills its chart.
bool RuleViews(const TMainActionState& s);
bool RuleNotPie(const TMainActionState& s);
bool RuleRefreshTree(const TMainActionState& s);
bool RuleTrees(const TMainActionState& s);
// The tree commands wait while files are copied, deleted or changed, or the disk usage is scanned.
bool RuleTreeUp(const TMainActionState& s);
bool RuleTreeCollapse(const TMainActionState& s);
bool RuleTreeHistory(const TMainActionState& s);
bool RuleSynchronizePath(const TMainActionState& s);
// Properties and Explore act on the focused tree's folder or the table's file.
bool RuleProperties(const TMainActionState& s);
bool RuleCreateDir(const TMainActionState& s);
bool RuleDeleteDir(const TMainActionState& s);
bool RuleRenameDir(const TMainActionState& s);
bool RuleComparisonReport(const TMainActionState& s);
bool RuleTableIdle(const TMainActionState& s);
// Check rules: the tree options of the active side.
bool CheckSingleClick(const TMainActionState& s);
bool CheckAutoExpand(const TMainActionState& s);

// ---- synchronisation plan
// A run by the marks needs marked files; a run by rules needs only compared files.
bool SynchronizeRule(const TMainActionState& s);

// ---- visibility filter bar
// The show bits of ShadowGridFlag, one per button of the bar (0x20 has no meaning).
enum TVisibilityBits : int32_t {
    vbLeft = 0x01, vbRight = 0x02, vbEqual = 0x04, vbDuplicates = 0x08, vbSingles = 0x10,
    vbEqualContent = 0x40, vbUnequalContent = 0x80
};
// The show bits a preset of the mode gives. Presets that leave a button as it is take it from
// flag; rules are the comparison rules that the "matching"/"different" presets look at.
int32_t VisibilityPresetBits(bool content, int32_t preset, int32_t flag, int32_t rules);
// The preset of the mode that the show bits make (the mode's "Custom" when none matches).
int32_t VisibilityPresetOf(bool content, int32_t flag);

// Whether small icons are in use (set by ApplyIconSize).
extern bool SmallIconsUsed;
// The decision of ApplyIconSize: small exactly when only the small flag is set, or both flags are
// equal and the screen has fewer than 140 dots per inch.
bool UseSmallIcons(bool smallFlag, bool largeFlag, int dpiY);

// Where the main window goes on the monitors: the first time seven ninths of the primary work area
// centred in it; later the stored place on its monitor, on the primary monitor when that monitor is
// gone or the place lies off every work area.
RECT MainWindowRect(const TMonitorList& monitors, const TFormPlacement& placement);

// A tool bar of the window as the tool bar models see it.
class TMainToolBarLink : public TToolBarLink {
public:
    explicit TMainToolBarLink(TToolBar& bar) : FBar(bar) {}
    bool GetShowCaptions() const override { return FBar.ShowCaptions(); }
    void SetShowCaptions(bool show) override { FBar.SetShowCaptions(show); }
    void SetButtonSize(int width, int height) override { FBar.SetButtonSize(width, height); }
    void RebuildButtons(const std::vector<TToolButtonPlan>& buttons, bool autoSize) override;

private:
    TToolBar& FBar;
};

class Tform_Main;
extern Tform_Main* form_Main;
class Tform_Sync;
struct TDirPairItem;
struct TDirGroupItem;
class Tform_SyncPreview;
// ---- comparison report
class Tform_Report;
class Tform_ReportProgress;

class Tform_Main : public TForm {
public:
    Tform_Main();
    ~Tform_Main() override;

    // The creation handler: run once by the program entry right after the window object exists.
    void FormCreate();

    // ---- actions (one member per row of ZANT_form_Main_Actions.inc)
    TActionList ActionList;
#define ZANT_ACTION(name, key, hint, caption, shortcut, image, help, handler, rule) TAction* name = nullptr;
#include "app/ZANT_form_Main_Actions.inc"
#undef ZANT_ACTION

    // ---- image lists: images, hot images, disabled images in three sizes. Each exists (empty, its
    // handle fixed) from the window's creation and takes its images on first use: LoadedImages.
    TImageList MImageList, MImageListH, MImageListD;
    TImageList Images24, Images24H, Images24D;
    TImageList MImageList32, MImageList32H, MImageList32D;
    // One of the nine lists above, its strip decoded the first time it is asked for.
    TImageList& LoadedImages(TImageList& list);
    TImageList imlUpDown9x6, imlUpDown18x12;
    HBITMAP SortArrowBitmaps[2] = {};
    int SortArrowWidth = 12;

    // ---- menus
    TPopupMenu pupMainMenu, pupFile, pupNetwork, pupView, pupFileOperations, pupMark, pupShow, pupBasket, pupHelp,
        FavoritesPopup, pupCompare, pupTree, pupNavigator, pupDirIcon, pupOpenWith, SystemTrayPopup,
        pupCustomizeToolbars, pupSplitter, pupToolCustomize, pupBasketSorting;
    TMenuItem* mnuToolbars = nullptr;   // in pupView
    TMenuItem* mnuToolbarsP = nullptr;  // in pupCompare
    TMenuItem* mnuNavigatorItem = nullptr;

    TTimer Timer;
    // F1 in every window of the program: the help page of the focused control.
    TBKMHelp ZANTHelp{L"ZANTHelp"};

    // ---- designed controls, parents before children
    TPanel pnlMainControl{this};
    TToolBar tbMenu{&pnlMainControl};
    TToolBar tlbViews{&pnlMainControl};
    TPanel pnlUsage{&pnlMainControl};
    TLabel lblUsage{&pnlUsage};
    TStatusBar MainStatusBar{this};
    TPanel pnlBrowser{this};
    TPanel pnlPieHolder{&pnlBrowser};
    TPanel pnlTreesAndComparisonTable{&pnlBrowser};
    TPanel pnlTrees{&pnlTreesAndComparisonTable};
    // the basket beside the trees
    TPanel pnlBasketControls{&pnlTrees};
    TPanel pnlBasketCaptionGlobal{&pnlBasketControls};
    TImage imgBasket{&pnlBasketCaptionGlobal};
    TPanel pnlBasketCaption{&pnlBasketCaptionGlobal};
    TBKMSpeedBtn btnCloseBasket{&pnlBasketCaptionGlobal};
    TToolBar tlbBasket{&pnlBasketControls};
    TPanel pnlGroupsControls{&pnlBasketControls};
    TPanel pnlGroups{&pnlGroupsControls};
    TBKMSpeedBtn btnCloseGroups{&pnlGroups};
    TPanel pnlGroupsOfPairs{&pnlGroupsControls};
    TPanel pnlBasket{&pnlBasketControls};
    // the two trees
    TPanel pnlTreesControls{&pnlTrees};
    TToolBar tlbTrees{&pnlTreesControls};
    TPanel pnlTreeViewL{&pnlTreesControls};
    TPanel pnlLpath{&pnlTreeViewL};
    TImage imgLeftLine{&pnlLpath};
    TPanel pnlBtnHoldL{&pnlLpath};
    TBKMSpeedBtn spbHistoryL{&pnlBtnHoldL};
    TBKMSpeedBtn spbFavoritesL{&pnlBtnHoldL};
    TPanel pnlLeftPath{&pnlLpath};
    TLabel lblLeftPath{&pnlLeftPath};
    TPanel pnlTreeViewR{&pnlTreesControls};
    TPanel pnlRpath{&pnlTreeViewR};
    TImage imgRightLine{&pnlRpath};
    TPanel pnlBtnHoldR{&pnlRpath};
    TBKMSpeedBtn spbHistoryR{&pnlBtnHoldR};
    TBKMSpeedBtn spbFavoritesR{&pnlBtnHoldR};
    TPanel pnlRightPath{&pnlRpath};
    TLabel lblRightPath{&pnlRightPath};
    // the comparison table with its navigator
    TPanel pnlCompare{&pnlTreesAndComparisonTable};
    TPanel pnlTableToolHolder{&pnlCompare};
    TToolBar tlbTable{&pnlTableToolHolder};
    TPanel pnlVisibilityFilter{&pnlTableToolHolder};
    TToolBar tbVisFiltersButtons{&pnlVisibilityFilter};
    TComboBox cmbVisibilityFilter{&pnlVisibilityFilter};
    TPanel pnlAllCompareControls{&pnlCompare};
    TPanel pnlSG1{&pnlAllCompareControls};
    TPanel pnlSGCaption{&pnlSG1};
    TBKMSpeedBtn spbAdvFilterL{&pnlSGCaption};
    TBKMSpeedBtn spbDirMaskL{&pnlSGCaption};
    TLabel lblComparePathL{&pnlSGCaption};
    TBKMSpeedBtn spbAdvFilterR{&pnlSGCaption};
    TBKMSpeedBtn spbDirMaskR{&pnlSGCaption};
    TLabel lblComparePathR{&pnlSGCaption};
    TPanel pnlSGCurrentPaths{&pnlSG1};
    TLabel lblCurrentPathL{&pnlSGCurrentPaths};
    TLabel lblCurrentPathR{&pnlSGCurrentPaths};
    TBKMSpeedBtn btnCloseCurrentPaths{&pnlSGCurrentPaths};
    TPanel pnlSG{&pnlSG1};
    TPanel pnlNavigator{&pnlAllCompareControls};
    TPanel pnlSG2Caption{&pnlNavigator};
    TBKMSpeedBtn spbNavigatorTree{&pnlSG2Caption};
    TBKMSpeedBtn btnCloseNavigator{&pnlSG2Caption};
    // the measuring label of the text helpers
    TLabel lblSample{this};
    TMainToolBarLink tlbTreesLink{tlbTrees}, tlbTableLink{tlbTable}, tlbBasketLink{tlbBasket};

    // View buttons of tlbViews (indexes into its buttons)
    enum { btnViewTrees, btnViewCompare, btnViewTreeCompare, btnViewPie, btnOptions, ViewButtonCount };
    intptr_t btnOptionsTag = 0;

    // ---- run-time controls (CreateRuntimeControls)
    TBKMTree* TreeViewL = nullptr;
    TBKMTree* TreeViewR = nullptr;
    TBKM_BaseGrid* SGBasket = nullptr;
    TBKM_BaseGrid* SGDirGroups = nullptr;
    TBKM_BaseGrid* SG2 = nullptr;
    TBKM_DGrid* SG1 = nullptr;
    TBKMSplitter* sptBasketV = nullptr;
    TBKMSplitter* sptHorzBasket = nullptr;
    TBKMSplitter* sptTreeDividerV = nullptr;
    TBKMSplitter* sptNavigatorV = nullptr;
    TBKMSplitter* sptMainH = nullptr;

    // ---- state
    bool FirstShow = true;
    bool FClosed = false;
    bool FirstFocus = true;
    bool TableReady = false;
    uint8_t LeftSideActive = 1;
    int ShellLargeIconHeight = 32;
    TTrayIcon TrayIcon;  // the notification-area icon; its flags are 0 while none is shown
    std::wstring LastUsageText;
    // The memory figures in words, shown over lblUsage.
    std::wstring UsageHintText;
    TControlHint UsageHint;

    // ---- creation and layout
    void CreateRuntimeControls();
    void SetHelpContexts();
    void InitLayout();
    void SetViewButtonCaptions();
    void ApplyIconSize(bool smallFlag, bool largeFlag);
    void FormShow();
    void LayoutPathBar(bool left);
    // The first showing, from the program's start; a settings file that could not be read is told then.
    void ShowAtStart();
    void FormDestroy();
    void FormResize();
    // ---- placement
    void RestoreWindowPlacement();
    void StoreWindowPlacement();
    // ---- taskbar and notification area
    void UpdateTrayIcon();
    // Gives the window its taskbar button or takes it away.
    void ShowTaskbarButton(bool show);
    void RestoreFromTray();
    void WMTrayNotify(LPARAM lp);
    // The shell's taskbar was made again (Explorer restarted): a shown icon is added again.
    void TaskbarCreated();
    // ---- helpers
    void ShowErrorBox(DWORD code, const std::wstring& caption, std::wstring& systemText, const std::wstring& message);
    void CloneMenuItems(TMenuItem& target, TMenuItem& source);
    // The application hint (a menu item's, a tool button's) in both status texts while it lasts.
    void ShowHint(const std::wstring& hint);
    void SetLeftStatusText(const std::wstring& text);
    void SetRightStatusText(const std::wstring& text);
    std::wstring GetLeftStatusText() const;
    std::wstring GetRightStatusText() const;
    // Where the left status panel ends in a bar `width` wide, for texts needing these widths: the
    // middle while both fit there; moved as far as one text needs while the other still fits;
    // shared in proportion to the needs when they do not fit together.
    static int StatusSplit(int width, int leftNeed, int rightNeed);
    // The status panels sized for their texts.
    void FitStatusPanels();
    TBKMTree* ActiveTree() const { return LeftSideActive ? TreeViewL : TreeViewR; }

    // ---- actions, menus, tool bars
    void CreateActions();
    void BuildMenus();
    void BuildViewButtons();
    void UpdateActions();
    TMainActionState ActionState();
    // True while any job reads or writes the result store (a scan, a content comparison, an
    // operation, an attribute change, the report writer, the disk-usage scan). Whatever clears or
    // rebuilds the store asks this first and defers or refuses.
    bool StoreBusy() const;
    void ViewChecks();
    void ShowTableView();
    void ShowTreesAndTableView();
    void ShowBasketPanel(bool show);
    void FitBasketToShare();
    // The text, or as much of it as fits the width less 6 pixels followed by "..".
    static std::wstring ShortenCaption(const std::wstring& text, const TFont& font, int width);
    void SetBasketCaption(const std::wstring& text);
    void ApplyGroupsPanel();
    void ResizeLeftTree();
    void WireSplitters();
    // The panels sized again from the splitters' per-mille shares.
    void ApplySplitters();
    static int ShareOf(int part, int room);
    // The popup menus by name (for the tool bar catalogue's drop-down buttons).
    TPopupMenu* FindMenu(const std::wstring& name);
    // Where the accelerators of the action list and of the "open with" shortcuts are translated:
    // the program's message loop. Kept until the "open with" actions are made again.
    HACCEL Accelerators();
    // A menu's or accelerator's command: the action of its id, else, while the disk-usage view is
    // shown, the view's own action of that id or of the same key. False when none ran.
    bool ExecuteCommand(UINT id);

    // ---- handlers of the commands built so far
    void actExitExecute();
    void actShowTreesExecute();
    void actShowCompareExecute();
    void actShowTreesCompareExecute();
    void actNavigatorExecute();
    void actNavigatorTreeExecute();
    void actDirectoryBasketExecute();
    void actShowGroupsExecute();
    void act_tlbViewsExecute();
    void act_tlbTreesExecute();
    void act_tlbTableExecute();
    void act_tlbBasketExecute();
    void act_tlbVisibilityFilterExecute();
    void actLayoutApplyExecute();
    void TimerTimer();

    // ---- operation road
    // Set when the program became active while nothing ran: the next activation re-checks.
    uint8_t RecheckPending = 0;
    uint8_t WindowActive = 0;
    bool ShowingAtStart = false;
    bool FLayingOutVisibilityBar = false;
    // How long closing waits for the jobs to see their stop.
    DWORD CloseBoundMs = TDoRun::kStopBoundMs;
    // A changed hour shift could not discard the comparison, as a job did not stop.
    bool HourShiftDiscardPending = false;
    // Ends the process at once, without destroying what a job that did not stop still uses.
    std::function<void()> EndProcessNow = [] { ExitProcess(0); };
    void actSynchronizeExecute();
    void SynchronizeFiles();
    void PrepareSyncDialog();
    void actCopyToExecute();
    void PrepareCopyToDialog();
    void actDeleteExecute();
    void DeleteSelectedFiles();
    // side: 1 left, 2 right, 3 both.
    bool ConfirmDeleteFiles(int32_t& side, int32_t& count);
    // Builds the delete plan of the side code; false (told in the error box) when it could not.
    bool MarkForDelete(int32_t side);
    void RunDelete();
    void AfterOperation(bool deleteRun);
    // Tells the user that a run could not start: another job still works on the comparison.
    void ShowJobRefused();
    // The worker's question in the progress cells, put to the user in the question dialog; the answer.
    LRESULT AskWorkerQuestion(bool forDelete);
    // After a run: the application title as before, and a fresh comparison when RecompareCheckContainer
    // has activeBit (backgroundBit while the program is in the background, unless 0x02 leaves it to the
    // next activation).
    void RestoreRunTitle();
    void CompareAgainAfterRun(int32_t activeBit, int32_t backgroundBit);
    bool CheckComparedDirs();
    void RefreshCompare();
    // Every pair compares a folder with itself (or there is no pair).
    bool PairSidesMatch() const;
    LRESULT WMOperation(WPARAM wp, LPARAM lp);
    void WMRecheck();
    void WMActivateApp(bool active);
    void WMActivate(WPARAM wp);
    // A progress window is on the screen with the program while its job works (working), and only then.
    void ShowProgressWithProgram(TForm* progress, bool working);
    LRESULT WMQueryEndSession();
    // WM_ENDSESSION: when the session really ends the window closes, if it is not closed yet.
    void WMEndSession(bool ending);
    void ApplicationEventsMinimize();
    void ApplicationEventsShortCut(WPARAM key);
    // The one way the program closes: the placement, the settings saved (a failure told), the jobs
    // stopped. Runs once.
    void FormClose();
    // True when every job ended.
    bool ApplicationCloseProc(bool terminate);
    bool PreTranslate(MSG& msg) override;
    // Shows the progress window for a run that was (or was not) started, then the after-run step.
    void RunOperationWindow(bool started, int32_t progressKind);
    bool OperationEnded = false;
    // The run's end message said it broke off by an error.
    bool OperationFailed = false;
    // Tells that the run broke off, naming the logs that say why.
    void ShowRunFailure();
    // Shows the progress window modally for the job of the slot until its end is handed on (ended
    // set by handEnd, the end message's handler). An end message that could not be posted would
    // leave the window open for good: the watch then hands the end on itself.
    void ShowJobProgress(int32_t progressKind, const TJobSlot& slot, const bool& ended,
                         const std::function<void()>& handEnd);
    TTimer ProgressWatch;
    // The caption before a job's progress took the title (ShowProgramTitle); empty while it has not.
    std::wstring CaptionBeforeRun;
    // The program's title (the taskbar's text) shows a job's progress; RestoreRunTitle ends it.
    void ShowProgramTitle(const std::wstring& text);

    // ---- synchronisation plan
    // The plan of the next synchronisation from SyncFormContainer and CustomSyncContainer, into
    // the store's lstOperation; 0 or the Windows error code (then the run must not start).
    DWORD PrepareSyncList();
    // The Synchronize dialog and its preview read and write the window's settings and state.
    void BindSyncDialog(Tform_Sync& sync);
    void BindSyncPreview(Tform_SyncPreview& preview);

    // ---- comparison report
    // The settings dialog, then the progress window that writes the report of the last comparison.
    void actComparisonReportExecute();
    // The settings dialog reads and writes the program's report settings.
    void BindReportDialog(Tform_Report& report);
    void BindReportProgress(Tform_ReportProgress& progress);
    // What the writer needs of the settings and of the last comparison.
    TReportJob MakeReportJob() const;

    // ---- comparison table
    // The table's columns by kind; ColumnIndexes holds each kind's grid column, -1 when not shown.
    enum TColumnKind {
        colNameL, colExtL, colSizeL, colDateL, colAttrL, colM, colNameR, colExtR, colSizeR, colDateR, colAttrR,
        ColumnKindCount
    };
    std::array<int32_t, ColumnKindCount> ColumnIndexes{0, 1, -1, -1, -1, 2, 3, 4, -1, -1, -1};
    int32_t ColumnCount = 5;
    TLongestNames LongestRows{{-1, -1}, {-1, -1}, {0, 0}};
    bool ManualColumnWidths = false;
    std::vector<int32_t> ColumnWidthList;
    bool VerticalScrollShown = false;
    // A press on a sortable header cell, sorted by when the button is released on the same column.
    bool HeaderClickArmed = false;
    int32_t HeaderClickColumn = -1;
    int CaptionButtonSize = 0;
    // The mark images of the table (small and large icons).
    TImageList SGImages16, SGImages32;
    // Bold copies of the UI font and the column fonts, for the header and the folder bars; made
    // again by the layout when a font changed.
    TFont BoldMenuFont, BoldLeftColumnsFont, BoldRightColumnsFont;
    void UpdateTableFonts();
    // The height of "Ty" in one of the fonts above or their plain originals, kept with them.
    int TableTextHeight(const TFont& font);
    std::array<int, 6> TableTextHeights{};
    TImageList& TableImages();

    void InitTableImages();
    // Wires the table and the navigator to their handlers and lays the table out once.
    void InitCompareTable();
    void InitColumnKinds();
    // The kind of a grid column, -1 for none.
    int ColumnKindOf(int col) const;
    void BuildCompareView(TScanData& store);
    void FillCompareTable();
    void SelectCurrentRow();
    void UpdateSelectionStatus();
    // The store's side figures in the status bar, each after the word on its folders not read.
    void ShowStatusFigures();
    void LayoutCompareTable();
    // How a side's room goes to its name and extension columns (each at least 0).
    static void SplitNameExt(int room, int name, int ext, int& nameWidth, int& extWidth);
    void SetTableScrollBars(bool manual);
    void RebuildKeepingRow(int col);
    void SG1MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    std::wstring GetCellText(int col, int row);
    void SG1DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    void SG2DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    void DrawFolderBar(HDC dc, int row, const RECT& rect);
    // The text of a folder bar in its room: part 0 the whole bar (one pair) or the left side of
    // it, part 1 the right side (several pairs).
    std::wstring FolderBarText(int row, int part, int room, const std::function<int(const std::wstring&)>& width);
    // What follows the name of a folder whose contents could not be read on the sides given
    // (1 left, 2 right), naming the sides when bySide; empty when there are none.
    static std::wstring UnreadNote(uint8_t sides, bool bySide);
    // The status text's word on a side's folders that could not be read; empty when there are none.
    std::wstring UnreadStatusText(uint8_t side);
    // What a navigator row shows and where its text starts (tree mode indents it).
    std::wstring NavigatorCellText(int row, const RECT& rect, int& textLeft);
    // Puts the table's cursor on the first row of the navigator's current folder; true when it moved.
    bool JumpToNavigatorRow();
    // The jumped-to row becomes the only selected one.
    void SelectJumpedRow();
    std::wstring GetNavigatorRowText(int row, int width);
    std::wstring FormatPairCaption(int row, int width);
    std::wstring GetNavigatorFolder();
    void SG2KeyUp(WORD& key, TShiftState shift);
    void SG2MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // The whole text of the navigator row under the mouse, as its hint.
    void SG2MouseMove(int x, int y);
    TControlHint NavigatorHint;
    int NavigatorHintRow = -1;
    void sptNavigatorVMoved();
    void pnlSGResize();
    // The navigator's row heights from the column fonts.
    void SetNavigatorRowHeights();

    // ---- table commands
    // Binds the table's key, mouse and wheel events and the context menus' opening.
    void WireTableCommands();
    void SG1KeyDowned(WORD& key, TShiftState shift);
    void SG1MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void SG1MouseWheel(bool down, TShiftState shift, bool& handled);
    void SG1MouseMove(int x, int y);
    // The names of a cell's row joined with its extension, for the hint; empty where none is shown.
    std::wstring TableCellHint(int col, int row);
    void ToggleRowMark(int row);
    void SyncNavigatorRow();
    void RepaintTableRow(int row);
    void RefreshTableView();
    void SelectNavigatorFolder(int first, int last, bool recolour);
    // recolour: the caption colours follow the table's focus; always: the visible rows are repainted.
    void UpdateTableFocusColors(bool recolour);
    void UpdateNavigatorFocusColors();
    void TreeViewEnter(bool left);
    void TreeViewExit();
    // The click on a tree's path image: that tree becomes the active side and shows its menu.
    void ShowTreeMenuAtImage(bool left);
    // Which splitter the presets menu was opened for: 0 the trees' divider, 10 trees over table,
    // 20 the basket beside the trees.
    int32_t SplitterPresetTarget = 0;
    void sptTreeDividerVMouseDown(TBKMSplitter& splitter, TMouseButton button, TShiftState shift, int x, int y);
    void PopupSplitterPresets(TControl& splitter, int x, int y);
    // The share of the preset item (500 without one) for the splitter the menu was opened for.
    void VSplitterPopup(const TMenuItem* item);
    void UpdateFilterButtonGlyphs();
    void ApplyFileFilter();
    // The compared roots with the table's file masks over the two sides, or "none".
    void UpdateFileSpecCaption();
    void PlaceFilterButtons();
    int TableXInCaption(int x);
    void ApplyOptions();
    // Rules changed while a job held the store: the table is built by them once every job ended.
    bool RulesRebuildPending = false;
    void ApplyPendingRules();
    void SetCopyDirection(bool newerToOlder);
    void NavigatorMarks(int32_t kind);
    void RunMarkCommand(const std::function<void(TScanData&)>& command);
    void actSetMarkFromRightExecute();
    void actSetMarkFromLeftExecute();
    void actReverseMarksExecute();
    void actClearMarksExecute();
    void actSetNewerToOlderExecute();
    void actSetOlderToNewerExecute();
    void actSetAllMarksDefaultExecute();
    void actSelectAllExecute();
    void actNavAllMarksDefaultExecute();
    void actNavMarkFromLExecute();
    void actNavMarkFromRExecute();
    void actNavClearMarksExecute();
    void actNavNewerToOlderExecute();
    void actNavOlderToNewerExecute();
    void actNavInfoExecute();
    // Shows or hides the marking items of the table's menus by the selected rows.
    void pupComparePopup();
    void pupNavigatorPopup();
    // Ins in the navigator: its folder's name goes to the folder exclude patterns.
    void actInsExecute();
    // kind: 2 explore, 3 properties, 4 open (the user picks when both files exist), 5 the left
    // file, 6 the right file. Empty when there is nothing to act on.
    std::wstring AskWhichSide(int32_t kind);
    bool CursorRowFiles(std::wstring (&path)[2]);
    int AskPreferredFile(int32_t kind, const std::wstring (&path)[2]);
    // The "open with" programs as items of a menu, each enabled as the file commands are.
    void FillOpenWithMenu(TMenuItem& target);
    // Starts program `index` of the "open with" list on the cursor row's files.
    void OpenWithClick(int index);
    // The button of the "open with" list only opens its menu.
    void actOpenWithMenuExecute() {}
    // One action per "open with" entry with a shortcut, named "Alt" + its index, running it.
    void CreateOpenWithActions();
    TAction* FindOpenWithAction(int32_t shortcut) const;
    // The options on their "open with" sheet.
    void ConfigureOpenWithClick();
    TActionList OpenWithActions{0xA000};
    void pupShowPopup();
    void pupTreeChangeFontClick(const TMenuItem& item);
    void actChangeTreeFontExecute();
    // The font dialog for a tree's font; the tree and the setting take the chosen font.
    void ChangeTreeFont(bool left);
    void OpenRowFile(int column);
    void mnuOpenfileClick();
    POINT HoverCell{-1, -1};
    TIconHandle FFilterGlyph;  // the table's filter buttons
    TControlHint TableHint;    // the table's cell hints
    // ---- filters
    void WireFilters();
    void actApplyFilterExecute();
    void actSetDirPatternsExecute();
    void actAddDirPatternExecute();
    void actViewDirPatternsExecute();
    // The pattern editor on DirPatternList, proposing a pattern to add (may be empty).
    void EditDirPatterns(const std::wstring& proposed);
    // ---- current paths bar
    // The cursor row's folders on both sides, in the bar under the table's caption
    // (GeneralCheckContainer 0x40). Wired with the other bars of the table and the navigator.
    void WireTableBars();
    void actShowFilesPathExecute();
    void btnCloseCurrentPathsClick();
    void UpdatePathPanels();
    void UpdateCurrentPaths();
    void pnlSGCurrentPathsResize();
    // The close buttons of the table's bars: square, odd-sized so that the cross sits in the middle.
    static int CaptionCloseSize(int barHeight) { return barHeight % 2 ? barHeight - 4 : barHeight - 5; }
    // The whole folder behind each label, shown over the label.
    std::wstring CurrentPathHints[2];
    TControlHint CurrentPathsHint;
    // ---- folder dialogs
    void actRemoveEmptyExecute();
    void actChangeAttributesExecute();
    void PrepareChangeAttrDialog();
    LRESULT WMChangeAttr(WPARAM wp, LPARAM lp);
    void AfterChangeAttr();
    bool ChangeAttrEnded = false;

    // Where the program keeps its settings file and finds its help (the program's own folder).
    std::wstring ProgramPath;

    // ---- compare road
    // The comparison in progress or last started was of the basket's pairs.
    bool BasketMode = false;
    // The tree compare command asked for the folders below the two roots.
    bool CompareSubfolders = false;
    // A finished run may play the finishing sound once.
    bool SoundPending = false;
    void StartCompare();
    // Once, before comparing with subfolders or the basket: offers the folder exclude patterns.
    void SuggestDirExcludeMask();
    // The daylight-saving shift of the system's time zone in 100-ns units.
    static int64_t GetDaylightBias();
    // TimeShift from TimezoneContainer.
    void UpdateTimeShift();
    // Empties the store, the scan settings and the last comparison's summary; refused (false)
    // while a job uses the store.
    bool ClearComparison();
    void ClearLastCompareInfo();
    void WMScan(WPARAM code, LPARAM lp);
    void WMRefresh(WPARAM code, LPARAM lp);
    void WMContent(WPARAM code, LPARAM lp);
    // The warning box of a failed allocation; place tells where ("a" scan, "b" refresh, "c" rows).
    void ShowMemoryFailure(DWORD code, const wchar_t* place);
    // A scan that failed ("a" compare, "b" refresh): a failed allocation as above; any other
    // failure with its reason and the names the store refused.
    void ShowScanFailure(DWORD code, const wchar_t* place);
    void PlayDoneSound();
    // Test seam: the system's sound call.
    static BOOL(WINAPI* PlaySoundCall)(LPCWSTR, HMODULE, DWORD);
    void ShowDiskPie(bool fromControl);
    void actCompareExecute();
    void actSubDirsExecute();
    void actCompareBasketExecute();
    void actContentComparisonExecute();
    void actDiskPieExecute();
    void FillLastCompareInfo();
    // The end message of a compare or refresh scan.
    void EndScanJob(bool refresh);
    // The table after the store changed.
    void ShowComparisonRows();

    // ---- information and about windows
    void actInfoExecute();
    void actAboutExecute();

    // ---- options and language
    // The options window on that sheet; after OK the options are applied.
    void ShowOptions(int sheet);
    void actOptionsExecute();
    void actChangeLangExecute();
    // The actions' captions and hints from the language table.
    void LoadActionTexts();
    // Menus, the menu bar, the actions and the panels from the language table.
    void LoadTexts();

    // ---- favourites
    // FavoritesPopup's side: 0 the left tree's folder, 1 the right tree's.
    int32_t FavoritesPopupTag = 0;
    void WireFavorites();
    // The favourites button's command: the menu of the active side at the top left of its tree.
    void actFavoritesExecute();
    // FavoritesPopup for a side, at a screen point.
    void ShowFavoritesMenu(int side, POINT at);
    void FavoritesPopupPopup();
    // The favourites into target, their add and remove items into topLevel; each favourite is
    // marked current when it is the folder (pair) shown now, and notes its item's index in target.
    void FillFavoritesMenu(TMenuItem& target, TMenuItem& topLevel, const std::wstring& rightPath,
                           const std::wstring& leftPath, const std::wstring& currentPath);
    // The trees' menu, made again at every opening, its favourites included.
    void pupTreePopup();
    void PrepareSetFolderDialog(bool titleMode, bool singleFolder, bool leftSide);
    void AddToFavoritesClick();
    void AddPairToFavoritesClick();
    void RemoveFromFavoritesClick();
    void RemovePairFromFavoritesClick();
    void ChangeFavoritesClick();
    // The favourite of the chosen menu item opened in the tree of the menu's side (both trees).
    void DirFavoritesClick(const TMenuItem& item);
    void DirFavoritesPairClick(const TMenuItem& item);

    // ---- basket panels
    // Data rows of SGBasket are painted only while it is set (not while the basket is re-sorted
    // or a group is loaded into it).
    uint8_t BasketReady = 1;
    TFont BasketBoldFont;
    TControlHint BasketHint;
    POINT BasketHintCell{-1, -1};
    // The header column the sort menu was opened on.
    int BasketSortingColumn = 0;
    TIconHandle BasketImageIcon;  // imgBasket's
    void WireBasket();
    // The grids filled, laid out, sorted and checked when the panel is shown.
    void BasketPanelShown();
    void UpdateBasketActions();
    void UpdateBasketActionsAndStatus();
    void UpdateBasketStatus();
    void UpdateGroupsStatus();
    void UpdateBasketFocusColors();
    void FillBasketGrid(bool focus);
    void LayoutBasketGrid();
    // group: the group whose row becomes current, or null.
    void FillGroupsGrid(const TDirGroupItem* group, bool focus);
    void LayoutGroupsGrid();
    void SortBasket();
    void RefreshBasket(bool repaint, bool recheck);
    void AddPairToBasket(bool subfolders);
    void LoadGroupToBasket(const TDirGroupItem& group);
    std::wstring BasketCellText(int col, int row, int width);
    std::wstring GroupCellText(int row);
    bool PairIsMissing(int row);
    // The pair of the basket grid's current row, or null.
    TDirPairItem* CurrentBasketPair();
    int CurrentGroup();
    void SGBasketDrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    void SGDirGroupsDrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    void SGBasketMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void SGBasketMouseMove(int x, int y);
    void SGDirGroupsMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void SGBasketKeyDown(WORD& key, TShiftState shift);
    void SGBasketKeyUp(WORD& key, TShiftState shift);
    void SGDirGroupsKeyDown(WORD& key, TShiftState shift);
    void SGDirGroupsKeyUp(WORD& key, TShiftState shift);
    // A bare Del pressed in the grid: its release deletes.
    bool BasketDeleteArmed = false, GroupDeleteArmed = false;
    // The sort menu opened on header column col (0 or 2).
    void PopupBasketSorting(int col);
    void mnuSortBasketClick(int tag);
    void pupBasketSortingPopup();
    void actAddPairExecute() { AddPairToBasket(false); }
    void actAddPairSubdirsExecute() { AddPairToBasket(true); }
    void actEditBasketPairExecute();
    void actSwitchSubdirsSetExecute();
    void actDeletePairExecute();
    void actClearBasketExecute();
    void actGotoBasketPairExecute();
    void actRefreshBasketExecute() { RefreshBasket(true, true); }
    void actSaveGroupExecute();
    void actRenameGroupExecute();
    void actDeleteGroupExecute();
    void actCopyGroupContentsExecute();
    void actSortBasketExecute() {}
    void actEnvironmentVarsExecute();
    void actLogViewerExecute();
    // ---- visibility filter bar
    struct TVisibilityFilterItem {
        std::wstring Caption;
        int32_t Id = 0;
    };
    std::vector<TVisibilityFilterItem> DateFilterItems, ContentFilterItems;
    // The seven show buttons of tbVisFiltersButtons; a button's Tag is 10 while it is down.
    enum TVisibilityButton {
        btnShowLeft, btnShowRight, btnShowEqual, btnShowDuplicates, btnShowSingles, btnShowEqualByContent,
        btnShowUnequalByContent, VisibilityButtonCount
    };
    struct TVisibilityButtonState {
        bool Down = false;
        intptr_t Tag = 0;
    };
    std::array<TVisibilityButtonState, VisibilityButtonCount> VisibilityButtons{};
    // The combo box's width for the longest caption of both modes; 0 until measured.
    int VisibilityComboWidth = 0;
    // The preset id of each entry of cmbVisibilityFilter, in the combo box's order.
    std::vector<int32_t> VisibilityComboIds;
    // Wires the combo box, builds the lists and sets the buttons from ShadowGridFlag, at start.
    void InitVisibilityBar();
    void BuildVisibilityFilterLists();
    void FillVisibilityFilterMenus(bool content);
    void ApplyVisibilityFilter(bool rebuild);
    void ApplyVisibilityButtons();
    void SetVisibilityButton(int button, bool down);
    void InitVisibilityButtons();
    void UpdateContentActions();
    // The buttons at the bar's left edge, the combo box after them, the bar around both.
    void LayoutVisibilityBar();
    // The eight filter actions: the action's button goes down or up.
    void actArrowsExecute(TAction* action);
    void actFromLeftExecute() { actArrowsExecute(actFromLeft); }
    void actFromRightExecute() { actArrowsExecute(actFromRight); }
    void actEqualExecute() { actArrowsExecute(actEqual); }
    void actEqualContentExecute() { actArrowsExecute(actEqualContent); }
    void actDuplicatesExecute() { actArrowsExecute(actDuplicates); }
    void actSinglesExecute() { actArrowsExecute(actSingles); }
    void actEqualContentOnlyExecute() { actArrowsExecute(actEqualContentOnly); }
    void actUnequalContentExecute() { actArrowsExecute(actUnequalContent); }
    void cmbVisibilityFilterChange();
    void VisibilityFilterMenuClick(const TMenuItem& item);
    // The action a show button stands for now (btnShowEqual's changes with the mode).
    TAction* VisibilityButtonAction(int button) const;

    // ---- action updates
    // No operation, attribute change or disk-usage scan runs.
    bool NoOperationRunning() const;
    // The focused tree makes its side the active one.
    void TrackActiveSide();
    // The check states, and the controls and menus that are no actions, from the same snapshot.
    void UpdateControlStates(const TMainActionState& state);
    // ---- tree events and tree commands
    // Binds the trees' events and the path bars' resizing; once, at creation.
    void WireTreeEvents();
    // The trees and path bars report nothing more: the window is going, and they with it.
    void UnwireTreeEvents();
    void TreeViewAlert(const std::wstring& method, DWORD code, const std::wstring& a, const std::wstring& b);
    bool TreeViewRequest(const std::wstring& method, const std::wstring& text);
    // A new name the tree must not take is set back to the node's caption.
    void TreeViewEdited(TBKMTree& tree, TTreeNode node, std::wstring& text);
    void TreeViewRenamed(const std::wstring& path);
    void TreeViewChange(TBKMTree& tree, TTreeNode node);
    void TreeViewEndPopup();
    // The current folders' dates or drive kinds in the status bar (views with the trees).
    void ShowTreeStatus();
    void SetLeftTreeCaption(const std::wstring& path);
    void SetRightTreeCaption(const std::wstring& path);
    std::wstring GetLeftTreeCaption() const;
    std::wstring GetRightTreeCaption() const;
    void SetTreeCaption(TPanel& panel, TLabel& label, const std::wstring& path);
    void SetLineImage(bool left);
    TIconHandle FLeftLineIcon, FRightLineIcon;  // the path bars' folder icons
    // While the window is made at start and the start's icon worker still runs: the shell would keep
    // each icon question waiting for the worker, so the path bars take their icons once the window
    // is shown, before its first paint, after the trees' own icons.
    bool FLineImagesLater = false;
    bool FLineImagesPending = false;
    void SetPendingLineImages();
    // Set while a command chosen in the trees' menu runs.
    bool TreeMenuCommand = false;
    void MarkTreeMenuCommands();
    // The tree that has the focus, or null.
    TBKMTree* FocusedTree() const;
    void actUpExecute();
    void actCollapseExecute();
    void actRefreshExecute();
    void actSynchronizePathExecute();
    void actSingleClickExecute();
    void actAutoExpandExecute();
    void ToggleTreeSwitch(int32_t leftBit, void (TBKMCustomTree::*apply)(bool));
    void actHistoryExecute();
    // The history menu of a side's tree at a screen point.
    void ShowHistoryMenu(int side, POINT at);
    void actCreateDirExecute();
    void actDeleteDirExecute();
    void actRenameDirExecute();
    void actPropertiesExecute();
    void actExploreExecute();
    bool RunShellVerb(const wchar_t* verb, const std::wstring& path, unsigned& result);
    void ShowShellVerbError(const std::wstring& caption, const wchar_t* what, const std::wstring& path, unsigned result);

    // ---- commands
    void actByNameExecute();
    void actByExtensionExecute();
    void actByDateExecute();
    void actBySizeExecute();
    void actAscendingExecute();
    void actDescendingExecute();
    void actSortLeftExecute();
    void actSortRightExecute();
    // The sorting submenu only shows the order in use.
    void actSortingFilesExecute();
    // column: 0 name, 1 extension, 2 date, 3 size.
    void SortTable(int32_t column, bool ascending, bool leftSide);
    void ApplySorting();
    void UpdateSortChecks();
    void act_CompareFontLExecute();
    void act_CompareFontRExecute();
    void ChangeColumnsFont(TFont& setting);
    void actAutoSizeColumnExecute();
    void actRefreshTableExecute();
    void actShowTreePathExecute();
    void actHlpContentsExecute();
    void actHlpTutorialExecute();
    // Its menu item only opens the tutorials' submenu.
    void actHlpGettingStartedExecute() {}
    void actHlpTutorialTopicsExecute(TAction& tutorial);
    void ZANTHelpHelp(HWND helpItem, int context, bool& callHelp);
    void actHlpTutorial1Execute();
    void actHlpTutorial2Execute();
    void actHlpTutorial3Execute();
    void actHlpTutorial4Execute();
    void actHlpTutorial5Execute();
    void actHlpTutorial6Execute();
    void actHlpTutorial7Execute();
    void actHlpTutorial8Execute();
    void actHlpTutorial9Execute();
    void actHomepageExecute();
    void actFeedbackExecute();
    void actOrder_CheckForUpdateExecute();
    // The menu of the tool bars (pupToolCustomize), made once at creation.
    void BuildToolBarMenu();
    void tlbToolbarContextPopup();
    void mnuTool_HideClick();
    void mnuTool_ShowCaptionsClick();
    void WMDeviceChange();
    // The options on their log files sheet; on OK the window takes them.
    void WMLogOptions();

    // ---- window
    // The top bar: the menu at the left, the view buttons after it, the memory figure at the right.
    // What does not fit goes in turn: the memory figure, the view captions (their texts stay the
    // buttons' tips), and last the views' place beside the menu (they take a second row).
    void LayoutMainControl();
    bool ViewCaptionsShown() const { return FViewCaptions; }
    bool ViewsOnSecondRow() const { return FViewsSecondRow; }
    void UseSystemImageList();
    void FillTrees();
    // The status bar one line of the UI font high.
    void FitStatusBar();
    // The owner-draw handlers of every item of the window's menus.
    void mnuMeasureItem(TMenuItem& item, HDC canvas, int& width, int& height);
    void mnuAdvancedDrawItem(TMenuItem& item, HDC canvas, const RECT& rect, UINT state);

    // ---- toolbar customiser
    // Opens the customiser on the toolbar a menu item's tag names (21 trees, 22 table, 23
    // basket); any other tag opens nothing. False when nothing was opened.
    bool CustomizeToolbar(intptr_t tag);

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void InitImageLists();
    void ToggleLayoutBit(int32_t bit);
    UINT FTaskbarCreatedMsg = 0;
    // The hint in the status bar, and the texts it covers.
    bool FHintShown = false;
    std::wstring FHintText;
    std::array<std::wstring, 2> FHintCovered;
    bool FApplyingSplitters = false;
    TIconHandle FHistoryGlyph, FFavoritesGlyph;  // the path bars' button images
    TIconHandle FNavigatorTreeGlyph, FPatternsGlyph;  // the table captions' button images
    // ---- window
    uint16_t FImagesLoaded = 0;  // a bit per image list, in the order of InitImageLists
    bool FLargeIconHeightRead = false;  // ShellLargeIconHeight asked of the shell
    bool FLayingOutTop = false;
    bool FViewCaptions = true;
    bool FViewsSecondRow = false;
    int FViewsWideWidth = 0;  // the view bar with its captions; 0 while not measured
    // ---- accelerators of both action lists
    struct TAccelTable {
        HACCEL Handle = nullptr;
        ~TAccelTable() {
            if (Handle) DestroyAcceleratorTable(Handle);
        }
    } FAccel;
    bool FAccelStale = true;
    uint32_t FAccelRevision = 0;
    // ---- disk usage
public:
    TfrmPie* frmPie = nullptr;  // in pnlPieHolder for the window's life
    void CreatePieFrame();
};
