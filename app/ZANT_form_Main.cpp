// The main window's creation: the designed controls, the run-time controls, FormCreate, FormShow,
// FormDestroy, the error box and the small helpers.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Splash.h"
#include "app/ZANT_form_test.h"
#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_HTMLHelp.h"
#include "controls/BKM_unit_MenuPaint.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_HelpFile.h"
#include "ui/ZUI_Dialogs.h"
#include "ui/ZUI_Graphics.h"

#include <algorithm>

Tform_Main* form_Main = nullptr;

namespace {

void Bar(TPanel& p, TAlign align, int size) {
    p.SetAlign(align);
    if (align == TAlign::alTop || align == TAlign::alBottom)
        p.SetHeight(size);
    else if (align != TAlign::alClient)
        p.SetWidth(size);
    p.SetBevelOuter(TBevelCut::bvNone);
}

void CaptionBar(TPanel& p, int height) {
    Bar(p, TAlign::alTop, height);
    p.SetBevelOuter(TBevelCut::bvNone);
    p.SetColor(clBtnFace);
}

void SmallButton(TBKMSpeedBtn& b, int size) {
    b.SetBounds(0, 0, size, size);
    b.SetFlat(true);
}

}  // namespace

Tform_Main::Tform_Main() {
    SetCaption(L"Zantwell 2018");
    SetBounds(0, 0, 900, 640);
    SetMinSize(572, 300);

    // Menu bar, views and memory use, all in one row at the top.
    // Menu bar, views and memory use, placed by LayoutMainControl whenever the bar's width changes.
    Bar(pnlMainControl, TAlign::alTop, 28);
    tbMenu.SetShowCaptions(true);
    tlbViews.SetShowCaptions(true);
    pnlUsage.SetWidth(150);
    pnlUsage.SetBevelOuter(TBevelCut::bvLowered);
    lblUsage.SetLeft(3);
    lblUsage.SetTop(4);
    lblUsage.OnMouseMove = [this](TShiftState, int, int) {
        if (!UsageHintText.empty() && UsageHint.Text() != UsageHintText)
            UsageHint.Show(Handle(), lblUsage.Handle(), UsageHintText, 400);
    };
    pnlMainControl.OnResize = [this] { LayoutMainControl(); };

    MainStatusBar.SetAlign(TAlign::alBottom);
    MainStatusBar.SetPanels({450, -1});

    Bar(pnlBrowser, TAlign::alClient, 0);
    Bar(pnlPieHolder, TAlign::alClient, 0);
    pnlPieHolder.Hide();
    Bar(pnlTreesAndComparisonTable, TAlign::alClient, 0);
    Bar(pnlTrees, TAlign::alClient, 0);

    // Basket panel: caption, tool bar, pairs; the groups below a splitter.
    Bar(pnlBasketControls, TAlign::alLeft, 372);
    pnlBasketControls.SetMinSize(372, 0);
    CaptionBar(pnlBasketCaptionGlobal, 24);
    imgBasket.SetBounds(2, 2, 20, 20);
    imgBasket.SetCenter(true);
    pnlBasketCaption.SetBevelOuter(TBevelCut::bvNone);
    pnlBasketCaption.SetBounds(24, 2, 300, 20);
    SmallButton(btnCloseBasket, 18);
    btnCloseBasket.SetStyleExtension(TStyleExt::bsClose);
    tlbBasket.SetAlign(TAlign::alTop);
    Bar(pnlGroupsControls, TAlign::alBottom, 140);
    CaptionBar(pnlGroups, 20);
    SmallButton(btnCloseGroups, 16);
    btnCloseGroups.SetStyleExtension(TStyleExt::bsClose);
    Bar(pnlGroupsOfPairs, TAlign::alClient, 0);
    Bar(pnlBasket, TAlign::alClient, 0);

    // The trees, each under its path bar.
    Bar(pnlTreesControls, TAlign::alClient, 0);
    tlbTrees.SetAlign(TAlign::alTop);
    Bar(pnlTreeViewL, TAlign::alLeft, 300);
    Bar(pnlLpath, TAlign::alTop, 36);
    Bar(pnlTreeViewR, TAlign::alClient, 0);
    Bar(pnlRpath, TAlign::alTop, 36);
    for (TPanel* p : {&pnlLeftPath, &pnlRightPath, &pnlBtnHoldL, &pnlBtnHoldR}) p->SetBevelOuter(TBevelCut::bvNone);
    pnlLeftPath.SetBevelOuter(TBevelCut::bvLowered);
    pnlRightPath.SetBevelOuter(TBevelCut::bvLowered);
    lblLeftPath.SetLeft(2);
    lblRightPath.SetLeft(2);
    spbHistoryL.Tag = 0;
    spbFavoritesL.Tag = 0;
    spbHistoryR.Tag = 1;
    spbFavoritesR.Tag = 1;
    for (TBKMSpeedBtn* b : {&spbHistoryL, &spbFavoritesL, &spbHistoryR, &spbFavoritesR}) b->SetFlat(true);
    // The path bars' pictures, paths and buttons are drawn by their panels: the main window opens
    // with fewer windows to make and paint.
    for (TControl* c : std::initializer_list<TControl*>{&imgLeftLine, &imgRightLine, &lblLeftPath, &lblRightPath,
                                                        &spbHistoryL, &spbFavoritesL, &spbHistoryR, &spbFavoritesR})
        c->SetWindowless(true);

    // The comparison table: its tool bars, caption, current paths, grid; the navigator beside it.
    Bar(pnlCompare, TAlign::alClient, 0);
    Bar(pnlTableToolHolder, TAlign::alTop, 28);
    tlbTable.SetAlign(TAlign::alLeft);
    Bar(pnlVisibilityFilter, TAlign::alLeft, 330);
    tbVisFiltersButtons.SetAutoSize(true);
    cmbVisibilityFilter.SetWidth(150);
    Bar(pnlAllCompareControls, TAlign::alClient, 0);
    Bar(pnlSG1, TAlign::alClient, 0);
    CaptionBar(pnlSGCaption, 24);
    for (TBKMSpeedBtn* b : {&spbAdvFilterL, &spbDirMaskL, &spbAdvFilterR, &spbDirMaskR}) SmallButton(*b, 22);
    Bar(pnlSGCurrentPaths, TAlign::alTop, 20);
    pnlSGCurrentPaths.Hide();
    Bar(pnlSG, TAlign::alClient, 0);
    Bar(pnlNavigator, TAlign::alRight, 200);
    CaptionBar(pnlSG2Caption, 22);
    SmallButton(spbNavigatorTree, 22);
    SmallButton(btnCloseNavigator, 16);
    btnCloseNavigator.SetStyleExtension(TStyleExt::bsClose);

    lblSample.Hide();
    // The left path panel opens the developer's test window.
    auto leftPathClick = [this] {
        if (form_test) form_test->ShowModal();
        if (TreeViewL && TreeViewL->CanFocus()) TreeViewL->SetFocus();
    };
    pnlLeftPath.OnClick = leftPathClick;
    lblLeftPath.OnClick = leftPathClick;

    InitImageLists();
    // The small set until ApplyIconSize decides, so the bars are not built twice in the common case.
    for (TToolBar* t : {&tlbViews, &tlbTrees, &tlbTable, &tlbBasket, &tbVisFiltersButtons})
        t->SetImages(MImageList.Handle(), MImageListH.Handle(), MImageListD.Handle());
    CreateActions();
    BuildMenus();
    // Every item of the window's menus is painted by the window, so that a few can draw their own.
    for (TPopupMenu* m : {&pupMainMenu, &pupFile, &pupNetwork, &pupView, &pupFileOperations, &pupMark, &pupShow,
                          &pupBasket, &pupHelp, &FavoritesPopup, &pupCompare, &pupTree, &pupNavigator, &pupDirIcon,
                          &pupOpenWith, &SystemTrayPopup, &pupCustomizeToolbars, &pupSplitter, &pupToolCustomize,
                          &pupBasketSorting}) {
        m->OnMeasureItem = [this](TMenuItem& item, HDC dc, int& width, int& height) {
            mnuMeasureItem(item, dc, width, height);
        };
        m->OnAdvancedDrawItem = [this](TMenuItem& item, HDC dc, const RECT& rect, UINT state) {
            mnuAdvancedDrawItem(item, dc, rect, state);
        };
    }
}

