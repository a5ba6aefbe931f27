#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_form_Splash.h"
#include "app/ZANT_form_test.h"
#include "app/ZANT_frame_Pie.h"
#include "app/ZANT_unit_Environment.h"
#include "controls/BKMTree.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "dialogs/ZANT_form_Report.h"
#include "dialogs/ZANT_form_ReportProgress.h"
#include "dialogs/ZANT_form_SaveGroup.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// The main window made as the program entry makes it.
class MainWindow : public TMainFormTest {
protected:
    void TearDown() override {
        TTrayIcon::ShellNotify = Shell_NotifyIconW;
        SetMonitorSource(nullptr);
        TMainFormTest::TearDown();
    }
    void Pump() { ProcessMessages(); }
};

TEST_F(MainWindow, RunTimeControlsStandOnTheirPanelsWithTheirSettings) {
    Tform_Main& f = *Form;
    struct TCase {
        const char* Name;
        TControl* Control;
        TControl* Parent;
        int HelpContext;
    };
    const TCase cases[] = {
        {"TreeViewL", f.TreeViewL, &f.pnlTreeViewL, 220},
        {"TreeViewR", f.TreeViewR, &f.pnlTreeViewR, 220},
        {"SGBasket", f.SGBasket, &f.pnlBasket, 440},
        {"SGDirGroups", f.SGDirGroups, &f.pnlGroupsOfPairs, 440},
        {"SG2", f.SG2, &f.pnlNavigator, 200},
        {"SG1", f.SG1, &f.pnlSG, 210},
        {"sptBasketV", f.sptBasketV, &f.pnlTrees, 0},
        {"sptHorzBasket", f.sptHorzBasket, &f.pnlBasketControls, 0},
        {"sptTreeDividerV", f.sptTreeDividerV, &f.pnlTreesControls, 0},
        {"sptNavigatorV", f.sptNavigatorV, &f.pnlAllCompareControls, 0},
        {"sptMainH", f.sptMainH, &f.pnlTreesAndComparisonTable, 0},
        {"PieTreeView", &f.frmPie->PieTreeView, &f.frmPie->pnlPieControls, 90},
        {"pnlPieControls", &f.frmPie->pnlPieControls, f.frmPie, 90},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Control, nullptr);
        EXPECT_EQ(c.Control->Parent(), c.Parent);
        // One that shows has its window; one that does not (a splitter of a view not shown, a grid
        // on a hidden panel) may get it only when it is needed. The trees' roots need theirs.
        bool showing = true;
        for (TControl* p = c.Control; p->Parent(); p = p->Parent()) showing = showing && p->Visible();
        const bool filled = c.Control == f.TreeViewL || c.Control == f.TreeViewR;
        // The splitters are drawn by their panels.
        if (showing || filled) {
            EXPECT_TRUE(c.Control->HandleAllocated() || c.Control->ParentDrawn());
        }
        const HWND wnd = c.Control->Handle();
        EXPECT_EQ(c.Control->ParentDrawn() ? wnd : GetParent(wnd), c.Parent->Handle());
        if (c.HelpContext) {
            EXPECT_EQ(c.Control->HelpContext(), c.HelpContext);
        }
    }
    // The trees are linked and show the drives; the grids take their shapes; only the table keeps
    // its keys for its own marking.
    EXPECT_EQ(f.TreeViewL->AnotherTree(), f.TreeViewR);
    EXPECT_EQ(f.TreeViewR->AnotherTree(), f.TreeViewL);
    EXPECT_GT(f.TreeViewL->NodeCount(), 0);
    EXPECT_FALSE(f.TreeViewL->HideSelection());
    EXPECT_EQ(f.SGBasket->ColCount(), 3);
    EXPECT_EQ(f.SGBasket->FixedCols(), 0);
    EXPECT_EQ(f.SGDirGroups->ColCount(), 1);
    EXPECT_EQ(f.SG2->ColCount(), 2);
    EXPECT_EQ(f.SG2->GridLineWidth(), 0);
    // The table ends its creation laid out: the default column set, rows as high as the fonts need.
    EXPECT_EQ(f.SG1->ColCount(), 11);
    EXPECT_EQ(f.SG1->FixedCols(), 0);
    EXPECT_GE(f.SG1->DefaultRowHeight(), f.TableImages().Height());
    EXPECT_LT(f.SG1->DefaultRowHeight(), 70);
    EXPECT_TRUE(f.SGBasket->MoveSelectOnKey);
    EXPECT_TRUE(f.SGDirGroups->MoveSelectOnKey);
    EXPECT_TRUE(f.SG2->MoveSelectOnKey);
    EXPECT_FALSE(f.SG1->MoveSelectOnKey);
    EXPECT_EQ(f.sptHorzBasket->MinSize(), 70);
    EXPECT_EQ(f.Caption(), L"Zantwell 2018");
    EXPECT_FALSE(StartingUp);
}

TEST_F(MainWindow, LayoutBitsShowTheBarsAndPlaceTheBasket) {
    Tform_Main& f = *Form;
    struct TCase {
        int32_t Bits;
        bool Views, Trees, Table, Basket, Visibility;
        TAlign BasketAlign;
    };
    const TCase cases[] = {
        {0x01 | 0x02 | 0x04 | 0x08 | 0x80 | 0x800, true, true, true, true, true, TAlign::alLeft},
        {0x02, false, true, false, false, false, TAlign::alRight},
        {0x04 | 0x80, true, false, false, false, true, TAlign::alRight},
        {0x01 | 0x08 | 0x800, false, false, true, true, false, TAlign::alLeft},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bits);
        LayoutCheckContainer = c.Bits;
        f.actLayoutApply->Execute();
        EXPECT_EQ(f.tlbViews.Visible(), c.Views);
        EXPECT_EQ(f.tlbTrees.Visible(), c.Trees);
        EXPECT_EQ(f.tlbTable.Visible(), c.Table);
        EXPECT_EQ(f.tlbBasket.Visible(), c.Basket);
        EXPECT_EQ(f.pnlVisibilityFilter.Visible(), c.Visibility);
        EXPECT_EQ(f.act_tlbViews->Checked(), c.Views);
        EXPECT_EQ(f.act_tlbTrees->Checked(), c.Trees);
        EXPECT_EQ(f.act_tlbTable->Checked(), c.Table);
        EXPECT_EQ(f.act_tlbBasket->Checked(), c.Basket);
        EXPECT_EQ(f.act_tlbVisibilityFilter->Checked(), c.Visibility);
        EXPECT_EQ(f.pnlBasketControls.Align(), c.BasketAlign);
        EXPECT_EQ(f.sptBasketV->Align(), c.BasketAlign);
    }
    // The toolbar commands flip one bit each and apply it.
    LayoutCheckContainer = 0x02;
    f.act_tlbTrees->Execute();
    EXPECT_EQ(LayoutCheckContainer & 0x02, 0);
    EXPECT_FALSE(f.tlbTrees.Visible());
    f.act_tlbViews->Execute();
    EXPECT_TRUE(f.tlbViews.Visible());
}

