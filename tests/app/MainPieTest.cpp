// The disk-usage view of the main window on a real folder tree: the scan started from the frame,
// the tree of scanned folders, the slices of a folder by the settings, the stop, and closing.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Options.h"
#include "app/ZANT_frame_Pie.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_Language.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "ui/ZUI_Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// A copy of what a slice shows, so that a result stays comparable after the chart has been filled
// again.
struct TSliceSeen {
    std::wstring Label;
    double Value;
    TColor Color;
};

std::vector<TSliceSeen> SlicesOf(const TPieChart& chart) {
    std::vector<TSliceSeen> out;
    for (const TPieSlice& s : chart.Slices()) out.push_back({s.Label, s.Value, s.Color});
    return out;
}

// Each character is cut to a char, which keeps ASCII texts readable in failure messages; other
// characters would be mangled.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The percentage a label shows: "Big (62%)" gives 62; -1 without one.
int PercentOf(const std::wstring& label) {
    // Searching from the end passes over brackets in the name itself: "a(1) (62%)" gives 62. A
    // percent sign that stands before the last bracket belongs to the name and counts as none.
    const size_t open = label.rfind(L'('), pct = label.rfind(L'%');
    if (open == std::wstring::npos || pct == std::wstring::npos || pct < open) return -1;
    // In "Big (54%,3Kb)" the text between the bracket and the percent sign is "54", so a size
    // after it does no harm.
    return std::stoi(label.substr(open + 1, pct - open - 1));
}

// One item of a native menu as the system paints an owner-drawn one: measured, then drawn into a
// picture (selected or not). False when the item is not owner-drawn.
struct TDrawnItem {
    // Stays null until the item has been measured, so a caller that goes on after a failure must
    // test it first.
    std::unique_ptr<TMemoryPicture> Picture;
    int Height = 0;
};
// Index is a position in the menu, not a command id. The out value is filled step by step, so
// after false it may hold nothing or only a height.
bool DrawMenuItemOf(HMENU menu, int index, TDrawnItem& out) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(index), TRUE, &info) || !(info.fType & MFT_OWNERDRAW)) return false;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    // The item data is the only link from the native item back to the program's own, so the same
    // value goes into both the measuring and the drawing.
    measure.itemData = info.dwItemData;
    if (!MeasureOwnerDrawnMenuItem(measure)) return false;
    out.Height = static_cast<int>(measure.itemHeight);
    // The picture is exactly as large as the measured item, so the pixel checks can work from the
    // item's height alone.
    out.Picture = std::make_unique<TMemoryPicture>(static_cast<int>(measure.itemWidth), out.Height);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemData = info.dwItemData;
    draw.hDC = out.Picture->Dc();
    draw.rcItem = RECT{0, 0, static_cast<LONG>(measure.itemWidth), out.Height};
    return DrawOwnerDrawnMenuItem(draw);
}

// How many pixels of the rectangle differ from the colour.
int PixelsNot(const TMemoryPicture& p, RECT r, COLORREF color) {
    // Right and bottom are exclusive, as usual for a RECT. Each comparison adds 0 or 1 to the
    // count.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += p.Pixel(x, y) != color;
    return n;
}

// The colour and folder dialogs answered by the test.
class TPieDialogs : public TDialogService {
public:
    // The object puts itself in as the dialog service for its own lifetime, so it must live as
    // long as the test may open a dialog, and two must not overlap.
    TPieDialogs() { SetDialogService(this); }
    ~TPieDialogs() override { SetDialogService(nullptr); }
    TColor Color = 0;
    std::wstring Folder;
    std::wstring AskedTitle, AskedStart;
    bool ColorDlg(HWND, TColor& color) override {
        // Answers as a person who picks Color and confirms; the colour offered by the caller is
        // not looked at.
        color = Color;
        return true;
    }
    bool BrowseFolder(HWND, const std::wstring& title, std::wstring& path) override {
        // The path goes in as the start folder and comes out as the choice, so the start has to be
        // noted before it is overwritten.
        AskedTitle = title;
        AskedStart = path;
        path = Folder;
        return true;
    }
};

