// The disk-usage view of the main window on a real folder tree: the scan started from the frame,
// the tree of scanned folders, the slices of a folder by the settings, the stop, and closing.
#include "app/ZANT_frame_Pie.h"
#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "ui/ZUI_Dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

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

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The colour and folder dialogs answered by the test.
class TPieDialogs : public TDialogService {
public:
    TPieDialogs() { SetDialogService(this); }
    ~TPieDialogs() override { SetDialogService(nullptr); }
    TColor Color = 0;
    std::wstring Folder;
    std::wstring AskedTitle, AskedStart;
    bool ColorDlg(HWND, TColor& color) override {
        color = Color;
        return true;
    }
    bool BrowseFolder(HWND, const std::wstring& title, std::wstring& path) override {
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
        TMainFormTest::SetUp();
        GeneralCheckContainer &= ~0x01;  // no settings file written on closing
        SavedContainer = PieContainer;
        SavedDirs = QtyDirs;
        SavedFiles = QtyFiles;
        SavedHistory = PieDirHistory;
        const std::pair<const wchar_t*, size_t> files[] = {
            {L"Big\\sub\\b.bin", 3000}, {L"Big\\sub2\\d.bin", 1000}, {L"mid\\ProgramDataBackups", 1500},
            {L"mid\\Twelve_chars", 500}, {L"SMALL\\c.bin", 500}, {L"f1.txt", 400}, {L"f2.txt", 300}, {L"f3.txt", 200}};
        for (const auto& [name, size] : files) ASSERT_TRUE(WriteTestFile(Root / name, std::string(size, 'x')));
        SetFileAttributesW((Root / L"SMALL").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
        SetFileAttributesW((Root / L"f2.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        Form->EndProcessNow = [] {};
        ViewState = vsTrees;
        Form->actDiskPie->Execute();
        ASSERT_EQ(ViewState, vsDiskPie);
    }
    void TearDown() override {
        Gate.Open();
        DoRun->StopAll();
        DoRun->FileSystem = &DefaultFileSystem();
        PumpUntil([&] { return !DoRun->PieScanBusy; }, 5000);
        PieContainer = SavedContainer;
        QtyDirs = SavedDirs;
        QtyFiles = SavedFiles;
        PieDirHistory = SavedHistory;
        ViewState = vsTrees;
        TMainFormTest::TearDown();
    }
    TfrmPie& Pie() { return *Form->frmPie; }
    void Scan(const std::wstring& path) {
        Pie().cmbPath.SetText(path);
        Pie().GoPie();
        ASSERT_TRUE(Pie().Scanning());
        ASSERT_TRUE(PumpUntil([&] { return !Pie().Scanning() && !DoRun->PieScanBusy; }));
    }
    TTreeNode Child(TTreeNode parent, const std::wstring& name) {
        TTreeView& t = Pie().PieTreeView;
        t.Expand(parent);
        for (TTreeNode n = t.FirstChild(parent); n; n = t.NextSibling(n))
            if (t.NodeText(n) == name) return n;
        ADD_FAILURE() << "no node " << Narrow(name);
        return nullptr;
    }
    std::vector<TSliceSeen> ShowFolder(const std::wstring& name) {
        TTreeView& t = Pie().PieTreeView;
        TTreeNode node = name.empty() ? t.RootNode() : Child(t.RootNode(), name);
        t.SetSelected(nullptr);
        t.SetSelected(node);
        return SlicesOf(Pie().crtDiskPie);
    }
    static void ExpectSlices(const std::vector<TSliceSeen>& seen, const std::vector<TSliceSeen>& want) {
        ASSERT_EQ(seen.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(Narrow(seen[i].Label), Narrow(want[i].Label)) << i;
            EXPECT_EQ(seen[i].Value, want[i].Value) << Narrow(want[i].Label);
            EXPECT_EQ(seen[i].Color, want[i].Color) << Narrow(want[i].Label);
        }
    }

    TTempDir Root{L"pie"};
    TGateFileSystem Gate;
    int32_t SavedContainer = 0, SavedDirs = 0, SavedFiles = 0;
    TStringList SavedHistory;
};

TEST_F(MainPie, AScanFromTheFrameBuildsTheTreeAndShowsTheRootsSlicesLargestFirst) {
    const std::wstring path = Root.Path().substr(0, Root.Path().size() - 1);
    EXPECT_NE(Narrow(Pie().lblPieCaption.Caption()).find("There is no data in this view."), std::string::npos);
    PieContainer = 3 | 0x10 | 0x20 | 0x100;  // both, size and percentage, no limits, no cutting
    Scan(L"  " + path + L"  ");
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnGoPie));
    EXPECT_EQ(PieDirHistory.front(), path);
    EXPECT_EQ(Form->MainStatusBar.SimpleText().rfind(L"End reading (", 0), 0u);

    TTreeView& t = Pie().PieTreeView;
    ASSERT_EQ(t.NodeCount() > 0, true);
    // The folders show the shell's icons.
    ASSERT_NE(SystemImageList, nullptr);
    EXPECT_EQ(TreeView_GetImageList(t.Handle(), TVSIL_NORMAL), SystemImageList);
    TTreeNode root = t.RootNode();
    EXPECT_EQ(Pie().NodePath(root), Root.Path());
    // The children in name order, in display case; folders below are added when opened.
    std::vector<std::wstring> names;
    for (TTreeNode n = t.FirstChild(root); n; n = t.NextSibling(n)) names.push_back(t.NodeText(n));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Big", L"mid", L"Small"}));
    TTreeNode big = Child(root, L"Big");
    EXPECT_EQ(t.FirstChild(big), nullptr);
    t.Expand(big);
    TTreeNode mid = Child(root, L"mid");
    t.Expand(mid);
    EXPECT_EQ(t.FirstChild(mid), nullptr);
    EXPECT_FALSE(t.HasChildren(mid));
    EXPECT_EQ(t.NodeText(t.FirstChild(big)), L"sub");
    EXPECT_EQ(Pie().NodePath(t.FirstChild(big)), Root / L"Big\\sub\\");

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
    EXPECT_TRUE(ShowFolder(L"Big").empty());
    EXPECT_EQ(Pie().lblPieCaption.Caption(), L"Big contains 4,000 bytes");
    EXPECT_EQ(Form->MainStatusBar.SimpleText(), L"Directory: no files;  With subdirs: 4,000 bytes in 2 files");
    if (!PictureFolder().empty()) {
        PieContainer = 3 | 0x10 | 0x20 | 0x100;
        Form->SetBounds(0, 0, 900, 600);
        Form->Show();
        Pie().ApplySettings();
        ShowFolder(L"");
        PumpUntil([] { return false; }, 300);
        KeepPicture(Form->Handle(), L"pie_flat");
        PieContainer |= 0x80;
        Pie().ApplySettings();
        PumpUntil([] { return false; }, 300);
        KeepPicture(Form->Handle(), L"pie_3d");
    }
}

TEST_F(MainPie, TheLimitsAndTheShowChoiceDecideTheSlicesWithOtherSlicesForTheRest) {
    Scan(Root.Path());
    const std::wstring otherDirs = L"Other dirs", otherFiles = L"Other files";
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
        auto seen = ShowFolder(L"mid");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(Narrow(seen[0].Label), Narrow(c.First));
        EXPECT_EQ(Narrow(seen[1].Label), Narrow(c.Second));
    }
    // Folders only: the share is of the subfolders' bytes, without the root's own files.
    PieContainer = 1 | 0x20;
    auto seen = ShowFolder(L"");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(Narrow(seen[0].Label), "Big (62%)");  // 4000 of 6500
}