void Tform_Main::mnuMeasureItem(TMenuItem& item, HDC canvas, int& width, int& height) {
    TMenu* menu = item.GetParentMenu();
    MeasureMenuItem(item.Caption(), item.ShortCut(), item.Enabled(), height, width, canvas,
                    menu ? menu->Images() : nullptr, item.ImageIndex());
}

void Tform_Main::mnuAdvancedDrawItem(TMenuItem& item, HDC canvas, const RECT& rect, UINT state) {
    DrawMenuItem(canvas, rect, state, item, false);
}

Tform_Main::~Tform_Main() {
    FormDestroy();
    if (form_Main == this) form_Main = nullptr;
    for (HBITMAP& b : SortArrowBitmaps)
        if (b) DeleteObject(b);
}

namespace {

struct TStripSet {
    TImageList Tform_Main::*List;
    const wchar_t* Resource;
    int Size;
};

const TStripSet KStripSets[] = {
    {&Tform_Main::MImageList, L"STRIP16", 16},    {&Tform_Main::MImageListH, L"STRIP16H", 16},
    {&Tform_Main::MImageListD, L"STRIP16D", 16},  {&Tform_Main::Images24, L"STRIP24", 24},
    {&Tform_Main::Images24H, L"STRIP24H", 24},    {&Tform_Main::Images24D, L"STRIP24D", 24},
    {&Tform_Main::MImageList32, L"STRIP32", 32},  {&Tform_Main::MImageList32H, L"STRIP32H", 32},
    {&Tform_Main::MImageList32D, L"STRIP32D", 32},
};

}  // namespace