class MainPie : public TMainFormTest {
protected:
    // Big\ 4000 bytes in two subfolders and none of its own; mid\ two files; SMALL\ hidden;
    // three files of the root, f2.txt hidden: 7400 bytes, 900 of them the root's own.
    void SetUp() override {
        // The base comes first because the lines below use the Form it sets up.
        TMainFormTest::SetUp();
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        // These settings are globals shared with other tests, so they are kept here and put back
        // in TearDown.
        SavedContainer = PieContainer;
        SavedDirs = QtyDirs;
        SavedFiles = QtyFiles;
        SavedHistory = PieDirHistory;
        const std::pair<const wchar_t*, size_t> files[] = {
            {L"Big\\sub\\b.bin", 3000}, {L"Big\\sub2\\d.bin", 1000}, {L"mid\\ProgramDataBackups", 1500},
            {L"mid\\Twelve_chars", 500}, {L"SMALL\\c.bin", 500}, {L"f1.txt", 400}, {L"f2.txt", 300}, {L"f3.txt", 200}};
        // The sizes are the basis of the expected numbers below: Big 3000 + 1000, mid 1500 + 500,
        // SMALL 500, and 400 + 300 + 200 in the root, together 7400.
        for (const auto& [name, size] : files) ASSERT_TRUE(WriteTestFile(Root / name, std::string(size, 'x')));
        SetFileAttributesW((Root / L"SMALL").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
        SetFileAttributesW((Root / L"f2.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        // An empty function, so that closing the form in a test leaves the test process running.
        Form->EndProcessNow = [] {};
        // Starting from the tree view makes the action below a real change of view, which the
        // assertion then confirms.
        ViewState = vsTrees;
        Form->actDiskPie->Execute();
        ASSERT_EQ(ViewState, vsDiskPie);
    }
    void TearDown() override {
        // The order matters: the gate is opened first so that a listing held there can go on, then
        // the scan is told to stop, and the normal file system is put back before the fixture's
        // Gate goes away.
        Gate.Open();
        DoRun->StopAll();
        DoRun->FileSystem = &DefaultFileSystem();
        // Waits up to five seconds for the scan to leave, because it may still be using the Gate
        // and the folder, which are destroyed after this method.
        PumpUntil([&] { return !DoRun->PieScanBusy; }, 5000);
        PieContainer = SavedContainer;
        QtyDirs = SavedDirs;
        QtyFiles = SavedFiles;
        PieDirHistory = SavedHistory;
        ViewState = vsTrees;
        TMainFormTest::TearDown();
    }
    TfrmPie& Pie() { return *Form->frmPie; }
    // Types a path and scans it to the end. A failed assertion leaves only this helper; the
    // calling test goes on with its next line.
    void Scan(const std::wstring& path) {
        Pie().cmbPath.SetText(path);
        Pie().GoPie();
        ASSERT_TRUE(Pie().Scanning());
        // Two states must end: the frame's own and the runner's. Waiting for one alone could let
        // the next step meet a scan that is not quite finished.
        ASSERT_TRUE(PumpUntil([&] { return !Pie().Scanning() && !DoRun->PieScanBusy; }));
    }
    TTreeNode Child(TTreeNode parent, const std::wstring& name) {
        TTreeView& t = Pie().PieTreeView;
        // Nodes below a folder are added only when it is opened, so without this the search could
        // find nothing. Names are compared with case, so SMALL must be asked for as "Small".
        t.Expand(parent);
        for (TTreeNode n = t.FirstChild(parent); n; n = t.NextSibling(n))
            if (t.NodeText(n) == name) return n;
        ADD_FAILURE() << "no node " << Narrow(name);
        return nullptr;
    }
    // Selects the root for an empty name, otherwise a folder directly below the root, and returns
    // the slices the chart then has.
    std::vector<TSliceSeen> ShowFolder(const std::wstring& name) {
        TTreeView& t = Pie().PieTreeView;
        TTreeNode node = name.empty() ? t.RootNode() : Child(t.RootNode(), name);
        // Clearing the selection first makes the next line a change even for the folder already
        // shown. That is how a new PieContainer takes effect without another scan.
        t.SetSelected(nullptr);
        t.SetSelected(node);
        return SlicesOf(Pie().crtDiskPie);
    }
    static void ExpectSlices(const std::vector<TSliceSeen>& seen, const std::vector<TSliceSeen>& want) {
        // Stops on a different count, since the loop indexes both lists. Order counts too, and the
        // values can be compared exactly because they are whole byte counts.
        ASSERT_EQ(seen.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(Narrow(seen[i].Label), Narrow(want[i].Label)) << i;
            EXPECT_EQ(seen[i].Value, want[i].Value) << Narrow(want[i].Label);
            EXPECT_EQ(seen[i].Color, want[i].Color) << Narrow(want[i].Label);
        }
    }

    // Opens the menu of a control as a right click does, and hands it to look before it closes
    // (choosing nothing); false when no menu opened.
    bool OpenContextMenu(TControl& control, const std::function<TMenuItem*(TPopupMenu&)>& look) {
        bool opened = false;
        // What look returns is handed back as the choice: null chooses nothing, while the options
        // test returns an item and so runs it. The hook refers to locals of this method and must
        // be cleared before returning.
        TPopupMenu::ChooseForTest = [&](TPopupMenu& menu) {
            opened = true;
            return look(menu);
        };
        RECT r{};
        GetWindowRect(control.Handle(), &r);
        // WM_CONTEXTMENU takes screen coordinates, so the point is 10 pixels inside the control's
        // window rectangle. SendMessage returns only after handling, so opened is settled by then.
        SendMessageW(control.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control.Handle()),
                     MAKELPARAM(r.left + 10, r.top + 10));
        TPopupMenu::ChooseForTest = nullptr;
        return opened;
    }
    TTempDir Root{L"pie"};
    // A member rather than a local of the tests, so a scan still running when a test ends can use
    // it until TearDown has stopped it.
    TGateFileSystem Gate;
    int32_t SavedContainer = 0, SavedDirs = 0, SavedFiles = 0;
    TStringList SavedHistory;
};

TEST_F(MainPie, AScanFromTheFrameBuildsTheTreeAndShowsTheRootsSlicesLargestFirst) {
    // The path without its closing backslash. It is typed with spaces around it, and the history
    // must hold it trimmed and still without the backslash.
    const std::wstring path = Root.Path().substr(0, Root.Path().size() - 1);
    EXPECT_NE(Narrow(Pie().lblPieCaption.Caption()).find("There is no data in this view."), std::string::npos);
    PieContainer = 3 | 0x10 | 0x20 | 0x100;  // both, size and percentage, no limits, no cutting
    Scan(L"  " + path + L"  ");
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnGoPie));
    EXPECT_EQ(PieDirHistory.front(), path);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix; the figures after it vary.
    EXPECT_EQ(Form->MainStatusBar.SimpleText().rfind(L"End reading (", 0), 0u);

    TTreeView& t = Pie().PieTreeView;
    ASSERT_EQ(t.NodeCount() > 0, true);
    // The folders show the shell's icons.
    ASSERT_NE(SystemImageList, nullptr);
    EXPECT_EQ(TreeView_GetImageList(t.Handle(), TVSIL_NORMAL), SystemImageList);
    TTreeNode root = t.RootNode();
    // The node's path ends in a backslash although the typed one did not.
    EXPECT_EQ(Pie().NodePath(root), Root.Path());
    // The children in name order, in display case; folders below are added when opened.
    std::vector<std::wstring> names;
    for (TTreeNode n = t.FirstChild(root); n; n = t.NextSibling(n)) names.push_back(t.NodeText(n));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Big", L"mid", L"Small"}));
    TTreeNode big = Child(root, L"Big");
    // Big has subfolders, but its nodes do not exist until it is expanded.
    EXPECT_EQ(t.FirstChild(big), nullptr);
    t.Expand(big);
    TTreeNode mid = Child(root, L"mid");
    t.Expand(mid);
    // mid holds files only, so opening it adds nothing and it must lose or lack the mark for
    // children.
    EXPECT_EQ(t.FirstChild(mid), nullptr);
    EXPECT_FALSE(t.HasChildren(mid));
    EXPECT_EQ(t.NodeText(t.FirstChild(big)), L"sub");
    EXPECT_EQ(Pie().NodePath(t.FirstChild(big)), Root / L"Big\\sub\\");