TEST_F(MainPie, TheStartButtonStopsTheScanAndNoSecondScanStartsMeanwhile) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(WriteTestFile(Root / (L"d" + std::to_wstring(i) + L"\\f.txt"), "f"));
    Gate.DelayMs = 100;
    DoRun->FileSystem = &Gate;
    Pie().cmbPath.SetText(Root.Path());
    Pie().GoPie();
    ASSERT_TRUE(PumpUntil([&] { return Gate.Listings > 0; }));
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnStopPie));
    EXPECT_NE(Narrow(Pie().lblPieCaption.Caption()).find("To abort scan click on button <Abort scan>."), std::string::npos);
    // Showing the view again keeps the running scan's state; Enter in the path does not start another.
    Form->ShowDiskPie(false);
    EXPECT_TRUE(Pie().Scanning());
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnStopPie));
    WORD enter = VK_RETURN;
    Pie().cmbPath.OnKeyDown(enter, 0);
    Pie().GoPie();  // the stop
    ASSERT_TRUE(PumpUntil([&] { return !Pie().Scanning() && !DoRun->PieScanBusy; }));
    EXPECT_LT(Gate.Listings.load(), 22);
    EXPECT_EQ(Pie().PieTreeView.NodeCount(), 0);
    EXPECT_TRUE(Pie().crtDiskPie.Slices().empty());
    EXPECT_EQ(Pie().btnGoPie.Caption(), Lang(TLang::cap_btnGoPie));
    EXPECT_NE(Narrow(Pie().lblPieCaption.Caption()).find("The scan of the disk was aborted!"), std::string::npos);
    EXPECT_EQ(Form->MainStatusBar.SimpleText(), L"Reading was aborted");
    // The next scan runs to its end.
    Gate.DelayMs = 0;
    Scan(Root.Path());
    EXPECT_GT(Pie().PieTreeView.NodeCount(), 0);
}