void Tform_Main::InitImageLists() {
    // Decoding a strip is a large part of the start, and one size is in use: the lists wait for
    // their first use, their handles given out already.
    for (const TStripSet& s : KStripSets) (this->*s.List).Create(s.Size, s.Size);
}

TImageList& Tform_Main::LoadedImages(TImageList& list) {
    for (size_t i = 0; i < std::size(KStripSets); ++i) {
        const TStripSet& s = KStripSets[i];
        if (&(this->*s.List) != &list) continue;
        if (!(FImagesLoaded & (1u << i))) {
            FImagesLoaded |= static_cast<uint16_t>(1u << i);
            TPicture strip;
            if (strip.LoadFromResource(GetModuleHandleW(nullptr), s.Resource, false)) list.AddStrip(strip);
        }
        break;
    }
    return list;
}

void Tform_Main::CreateRuntimeControls() {
    // The trees: roots filled, selection kept visible, right click selects.
    TreeViewL = &pnlTreeViewL.Make<TBKMTree>();
    TreeViewR = &pnlTreeViewR.Make<TBKMTree>();
    for (TBKMTree* t : {TreeViewL, TreeViewR}) {
        t->SetBounds(0, 20, 200, 150);
        t->SetHideSelection(false);
        t->SetRightClickSelect(true);
        t->SetTabStop(true);
        t->SetAlign(TAlign::alClient);
    }
    TreeViewL->SetAnotherTree(TreeViewR);
    TreeViewR->SetAnotherTree(TreeViewL);
    TreeViewL->SetPopupMenu(&pupTree);
    TreeViewR->SetPopupMenu(&pupTree);
    TreeViewL->SetTabOrder(1);
    TreeViewR->SetTabOrder(2);

    SGBasket = &pnlBasket.Make<TBKM_BaseGrid>();
    SGBasket->SetBounds(0, 0, 350, 163);
    SGBasket->SetHelpContext(310);
    SGBasket->SetAlign(TAlign::alClient);
    SGBasket->SetColCount(3);
    SGBasket->SetDefaultRowHeight(12);
    SGBasket->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    SGBasket->SetScrollBars(TScrollStyle::ssVertical);
    SGBasket->SetTabStop(true);
    SGBasket->SetTabOrder(0);
    SGBasket->SetPopupMenu(&pupBasket);
    // Tab reaches the pairs before the groups below them.
    pnlBasket.SetTabOrder(0);

    SGDirGroups = &pnlGroupsOfPairs.Make<TBKM_BaseGrid>();
    SGDirGroups->SetBounds(0, 17, 350, 104);
    SGDirGroups->SetAlign(TAlign::alClient);
    SGDirGroups->SetMinSize(0, 30);
    SGDirGroups->SetColCount(1);
    SGDirGroups->SetRowCount(1);
    SGDirGroups->SetFixedCols(0);
    SGDirGroups->SetFixedRows(0);
    SGDirGroups->SetDefaultRowHeight(12);
    SGDirGroups->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    SGDirGroups->SetScrollBars(TScrollStyle::ssVertical);
    SGDirGroups->SetTabStop(true);
    SGDirGroups->SetPopupMenu(&pupBasket);

    SG2 = &pnlNavigator.Make<TBKM_BaseGrid>();
    SG2->SetAlign(TAlign::alClient);
    SG2->SetColCount(2);
    SG2->SetDefaultColWidth(20);
    SG2->SetDefaultRowHeight(16);
    SG2->SetRowCount(2);
    SG2->SetGridLineWidth(0);
    SG2->SetOptions(goRowSelect);
    SG2->SetScrollBars(TScrollStyle::ssVertical);
    SG2->SetTabStop(true);
    SG2->SetPopupMenu(&pupNavigator);

    SG1 = &pnlSG.Make<TBKM_DGrid>();
    SG1->SetAlign(TAlign::alClient);
    SG1->SetColCount(2);
    SG1->SetDefaultColWidth(20);
    SG1->SetDefaultRowHeight(50);
    SG1->SetFixedCols(0);
    SG1->SetRowCount(2);
    SG1->SetOptions(goHorzLine | goColSizing | goRowSelect);
    SG1->SetTabStop(true);
    SG1->SetPopupMenu(&pupCompare);
    for (TBKM_BaseGrid* g : {SGBasket, SGDirGroups, SG2, static_cast<TBKM_BaseGrid*>(SG1)}) g->MoveSelectOnKey = false;

    sptBasketV = &pnlTrees.Make<TBKMSplitter>();
    sptBasketV->SetAlign(TAlign::alLeft);
    sptBasketV->SetWidth(4);
    sptBasketV->SetBeveled(true);
    sptBasketV->SetColor(clBtnFace);

    sptHorzBasket = &pnlBasketControls.Make<TBKMSplitter>();
    sptHorzBasket->SetAlign(TAlign::alBottom);
    sptHorzBasket->SetHeight(5);
    sptHorzBasket->SetMinSize(70);

    sptTreeDividerV = &pnlTreesControls.Make<TBKMSplitter>();
    sptTreeDividerV->SetAlign(TAlign::alRight);
    sptTreeDividerV->SetWidth(4);
    sptTreeDividerV->SetColor(clBtnFace);

    sptNavigatorV = &pnlAllCompareControls.Make<TBKMSplitter>();
    sptNavigatorV->SetAlign(TAlign::alLeft);
    sptNavigatorV->SetWidth(4);

    sptMainH = &pnlTreesAndComparisonTable.Make<TBKMSplitter>();
    sptMainH->SetAlign(TAlign::alBottom);
    sptMainH->SetHeight(3);
    sptMainH->SetBeveled(true);
    sptMainH->SetColor(clBtnFace);
    for (TBKMSplitter* s : {sptBasketV, sptHorzBasket, sptTreeDividerV, sptNavigatorV, sptMainH}) s->SetWindowless(true);
    WireSplitters();
    CreatePieFrame();
}