    // Shares are rounded and sizes are cut: 4000 of 7400 is 54.05, shown as 54%, and 4000 / 1024
    // is 3.9, shown as 3Kb. 500 of 7400 is 6.76, shown as 7%, and sizes under 1024 stand without a
    // unit.
    ExpectSlices(ShowFolder(L""), {{L"Big (54%,3Kb)", 4000, clPieDir},
                                   {L"mid (27%,1Kb)", 2000, clPieDir},
                                   {L"Small (7%,500)", 500, clPieDirHidden},
                                   {L"f1.txt (5%,400)", 400, clPieFiles},
                                   {L"f2.txt (4%,300)", 300, clPieFilesHidden},
                                   {L"f3.txt (3%,200)", 200, clPieFiles}});
    EXPECT_EQ(Pie().lblPieCaption.Caption(), t.NodeText(root) + L" contains 7,400 bytes");
    EXPECT_EQ(Form->MainStatusBar.SimpleText(),
              L"Directory: 900 bytes in 3 files;  With subdirs: 7,400 bytes in 8 files");
    // Files only, in a folder without files of its own: no slice, the caption gives the subtree.
    PieContainer = 2;
    // Selecting Big again applies the new setting. Its 4000 bytes all lie in sub and sub2, so it
    // has no file to show.
    EXPECT_TRUE(ShowFolder(L"Big").empty());
    EXPECT_EQ(Pie().lblPieCaption.Caption(), L"Big contains 4,000 bytes");
    EXPECT_EQ(Form->MainStatusBar.SimpleText(), L"Directory: no files;  With subdirs: 4,000 bytes in 2 files");
    // Pictures are made only when a folder for them is set; the checks of this test are already
    // done.
    if (!PictureFolder().empty()) {
        PieContainer = 3 | 0x10 | 0x20 | 0x100;
        Form->SetBounds(0, 0, 900, 600);
        Form->Show();
        Pie().ApplySettings();
        ShowFolder(L"");
        // The condition is never true, so this simply handles messages for 300 ms and lets the
        // window paint.
        PumpUntil([] { return false; }, 300);
        KeepPicture(Form->Handle(), L"pie_flat");
        PieContainer |= 0x80;
        Pie().ApplySettings();
        PumpUntil([] { return false; }, 300);
        KeepPicture(Form->Handle(), L"pie_3d");
    }
}

// One scan serves all cases, since the settings only choose what is shown of the scanned tree.
TEST_F(MainPie, TheLimitsAndTheShowChoiceDecideTheSlicesWithOtherSlicesForTheRest) {
    Scan(Root.Path());
    const std::wstring otherDirs = L"Other dirs", otherFiles = L"Other files";
    // With both limits on, one folder and two files allowed, Big stays and 2000 + 500 become 2500
    // of other dirs; f1 and f2 stay and f3's 200 bytes become other files. A limit equal to the
    // number of entries leaves no rest slice. The rest comes last in its group even when it is
    // larger, as 500 after 400.
    struct TCase {
        int32_t Container, Dirs, Files;
        std::vector<TSliceSeen> Want;
    } cases[] = {
        {1 | 0x04, 2, 6, {{L"Big", 4000, clPieDir}, {L"mid", 2000, clPieDir}, {otherDirs, 500, clPieOtherDirs}}},
        {1 | 0x04, 3, 6, {{L"Big", 4000, clPieDir}, {L"mid", 2000, clPieDir}, {L"Small", 500, clPieDirHidden}}},
        {2 | 0x08, 6, 1, {{L"f1.txt", 400, clPieFiles}, {otherFiles, 500, clPieOtherFiles}}},
        {3 | 0x04 | 0x08, 1, 2,
         {{L"Big", 4000, clPieDir},
          {otherDirs, 2500, clPieOtherDirs},
          {L"f1.txt", 400, clPieFiles},
          {L"f2.txt", 300, clPieFilesHidden},
          {otherFiles, 200, clPieOtherFiles}}},
        // Without the limit bits the quantities do not count.
        {3, 1, 1,
         {{L"Big", 4000, clPieDir},
          {L"mid", 2000, clPieDir},
          {L"Small", 500, clPieDirHidden},
          {L"f1.txt", 400, clPieFiles},
          {L"f2.txt", 300, clPieFilesHidden},
          {L"f3.txt", 200, clPieFiles}}},
        {2, 6, 6, {{L"f1.txt", 400, clPieFiles}, {L"f2.txt", 300, clPieFilesHidden}, {L"f3.txt", 200, clPieFiles}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Container);
        PieContainer = c.Container;
        QtyDirs = c.Dirs;
        QtyFiles = c.Files;
        ExpectSlices(ShowFolder(L""), c.Want);
    }
}

TEST_F(MainPie, LabelsCutLongNamesAndTakeTheirShareOfWhatTheViewShows) {
    Scan(Root.Path());
    // With 12 and 8, the 18 characters of "ProgramDataBackups" become its first 8, the delimiter
    // and its last 4. The result has 13 characters, so the delimiter is not counted in the 12.
    LabelLength = 12;
    LabelPos = 8;
    NameDelimiter = L"~";
    struct TCase {
        int32_t Container;
        std::wstring First, Second;
    } cases[] = {
        // A name exactly LabelLength long stays whole.
        {2 | 0x40 | 0x20 | 0x10, L"ProgramD~kups (75%,1Kb)", L"Twelve_chars (25%,500)"},
        {2 | 0x20, L"ProgramDataBackups (75%)", L"Twelve_chars (25%)"},
        {2 | 0x10, L"ProgramDataBackups (1Kb)", L"Twelve_chars (500)"},
        {2 | 0x40, L"ProgramD~kups", L"Twelve_chars"},
    };
    for (const TCase& c : cases) {
        PieContainer = c.Container;
        // Both files of mid make up the whole: 1500 of 2000 is 75% and 500 is 25%.
        auto seen = ShowFolder(L"mid");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(Narrow(seen[0].Label), Narrow(c.First));
        EXPECT_EQ(Narrow(seen[1].Label), Narrow(c.Second));
    }
    // Folders only: the share is of the subfolders' bytes, without the root's own files.
    PieContainer = 1 | 0x20;
    // Measured against all 7400 bytes Big would show 54%, so this label tells the two ways of
    // counting apart.
    auto seen = ShowFolder(L"");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(Narrow(seen[0].Label), "Big (62%)");  // 4000 of 6500
}

TEST_F(MainPie, TheStartButtonStopsTheScanAndNoSecondScanStartsMeanwhile) {
    // Twenty more folders give the scan enough left to do for the stop to come in the middle.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(WriteTestFile(Root / (L"d" + std::to_wstring(i) + L"\\f.txt"), "f"));
    Gate.DelayMs = 100;
    DoRun->FileSystem = &Gate;
    Pie().cmbPath.SetText(Root.Path());
    Pie().GoPie();
    // Waiting for the first listing makes sure that the scan is really at work, not just
    // announced.
    ASSERT_TRUE(PumpUntil([&] { return Gate.Listings > 0; }));
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnStopPie));
    EXPECT_NE(Narrow(Pie().lblPieCaption.Caption()).find("To abort scan click on button <Abort scan>."), std::string::npos);
    // Showing the view again keeps the running scan's state; Enter in the path does not start another.
    Form->ShowDiskPie(false);
    EXPECT_TRUE(Pie().Scanning());
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnStopPie));
    // The handler takes the key by reference, so it needs a variable.
    WORD enter = VK_RETURN;
    // GoPie starts a scan or stops the running one. If Enter reached it here, this line would stop
    // the scan and the next would begin a new one.
    Pie().cmbPath.OnKeyDown(enter, 0);
    Pie().GoPie();  // the stop
    ASSERT_TRUE(PumpUntil([&] { return !Pie().Scanning() && !DoRun->PieScanBusy; }));
    // The tree has 26 folders: the root, the 20 new ones, and Big, sub, sub2, mid and SMALL. Fewer
    // than 22 listings means that the scan did not run through.
    EXPECT_LT(Gate.Listings.load(), 22);
    EXPECT_EQ(Pie().PieTreeView.NodeCount(), 0);
    EXPECT_TRUE(Pie().crtDiskPie.Slices().empty());
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnGoPie));
    EXPECT_NE(Narrow(Pie().lblPieCaption.Caption()).find("The scan of the disk was aborted!"), std::string::npos);
    EXPECT_EQ(Form->MainStatusBar.SimpleText(), L"Reading was aborted");
    // The next scan runs to its end.
    Gate.DelayMs = 0;
    // The stop must not carry over: the same file system, now without delay, has to give a full
    // tree.
    Scan(Root.Path());
    EXPECT_GT(Pie().PieTreeView.NodeCount(), 0);
}