TEST_F(MainPie, AFolderThatIsNotThereStartsNothingAndClosingStopsARunningScan) {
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
    Form->Close();
    EXPECT_FALSE(DoRun->IsBusy());
    EXPECT_FALSE(DoRun->PieSlot.Running());
    EXPECT_LT(Gate.Listings.load(), 22);
}

TEST_F(MainPie, TheFramesSettingsChangeItsViewAndComeBackFromTheSettingsFile) {
    TPieDialogs dialogs;
    TTempDir data{L"piedata"};
    const std::wstring savedData = LocalAppDataFolder;
    LocalAppDataFolder = data.Path();
    PieContainer = 483;  // both, percentage, cutting, 3D, tool bar
    Pie().ApplySettings();
    Scan(Root.Path());
    EXPECT_TRUE(Pie().act3DPie->Checked());
    EXPECT_TRUE(Pie().crtDiskPie.ThreeD());
    EXPECT_TRUE(Pie().tbPie.Visible());
    EXPECT_LT(Pie().pnlPieControls.Left(), Pie().pnlDiskPie.Left());

    for (TAction* a : {Pie().actShowsSize, Pie().actLimDirs, Pie().actShowsFiles, Pie().act3DPie,
                       Pie().actPieToolbar, Pie().actSwapPanels})
        ASSERT_TRUE(a->Execute());
    const int32_t want = (483 & ~3 & ~0x80 & ~0x100) | 2 | 0x10 | 0x04 | 0x200;
    EXPECT_EQ(PieContainer, want);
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
    dialogs.Folder = Root.Path() + L"BIG\\SUB";
    Pie().btnBrowsePie.Click();
    EXPECT_EQ(dialogs.AskedTitle, L"Select a folder for scan:");
    EXPECT_EQ(dialogs.AskedStart, Root.Path());
    EXPECT_EQ(Pie().cmbPath.Text(), Root.Path() + L"Big\\Sub\\");
    EXPECT_TRUE(Pie().btnGoPie.Enabled());
    Pie().cmbPath.SetText(L"   ");
    Pie().cmbPath.OnChange();
    EXPECT_FALSE(Pie().btnGoPie.Enabled());
}

}  // namespace