TEST_F(MainWindow, ViewsShowTheirPanelsAndCheckTheirAction) {
    Tform_Main& f = *Form;
    f.actShowCompare->Execute();
    EXPECT_EQ(ViewState, vsTable);
    EXPECT_FALSE(f.pnlTrees.Visible());
    EXPECT_TRUE(f.pnlCompare.Visible());
    EXPECT_TRUE(f.pnlTableToolHolder.Visible());
    EXPECT_TRUE(f.actShowCompare->Checked());
    EXPECT_FALSE(f.actShowTrees->Checked());

    HorizontalPercentSplitter = 990;
    f.actShowTreesCompare->Execute();
    EXPECT_EQ(ViewState, vsTreesTable);
    EXPECT_TRUE(f.pnlTrees.Visible());
    EXPECT_EQ(f.pnlTrees.Align(), TAlign::alTop);
    EXPECT_TRUE(f.sptMainH->Visible());
    EXPECT_TRUE(f.pnlCompare.Visible());
    // A stored share above 950 is shown, and kept, as 950.
    EXPECT_EQ(HorizontalPercentSplitter, 950);

    f.actShowTrees->Execute();
    EXPECT_EQ(ViewState, vsTrees);
    EXPECT_FALSE(f.pnlCompare.Visible());
    EXPECT_FALSE(f.sptMainH->Visible());
    EXPECT_TRUE(f.actShowTrees->Checked());
}

// The table of a view not shown gets no windows from the focus moving about or the actions being
// updated: making them would make every window around it too, at start and after.
TEST_F(MainWindow, TheHiddenTableGetsItsWindowsWhenItIsShownNotBefore) {
    Tform_Main& f = *Form;
    f.actShowTrees->Execute();
    f.ShowAtStart();
    EXPECT_FALSE(f.ShowingAtStart);
    f.TreeViewL->SetFocus();
    f.UpdateActions();
    ProcessMessages();
    EXPECT_FALSE(f.SG1->HandleAllocated());
    EXPECT_FALSE(f.pnlCompare.HandleAllocated());
    f.actShowCompare->Execute();
    EXPECT_TRUE(f.SG1->HandleAllocated());
    // Its tool row, measured once its bars have windows, is as high as they are, and stays so.
    const int row = f.pnlTableToolHolder.Height();
    EXPECT_EQ(row, std::max<int>({f.tlbTable.IdealSize().cy, f.tbVisFiltersButtons.IdealSize().cy + 1,
                                  f.cmbVisibilityFilter.BoxHeight() + 2, 22}) + 2);
    f.LayoutVisibilityBar();
    f.FormResize();
    EXPECT_EQ(f.pnlTableToolHolder.Height(), row);
}

TEST(IconSize, SmallSetByTheFlagsOrByTheScreensDotsPerInch) {
    struct TCase {
        bool Small, Large;
        int Dpi;
        bool Expected;
    };
    const TCase cases[] = {
        {true, false, 96, true},   {true, false, 144, true},  {false, true, 96, false},
        {false, true, 144, false}, {false, false, 96, true},  {false, false, 139, true},
        {false, false, 140, false}, {true, true, 96, true},   {true, true, 144, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Small << c.Large << " dpi " << c.Dpi);
        EXPECT_EQ(UseSmallIcons(c.Small, c.Large, c.Dpi), c.Expected);
    }
}

TEST_F(MainWindow, IconSizeGivesTheBarsAndMenusOneImageSet) {
    Tform_Main& f = *Form;
    // Every small button of the path bars and the table's captions shows an image of the set.
    auto glyphsAre = [&f](int size) {
        int i = 0;
        for (TBKMSpeedBtn* b : {&f.spbHistoryL, &f.spbFavoritesR, &f.spbAdvFilterL, &f.spbAdvFilterR, &f.spbDirMaskL,
                                &f.spbDirMaskR, &f.spbNavigatorTree}) {
            SCOPED_TRACE(i++);
            ICONINFO ii{};
            ASSERT_TRUE(b->Glyph() && GetIconInfo(b->Glyph(), &ii));
            BITMAP bm{};
            GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
            if (ii.hbmColor) DeleteObject(ii.hbmColor);
            DeleteObject(ii.hbmMask);
            EXPECT_EQ(bm.bmWidth, size);
        }
    };
    // The image lists come from the icon strips, every image the actions name included.
    int maxImage = -1;
    for (int i = 0; i < f.ActionList.Count(); ++i) maxImage = std::max(maxImage, f.ActionList.Action(i).ImageIndex());
    // The lists a size hands to the bars and menus hold their images, the set decoded only when it
    // comes into use.
    auto expectFilled = [maxImage](HIMAGELIST list, const char* what) {
        EXPECT_GT(ImageList_GetImageCount(list), maxImage) << what;
    };

    f.ApplyIconSize(true, false);
    EXPECT_TRUE(SmallIconsUsed);
    EXPECT_EQ(f.tlbTrees.Images(), f.MImageList.Handle());
    EXPECT_EQ(f.tlbTrees.HotImages(), f.MImageListH.Handle());
    EXPECT_EQ(f.tlbTable.DisabledImages(), f.MImageListD.Handle());
    EXPECT_EQ(f.pupFile.Images(), f.MImageList.Handle());
    EXPECT_EQ(f.SortArrowWidth, 12);
    glyphsAre(16);
    expectFilled(f.tlbTrees.Images(), "small images");
    expectFilled(f.tlbTrees.HotImages(), "small hot images");
    expectFilled(f.tlbTable.DisabledImages(), "small disabled images");

    f.ApplyIconSize(false, true);
    EXPECT_FALSE(SmallIconsUsed);
    EXPECT_EQ(f.tlbTrees.Images(), f.MImageList32.Handle());
    EXPECT_EQ(f.tlbBasket.HotImages(), f.MImageList32H.Handle());
    EXPECT_EQ(f.SystemTrayPopup.Images(), f.MImageList32.Handle());
    EXPECT_EQ(f.SortArrowWidth, 21);
    glyphsAre(32);
    expectFilled(f.tlbTrees.Images(), "large images");
    expectFilled(f.tlbBasket.HotImages(), "large hot images");
    expectFilled(f.tlbTable.DisabledImages(), "large disabled images");
    expectFilled(f.SystemTrayPopup.Images(), "large menu images");
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(f.SortArrowBitmaps[1], sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 18);
    EXPECT_EQ(bm.bmHeight, 12);

    // Every list, once asked for, holds every image the actions name.
    for (TImageList* l : {&f.MImageList, &f.MImageListH, &f.MImageListD, &f.Images24, &f.MImageList32,
                          &f.MImageList32H, &f.MImageList32D})
        EXPECT_GT(f.LoadedImages(*l).Count(), maxImage);
    EXPECT_EQ(f.MImageList.Height(), 16);
    EXPECT_EQ(f.Images24.Height(), 24);
    EXPECT_EQ(f.MImageList32.Height(), 32);
}