TEST_F(MainPie, AFolderThatIsNotThereStartsNothingAndClosingStopsARunningScan) {
    // The name does not exist under the root, so the scan must be refused at once, with nothing to
    // wait for and the button still usable.
    Pie().cmbPath.SetText(Root / L"gone");
    Pie().GoPie();
    EXPECT_FALSE(Pie().Scanning());
    EXPECT_FALSE(DoRun->PieScanBusy);
    EXPECT_TRUE(Pie().btnGoPie.Enabled());

    for (int i = 0; i < 20; ++i) ASSERT_TRUE(WriteTestFile(Root / (L"d" + std::to_wstring(i) + L"\\f.txt"), "f"));
    Gate.DelayMs = 100;
    DoRun->FileSystem = &Gate;
    Pie().cmbPath.SetText(Root.Path());
    Pie().GoPie();
    ASSERT_TRUE(PumpUntil([&] { return Gate.Listings > 0; }));
    // The checks follow without pumping any messages, so closing itself has to stop the scan and
    // wait until its thread is done.
    Form->Close();
    EXPECT_FALSE(DoRun->IsBusy());
    EXPECT_FALSE(DoRun->PieSlot.Running());
    EXPECT_LT(Gate.Listings.load(), 22);
}

TEST_F(MainPie, TheFramesSettingsChangeItsViewAndComeBackFromTheSettingsFile) {
    TPieDialogs dialogs;
    TTempDir data{L"piedata"};
    const std::wstring savedData = LocalAppDataFolder;
    // Settings are written and read in a temporary folder during this test, not in the user's own.
    LocalAppDataFolder = data.Path();
    // 483 is 0x1E3: 3 for both, 0x20, 0x40, 0x80 and 0x100. The 0x200 bit is clear, so the tree
    // panel stands left of the chart.
    PieContainer = 483;  // both, percentage, cutting, 3D, tool bar
    Pie().ApplySettings();
    Scan(Root.Path());
    EXPECT_TRUE(Pie().act3DPie->Checked());
    EXPECT_TRUE(Pie().crtDiskPie.ThreeD());
    EXPECT_TRUE(Pie().tbPie.Visible());
    EXPECT_LT(Pie().pnlPieControls.Left(), Pie().pnlDiskPie.Left());

    // Each action is run once against the starting value: size and the folder limit go on, the
    // choice becomes files only, 3D and the tool bar go off, and the panels change sides.
    for (TAction* a : {Pie().actShowsSize, Pie().actLimDirs, Pie().actShowsFiles, Pie().act3DPie,
                       Pie().actPieToolbar, Pie().actSwapPanels})
        ASSERT_TRUE(a->Execute());
    // The 0x60 left of 483 with 0x02, 0x10, 0x04 and 0x200 added gives 0x276, or 630.
    const int32_t want = (483 & ~3 & ~0x80 & ~0x100) | 2 | 0x10 | 0x04 | 0x200;
    EXPECT_EQ(PieContainer, want);
    // Read twice, after the actions and after loading. The order is size, percentage, cutting, the
    // two limits, folders, files, both, 3D and tool bar.
    auto checks = [&] {
        TfrmPie& p = Pie();
        return std::vector<bool>{p.actShowsSize->Checked(), p.actShowsPercent->Checked(), p.actCutNames->Checked(),
                                 p.actLimDirs->Checked(), p.actLimFiles->Checked(), p.actShowsDirs->Checked(),
                                 p.actShowsFiles->Checked(), p.actShowsDirsAndFiles->Checked(),
                                 p.act3DPie->Checked(), p.actPieToolbar->Checked()};
    };
    const std::vector<bool> wantChecks{true, true, true, true, false, false, true, false, false, false};
    EXPECT_EQ(checks(), wantChecks);
    EXPECT_FALSE(Pie().crtDiskPie.ThreeD());
    EXPECT_FALSE(Pie().tbPie.Visible());
    EXPECT_GT(Pie().pnlPieControls.Left(), Pie().pnlDiskPie.Left());
    // The shown folder follows at once: the root's files only.
    ASSERT_EQ(Pie().crtDiskPie.Slices().size(), 3u);
    // 400 of the 900 bytes in the root's own files is 44.4, shown as 44%.
    EXPECT_EQ(Narrow(Pie().crtDiskPie.Slices()[0].Label), "f1.txt (44%,400)");

    // A colour chosen in the dialog repaints the shown folder in it.
    dialogs.Color = 0x123456;
    ASSERT_TRUE(Pie().actPieColorFiles->Execute());
    EXPECT_EQ(clPieFiles, 0x123456);
    EXPECT_EQ(Pie().crtDiskPie.Slices()[0].Color, 0x123456);
    // The tree panel's width is the setting.
    Pie().pnlPieControls.SetWidth(333);
    EXPECT_EQ(PieTreeSize, 333);

    ASSERT_TRUE(SaveSettings(Root / L"prog\\zant.exe"));
    // Different values replace the saved ones, so the checks below can pass only if loading really
    // brings them back.
    PieContainer = 483;
    clPieFiles = 0x00FF00;
    PieTreeSize = 350;
    PieDirHistory.clear();
    LoadSettings(Root / L"prog\\zant.exe");
    LocalAppDataFolder = savedData;
    EXPECT_EQ(PieContainer, want);
    EXPECT_EQ(clPieFiles, 0x123456);
    EXPECT_EQ(PieTreeSize, 333);
    ASSERT_FALSE(PieDirHistory.empty());
    EXPECT_EQ(PieDirHistory.front(), Root.Path());
    // The controls still look as they did before loading. Applying 483 first moves them away, so
    // applying the loaded value has something to change.
    PieContainer = 483;
    Pie().ApplySettings();
    EXPECT_LT(Pie().pnlPieControls.Left(), Pie().pnlDiskPie.Left());
    PieContainer = want;
    Pie().ApplySettings();
    EXPECT_EQ(checks(), wantChecks);
    EXPECT_GT(Pie().pnlPieControls.Left(), Pie().pnlDiskPie.Left());
    EXPECT_EQ(Pie().pnlPieControls.Width(), 333);
    EXPECT_EQ(Pie().cmbPath.Items().front(), Root.Path());
}