void Tform_Main::SetHelpContexts() {
    SG1->SetHelpContext(210);
    SG2->SetHelpContext(200);
    TreeViewL->SetHelpContext(220);
    TreeViewR->SetHelpContext(220);
    SGDirGroups->SetHelpContext(440);
    SGBasket->SetHelpContext(440);
    frmPie->PieTreeView.SetHelpContext(90);
    frmPie->pnlPieControls.SetHelpContext(90);
}

void Tform_Main::FormCreate() {
    // The window is hidden while it is built: lay it out once at the end.
    BeginAlignBatch();
    SetErrorMode(SEM_FAILCRITICALERRORS);
    if (ProgramPath.empty()) ProgramPath = ModuleFileName();
    CreateRuntimeControls();
    TrayIcon.Delete();
    LoadShellExecute();
    HelpFilePath = ProgramFolderOf(ProgramPath) + L"zant.chm";
    SetHelpContexts();
    ZANTHelp.Options = wtNoContextHelp | wtInheritFormContext;
    ZANTHelp.F1Action = TF1Action::goContext;
    ZANTHelp.OnHelp = [this](TBKMHelp&, HWND item, int context, bool& callHelp) { ZANTHelpHelp(item, context, callHelp); };
    ZANTHelp.Loaded();
    WireTableCommands();
    WireFavorites();
    WireBasket();
    WireTreeEvents();
    BuildToolBarMenu();
    WireFilters();
    WireTableBars();
    tlbViews.Tag = 20;
    tlbTrees.Tag = 21;
    tlbTable.Tag = 22;
    tlbBasket.Tag = 23;
    pnlVisibilityFilter.Tag = 24;
    form_Main = this;
    ToolActionSource.FindAction = [this](const std::wstring& name) { return ActionList.Find(name); };
    ToolActionSource.ImageIndex = [](TAction* a) { return static_cast<int32_t>(a->ImageIndex()); };
    ToolActionSource.Caption = [](TAction* a) { return a->Caption(); };
    ToolActionSource.FindMenu = [this](const std::wstring& name) { return FindMenu(name); };
    SettingsHooks.BeforeSave = [this] {
        LastLeftDir = TreeViewL->GetSelectedPath();
        LastLeftPIDL = DuplicatePidl(TreeViewL->GetSelectedPidl());
        LastRightDir = TreeViewR->GetSelectedPath();
        LastRightPIDL = DuplicatePidl(TreeViewR->GetSelectedPidl());
    };
    SettingsHooks.AfterLoad = [this] { cmbVisibilityFilter.SetTabStop((LayoutCheckContainer & 0x400) != 0); };
    TEnvironmentLinks links;
    links.CompareGrid = SG1;
    links.TreesToolBar = &tlbTreesLink;
    links.TableToolBar = &tlbTableLink;
    links.BasketToolBar = &tlbBasketLink;
    InitEnvironment(links);
    // The crash log goes to the documents folder, known from here on.
    SetCrashLogPath(CrashLogFileName(), MyDocumentsFolder, ProgramFolderOf(ProgramPath));
    Font().Assign(MenuFont);
    LoadSettings(ProgramPath);
    CreateOpenWithActions();
    // Where the window will be shown, known now: it is laid out once, at that size, not again
    // when it is placed.
    if (!(MainFormPlacement.Moved && MainFormPlacement.State == 3)) {
        RECT r = MainWindowRect(Monitors(), MainFormPlacement);
        SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    InitLayout();
    InitVisibilityBar();
    for (TBKMSpeedBtn* b : {&spbAdvFilterL, &spbAdvFilterR, &spbDirMaskL, &spbDirMaskR, &spbNavigatorTree})
        b->SetBounds(b->Left(), b->Top(), 22, 22);
    ApplyIconSize((LayoutCheckContainer & 0x1000) != 0, (LayoutCheckContainer & 0x2000) != 0);
    EndAlignBatch();
    if (SystemImageList) UseSystemImageList();
    // Filling the trees makes the window and the windows that show, each aligned in its parent as it
    // is made. The rest of the layout (path bars, splitters' shares, caption bars, the visibility bar)
    // needs their sizes: it follows while the window is still hidden, rather than when it is shown.
    FillTrees();
    // A disk-usage view restored at start offers the folder the active tree now shows.
    if (ViewState == vsDiskPie && frmPie && !frmPie->Scanning())
        frmPie->Prepare(ActiveTree() ? ActiveTree()->GetSelectedPath() : std::wstring());
    FormResize();
    LayoutVisibilityBar();
    MonitorsMainForm = Handle();
    StartingUp = false;
    // The path bars show the folders the trees start on, as after a choice in either tree; the
    // left one last, so that it is the active side.
    FLineImagesLater = RootIconPrefetchRunning();
    for (TBKMTree* tree : {TreeViewR, TreeViewL}) TreeViewChange(*tree, tree->Selected());
    FLineImagesLater = false;
    TableReady = true;
    FirstShow = true;
    SetCaption(L"Zantwell 2018");
    UpdateActions();
    OnShow = [this] { FormShow(); };
    OnClose = [this](TCloseAction&) { FormClose(); };
    OnApplicationHint = [this](const std::wstring& hint) { ShowHint(hint); };
    Timer.OnTimer = [this] { TimerTimer(); };
    Timer.SetInterval(250);
    Timer.SetEnabled(true);
    FixPanelBackgrounds(*this);
}

void Tform_Main::UseSystemImageList() {
    // The disk-usage tree was made before the shell's image list was known.
    if (frmPie) frmPie->PieTreeView.SetImages(SystemImageList);
}

void Tform_Main::FillTrees() {
    TreeViewL->FillRoots();
    TreeViewR->FillRoots(&TreeViewL->Drives());
    // The folders of the last session, when the settings ask for them.
    if ((LayoutCheckContainer & 0x100) && !LastLeftDir.empty() && !LastRightDir.empty()) {
        TreeViewL->SelectPath(LastLeftDir, LastLeftPIDL.Get());
        TreeViewR->SelectPath(LastRightDir, LastRightPIDL.Get());
    }
}

void Tform_Main::FitStatusBar() {
    TMeasureDC dc;
    TSelect sel(dc, MenuFont.Handle());
    SIZE s{};
    GetTextExtentPoint32W(dc, L"Ty", 2, &s);
    MainStatusBar.SetHeight(s.cy + 5 + 4);
}

void Tform_Main::FormShow() {
    FitStatusBar();
    if (FirstShow) {
        ApplySystemFont(*this);
        FitStatusBar();
        LayoutMainControl();
    }
    RestoreWindowPlacement();
    UpdateTrayIcon();
    if (FirstFocus && TreeViewL && TreeViewL->CanFocus()) SetActiveControl(TreeViewL);
    FirstFocus = false;
    if (form_Splash) {
        form_Splash->Hide();
        FreeSplash();
    }
    for (TBKMTree* t : {TreeViewL, TreeViewR})
        if (t && t->Selected()) t->MakeVisible(t->Selected());
    // The window was made meanwhile, and is shown while the worker ends.
    if (FLineImagesPending && RootIconPrefetchRunning())
        PostMessageW(Handle(), WM_ZANT_LINEIMAGES, 0, 0);
    else
        SetPendingLineImages();
    if (FirstShow) ProgramStartTime = NowDateTime();
    // The close buttons of the caption bars are square.
    for (TBKMSpeedBtn* b : {&btnCloseBasket, &btnCloseGroups})
        b->SetBounds(b->Left(), b->Top(), b->Height(), b->Height());
    FirstShow = false;
}

void Tform_Main::ShowAtStart() {
    // The activation that comes with it finds the trees just read and nothing compared yet: there
    // is nothing to check again.
    ShowingAtStart = true;
    Show();
    ShowingAtStart = false;
    // Asked once the start's icon worker is done with it (the trees wait for it before their first
    // paint in any case), so that the window is made meanwhile.
    if (!SystemImageList) {
        ReadSystemImageList();
        // The disk-usage tree goes without its icons; the program goes on.
        if (!SystemImageList)
            ShowMessageBox(Handle(), L"ImageListHandle=INVALID_HANDLE_VALUE", ApplicationTitle, MB_OK | MB_ICONWARNING);
        UseSystemImageList();
    }
    // Told once the window stands, in the language the options window set.
    TellSettingsReadFailure(Handle());
}

void Tform_Main::FormDestroy() {
    OnApplicationHint = nullptr;
    Timer.SetEnabled(false);
    TrayIcon.Delete();
    // ---- tree events
    UnwireTreeEvents();
}

void Tform_Main::ShowErrorBox(DWORD code, const std::wstring& caption, std::wstring& systemText,
                              const std::wstring& message) {
    systemText = SysErrorText(code);
    std::wstring text = message.empty() ? systemText : message + L"\r\n" + systemText;
    ShowMessageBox(Handle(), text, caption, MB_OK | MB_ICONWARNING);
}

void Tform_Main::CloneMenuItems(TMenuItem& target, TMenuItem& source) {
    for (int i = 0; i < source.Count(); ++i) {
        TMenuItem& from = source.Item(i);
        TMenuItem& to = target.Add();
        to.SetCaption(from.Caption());
        to.SetAction(from.Action());
        to.OnClick = from.OnClick;
        to.OnMeasureItem = from.OnMeasureItem;
        to.OnAdvancedDrawItem = from.OnAdvancedDrawItem;
        to.Name = from.Name;
        to.CopyFromAction();
        CloneMenuItems(to, from);
    }
}

void Tform_Main::ShowHint(const std::wstring& hint) {
    // The texts a hint covers come back when it goes, unless something wrote the bar meanwhile.
    const std::wstring left = MainStatusBar.SimplePanel() ? MainStatusBar.SimpleText() : GetLeftStatusText();
    const bool hintShown = FHintShown && left == FHintText && GetRightStatusText() == FHintText;
    if (hint.empty()) {
        if (hintShown) {
            SetLeftStatusText(FHintCovered[0]);
            SetRightStatusText(FHintCovered[1]);
        }
        FHintShown = false;
        return;
    }
    if (!hintShown) FHintCovered = {left, GetRightStatusText()};
    FHintShown = true;
    FHintText = hint;
    SetLeftStatusText(hint);
    SetRightStatusText(hint);
}

void Tform_Main::SetLeftStatusText(const std::wstring& text) {
    if (MainStatusBar.SimplePanel()) {
        MainStatusBar.SetSimpleText(text);
        return;
    }
    MainStatusBar.SetPanelText(0, text);
    FitStatusPanels();
}

void Tform_Main::SetRightStatusText(const std::wstring& text) {
    MainStatusBar.SetPanelText(1, text);
    FitStatusPanels();
}

int Tform_Main::StatusSplit(int width, int leftNeed, int rightNeed) {
    constexpr int kLeast = 50;
    if (width <= 2 * kLeast) return std::max(0, width / 2);
    int split = width / 2;
    if (leftNeed + rightNeed <= width)
        split = std::clamp(split, std::min(leftNeed, width), width - rightNeed);
    else if (leftNeed + rightNeed > 0)
        split = static_cast<int>(static_cast<int64_t>(width) * leftNeed / (leftNeed + rightNeed));
    return std::clamp(split, kLeast, width - kLeast);
}

void Tform_Main::FitStatusPanels() {
    // Each half tells of its side, but a long text (the unread folders come first) would be cut
    // at the middle while the other half has room to spare.
    const int width = MainStatusBar.Width();
    const std::wstring left = GetLeftStatusText(), right = GetRightStatusText();
    if (left.empty() && right.empty()) {
        const int middle = StatusSplit(width, 0, 0);
        if (MainStatusBar.PanelWidth(0) != middle) MainStatusBar.SetPanelWidth(0, middle);
        return;
    }
    TMeasureDC dc;
    HFONT font = MainStatusBar.HandleAllocated()
                     ? reinterpret_cast<HFONT>(SendMessageW(MainStatusBar.Handle(), WM_GETFONT, 0, 0))
                     : nullptr;
    TSelect sel(dc, font ? font : MenuFont.Handle());
    auto need = [&](const std::wstring& text) {
        if (text.empty()) return 0;
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
        // The part's borders and the room the bar leaves before and after its text.
        return static_cast<int>(s.cx) + 2 * GetSystemMetrics(SM_CXEDGE) + 10;
    };
    const int split = StatusSplit(width, need(left), need(right));
    if (split != MainStatusBar.PanelWidth(0)) MainStatusBar.SetPanelWidth(0, split);
}
std::wstring Tform_Main::GetLeftStatusText() const { return MainStatusBar.PanelText(0); }
std::wstring Tform_Main::GetRightStatusText() const { return MainStatusBar.PanelText(1); }

void Tform_Main::TimerTimer() {
    uint32_t now = 0, peak = 0;
    if (!GetWorkingSetKB(now, peak)) return;
    std::wstring text = FormatLang(Lang(TLang::v201_MemoryUsage), {FormatThousands(now), FormatThousands(peak)});
    if (text == LastUsageText) return;
    lblUsage.SetCaption(text);
    UsageHintText = L"Current memory usage: " + FormatThousands(now) + L" KB\r\nPeak of memory usage: " +
                    FormatThousands(peak) + L" KB";
    LastUsageText = text;
    int width = lblUsage.Width() + 2 + 8;
    if (width == pnlUsage.Width()) return;
    pnlUsage.SetWidth(width);
    LayoutMainControl();
}