TMonitorList TwoMonitors() {
    // The primary monitor has its taskbar at the top and left: its work area starts at 60,40.
    TMonitorInfo primary{RECT{0, 0, 1600, 1000}, RECT{60, 40, 1600, 1000}, true};
    TMonitorInfo second{RECT{1600, 0, 2880, 1024}, RECT{1600, 0, 2880, 984}, false};
    return {primary, second};
}

TEST(MainPlacement, FirstAndStoredPlacesStayOnAWorkArea) {
    TMonitorList monitors = TwoMonitors();
    struct TCase {
        const char* Name;
        TFormPlacement Stored;
        RECT Expected;
    };
    auto stored = [](int monitor, bool primary, int left, int top, int width, int height) {
        TFormPlacement p;
        p.Moved = true;
        p.MonitorNum = monitor;
        p.OnMainMonitor = primary;
        p.Left = left;
        p.Top = top;
        p.Width = width;
        p.Height = height;
        return p;
    };
    // 1540 x 960 work area: 7/9 is 1197 x 746, centred from its own origin.
    const TCase cases[] = {
        {"first start", TFormPlacement{}, RECT{60 + 171, 40 + 107, 60 + 171 + 1197, 40 + 107 + 746}},
        {"second monitor", stored(1, false, 100, 50, 800, 600), RECT{1700, 50, 2500, 650}},
        {"primary flag wins", stored(1, true, 100, 50, 800, 600), RECT{160, 90, 960, 690}},
        {"monitor gone", stored(5, false, 100, 50, 800, 600), RECT{160, 90, 960, 690}},
        {"off every work area", stored(0, false, 5000, 3000, 800, 600), RECT{800, 400, 1600, 1000}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RECT r = MainWindowRect(monitors, c.Stored);
        EXPECT_EQ(r.left, c.Expected.left);
        EXPECT_EQ(r.top, c.Expected.top);
        EXPECT_EQ(r.right, c.Expected.right);
        EXPECT_EQ(r.bottom, c.Expected.bottom);
    }
}

// Monitors that fit any test screen (Wine keeps windows within its own screen, 640 x 480 at least):
// the primary's work area starts at 60,40.
TMonitorList SmallMonitors() {
    TMonitorInfo primary{RECT{0, 0, 640, 480}, RECT{60, 40, 640, 480}, true};
    return {primary};
}

TEST_F(MainWindow, PlacementComesBackAfterAStoreAndRestore) {
    Tform_Main& f = *Form;
    SetMonitorSource(SmallMonitors);
    MainFormPlacement = TFormPlacement{};
    f.RestoreWindowPlacement();
    RECT r;
    GetWindowRect(f.Handle(), &r);
    // 580 x 440 work area: 7/9 is 451 x 342, centred from the work area's origin.
    EXPECT_EQ(r.left, 60 + 64);
    EXPECT_EQ(r.top, 40 + 49);
    EXPECT_EQ(r.right - r.left, 451);
    EXPECT_EQ(r.bottom - r.top, 342);
    f.StoreWindowPlacement();
    // Not moved yet: the first place is stored as an offset from the work area.
    EXPECT_EQ(MainFormPlacement.Left, 64);
    EXPECT_EQ(MainFormPlacement.Top, 49);
    EXPECT_TRUE(MainFormPlacement.OnMainMonitor);

    SetWindowPos(f.Handle(), nullptr, 100, 80, 500, 360, SWP_NOZORDER | SWP_NOACTIVATE);
    f.StoreWindowPlacement();
    EXPECT_TRUE(MainFormPlacement.Moved);
    EXPECT_EQ(MainFormPlacement.Left, 40);
    EXPECT_EQ(MainFormPlacement.Top, 40);
    SetWindowPos(f.Handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    f.RestoreWindowPlacement();
    GetWindowRect(f.Handle(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 360);
}

// What the shell was asked to do with the notification icon.
std::vector<std::pair<DWORD, NOTIFYICONDATAW>> GShellCalls;
BOOL WINAPI RecordShellCall(DWORD message, PNOTIFYICONDATAW data) {
    GShellCalls.emplace_back(message, *data);
    return TRUE;
}

TEST_F(MainWindow, TrayIconFollowsTheSettingsBitAndComesBackAfterExplorer) {
    Tform_Main& f = *Form;
    GShellCalls.clear();
    TTrayIcon::ShellNotify = RecordShellCall;
    UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

    GeneralCheckContainer = 0x08;
    f.UpdateTrayIcon();
    EXPECT_TRUE(GShellCalls.empty());
    EXPECT_EQ(f.TrayIcon.Flags(), 0u);
    // Explorer restarting adds no icon that was not shown.
    SendMessageW(f.Handle(), taskbarCreated, 0, 0);
    EXPECT_TRUE(GShellCalls.empty());

    GeneralCheckContainer = 0x10;
    f.UpdateTrayIcon();
    ASSERT_EQ(GShellCalls.size(), 1u);
    const NOTIFYICONDATAW& added = GShellCalls[0].second;
    EXPECT_EQ(GShellCalls[0].first, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(added.hWnd, f.Handle());
    EXPECT_EQ(added.uID, 1u);
    EXPECT_EQ(added.uCallbackMessage, WM_ZANT_TRAYNOTIFY);
    EXPECT_EQ(added.uFlags, static_cast<UINT>(NIF_TIP | NIF_ICON | NIF_MESSAGE));
    EXPECT_STREQ(added.szTip, L"Brockmyr ZANT 2018");
    EXPECT_NE(added.hIcon, nullptr);
    // No taskbar button without its bit.
    EXPECT_EQ(GetWindowLongPtrW(f.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    f.UpdateTrayIcon();
    EXPECT_EQ(GShellCalls.size(), 1u);

    SendMessageW(f.Handle(), taskbarCreated, 0, 0);
    ASSERT_EQ(GShellCalls.size(), 2u);
    EXPECT_EQ(GShellCalls[1].first, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(GShellCalls[1].second.uID, 1u);
    EXPECT_TRUE(f.TrayIcon.Shown());

    GeneralCheckContainer = 0x08;
    f.UpdateTrayIcon();
    ASSERT_EQ(GShellCalls.size(), 3u);
    EXPECT_EQ(GShellCalls[2].first, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(f.TrayIcon.Flags(), 0u);
    EXPECT_NE(GetWindowLongPtrW(f.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

TEST_F(MainWindow, ActionsCarryTheirCaptionsShortcutsAndHandlers) {
    Tform_Main& f = *Form;
    struct TCase {
        const wchar_t* Name;
        const wchar_t* Caption;
        const wchar_t* Key;
        bool Built;
    };
    const TCase cases[] = {
        {L"actCompare", L"Compare directories", L"F5", true},
        {L"actSubDirs", L"Compare with subdirectories", L"Alt+F5", true},
        {L"actCompareBasket", L"Compare basket", L"Ctrl+F5", true},
        {L"actShowTrees", L"Trees", L"Ctrl+T", true},
        {L"actShowCompare", L"Comparison table", L"Ctrl+G", true},
        {L"actShowTreesCompare", L"Trees and comparison table", L"Ctrl+B", true},
        {L"actSynchronizePath", L"Make same tree paths", L"Ctrl+Tab", true},
        {L"actRenameDir", L"Rename directory", L"Shift+F6", true},
        {L"actProperties", L"Properties", L"Alt+Enter", true},
        {L"actCopyTo", L"Copy selected files to another directory", L"Shift+F5", true},
        {L"actSetMarkFromLeft", nullptr, L"Shift+Ctrl+R", true},
        {L"actClearMarks", nullptr, L"Shift+Ctrl+C", true},
        {L"actSortRight", L"Right panel", L"Ctrl+8", true},
        {L"actViewDirPatterns", L"View directory exclude patterns", L"Ctrl+F11", true},
        {L"actIns", L"actIns", L"Ins", true},
        {L"actLogViewer", L"Log viewer", L"F10", true},  // the language's text from the start
        {L"actShowGroups", nullptr, L"Alt+G", true},
        {L"actHlpContents", L"Contents", L"F1", true},
        {L"actNavigator", L"List of compared directories", L"Ctrl+N", true},
        {L"actExit", L"Exit", L"", true},
        {L"act_tlbTable", L"Comparison table toolbar", L"", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name);
        TAction* a = f.ActionList.Find(c.Name);
        ASSERT_NE(a, nullptr);
        if (c.Caption) {
            EXPECT_EQ(a->Caption(), c.Caption);
        }
        EXPECT_FALSE(a->Caption().empty());
        EXPECT_EQ(ShortCutToText(a->ShortCut()), c.Key);
        // Commands still to be built stay disabled; a built one is enabled by its rule.
        EXPECT_EQ(static_cast<bool>(a->OnExecute), c.Built);
        if (!c.Built) {
            EXPECT_FALSE(a->Enabled());
        }
    }
    // The nine tutorials carry their help pages' contexts.
    TAction* tutorials[] = {f.actHlpTutorial1, f.actHlpTutorial5, f.actHlpTutorial9};
    EXPECT_EQ(tutorials[0]->HelpContext(), 450);
    EXPECT_EQ(tutorials[1]->HelpContext(), 490);
    EXPECT_EQ(tutorials[2]->HelpContext(), 530);
}

TEST_F(MainWindow, AcceleratorsAndMenusReachTheActions) {
    Tform_Main& f = *Form;
    // Every shortcut is in the accelerator table, each with an action's command.
    HACCEL accel = f.Accelerators();
    int n = CopyAcceleratorTableW(accel, nullptr, 0);
    std::vector<ACCEL> table(static_cast<size_t>(n));
    CopyAcceleratorTableW(accel, table.data(), n);
    for (int i = 0; i < f.ActionList.Count(); ++i) {
        TAction& a = f.ActionList.Action(i);
        if (!a.ShortCut()) continue;
        SCOPED_TRACE(testing::Message() << a.Name());
        bool found = false;
        for (const ACCEL& e : table) {
            ACCEL want = ShortCutToAccel(a.ShortCut(), 0);
            if (e.key != want.key || e.fVirt != want.fVirt) continue;
            found = true;
            TAction* target = f.ActionList.FindById(e.cmd);
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->ShortCut(), a.ShortCut());
        }
        EXPECT_TRUE(found);
    }

    // A shortcut that moves to another action (the equal button's, with the content mode) moves in
    // the table too.
    const TShortCut equal = f.actEqual->ShortCut();
    ASSERT_NE(equal, 0);
    f.actEqual->SetShortCut(0);
    f.actEqualContent->SetShortCut(equal);
    {
        HACCEL moved = f.Accelerators();
        std::vector<ACCEL> now(static_cast<size_t>(CopyAcceleratorTableW(moved, nullptr, 0)));
        CopyAcceleratorTableW(moved, now.data(), static_cast<int>(now.size()));
        const ACCEL want = ShortCutToAccel(equal, 0);
        const auto at = std::find_if(now.begin(), now.end(), [&](const ACCEL& e) { return e.key == want.key && e.fVirt == want.fVirt; });
        ASSERT_NE(at, now.end());
        EXPECT_EQ(at->cmd, f.actEqualContent->Id());
    }
    f.actEqualContent->SetShortCut(0);
    f.actEqual->SetShortCut(equal);
    accel = f.Accelerators();

    // A key goes through the accelerators to its action, as the message loop passes it.
    f.Show();
    Pump();
    MSG key{};
    key.hwnd = f.TreeViewL->Handle();
    key.message = WM_KEYDOWN;
    key.wParam = 'G';
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    EXPECT_TRUE(TranslateAcceleratorW(f.Handle(), accel, &key));
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(ViewState, vsTable);

    // The menus hold the actions and run them; a disabled action's item does nothing.
    TMenuItem* chosen = nullptr;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) -> TMenuItem* {
        HMENU native = menu.BuildNative();
        for (int i = 0; i < GetMenuItemCount(native); ++i) {
            UINT id = GetMenuItemID(native, i);
            TMenuItem* item = menu.ItemOfCommand(id);
            if (item && item->Action() == f.actShowTreesCompare) chosen = item;
        }
        return chosen;
    };
    f.pupView.Popup(f.Handle(), 0, 0);
    TPopupMenu::ChooseForTest = nullptr;
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(ViewState, vsTreesTable);
    EXPECT_EQ(f.pupFile.Items().Item(0).Action(), f.actCompare);
    EXPECT_EQ(f.pupFile.Items().Item(0).Enabled(), f.actCompare->Enabled());
    EXPECT_EQ(f.pupFile.Items().Item(4).Action(), f.actCreateDir);
    // A new folder goes into the focused tree's folder: with no tree focused it is disabled, and
    // so is its item when the menu is made.
    SetFocus(nullptr);
    f.UpdateActions();
    f.pupFile.BuildNative();
    EXPECT_FALSE(f.pupFile.Items().Item(4).Enabled());
    TMenuItem* toolbars = f.pupView.Items().Find(L"mnuToolbars");
    ASSERT_NE(toolbars, nullptr);
    ASSERT_EQ(toolbars->Count(), 5);
    EXPECT_EQ(toolbars->Item(2).Action(), f.act_tlbTable);

    // WM_COMMAND with an action's id runs it.
    SendMessageW(f.Handle(), WM_COMMAND, f.actShowTrees->Id(), 0);
    EXPECT_EQ(ViewState, vsTrees);
}

// A tool button's or a menu item's hint shows in both status texts while the mouse or the menu's
// selection is on it; the texts it covered come back when it goes.
TEST_F(MainWindow, MenuAndToolButtonHintsShowInTheStatusBarWhileTheyLast) {
    Tform_Main& f = *Form;
    f.actShowTrees->Execute();
    f.Show();
    Pump();
    // The focus on the window itself: a tree that takes it back (when other programs on the display
    // take the activation and give it back) writes its folder into the status bar.
    SetFocus(f.Handle());
    using TTexts = std::pair<std::wstring, std::wstring>;
    const TTexts before{L"left before", L"right before"};
    f.SetLeftStatusText(before.first);
    f.SetRightStatusText(before.second);
    auto texts = [&] { return TTexts{f.GetLeftStatusText(), f.GetRightStatusText()}; };

    // The mouse onto the table's view button, then off the bar.
    const TToolButton& button = f.tlbViews.Button(Tform_Main::btnViewCompare);
    const std::wstring buttonHint = !button.Hint.empty() ? button.Hint : button.Action->Hint();
    ASSERT_FALSE(buttonHint.empty());
    const RECT r = f.tlbViews.ButtonRect(Tform_Main::btnViewCompare);
    SendMessageW(f.tlbViews.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(texts(), (TTexts{buttonHint, buttonHint}));
    KeepPicture(f.Handle(), L"main_status_bar_hint");
    SendMessageW(f.tlbViews.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(texts(), before);

    // The View menu opened, its selection moved onto its first item by the keyboard.
    static TTexts during;
    static HWND owner;
    static int step;
    during = {};
    owner = f.Handle();
    step = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) {
        switch (step++) {
            case 0:
                form_Main->SetLeftStatusText(L"left before");
                form_Main->SetRightStatusText(L"right before");
                PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 1);
                PostMessageW(owner, WM_KEYUP, VK_DOWN, 0xC0000001);
                break;
            case 2:
                during = {form_Main->GetLeftStatusText(), form_Main->GetRightStatusText()};
                EndMenu();
                break;
            default:
                break;
        }
    });
    {
        TMenuGuard guard(f.Handle());
        f.pupView.Popup(f.Handle(), 100, 100);
    }
    KillTimer(nullptr, timer);
    const std::wstring itemHint = f.actShowTrees->Hint();
    ASSERT_EQ(f.pupView.Items().Item(0).Action(), f.actShowTrees);
    EXPECT_EQ(during, (TTexts{itemHint, itemHint}));
    EXPECT_EQ(texts(), before);
}

// A menu button without a hint of its own tells its caption as it reads, without the mark of its key.
TEST_F(MainWindow, TheMenuButtonsShowTheirCaptionsInTheStatusBarWithoutTheKeysMark) {
    Tform_Main& f = *Form;
    f.actShowTrees->Execute();
    f.Show();
    Pump();
    SetFocus(f.Handle());
    int shown = 0;
    for (int i = 0; i < f.tbMenu.ButtonCount(); ++i) {
        const TToolButton& button = f.tbMenu.Button(i);
        if (button.Kind == TToolButtonKind::tbkSeparator || !button.Hint.empty() ||
            (button.Action && !button.Action->Hint().empty()))
            continue;
        const std::wstring caption = f.tbMenu.ButtonText(i);
        SCOPED_TRACE(WideToUtf8(caption));
        std::wstring reads;
        for (size_t c = 0; c < caption.size(); ++c)
            if (caption[c] != L'&' || (c > 0 && caption[c - 1] == L'&')) reads += caption[c];
        const RECT r = f.tbMenu.ButtonRect(i);
        SendMessageW(f.tbMenu.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_EQ(f.GetLeftStatusText(), reads);
        EXPECT_EQ(f.GetRightStatusText(), reads);
        SendMessageW(f.tbMenu.Handle(), WM_MOUSELEAVE, 0, 0);
        ++shown;
    }
    EXPECT_GE(shown, 3) << "File, File operations and Help at least";
}

// Without the shell's image list the start goes on after a message that says so.
TEST_F(MainWindow, AMissingSystemImageListIsToldAndTheStartGoesOn) {
    TAnsweringDialogs boxes;
    const auto shell = ShellFileInfoCall;
    ShellFileInfoCall = [](LPCWSTR, DWORD, SHFILEINFOW*, UINT, UINT) -> DWORD_PTR { return 0; };
    SystemImageList = nullptr;
    Form->ShowAtStart();
    ShellFileInfoCall = shell;
    ASSERT_EQ(boxes.Asked.size(), 1u);
    EXPECT_EQ(boxes.Asked[0].Text, L"ImageListHandle=INVALID_HANDLE_VALUE");
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
}

// Made while the start's icon worker still looks the roots' icons up, the window does not ask the
// shell for its path bars' icons (each question would wait for the worker, and the window would be
// made that much later): they come once it is shown, before its first paint.
TEST(MainStart, ThePathBarsTakeTheirIconsWhenShownNotWhileTheIconWorkerRuns) {
    OleInitialize(nullptr);
    // Many roots keep the worker busy while the window is made.
    StartRootIconPrefetch(std::vector<std::wstring>(4000, L"C:\\"));
    StartingUp = true;
    TMainFormRef form;
    form.Make();
    GeneralCheckContainer &= ~0x01;  // no settings file written on closing
    GeneralCheckContainer |= 0x02;   // the path bars shown
    const bool workerRan = RootIconPrefetchRunning();
    auto shows = [](TImage& image) { return image.Icon() != nullptr || !image.Picture().Empty(); };
    EXPECT_TRUE(workerRan) << "the worker ended before the window was made: nothing was checked";
    if (workerRan) {
        EXPECT_FALSE(shows(form->imgLeftLine));
        EXPECT_FALSE(shows(form->imgRightLine));
    }
    form->ShowAtStart();
    EXPECT_TRUE(PumpUntil([&] { return shows(form->imgLeftLine) && shows(form->imgRightLine); }, 20000));
    EXPECT_FALSE(RootIconPrefetchRunning());
    form.reset();
    EndRootIconPrefetch();
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    OleUninitialize();
}

TEST_F(MainWindow, MenuBarAndViewButtonsShowTheirCaptions) {
    Tform_Main& f = *Form;
    const wchar_t* menus[] = {L"&File", L"&Network", L"&View", L"File o&perations", L"&Mark", L"Sho&w",
                              L"&Basket", L"&Help"};
    ASSERT_EQ(f.tbMenu.ButtonCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.tbMenu.ButtonText(i), menus[i]);
    const wchar_t* views[] = {L"Trees", L"Table", L"Trees | Table", L"Disk pie", L"Options"};
    ASSERT_EQ(f.tlbViews.ButtonCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.tlbViews.ButtonText(i), views[i]);
    // The view buttons follow their actions: checked view, disabled commands.
    f.actShowCompare->Execute();
    EXPECT_TRUE(f.tlbViews.ButtonChecked(Tform_Main::btnViewCompare));
    EXPECT_FALSE(f.tlbViews.ButtonChecked(Tform_Main::btnViewTrees));
    EXPECT_TRUE(f.tlbViews.ButtonEnabled(Tform_Main::btnOptions));
    f.actOptions->SetEnabled(false);
    EXPECT_FALSE(f.tlbViews.ButtonEnabled(Tform_Main::btnOptions));
    // The trees' tool bar got its default buttons from its model.
    EXPECT_GT(f.tlbTrees.ButtonCount(), 0);
    EXPECT_EQ(f.tlbTrees.Button(0).Action, f.actCompare);
}

TEST(Splash, CentredInTheWorkAreaWithNoTaskbarButton) {
    SetMonitorSource(TwoMonitors);
    Tform_Splash splash;
    splash.prepareShow();
    SetMonitorSource(nullptr);
    EXPECT_EQ(splash.Width(), 400);
    EXPECT_EQ(splash.Height(), 300);
    EXPECT_FALSE(splash.imgSplash.Picture().Empty());
    // Work area 60..1600 x 40..1000.
    EXPECT_EQ(splash.Left(), (60 + 1600 - 400) / 2);
    EXPECT_EQ(splash.Top(), (40 + 1000 - 300) / 2);
    LONG_PTR ex = GetWindowLongPtrW(splash.Handle(), GWL_EXSTYLE);
    EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(ex & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(GetWindowLongPtrW(splash.Handle(), GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(MainWindow, TestWindowShowsMetricsAndTheFileTimeOfItsDate) {
    Tform_test t;
    t.btnIconSizeClick();
    std::wstring text = t.lblSize.Caption();
    for (const wchar_t* name : {L"SM_CXSMICON ", L"SM_CYSMICON ", L"SM_CXICON ", L"SM_CYICON "})
        EXPECT_NE(text.find(name), std::wstring::npos) << name;
    EXPECT_NE(text.find(L"SM_CXICON " + std::to_wstring(GetSystemMetrics(SM_CXICON))), std::wstring::npos);
    t.lblSizeClick();
    EXPECT_EQ(t.edtPath.Text(), L"1D58B90");
    // Its tool bar's commands: six do nothing and one has no handler.
    EXPECT_TRUE(t.actEqual->Enabled());
    EXPECT_FALSE(t.actEqualContentOnly->Enabled());
    t.btnLoadClick();
    EXPECT_EQ(t.Image1.Picture().Width(), 24);
}

}  // namespace

namespace {

// Later windows rely on earlier ones: the table holds the windows that exist in the program's
// fixed order, the main window first and the test window last.
TEST(ProgramWindows, AreMadeInTheProgramsFixedOrder) {
    const std::vector<std::wstring> fixed = {
        L"form_Main", L"form_About", L"form_CopyTo", L"form_Report", L"form_Information", L"form_SetFolder",
        L"form_OrganizeFavorites", L"form_NewTitle", L"form_ConfirmCopy", L"form_ConfirmSimple",
        L"form_FileFilter", L"form_AskForAction", L"form_RefreshCompare", L"form_SaveGroup", L"form_Sync",
        L"form_SyncPreview", L"form_ComparedPairs", L"form_OperationProgress", L"form_ChangeAttr",
        L"form_FilterPreview", L"form_EditPair", L"form_FolderFilters", L"form_ViewDirPatterns", L"form_FolderTree",
        L"form_RemoveEmpty", L"form_FilterTree", L"form_RemoveEmpty_Progress", L"form_SaveFilter",
        L"form_ToolCustom", L"form_AddOpenWith", L"form_Variables", L"form_OperationInfo", L"form_LogViewer",
        L"form_Options", L"form_ReportProgress", L"form_test"};
    size_t at = 0;
    for (const TWindowEntry& w : WindowCreationOrder()) {
        while (at < fixed.size() && fixed[at] != w.Global) ++at;
        ASSERT_LT(at, fixed.size()) << "out of order or unknown: " << WideToUtf8(w.Global);
        ++at;
    }
    EXPECT_EQ(std::wstring(WindowCreationOrder().front().Global), L"form_Main");
    EXPECT_EQ(std::wstring(WindowCreationOrder().back().Global), L"form_test");
    EXPECT_GE(WindowCreationOrder().size(), 9u);
}

// A window whose making throws at start ends the start with a word: the failure goes to the error
// log and into a box, the windows made go again, and the program returns without its loop.
TEST(ProgramWindows, AStartThatFailsWhileTheWindowsAreMadeIsLoggedAndShown) {
    TAnsweringDialogs boxes;
    for (const std::wstring failing : {L"form_Main", L"form_Options"}) {
        SCOPED_TRACE(WideToUtf8(failing));
        boxes.Asked.clear();
        WindowCreationProbe = [&](const std::wstring& global) {
            if (global == failing) throw std::runtime_error("no room for the window");
        };
        EXPECT_EQ(ProgramMain(), 1);
        WindowCreationProbe = nullptr;
        const std::wstring what = L"making " + failing + L" failed: no room for the window";
        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(boxes.Asked[0].Caption, ApplicationTitle);
        EXPECT_EQ(boxes.Asked[0].Text,
                  L"The program could not start: " + what + L"\r\n\r\nThe error log: " + CrashLogPath());
        std::string log;
        ASSERT_TRUE(ReadTestFile(CrashLogPath(), log)) << WideToUtf8(CrashLogPath());
        EXPECT_NE(log.find(WideToUtf8(L"Start: " + what)), std::string::npos);
        EXPECT_EQ(form_Main, nullptr);
    }
}

// The main window with the windows whose commands save the settings, bound as the creation
// order binds them to it; the settings file in a data folder of the test's own.
class MainSettingsRoads : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        CreateProgramWindowsNamed({L"form_SaveGroup", L"form_Options"});
        Form->BindReportDialog(*CreateForm_Report());
        Form->BindReportProgress(*CreateForm_ReportProgress());
        ASSERT_TRUE(form_Options && form_SaveGroup);
        LogFolder = Dir / L"logs\\";
        ResolveLogFolder(Form->ProgramPath);
        LocalAppDataFolder = Dir / L"appdata";
        DWORD code = 0;
        ASSERT_TRUE(ForceFolders(SettingsDataFolder(Form->ProgramPath), code));
    }
    void TearDown() override {
        for (TForm* f : std::initializer_list<TForm*>{form_Options, form_Report, form_SaveGroup}) f->OnShow = nullptr;
        TMainFormTest::TearDown();
    }
    std::wstring File() const { return SettingsDataFolder(Form->ProgramPath) + L"zant.ini"; }

    struct TSaveRoad {
        const char* Name;
        std::function<void()> Save;
    };
    // Each command that saves the settings, then closing by the given road (which closes the
    // window), with the autosave on closing set.
    std::vector<TSaveRoad> SaveRoads(TSaveRoad closing) {
        GeneralCheckContainer |= 0x01;
        return {
            {"options: Save settings",
             [&] {
                 WhenShown(*form_Options, [&] {
                     ClickButton(form_Options->btnSaveSettings);
                     Press(*form_Options, form_Options->btnCancel);
                 });
                 Form->actOptions->Execute();
             }},
            {"report: Save settings",
             [&] {
                 WhenShown(*form_Report, [&] {
                     ClickButton(form_Report->btnSaveSettings);
                     Press(*form_Report, form_Report->btnCancel);
                 });
                 Form->actComparisonReportExecute();
             }},
            {"a group saved",
             [&] {
                 WhenShown(*form_SaveGroup, [&] {
                     form_SaveGroup->edtGroupName.SetText(L"Weekly");
                     Press(*form_SaveGroup, form_SaveGroup->btnOk);
                 });
                 Form->actSaveGroupExecute();
             }},
            closing,
        };
    }
    TTempDir Dir{L"savefail"};
    TAnsweringDialogs Boxes;
};

// Every save of the settings that fails tells the person which file could not be written and why:
// closing with autosave (the program still closes), "Save settings" of the options and of the
// report dialog, and saving a group of pairs.
class MainSettingsSave : public MainSettingsRoads {
protected:
    void SetUp() override {
        MainSettingsRoads::SetUp();
        // A folder stands where the file goes: the save cannot replace it.
        DWORD code = 0;
        ASSERT_TRUE(ForceFolders(File() + L"\\", code));
    }
};

TEST_F(MainSettingsSave, EveryFailedSaveNamesTheFileAndTheWindowsError) {
    TSettingsSaveError error;
    ASSERT_FALSE(SaveSettings(Form->ProgramPath, &error));
    EXPECT_EQ(error.File, File());
    EXPECT_NE(error.Code, 0u);
    const std::wstring told = L"Unable to create the file:\r\n\r\n" + error.File +
                              L"\r\n\r\ndue to the following reason:\r\n" + SysErrorText(error.Code);
    for (const TSaveRoad& c : SaveRoads({"closing with autosave", [&] {
                                             Form->Show();
                                             Form->Close();
                                         }})) {
        SCOPED_TRACE(c.Name);
        Boxes.Asked.clear();
        c.Save();
        ASSERT_EQ(Boxes.Asked.size(), 1u);
        EXPECT_EQ(Boxes.Asked[0].Caption, L"Warning: unable to create the file");
        EXPECT_EQ(Boxes.Asked[0].Text, told);
    }
    // The message did not keep the program from closing.
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Form->TreeViewL->AllowChangeNode);
}

// A zant.ini that is there but could not be read at start (another program held it) is told at
// start, and no save writes over it unless the person says so: each save asks, naming the file;
// No keeps it byte for byte (and the program still closes), Yes writes the run's settings.
class MainSettingsUnread : public MainSettingsRoads {
protected:
    void SetUp() override {
        MainSettingsRoads::SetUp();
        ASSERT_TRUE(WriteTestFile(File(), Held));
    }
    // The settings read as the main window's creation reads them, while another program holds
    // the file without sharing it; then the start as the program entry makes it.
    void StartWithTheFileHeld() {
        HANDLE other = CreateFileW(File().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        LoadSettings(Form->ProgramPath);
        CloseHandle(other);
        Form->ShowAtStart();
    }
    std::string FileText() const {
        std::string text;
        EXPECT_TRUE(ReadTestFile(File(), text));
        return text;
    }
    const std::string Held = "[Favorites]\r\nFavoritesCount=1\r\nDisplayName1=Work\r\nPath1=C:\\work\\\r\n\r\n"
                             "[CopyHistory]\r\nCopyHistoryCount=1\r\nPath_1=C:\\copies\\\r\n";
};

TEST_F(MainSettingsUnread, EverySaveAsksAndNoKeepsTheFileAsItWas) {
    StartWithTheFileHeld();
    ASSERT_EQ(Boxes.Asked.size(), 1u) << "the start did not tell";
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Warning: the settings could not be read");
    EXPECT_EQ(Boxes.Asked[0].Text, L"The settings file could not be read:\r\n\r\n" + File() +
                                       L"\r\n\r\ndue to the following reason:\r\n" +
                                       SysErrorText(ERROR_SHARING_VIOLATION) +
                                       L"\r\n\r\nThe program starts with its default settings. The file stays as "
                                       L"it is: no save writes over it unless you agree.");
    const std::wstring question = L"The settings file\r\n\r\n" + File() +
                                  L"\r\n\r\ncould not be read when the program started. Saving replaces it with "
                                  L"the settings of this run, and what it holds is lost.\r\n\r\nDo you want to "
                                  L"replace it?";
    for (const TSaveRoad& c : SaveRoads({"the end of the session", [&] { Form->WMEndSession(true); }})) {
        SCOPED_TRACE(c.Name);
        Boxes.Asked.clear();
        Boxes.Answers = {IDNO};
        c.Save();
        ASSERT_EQ(Boxes.Asked.size(), 1u);
        EXPECT_EQ(Boxes.Asked[0].Caption, L"Replace the settings file?");
        EXPECT_EQ(Boxes.Asked[0].Text, question);
        EXPECT_EQ(Boxes.Asked[0].Flags & (MB_YESNO | MB_DEFBUTTON2), static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2))
            << "not a Yes/No question with No as its default";
        EXPECT_EQ(FileText(), Held);
    }
    // The program closed all the same.
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Form->TreeViewL->AllowChangeNode);
    // No road around the question: the writer itself keeps the file.
    TSettingsSaveError error;
    EXPECT_FALSE(SaveSettings(Form->ProgramPath, &error));
    EXPECT_EQ(error.File, File());
    EXPECT_EQ(FileText(), Held);
}

TEST_F(MainSettingsUnread, YesWritesTheFileAndLaterSavesNoLongerAsk) {
    StartWithTheFileHeld();
    Boxes.Asked.clear();
    Boxes.Answers = {IDYES};
    const std::vector<TSaveRoad> roads = SaveRoads({"closing with autosave", [&] { Form->Close(); }});
    roads.front().Save();
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Replace the settings file?");
    EXPECT_NE(FileText().find("[MainForm]"), std::string::npos);
    // The file is the run's own now: closing saves without a question.
    Boxes.Asked.clear();
    CopyToHistory = {L"C:\\later\\"};
    roads.back().Save();
    EXPECT_TRUE(Boxes.Asked.empty());
    EXPECT_NE(FileText().find("Path_1=C:\\later\\"), std::string::npos);
}

// Without a file it is the first start: nothing is told, and closing saves without a question.
TEST_F(MainSettingsUnread, AMissingFileIsTheFirstStart) {
    ASSERT_TRUE(DeleteFileW(File().c_str()));
    LoadSettings(Form->ProgramPath);
    Form->ShowAtStart();
    EXPECT_TRUE(Boxes.Asked.empty());
    GeneralCheckContainer |= 0x01;
    Form->Close();
    EXPECT_TRUE(Boxes.Asked.empty());
    EXPECT_NE(FileText().find("[MainForm]"), std::string::npos);
}

}  // namespace

namespace {

// A shell folder that notes whether COM still ran on this thread when it was let go.
class TEndProbe final : public IShellFolder {
public:
    static inline bool Released = false, ReleasedWithCom = false;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefs; }
    ULONG STDMETHODCALLTYPE Release() override {
        if (--FRefs) return FRefs;
        Released = true;
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ReleasedWithCom = hr == S_FALSE;
        if (SUCCEEDED(hr)) CoUninitialize();
        delete this;
        return 0;
    }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF, STRRET*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
        return E_NOTIMPL;
    }

private:
    ULONG FRefs = 1;
};

// At the end the program lets go of what its environment holds (the shell's desktop folder among
// it) while COM still runs, and only then ends COM.
TEST(ProgramWindows, TheEndLetsGoOfTheEnvironmentBeforeCom) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    StartingUp = true;
    CreateProgramWindows();
    ASSERT_NE(form_Main, nullptr);
    *DesktopFolder.Out() = new TEndProbe;
    EndProgram(true, true);
    EXPECT_TRUE(TEndProbe::Released);
    EXPECT_TRUE(TEndProbe::ReleasedWithCom);
    EXPECT_EQ(DoRun, nullptr);
    EXPECT_EQ(form_Main, nullptr);
}

}  // namespace