TEST_F(MainPie, TheFolderPickerStartsAtTheTypedFolderAndGivesBackEachPartInDisplayCase) {
    TPieDialogs dialogs;
    Pie().cmbPath.SetText(L"  " + Root.Path() + L"  ");
    // The folder on the disk is named "sub", yet the expected text is "Sub": the display case is
    // made from the picker's capitals, not looked up on the disk.
    dialogs.Folder = Root.Path() + L"BIG\\SUB";
    Pie().btnBrowsePie.Click();
    EXPECT_EQ(dialogs.AskedTitle, L"Select a folder for scan:");
    // The dialog is given the typed path without the spaces around it.
    EXPECT_EQ(dialogs.AskedStart, Root.Path());
    EXPECT_EQ(Pie().cmbPath.Text(), Root.Path() + L"Big\\Sub\\");
    EXPECT_TRUE(Pie().btnGoPie.Enabled());
    Pie().cmbPath.SetText(L"   ");
    // The change handler is called directly, as after typing. A path of blanks counts as empty and
    // switches the start button off.
    Pie().cmbPath.OnChange();
    EXPECT_FALSE(Pie().btnGoPie.Enabled());
}

TEST_F(MainPie, TheViewsKeysReachItsCommandsWhileItIsShown) {
    Scan(Root.Path());
    PieContainer = 3 | 0x100;
    Pie().ApplySettings();
    Form->UpdateActions();
    HWND tree = Pie().PieTreeView.Handle();
    constexpr TShortCut sa = scShift | scAlt;
    // The rows build on each other, so their order matters: each key changes the value left by the
    // row before. G, H and A replace the two lowest bits, while the other keys flip one bit each.
    struct TCase {
        const char* Name;
        TShortCut Key;
        int32_t Want;  // PieContainer after the key
        TAction* TfrmPie::*Checked;
    } cases[] = {
        {"size", ShortCut('S', sa), 3 | 0x100 | 0x10, &TfrmPie::actShowsSize},
        {"percent", ShortCut('P', sa), 3 | 0x100 | 0x10 | 0x20, &TfrmPie::actShowsPercent},
        {"cut names", ShortCut('N', sa), 3 | 0x100 | 0x10 | 0x20 | 0x40, &TfrmPie::actCutNames},
        {"limit folders", ShortCut('D', sa), 3 | 0x100 | 0x70 | 0x04, &TfrmPie::actLimDirs},
        {"limit files", ShortCut('F', sa), 3 | 0x100 | 0x70 | 0x04 | 0x08, &TfrmPie::actLimFiles},
        {"folders only", ShortCut('G', sa), 1 | 0x100 | 0x7C, &TfrmPie::actShowsDirs},
        {"files only", ShortCut('H', sa), 2 | 0x100 | 0x7C, &TfrmPie::actShowsFiles},
        {"both", ShortCut('A', sa), 3 | 0x100 | 0x7C, &TfrmPie::actShowsDirsAndFiles},
        {"size again", ShortCut('S', sa), 3 | 0x100 | 0x6C, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(PressShortCut(*Form, tree, c.Key));
        EXPECT_EQ(PieContainer, c.Want);
        // The last row switches size off again, so it has no action to find checked; the line
        // after the loop covers it.
        if (c.Checked) {
            EXPECT_TRUE((Pie().*c.Checked)->Checked());
        }
    }
    EXPECT_FALSE(Pie().actShowsSize->Checked());
    // The shown folder follows: folders only leaves the root's files out.
    ASSERT_TRUE(PressShortCut(*Form, tree, ShortCut('G', sa)));
    EXPECT_EQ(Pie().crtDiskPie.Slices().size(), 3u);
    // In another view the keys leave the disk-usage settings alone.
    Form->actShowTrees->Execute();
    const int32_t before = PieContainer;
    // The result of the key press is left open, since another command may own the key in that
    // view; only the setting must stay.
    PressShortCut(*Form, Form->TreeViewL->Handle(), ShortCut('S', sa));
    EXPECT_EQ(PieContainer, before);
}

TEST_F(MainPie, PropertiesAndExploreOfTheSelectedFolderTakeTheWindowsKeysWhereTheWindowsOwnCannotRun) {
    Scan(Root.Path());
    TTreeView& t = Pie().PieTreeView;
    t.SetSelected(Child(t.RootNode(), L"Big"));
    Form->UpdateActions();
    // The window and the view have their own actions for the same keys. Here the window's is
    // disabled, so the key is free to reach the view's.
    EXPECT_FALSE(Form->actProperties->Enabled());
    EXPECT_TRUE(Pie().actProperties->Enabled());
    EXPECT_TRUE(Pie().actExplore->Enabled());
    std::vector<std::pair<std::wstring, std::wstring>> calls;
    // Shell calls are noted instead of opening anything. A null verb or file becomes an empty
    // text, because a string must not be built from a null pointer.
    TShellExecuteCapture capture(nullptr, [&](SHELLEXECUTEINFOW& info) {
        calls.emplace_back(info.lpVerb ? info.lpVerb : L"", info.lpFile ? info.lpFile : L"");
        return true;
    });
    EXPECT_TRUE(PressShortCut(*Form, t.Handle(), ShortCut(VK_RETURN, scAlt)));
    EXPECT_TRUE(PressShortCut(*Form, t.Handle(), ShortCut('W', scAlt)));
    const std::vector<std::pair<std::wstring, std::wstring>> want{{L"properties", Root / L"Big\\"},
                                                                  {L"explore", Root / L"Big\\"}};
    EXPECT_EQ(calls, want);
    // Where the window's own can run, the view's are not offered.
    Pie().FollowMainActions(true, true);
    EXPECT_FALSE(Pie().actProperties->Enabled());
    EXPECT_FALSE(Pie().actExplore->Enabled());
    Form->UpdateActions();
    EXPECT_TRUE(Pie().actProperties->Enabled());
}

TEST_F(MainPie, OptionsFromTheViewsMenusOpenTheWindowAtTheDiskUsageSheet) {
    const TWindowEntry* options = nullptr;
    for (const TWindowEntry& w : WindowCreationOrder())
        if (std::wstring(w.Global) == L"form_Options") options = &w;
    ASSERT_NE(options, nullptr);
    // The window is created here and destroyed at the end of the test, as the menu item needs it
    // to exist.
    options->Create();
    Scan(Root.Path());
    Form->Show();
    struct TCase {
        const char* Name;
        TControl* Control;
    } cases[] = {{"chart menu", &Pie().crtDiskPie}, {"tree menu", &Pie().PieTreeView}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stays -1 if the window never appears, which then fails the comparison after the menu.
        int sheet = -1;
        // Set up before the menu opens, because the chosen item shows the window inside that call.
        // Cancel closes it again so that the call can return.
        WhenShown(*form_Options, [&] {
            sheet = form_Options->CurrentSheet();
            Press(*form_Options, form_Options->btnCancel);
        });
        ASSERT_TRUE(OpenContextMenu(*c.Control, [](TPopupMenu& menu) {
            TMenuItem& items = menu.Items();
            // The last item.
            TMenuItem& last = items.Item(items.Count() - 1);
            EXPECT_EQ(last.Caption(), L"Options...");
            EXPECT_EQ(last.ShortCut(), ShortCut('O', scCtrl));
            return &last;
        }));
        EXPECT_EQ(sheet, osPieGeneral);
    }
    options->Destroy();
}

TEST_F(MainPie, MenusShowTheirImagesAndTheColourItemsSwatchesOfTheColoursInUse) {
    Scan(Root.Path());
    Form->Show();
    const int32_t savedFree = clPieFree;
    // Gives free space a known colour for this test; the old one is put back at the end.
    clPieFree = 0x3366CC;
    const COLORREF menu = GetSysColor(COLOR_MENU);
    // The colour items: a swatch of the colour at the left, the caption beside it.
    auto checkSwatches = [&](HMENU native, int first) {
        // The items are found by position, in this order; the captions only mark failure messages.
        const std::pair<const wchar_t*, int32_t> colors[] = {
            {L"Common directories", clPieDir}, {L"Hidden and system directories", clPieDirHidden},
            {L"Common files ", clPieFiles},     {L"Hidden and system files", clPieFilesHidden},
            {L"Free space", clPieFree},         {L"Other directories", clPieOtherDirs},
            {L"Other files", clPieOtherFiles}};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(Narrow(colors[i].first));
            TDrawnItem item;
            ASSERT_TRUE(DrawMenuItemOf(native, first + i, item));
            // The swatch fills the left part, about as wide as the row is high, so its middle is
            // at half the height both ways. The caption is looked for from two pixels beyond that
            // square.
            const int h = item.Height;
            EXPECT_EQ(item.Picture->Pixel(h / 2, h / 2), static_cast<COLORREF>(colors[i].second));
            EXPECT_GT(PixelsNot(*item.Picture, RECT{h + 2, 0, item.Picture->Width(), h}, menu), 0) << "no caption";
        }
    };
    // The tool bar's colour button.
    int colorsButton = -1;
    // The button is known by the menu it drops down, so its place on the bar may change.
    for (int i = 0; i < Pie().tbPie.ButtonCount(); ++i)
        if (Pie().tbPie.Button(i).DropDownMenu == &Pie().PieColorsPopup) colorsButton = i;
    ASSERT_GE(colorsButton, 0);
    bool opened = false;
    TPopupMenu::ChooseForTest = [&](TPopupMenu& m) -> TMenuItem* {
        opened = true;
        // The native menu is built for drawing only; returning null then chooses nothing.
        checkSwatches(m.BuildNative(), 0);
        return nullptr;
    };
    Pie().tbPie.ClickButton(colorsButton);
    TPopupMenu::ChooseForTest = nullptr;
    EXPECT_TRUE(opened);

    // The chart's menu: images beside the settings, the swatches in its colours submenu.
    ASSERT_TRUE(OpenContextMenu(Pie().crtDiskPie, [&](TPopupMenu& m) -> TMenuItem* {
        EXPECT_EQ(m.Images(), Pie().tbPie.Images());
        HMENU native = m.BuildNative();
        TDrawnItem size;
        // ASSERT cannot be used in a lambda that returns a value, so a failure is recorded here
        // and the picture tested before use.
        EXPECT_TRUE(DrawMenuItemOf(native, 0, size));
        if (size.Picture) {
            // The image must leave more than 20 pixels of the left square in another colour than
            // the menu's background.
            const int h = size.Height;
            // The image stands in the room left of the caption.
            EXPECT_GT(PixelsNot(*size.Picture, RECT{0, 0, h, h}, menu), 20) << "no image";
            if (!PictureFolder().empty()) size.Picture->SaveBmp(PictureFolder() + L"pie_menu_item.bmp");
        }
        // Positions in the item list and in the native menu agree, so the index found by the
        // action also gives the submenu.
        for (int i = 0; i < m.Items().Count(); ++i)
            if (m.Items().Item(i).Action() == Pie().actPieColors) checkSwatches(GetSubMenu(native, i), 0);
        return nullptr;
    }));
    if (!PictureFolder().empty()) {
        // The real menu on the screen, its colours submenu open.
        static int step;
        // A timer callback cannot capture anything, so the step is static and has to be reset
        // before use.
        step = 0;
        // The callback runs inside the menu's own message loop, a step every 250 ms: eight times
        // Down, then Right to open the submenu, one idle step for it to paint, then the picture.
        UINT_PTR timer = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND owner = form_Main->Handle();
            auto key = [owner](WPARAM k) {
                PostMessageW(owner, WM_KEYDOWN, k, 1);
                // The value is a repeat count of 1 with the two top bits that WM_KEYUP carries for
                // a released key.
                PostMessageW(owner, WM_KEYUP, k, 0xC0000001);
            };
            if (step == 0)
                for (int i = 0; i < 8; ++i) key(VK_DOWN);
            if (step == 1) key(VK_RIGHT);
            if (step == 3) {
                RECT all{};
                std::vector<HWND> menus;
                EnumWindows(
                    [](HWND w, LPARAM l) -> BOOL {
                        wchar_t cls[16] = {};
                        GetClassNameW(w, cls, 16);
                        DWORD pid = 0;
                        GetWindowThreadProcessId(w, &pid);
                        // "#32768" is the system's window class for menus. The process check
                        // leaves out menus that other programs have open.
                        if (wcscmp(cls, L"#32768") == 0 && IsWindowVisible(w) && pid == GetCurrentProcessId())
                            reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&menus));
                for (HWND w : menus) {
                    RECT r{};
                    GetWindowRect(w, &r);
                    // The rectangle starts empty, and a union with an empty one gives the other,
                    // so the first menu needs no special case.
                    UnionRect(&all, &all, &r);
                }
                if (!menus.empty()) {
                    TMemoryPicture picture(all.right - all.left, all.bottom - all.top);
                    for (HWND w : menus) {
                        RECT r{};
                        GetWindowRect(w, &r);
                        TWindowPicture menu(w);
                        // Subtracting the corner of the common rectangle turns screen positions
                        // into positions in the picture.
                        BitBlt(picture.Dc(), r.left - all.left, r.top - all.top, menu.Width(), menu.Height(), menu.Dc(),
                               0, 0, SRCCOPY);
                    }
                    picture.SaveBmp(PictureFolder() + L"pie_menu_open.bmp");
                }
                // Closes the menu, which lets the Popup call below return; without it the test
                // would wait there.
                EndMenu();
            }
            ++step;
        });
        RECT r{};
        GetWindowRect(Pie().crtDiskPie.Handle(), &r);
        {
            TMenuGuard guard(Form->Handle());
            Pie().PiePopup.Popup(Form->Handle(), r.left + 20, r.top + 20);
        }
        // The timer has no window, so it is known only by the id SetTimer returned. It is stopped
        // once the menu has closed.
        KillTimer(nullptr, timer);
    }
    clPieFree = savedFree;
}

TEST_F(MainPie, TheToolBarTakesTheIconSizeAndKeepsEveryButtonWhenTheWindowIsNarrow) {
    Scan(Root.Path());
    PieContainer |= 0x100;
    Pie().ApplySettings();
    Form->Show();
    struct TCase {
        bool Large;
        int Width;
    } cases[] = {{false, 1100}, {false, 0}, {true, 1100}, {true, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Large) + " " + std::to_string(c.Width));
        // The two arguments are small and large, and exactly one of them is true.
        Form->ApplyIconSize(!c.Large, c.Large);
        // 0: as narrow as the window goes.
        Form->SetBounds(0, 0, c.Width ? c.Width : 100, 600);
        // Gives the form 100 ms of messages to lay itself out before positions are read.
        PumpUntil([] { return false; }, 100);
        TToolBar& bar = Pie().tbPie;
        EXPECT_EQ(bar.Images(), c.Large ? Form->MImageList32.Handle() : Form->MImageList.Handle());
        EXPECT_EQ(Pie().PiePopup.Images(), bar.Images());
        RECT client{};
        GetClientRect(bar.Handle(), &client);
        int lowest = 0;
        // In a narrow window the buttons have to wrap: each must lie inside the bar's client area
        // and be at least as high as its icon. The lowest edge is kept for the comparison with the
        // chart.
        for (int i = 0; i < bar.ButtonCount(); ++i) {
            if (bar.Button(i).Kind == TToolButtonKind::tbkSeparator) continue;
            RECT r = bar.ButtonRect(i);
            EXPECT_LE(r.right, client.right) << i;
            EXPECT_LE(r.bottom, client.bottom) << i;
            EXPECT_GE(r.bottom - r.top, c.Large ? 32 : 16) << i;
            lowest = std::max<int>(lowest, r.bottom);
        }
        // Nothing of the bar lies under the chart.
        EXPECT_LE(bar.Top() + lowest, Pie().crtDiskPie.Top());
        if (!PictureFolder().empty())
            KeepPicture(Form->Handle(), std::wstring(L"pie_bar_") + (c.Large ? L"large_" : L"small_") +
                                            (c.Width ? L"wide" : L"narrow"));
    }
}

// Lists the test folder where the scan asks for a drive's root: a drive root without a drive
// letter added to the prefix, which every test running beside this one would see.
class TRootAsDrive : public TFileSystem {
public:
    TRootAsDrive(std::wstring drive, std::wstring folder) : FDrive(std::move(drive)), FFolder(std::move(folder)) {}

protected:
    HANDLE DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool& eachEntry) override {
        // The length is checked first, then the start is compared without regard to case. Other
        // folders are listed as they are.
        const bool below = folder.size() >= FDrive.size() && _wcsnicmp(folder.c_str(), FDrive.c_str(), FDrive.size()) == 0;
        // Both prefixes end in a backslash, so "C:\Big\" becomes the test folder followed by
        // "Big\".
        return TFileSystem::DoFindFirst(below ? FFolder + folder.substr(FDrive.size()) : folder, data, eachEntry);
    }

private:
    std::wstring FDrive, FFolder;
};

TEST_F(MainPie, FreeSpaceAtADriveRootIsOneShareAmongTheSlicesShown) {
    const std::wstring drive = L"C:\\";
    TRootAsDrive fs(drive, Root.Path());
    DoRun->FileSystem = &fs;
    Scan(drive);
    // Only listings are redirected, so the free space is not known in advance; the test can ask
    // only that there is some and work with the reported value.
    ASSERT_GT(Pie().FreeSpace(), 0u);
    struct TCase {
        int32_t Container;
        size_t Slices;
    } cases[] = {{1 | 0x20, 4}, {2 | 0x20, 4}, {3 | 0x20, 7}};
    // The root has three folders and three files, so free space makes the fourth slice with one
    // kind shown and the seventh with both.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Container);
        PieContainer = c.Container;
        const auto slices = ShowFolder(L"");
        ASSERT_EQ(slices.size(), c.Slices);
        double total = 0;
        for (const TSliceSeen& sl : slices) total += sl.Value;
        int sum = 0;
        bool freeSeen = false;
        for (const TSliceSeen& sl : slices) {
            const int p = PercentOf(sl.Label);
            // Each label is worked out again from the values shown, free space included, so a
            // share of some other whole would not match.
            EXPECT_EQ(p, static_cast<int>(std::lround(sl.Value / total * 100))) << Narrow(sl.Label);
            EXPECT_LE(p, 100) << Narrow(sl.Label);
            sum += p;
            freeSeen |= sl.Label.rfind(L"Free space", 0) == 0 && sl.Value == static_cast<double>(Pie().FreeSpace());
        }
        EXPECT_TRUE(freeSeen);
        // Each rounded share can be off by up to half a percent, at most 3.5 for seven slices; the
        // allowed difference of one per slice covers that.
        EXPECT_NEAR(sum, 100, static_cast<int>(slices.size()));
    }
}

TEST_F(MainPie, FoldersThatCouldNotBeReadAreToldAtTheEndAndInTheCaptionsAboveThem) {
    TFaultyFileSystem fs;
    // Only the listing of this one folder fails, and the rest of the scan has to go on and reach
    // its normal end.
    fs.Fail(TFsCall::FindFirst, L"\\Big\\sub\\", ERROR_ACCESS_DENIED);
    DoRun->FileSystem = &fs;
    Scan(Root.Path());
    const std::wstring status = Form->MainStatusBar.SimpleText();
    EXPECT_EQ(status.rfind(L"End reading (", 0), 0u) << Narrow(status);
    EXPECT_NE(status.find(L"folders that could not be read: 1"), std::wstring::npos) << Narrow(status);
    ASSERT_FALSE(CrashLogPath().empty());
    EXPECT_NE(status.find(CrashLogPath()), std::wstring::npos) << Narrow(status);
    // The log names the folder.
    std::string log;
    ASSERT_TRUE(ReadTestFile(CrashLogPath(), log));
    EXPECT_NE(log.find(Narrow(Root / L"Big\\sub\\")), std::string::npos);
    const std::wstring unread = L"Folders in it that could not be read: 1";
    // The folder counts for everything above it: the root and Big report it, while mid beside it
    // keeps the plain caption.
    ShowFolder(L"");
    EXPECT_NE(Pie().lblPieCaption.Caption().find(unread), std::wstring::npos) << Narrow(Pie().lblPieCaption.Caption());
    ShowFolder(L"Big");
    EXPECT_NE(Pie().lblPieCaption.Caption().find(unread), std::wstring::npos);
    ShowFolder(L"mid");
    EXPECT_EQ(Pie().lblPieCaption.Caption(), L"mid contains 2,000 bytes");
    // A scan that reads everything says nothing of the kind.
    DoRun->FileSystem = &DefaultFileSystem();
    // The new scan has to replace the old count and bring back Big's 4000 bytes.
    Scan(Root.Path());
    EXPECT_EQ(Form->MainStatusBar.SimpleText().find(L"could not be read"), std::wstring::npos);
    ShowFolder(L"Big");
    EXPECT_EQ(Pie().lblPieCaption.Caption(), L"Big contains 4,000 bytes");
}

}  // namespace

// A folder typed into the path box stays there whatever setting the person toggles meanwhile,
// by key, tool bar or menu, and the start button scans that folder.
TEST_F(MainPie, TogglingASettingKeepsTheTypedFolderAndTheScanTakesIt) {
    Scan(Root.Path());
    ASSERT_FALSE(PieDirHistory.empty());
    PieContainer |= 0x100;  // the tool bar shown
    Pie().ApplySettings();
    Form->UpdateActions();
    const std::wstring typed = Root / L"Big";
    Pie().cmbPath.SetText(typed);
    // Sends the notice a combo box gives its parent after typing, since the text was set by the
    // program.
    SendMessageW(GetParent(Pie().cmbPath.Handle()), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(Pie().cmbPath.Handle()), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(Pie().cmbPath.Handle()));
    // The key.
    EXPECT_TRUE(PressShortCut(*Form, Pie().PieTreeView.Handle(), ShortCut('P', scShift | scAlt)));
    EXPECT_EQ(Pie().cmbPath.Text(), typed) << "after the key";
    // The tool bar's button, clicked.
    int size = -1;
    // Looks the button up by its action, so the order of the bar does not matter.
    for (int i = 0; i < Pie().tbPie.ButtonCount(); ++i)
        if (Pie().tbPie.Button(i).Action == Pie().actShowsSize) size = i;
    ASSERT_GE(size, 0);
    RECT r{};
    ASSERT_TRUE(SendMessageW(Pie().tbPie.Handle(), TB_GETITEMRECT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(&r)));
    const int32_t before = PieContainer;
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A press and a release at the button's middle, as a mouse gives them; ProcessMessages then
    // handles whatever was only posted.
    SendMessageW(Pie().tbPie.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Pie().tbPie.Handle(), WM_LBUTTONUP, 0, at);
    ProcessMessages();
    // Shows that the click really landed; otherwise the check of the path below would pass without
    // testing anything.
    EXPECT_NE(PieContainer, before) << "the button did not toggle";
    EXPECT_EQ(Pie().cmbPath.Text(), typed) << "after the tool bar";
    // The menu's item.
    Pie().actCutNames->Execute();
    EXPECT_EQ(Pie().cmbPath.Text(), typed) << "after the menu";
    // The scan takes the typed folder.
    Pie().btnGoPie.Click();
    ASSERT_TRUE(PumpUntil([&] { return !Pie().Scanning() && !DoRun->PieScanBusy; }));
    // The node's path gains a closing backslash, while the history keeps the folder as it was
    // typed.
    EXPECT_EQ(Pie().NodePath(Pie().PieTreeView.RootNode()), typed + L"\\");
    EXPECT_EQ(PieDirHistory.front(), typed);
}
