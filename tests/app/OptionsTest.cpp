// The options window driven through its controls: which control shows and sets which setting,
// the change test behind Apply, OK, Cancel and "Save settings", the checks before applying, the
// pie label example, and the options commands of the main window.
#include "app/ZANT_form_Options.h"

#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_frame_Pie.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "dialogs/ZANT_form_AddOpenWith.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "tests/app/MainFormFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// Answers the font and colour dialogs with what the test chose; null: the dialog is cancelled.
class TPickingDialogs : public TAnsweringDialogs {
public:
    const TFont* Font = nullptr;
    TColor Colour = clNone;
    int FontsAsked = 0;
    bool FontDlg(HWND, TFont& font) override {
        ++FontsAsked;
        if (!Font) return false;
        font.Assign(*Font);
        return true;
    }
    bool ColorDlg(HWND, TColor& colour) override {
        if (Colour == clNone) return false;
        colour = Colour;
        return true;
    }
};

// The settings as a fresh start has them, with a settings folder of the test's own.
class Options : public ::testing::Test {
protected:
    TTempDir FDir{L"options"};
    std::wstring Program() const { return FDir / L"prog\\zant.exe"; }
    std::wstring SettingsFile() const { return FDir / L"appdata\\Brockmyr\\ZANT\\zant.ini"; }

    void SetUp() override {
        InitEnvironment();
        LocalAppDataFolder = FDir / L"appdata";
        DWORD code = 0;
        ForceFolders(FDir / L"prog\\", code);
        ContentComparison = false;
        // OK and Apply need a log folder that exists.
        LogFolder = FDir / L"logs\\";
        ForceFolders(LogFolder, code);
    }
    void TearDown() override { SettingsSectionProbe = nullptr; }

    // Shows the window, runs act in it, and returns how it was closed.
    int Run(Tform_Options& f, std::function<void()> act) { return ShowModalAnd(f, std::move(act)); }
};

void Click(TControl& c) { SendMessageW(c.Handle(), BM_CLICK, 0, 0); }

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Runs act from the form's modal loop once the messages waiting now were handled (a closing
// button's close query among them).
void Later(TForm& form, std::function<void()> act) {
    static std::function<void()> pending;
    pending = std::move(act);
    SetTimer(form.Handle(), 0x0E0E, 20, [](HWND w, UINT, UINT_PTR id, DWORD) {
        KillTimer(w, id);
        std::function<void()> run = std::move(pending);
        run();
    });
}

struct TBitCase {
    const char* Name;
    TCheckBox Tform_Options::*Box;
    int32_t* Word;
    int32_t Bit;
};

// Every check box with the one bit it stands for.
std::vector<TBitCase> CheckBoxCases() {
    using F = Tform_Options;
    auto box = [](TCheckBox F::*member) { return member; };
    return {
        {"chkAutosave", box(&F::chkAutosave), &GeneralCheckContainer, 0x01},
        {"chkDeleteToRecycleBin", box(&F::chkDeleteToRecycleBin), &GeneralCheckContainer, 0x04},
        {"chkSoundConfirmation", box(&F::chkSoundConfirmation), &GeneralCheckContainer, 0x20},
        {"chkSafeCopying", box(&F::chkSafeCopying), &GeneralCheckContainer, 0x80},
        {"chkShowCurrentDirectory", box(&F::chkShowCurrentDirectory), &GeneralCheckContainer, 0x02},
        {"chkShowFilesPaths", box(&F::chkShowFilesPaths), &GeneralCheckContainer, 0x40},
        {"chkRecompare_ProgramActivate", box(&F::chkRecompare_ProgramActivate), &RecompareCheckContainer, 0x02},
        {"chkRecompare_Synchronization", box(&F::chkRecompare_Synchronization), &RecompareCheckContainer, 0x04},
        {"chkRecompare_CopyDeleteFiles", box(&F::chkRecompare_CopyDeleteFiles), &RecompareCheckContainer, 0x08},
        {"chk_tlbComparisonTable", box(&F::chk_tlbComparisonTable), &LayoutCheckContainer, 0x01},
        {"chk_tlbTrees", box(&F::chk_tlbTrees), &LayoutCheckContainer, 0x02},
        {"chk_tlbViews", box(&F::chk_tlbViews), &LayoutCheckContainer, 0x04},
        {"chk_tlbBasket", box(&F::chk_tlbBasket), &LayoutCheckContainer, 0x08},
        {"chkTBVisibilityFilters", box(&F::chkTBVisibilityFilters), &LayoutCheckContainer, 0x80},
        {"chkGoToPathAtStart", box(&F::chkGoToPathAtStart), &LayoutCheckContainer, 0x100},
        {"chkSaveCurrentMode", box(&F::chkSaveCurrentMode), &LayoutCheckContainer, 0x200},
        {"chkVisibilityFiltersTabstop", box(&F::chkVisibilityFiltersTabstop), &LayoutCheckContainer, 0x400},
        {"LSingleClickActivation", box(&F::LSingleClickActivation), &TreesCheckContainer, 0x01},
        {"LAutoexpandTree", box(&F::LAutoexpandTree), &TreesCheckContainer, 0x02},
        {"RSingleClickActivation", box(&F::RSingleClickActivation), &TreesCheckContainer, 0x04},
        {"RAutoexpandTree", box(&F::RAutoexpandTree), &TreesCheckContainer, 0x08},
        {"SizeL", box(&F::SizeL), &CompareCheckContainer, 0x02},
        {"DateTimeL", box(&F::DateTimeL), &CompareCheckContainer, 0x04},
        {"AttributesL", box(&F::AttributesL), &CompareCheckContainer, 0x08},
        {"SizeR", box(&F::SizeR), &CompareCheckContainer, 0x10},
        {"DateTimeR", box(&F::DateTimeR), &CompareCheckContainer, 0x20},
        {"AttributesR", box(&F::AttributesR), &CompareCheckContainer, 0x40},
        {"chkHideTrees", box(&F::chkHideTrees), &CompareCheckContainer, 0x80},
        {"chkShowVGridLines", box(&F::chkShowVGridLines), &CompareCheckContainer, 0x100},
        {"chkShowHGridLines", box(&F::chkShowHGridLines), &CompareCheckContainer, 0x200},
        {"chkShowHSfiles", box(&F::chkShowHSfiles), &ComparisonRules, 0x10},
        {"chkLimitDir", box(&F::chkLimitDir), &PieContainer, 0x04},
        {"chkLimitFile", box(&F::chkLimitFile), &PieContainer, 0x08},
        {"chkPieSize", box(&F::chkPieSize), &PieContainer, 0x10},
        {"chkPiePercent", box(&F::chkPiePercent), &PieContainer, 0x20},
        {"chkPieCutName", box(&F::chkPieCutName), &PieContainer, 0x40},
        {"chkPie3D", box(&F::chkPie3D), &PieContainer, 0x80},
        {"chkPieToolbar", box(&F::chkPieToolbar), &PieContainer, 0x100},
        {"chkSize", box(&F::chkSize), &ComparisonRules, 0x01},
        {"chkTimestamps", box(&F::chkTimestamps), &ComparisonRules, 0x02},
        {"chkAttributes", box(&F::chkAttributes), &ComparisonRules, 0x04},
        {"chkTimeDifference", box(&F::chkTimeDifference), &ComparisonRules, 0x08},
        {"chkDaylightDifference", box(&F::chkDaylightDifference), &ComparisonRules, 0x40},
        {"chkTimezone", box(&F::chkTimezone), &ComparisonRules, 0x80},
        {"chkDel_RO", box(&F::chkDel_RO), &ConfirmationsContainer, 0x01},
        {"chkDel_HS", box(&F::chkDel_HS), &ConfirmationsContainer, 0x02},
        {"chkDel_Err", box(&F::chkDel_Err), &ConfirmationsContainer, 0x04},
        {"chkOwr_RO", box(&F::chkOwr_RO), &ConfirmationsContainer, 0x08},
        {"chkOwr_HS", box(&F::chkOwr_HS), &ConfirmationsContainer, 0x10},
        {"chkOwr_Err", box(&F::chkOwr_Err), &ConfirmationsContainer, 0x20},
        {"chkAttr_Err", box(&F::chkAttr_Err), &ConfirmationsContainer, 0x40},
        {"chkOperationInfo", box(&F::chkOperationInfo), &ConfirmationsContainer, 0x100},
    };
}

std::vector<int32_t*> Words() {
    return {&GeneralCheckContainer, &LayoutCheckContainer,    &TreesCheckContainer,    &CompareCheckContainer,
            &PieContainer,          &RecompareCheckContainer, &ConfirmationsContainer, &ComparisonRules};
}

void ZeroWords() {
    for (int32_t* w : Words()) *w = 0;
}

// The words as the window gives them back with every box cleared: the radio buttons give the
// taskbar-only bit and pie for folders and files.
void BaseWords() {
    ZeroWords();
    GeneralCheckContainer = 0x08;
    PieContainer = 0x03;
}

}  // namespace

// Shown, each box is ticked exactly when its own bit is set; ticked and applied, it sets exactly
// that bit.
TEST_F(Options, EachCheckBoxShowsAndSetsItsOwnBit) {
    Tform_Options f;
    const std::vector<TBitCase> cases = CheckBoxCases();
    // Run k sets the bits of the boxes whose number has bit k: a box showing another box's bit, or
    // none, differs from its own in one of the runs.
    for (size_t k = 0; (size_t{1} << k) <= cases.size(); ++k) {
        SCOPED_TRACE(k);
        BaseWords();
        auto on = [&](size_t i) { return ((i + 1) >> k & 1) != 0; };
        for (size_t i = 0; i < cases.size(); ++i)
            if (on(i)) *cases[i].Word |= cases[i].Bit;
        Run(f, [&] {
            for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ((f.*cases[i].Box).Checked(), on(i)) << cases[i].Name;
            Press(f, f.btnCancel);
        });
    }
    BaseWords();
    Run(f, [&] {
        for (const TBitCase& c : cases) {
            SCOPED_TRACE(c.Name);
            Click(f.*c.Box);
            ASSERT_TRUE(f.btnApply.Enabled());
            Click(f.btnApply);
            EXPECT_FALSE(f.btnApply.Enabled());
            for (int32_t* w : Words()) {
                const int32_t base = w == &GeneralCheckContainer ? 0x08 : w == &PieContainer ? 0x03 : 0;
                EXPECT_EQ(*w, base | (w == c.Word ? c.Bit : 0));
            }
            Click(f.*c.Box);
            Click(f.btnApply);
        }
        Press(f, f.btnOk);
    });
}

// The radio groups: the words shown, the buttons they select, and the words those give back.
TEST_F(Options, RadioGroupsShowAndApplyTheirBits) {
    using F = Tform_Options;
    struct TRun {
        int32_t General, Layout, Pie, Compare;
        std::vector<TRadioButton F::*> Selected;
        int32_t GeneralOut, LayoutOut, PieOut;
    } runs[] = {
        {0x08, 0x1800, 1, 1, {&F::rbtTaskbarOnly, &F::rbtDirectoryBasketLeft, &F::rbtIconsSmall, &F::rbtShowDirectories, &F::Individual}, 0x08, 0x1800, 1},
        {0x10, 0x2000, 2, 0, {&F::rbtSystemTrayOnly, &F::rbtDirectoryBasketRight, &F::rbtIconsLarge, &F::rbtShowFiles, &F::Same}, 0x10, 0x2000, 2},
        {0x18, 0x3000, 0, 0, {&F::rbtTaskbarAndSystemTray, &F::rbtDirectoryBasketRight, &F::rbtIconsAuto, &F::rbtDirsAndFiles}, 0x18, 0, 3},
        {0x00, 0x3800, 3, 0, {&F::rbtTaskbarOnly, &F::rbtDirectoryBasketLeft, &F::rbtIconsAuto, &F::rbtDirsAndFiles}, 0x08, 0x0800, 3},
    };
    Tform_Options f;
    for (const TRun& r : runs) {
        SCOPED_TRACE(testing::Message() << std::hex << r.General << " " << r.Layout << " " << r.Pie);
        ZeroWords();
        GeneralCheckContainer = r.General;
        LayoutCheckContainer = r.Layout;
        PieContainer = r.Pie;
        CompareCheckContainer = r.Compare;
        EXPECT_EQ(Run(f, [&] {
                      for (TRadioButton F::*b : r.Selected) EXPECT_TRUE((f.*b).Checked());
                      // A word shown differently from how it is stored counts as a change.
                      EXPECT_EQ(f.btnApply.Enabled(), r.General != r.GeneralOut || r.Layout != r.LayoutOut || r.Pie != r.PieOut);
                      Press(f, f.btnOk);
                  }),
                  mrOk);
        EXPECT_EQ(GeneralCheckContainer, r.GeneralOut);
        EXPECT_EQ(LayoutCheckContainer, r.LayoutOut);
        EXPECT_EQ(PieContainer, r.PieOut);
        EXPECT_EQ(CompareCheckContainer, r.Compare);
    }
    // Same hides the right panel's group and names the left one for both.
    CompareCheckContainer = 0x01;
    Run(f, [&] {
        EXPECT_TRUE(f.GroupBoxR.Visible());
        EXPECT_EQ(f.GroupBoxL.Caption(), L"Left panel");
        Click(f.Same);
        EXPECT_FALSE(f.GroupBoxR.Visible());
        EXPECT_EQ(f.GroupBoxL.Caption(), L"Both panels");
        EXPECT_TRUE(f.btnApply.Enabled());
        Press(f, f.btnCancel);
    });
    EXPECT_EQ(CompareCheckContainer, 0x01);
}

// Bits no control stands for: some keep their value, the content switch comes from the window,
// the rest are cleared.
TEST_F(Options, BitsWithoutAControl) {
    Tform_Options f;
    ZeroWords();
    PieContainer = 0x200 | 0x03;
    ConfirmationsContainer = 0x80;
    LayoutCheckContainer = 0x10 | 0x20 | 0x40;
    ContentComparison = true;
    Run(f, [&] { Press(f, f.btnOk); });
    EXPECT_EQ(PieContainer, 0x203);
    EXPECT_EQ(ConfirmationsContainer, 0x80);
    EXPECT_EQ(LayoutCheckContainer, 0);
    EXPECT_EQ(ComparisonRules, 0x20);
    EXPECT_TRUE(RulesChanged);
}

// Numbers, texts, colours and fonts go through OK into the settings file and come back from it.
TEST_F(Options, ValuesRoundTripThroughOkAndTheSettingsFile) {
    Tform_Options f;
    TPickingDialogs dialogs;
    TFont chosen;
    chosen.SetName(L"Courier New");
    chosen.SetSize(13);
    chosen.SetStyle(fsBold | fsItalic);
    dialogs.Font = &chosen;
    dialogs.Colour = 0x123456;
    TimezoneContainer = 1;
    ComparisonRules = 0x80;
    EXPECT_EQ(Run(f, [&] {
                  f.spnHistoryCount.SetText(L"42");
                  f.spnQtyDirs.SetText(L"77");
                  f.spnQtyFiles.SetText(L"88");
                  f.spnQtySymbols.SetText(L"20");
                  f.trkSymbDistrib.SetPosition(6);
                  f.edtPieDelimiter.SetText(L"~~");
                  f.spnTimezone.SetText(L"5");
                  Click(f.btnPieColorOtherFiles);
                  Click(f.btnRTreeFont);
                  EXPECT_EQ(f.RTreesFont.Caption(), L"Courier New, 13, BI");
                  EXPECT_NE(f.LTreesFont.Caption(), L"Courier New, 13, BI");
                  Press(f, f.btnOk);
              }),
              mrOk);
    EXPECT_EQ(HistoryCount, 42);
    EXPECT_EQ(QtyDirs, 77);
    EXPECT_EQ(QtyFiles, 88);
    EXPECT_EQ(LabelLength, 20);
    EXPECT_EQ(LabelPos, 6);
    EXPECT_EQ(NameDelimiter, L"~~");
    EXPECT_EQ(TimezoneContainer, 5);
    EXPECT_TRUE(HourShiftChanged);
    EXPECT_EQ(clPieOtherFiles, 0x123456);
    EXPECT_EQ(RightTreeFont.Name(), L"Courier New");
    EXPECT_NE(LeftTreeFont.Name(), L"Courier New");

    ASSERT_TRUE(SaveSettings(Program()));
    InitEnvironment();
    LocalAppDataFolder = FDir / L"appdata";
    LoadSettings(Program());
    EXPECT_EQ(HistoryCount, 42);
    EXPECT_EQ(QtyDirs, 77);
    EXPECT_EQ(LabelLength, 20);
    EXPECT_EQ(LabelPos, 6);
    EXPECT_EQ(NameDelimiter, L"~~");
    EXPECT_EQ(TimezoneContainer, 5);
    EXPECT_EQ(clPieOtherFiles, 0x123456);
    EXPECT_EQ(RightTreeFont.Name(), L"Courier New");
    EXPECT_EQ(RightTreeFont.Style(), fsBold | fsItalic);
    // Shown again, each tree's own font is described.
    Run(f, [&] {
        EXPECT_EQ(f.RTreesFont.Caption(), L"Courier New, 13, BI");
        EXPECT_EQ(f.LTreesFont.Caption(), FontText(LeftTreeFont));
        Press(f, f.btnCancel);
    });
}

// Apply follows the difference to the settings: nothing changed, a box toggled and back, a font
// or a colour picked.
TEST_F(Options, ApplyIsEnabledExactlyWhileSomethingDiffers) {
    Tform_Options f;
    TPickingDialogs dialogs;
    TFont same = PieLabelFont;
    Run(f, [&] {
        EXPECT_FALSE(f.btnApply.Enabled());
        Click(f.chkDel_HS);
        EXPECT_TRUE(f.btnApply.Enabled());
        Click(f.chkDel_HS);
        EXPECT_FALSE(f.btnApply.Enabled());
        f.spnHistoryCount.SetText(std::to_wstring(HistoryCount + 1));
        EXPECT_TRUE(f.btnApply.Enabled());
        f.spnHistoryCount.SetText(std::to_wstring(HistoryCount));
        EXPECT_FALSE(f.btnApply.Enabled());
        // The same font picked again is no change; another one is.
        dialogs.Font = &same;
        Click(f.btnPieChangeFont);
        EXPECT_EQ(dialogs.FontsAsked, 1);
        EXPECT_FALSE(f.btnApply.Enabled());
        TFont bigger = PieLabelFont;
        bigger.SetSize(PieLabelFont.Size() + 4);
        dialogs.Font = &bigger;
        Click(f.btnPieChangeFont);
        EXPECT_TRUE(f.btnApply.Enabled());
        Press(f, f.btnCancel);
    });
    Run(f, [&] {
        dialogs.Colour = clPieFree ^ 0x010101;
        Click(f.btnPieColorFree);
        EXPECT_TRUE(f.btnApply.Enabled());
        Press(f, f.btnCancel);
    });
}

// Cancel after changes on every sheet leaves every setting as it was, and writes no file.
TEST_F(Options, CancelLeavesEverySettingAsItWas) {
    Tform_Options f;
    TPickingDialogs dialogs;
    TFont other;
    other.SetName(L"Courier New");
    dialogs.Font = &other;
    dialogs.Colour = 0x00FF00;
    ASSERT_TRUE(SaveSettings(Program()));
    std::string before;
    ASSERT_TRUE(ReadTestFile(SettingsFile(), before));
    DeleteFileW(SettingsFile().c_str());
    EXPECT_EQ(Run(f, [&] {
                  for (const TBitCase& c : CheckBoxCases()) Click(f.*c.Box);
                  Click(f.rbtSystemTrayOnly);
                  Click(f.rbtIconsLarge);
                  Click(f.rbtShowFiles);
                  f.spnHistoryCount.SetText(L"3");
                  f.spnTimezone.SetText(L"9");
                  f.edtPieDelimiter.SetText(L"#");
                  Click(f.btnLCompareFont);
                  Click(f.btnPieColorDir);
                  EXPECT_TRUE(f.btnApply.Enabled());
                  Press(f, f.btnCancel);
              }),
              mrCancel);
    EXPECT_FALSE(PathExists(SettingsFile()));
    ASSERT_TRUE(SaveSettings(Program()));
    std::string after;
    ASSERT_TRUE(ReadTestFile(SettingsFile(), after));
    EXPECT_EQ(after, before);
}

// "Save settings" applies and writes the file and leaves the window open; a file that cannot be
// written keeps what it held, and the person is told which file and why.
TEST_F(Options, SaveSettingsWritesTheFileOrLeavesTheOldOne) {
    Tform_Options f;
    TAnsweringDialogs boxes;
    f.ProgramPath = Program();
    const std::string old = "[General]\r\nHistoryCount=7\r\n; the user's file\r\n";
    ASSERT_TRUE(WriteTestFile(SettingsFile(), old));
    Run(f, [&] {
        f.spnHistoryCount.SetText(L"31");
        SettingsSectionProbe = [](const std::wstring& section) {
            if (section == L"Layout") throw std::bad_alloc();
        };
        Click(f.btnSaveSettings);
        std::string now;
        EXPECT_TRUE(ReadTestFile(SettingsFile(), now));
        EXPECT_EQ(now, old);
        EXPECT_EQ(boxes.Asked.size(), 1u);
        if (!boxes.Asked.empty()) {
            EXPECT_EQ(boxes.Asked[0].Text, L"Unable to create the file:\r\n\r\n" + SettingsFile() +
                                               L"\r\n\r\ndue to the following reason:\r\n" +
                                               SysErrorText(ERROR_NOT_ENOUGH_MEMORY));
        }
        SettingsSectionProbe = nullptr;
        Click(f.btnSaveSettings);
        EXPECT_EQ(boxes.Asked.size(), 1u);
        EXPECT_TRUE(f.Showing());
        EXPECT_FALSE(f.btnApply.Enabled());
        Press(f, f.btnCancel);
    });
    EXPECT_EQ(HistoryCount, 31);
    std::string now;
    ASSERT_TRUE(ReadTestFile(SettingsFile(), now));
    EXPECT_NE(now.find("HistoryCount=31"), std::string::npos);
}

// A number that is not one, or out of its range, keeps the window open on its sheet; nothing is
// applied until it is mended.
TEST_F(Options, ABadNumberKeepsTheWindowOpenOnItsSheet) {
    Tform_Options f;
    TAnsweringDialogs boxes;
    struct TCase {
        TSpinEdit Tform_Options::*Spin;
        int Sheet;
        const wchar_t* Bad;
        const wchar_t* Good;
        int64_t (*Setting)();
        void (*SetSetting)(int64_t);
        int64_t Before;  // what the bad text would be cut to is another value
    } cases[] = {
        {&Tform_Options::spnHistoryCount, osGeneral, L"abc", L"12", [] { return int64_t{HistoryCount}; },
         [](int64_t v) { HistoryCount = static_cast<int32_t>(v); }, 20},
        {&Tform_Options::spnHistoryCount, osGeneral, L"101", L"100", [] { return int64_t{HistoryCount}; },
         [](int64_t v) { HistoryCount = static_cast<int32_t>(v); }, 20},
        {&Tform_Options::spnTimezone, osRules, L"0", L"3", [] { return int64_t{TimezoneContainer}; },
         [](int64_t v) { TimezoneContainer = static_cast<int32_t>(v); }, 6},
        {&Tform_Options::spnTimezone, osRules, L"13", L"12", [] { return int64_t{TimezoneContainer}; },
         [](int64_t v) { TimezoneContainer = static_cast<int32_t>(v); }, 6},
        {&Tform_Options::spnLogFull_Size, osLogSettings, L"99", L"100",
         [] { return int64_t{DoRun->LogFullSettings.MaxSizeKB}; },
         [](int64_t v) { DoRun->LogFullSettings.MaxSizeKB = static_cast<uint32_t>(v); }, 1000},
        {&Tform_Options::spnLogError_Size, osLogSettings, L"a lot", L"100000",
         [] { return int64_t{DoRun->LogErrorSettings.MaxSizeKB}; },
         [](int64_t v) { DoRun->LogErrorSettings.MaxSizeKB = static_cast<uint32_t>(v); }, 1000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Bad);
        ComparisonRules = 0x80;  // the time-zone box is in use
        // Both logs in use, one file that grows: their size boxes are in use.
        DoRun->LogFullSettings = {true, false, false, DoRun->LogFullSettings.MaxSizeKB};
        DoRun->LogErrorSettings = {true, false, false, DoRun->LogErrorSettings.MaxSizeKB};
        c.SetSetting(c.Before);
        boxes.Asked.clear();
        const int64_t before = c.Setting();
        EXPECT_EQ(Run(f, [&] {
                      f.ShowSheet(osConfirmations);
                      (f.*c.Spin).SetText(c.Bad);
                      Click(f.btnOk);
                      Later(f, [&] {
                          EXPECT_TRUE(f.Showing());
                          EXPECT_EQ(f.CurrentSheet(), c.Sheet);
                          EXPECT_EQ(boxes.Asked.size(), 1u);
                          Click(f.btnApply);
                          EXPECT_EQ(c.Setting(), before);
                          (f.*c.Spin).SetText(c.Good);
                          Press(f, f.btnOk);
                      });
                  }),
                  mrOk);
        EXPECT_EQ(c.Setting(), std::stoi(c.Good));
        EXPECT_EQ(boxes.Asked.size(), 2u) << "the box once for OK and once for Apply";
    }
    // A box switched off does not hold the window; the pie counts put a bad text back on leaving.
    PieContainer = 0;
    EXPECT_EQ(Run(f, [&] {
                  f.spnQtyFiles.SetText(L"none");
                  Press(f, f.btnOk);
              }),
              mrOk);
}

TEST_F(Options, ShowSheetSelectsKnownSheetsOnly) {
    Tform_Options f;
    Run(f, [&] {
        f.ShowSheet(osRules);
        EXPECT_EQ(f.CurrentSheet(), osRules);
        EXPECT_TRUE(f.pnlSheet_Rules.Visible());
        EXPECT_FALSE(f.pnlSheet_General.Visible());
        EXPECT_EQ(f.HelpContext(), 310);
        EXPECT_EQ(f.pnlMainCaption.Caption(), L" Comparison Rules");
        for (int unknown : {42, -1, 11}) {
            f.ShowSheet(unknown);
            EXPECT_EQ(f.CurrentSheet(), osRules) << unknown;
        }
        f.ShowSheet(osOpenWith);
        EXPECT_EQ(f.pnlMainCaption.Caption(), L" Open files with application");
        EXPECT_TRUE(f.pnlSheet_OpenWith.Visible());
        EXPECT_EQ(f.HelpContext(), 340);
        f.ShowSheet(osLogSettings);
        EXPECT_EQ(f.pnlMainCaption.Caption(), L" Log files");
        EXPECT_TRUE(f.pnlSheet_LogSettings.Visible());
        EXPECT_FALSE(f.pnlSheet_OpenWith.Visible());
        EXPECT_EQ(f.HelpContext(), 350);
        f.ShowSheet(osRules);
        f.ShowSheet(osPieStyles);
        EXPECT_EQ(f.pnlMainCaption.Caption(), L" Disk Piecharter: Styles");
        EXPECT_EQ(f.HelpContext(), 300);
        // The list picks sheets too.
        f.lbxOptionsSheets.SetItemIndex(1);
        SendMessageW(f.pnlConrols.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(f.lbxOptionsSheets.Handle()), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(f.lbxOptionsSheets.Handle()));
        EXPECT_EQ(f.CurrentSheet(), osLayout);
        // So does the wheel, one sheet a notch.
        RECT r;
        GetWindowRect(f.lbxOptionsSheets.Handle(), &r);
        SendMessageW(f.lbxOptionsSheets.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                     MAKELPARAM(r.left + 5, r.top + 5));
        EXPECT_EQ(f.CurrentSheet(), osTrees);
        Press(f, f.btnCancel);
    });
    // The sheet chosen last is shown again.
    Run(f, [&] {
        EXPECT_EQ(f.CurrentSheet(), osTrees);
        Press(f, f.btnCancel);
    });
}

// The pie label example: the sample cut to the maximum around the delimiter, with the suffix of
// the label options.
TEST(OptionsText, CutNameExampleAndFontText) {
    const std::wstring sample = L"This_is_example_of_long_name_for_dir_or_file.txt";
    struct TCase {
        int Position, Maximum;
        bool Cut, Size, Percent;
        const wchar_t* Expected;
    } cases[] = {
        {3, 12, true, true, true, L"Thi~_file.txt (15%, 5Kb)"},
        {3, 12, true, false, true, L"Thi~_file.txt (15%)"},
        {0, 5, true, true, false, L"~e.txt (5Kb)"},
        {5, 5, true, false, false, L"This_~"},
        {3, 12, false, true, true, L"This_is_example_of_long_name_for_dir_or_file.txt (15%, 5Kb)"},
        {3, 48, true, false, false, L"This_is_example_of_long_name_for_dir_or_file.txt"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CutNameExample(sample, c.Position, c.Maximum, c.Cut, L"~", c.Size, c.Percent), c.Expected)
            << c.Position << "/" << c.Maximum;

    TFont font;
    font.SetName(L"Tahoma");
    font.SetSize(9);
    EXPECT_EQ(FontText(font), L"Tahoma, 9, Normal");
    font.SetStyle(fsStrikeOut | fsUnderline | fsItalic | fsBold);
    EXPECT_EQ(FontText(font), L"Tahoma, 9, BIUS");
    font.SetStyle(fsUnderline);
    EXPECT_EQ(FontText(font), L"Tahoma, 9, U");
}

// The pie sheet's controls that depend on each other.
TEST_F(Options, PieSheetDependentControlsAndExample) {
    Tform_Options f;
    PieContainer = 0x40 | 0x10 | 0x20;  // cut names, size and percent
    NameDelimiter = L"~";
    LabelLength = 12;
    LabelPos = 3;
    QtyDirs = 40;
    Run(f, [&] {
        EXPECT_EQ(f.lblPieCutName.Caption(), L"Thi~_file.txt (15%, 5Kb)");
        EXPECT_FALSE(f.spnQtyDirs.Enabled());
        Click(f.chkLimitDir);
        EXPECT_TRUE(f.spnQtyDirs.Enabled());
        // Letters typed into a count are put back to its last number on leaving it.
        f.spnQtyDirs.SetText(L"abc");
        f.spnQtyDirs.OnExit();
        EXPECT_EQ(f.spnQtyDirs.Text(), L"40");
        // The maximum length sets the track bar's maximum, kept to 3..200.
        f.spnQtySymbols.SetText(L"2");
        EXPECT_EQ(f.trkSymbDistrib.Max(), 3);
        f.spnQtySymbols.SetText(L"500");
        EXPECT_EQ(f.trkSymbDistrib.Max(), 200);
        f.spnQtySymbols.SetText(L"x");
        EXPECT_EQ(f.trkSymbDistrib.Max(), 200);
        f.spnQtySymbols.SetText(L"12");
        Click(f.chkPieCutName);
        EXPECT_FALSE(f.trkSymbDistrib.Enabled());
        EXPECT_FALSE(f.edtPieDelimiter.Enabled());
        EXPECT_EQ(f.lblPieCutName.Caption(), L"This_is_example_of_long_name_for_dir_or_file.txt (15%, 5Kb)");
        // The time-zone hours follow their box.
        Click(f.chkTimezone);
        EXPECT_EQ(f.spnTimezone.Enabled(), f.chkTimezone.Checked());
        Press(f, f.btnCancel);
    });
}

// Every sheet at the UI font and at a large one: nothing outside the window, nothing overlapping.
TEST_F(Options, EverySheetIsTidyAtTheUsualAndALargeFont) {
    const TFont usual = MenuFont, link = LinkFont;
    for (int scale : {2, 3}) {
        MenuFont.SetHeight(usual.Height() * scale / 2);
        LinkFont.SetHeight(link.Height() * scale / 2);
        Tform_Options f;
        CompareCheckContainer = 0x01;
        *OpenWith = TOpenWith();
        OpenWith->Add(L"WinMerge", L"C:\\Program Files\\WinMerge\\WinMergeU.exe", ShortCut('1', scAlt),
                      L"/e /u %PFL %PFR");
        OpenWith->Add(L"Notepad", L"%WINDIR%\\notepad.exe", 0, L"%PFS");
        Run(f, [&] {
            for (int sheet : {osGeneral, osLayout, osTrees, osCompare, osPieGeneral, osPieStyles, osRules,
                              osConfirmations, osLanguage, osOpenWith, osLogSettings}) {
                f.ShowSheet(sheet);
                RedrawWindow(f.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                ProcessMessages();
                const std::string name = "sheet " + std::to_string(sheet) + (scale == 3 ? " large" : "");
                ExpectTidy(f, name.c_str());
                CaptureDialog(f, L"Options_" + std::to_wstring(sheet) + (scale == 3 ? L"_large" : L""));
            }
            Press(f, f.btnCancel);
        });
    }
    MenuFont.Assign(usual);
    LinkFont.Assign(link);
}


// ---------------------------------------------------------------- "open with" sheet

namespace {

// The editor of the entries, made as the program makes it, answered by `act` when it shows.
Tform_AddOpenWith& Editor() {
    Tform_AddOpenWith* e = CreateForm_AddOpenWith();
    e->List = [] { return OpenWith.get(); };
    return *e;
}

// The texts of a row of the grid.
std::vector<std::wstring> GridRow(Tform_Options& f, int row) {
    std::vector<std::wstring> out;
    for (int col = 0; col < 4; ++col) out.push_back(f.OpenWithCellText(col, row));
    return out;
}

// Which of Add, Edit, Delete, Move up and Move down are enabled, as "AEDUW" with "-" for off.
std::string OpenWithButtons(Tform_Options& f) {
    std::string s;
    TBKMBtnEx* buttons[] = {&f.btnOpenWith_Add, &f.btnOpenWith_Edit, &f.btnOpenWith_Delete, &f.btnOpenWith_Up,
                            &f.btnOpenWith_Down};
    const char* letters = "AEDUW";
    for (int i = 0; i < 5; ++i) s += buttons[i]->Enabled() ? letters[i] : '-';
    return s;
}

}  // namespace

// The sheet edits the list itself: entries added, edited, moved and deleted are in the list at
// once and stay after Cancel; the buttons follow the current row.
TEST_F(Options, TheOpenWithSheetEditsTheListAtOnceAndCancelKeepsIt) {
    Tform_Options f;
    Tform_AddOpenWith& editor = Editor();
    *OpenWith = TOpenWith();
    const int32_t alt2 = ShortCut('2', scAlt);
    EXPECT_EQ(Run(f, [&] {
                  f.ShowSheet(osOpenWith);
                  // Empty: the header and one double-height row with the notice.
                  EXPECT_EQ(f.SG_OpenWith.RowCount(), 2);
                  EXPECT_EQ(f.SG_OpenWith.RowHeight(1), 2 * f.SG_OpenWith.DefaultRowHeight());
                  EXPECT_EQ(GridRow(f, 0), (std::vector<std::wstring>{L" Description ", L"Application path",
                                                                      L"Parameters", L"Shortcut"}));
                  EXPECT_EQ(OpenWithButtons(f), "A----");
                  EXPECT_FALSE(f.SG_OpenWith.Enabled());
                  CaptureDialog(f, L"Options_9_empty");

                  struct TNew {
                      const wchar_t *Desc, *App, *Params;
                      int ShortcutItem;
                  };
                  for (const TNew& n : {TNew{L"Viewer", L"view.exe", L"%PFL", 0}, TNew{L"Diff", L"diff.exe", L"%PFL %PFR", 3},
                                        TNew{L"Editor", L"ed.exe", L"%PFS", 0}}) {
                      WhenShown(editor, [&] {
                          EXPECT_EQ(editor.Caption(), L"Add application command line");
                          editor.edtDescription.SetText(n.Desc);
                          editor.edtApplication.SetText(n.App);
                          editor.edtParameters.SetText(n.Params);
                          editor.cmbShortcut.SetItemIndex(n.ShortcutItem);
                          Press(editor, editor.btnOk);
                      });
                      SendMessageW(f.btnOpenWith_Add.Handle(), BM_CLICK, 0, 0);
                  }
                  ASSERT_EQ(OpenWith->Count(), 3);
                  EXPECT_EQ(f.SG_OpenWith.RowCount(), 4);
                  EXPECT_TRUE(f.SG_OpenWith.Enabled());
                  EXPECT_EQ(GridRow(f, 2), (std::vector<std::wstring>{L"Diff", L"diff.exe", L"%PFL %PFR", L"Alt+2"}));
                  EXPECT_EQ(GridRow(f, 3)[3], L"none");
                  // The new entry is the current row: the last one.
                  EXPECT_EQ(f.SG_OpenWith.Row(), 3);
                  EXPECT_EQ(OpenWithButtons(f), "AEDU-");
                  SendMessageW(f.btnOpenWith_Down.Handle(), BM_CLICK, 0, 0);
                  EXPECT_EQ(OpenWith->Description(2), L"Editor") << "Move down on the last entry does nothing";

                  // Moving up twice takes the entry to the top, where Move up stops.
                  SendMessageW(f.btnOpenWith_Up.Handle(), BM_CLICK, 0, 0);
                  SendMessageW(f.btnOpenWith_Up.Handle(), BM_CLICK, 0, 0);
                  EXPECT_EQ(f.SG_OpenWith.Row(), 1);
                  EXPECT_EQ(OpenWithButtons(f), "AED-W");
                  SendMessageW(f.btnOpenWith_Up.Handle(), BM_CLICK, 0, 0);
                  EXPECT_EQ(OpenWith->Description(0), L"Editor");
                  EXPECT_EQ(OpenWith->Description(1), L"Viewer");
                  EXPECT_EQ(OpenWith->Description(2), L"Diff");
                  SendMessageW(f.btnOpenWith_Down.Handle(), BM_CLICK, 0, 0);
                  EXPECT_EQ(OpenWith->Description(1), L"Editor");
                  EXPECT_EQ(f.SG_OpenWith.Row(), 2);

                  // Edit opens the current entry.
                  WhenShown(editor, [&] {
                      EXPECT_EQ(editor.Caption(), L"Edit application command line");
                      EXPECT_EQ(editor.edtDescription.Text(), L"Editor");
                      editor.edtDescription.SetText(L"Text editor");
                      editor.cmbShortcut.SetItemIndex(3);
                      Press(editor, editor.btnOk);
                  });
                  TAnsweringDialogs boxes;
                  boxes.Answers = {IDYES};
                  SendMessageW(f.btnOpenWith_Edit.Handle(), BM_CLICK, 0, 0);
                  EXPECT_EQ(OpenWith->Description(1), L"Text editor");
                  EXPECT_EQ(OpenWith->Shortcut(1), alt2);
                  EXPECT_EQ(OpenWith->Shortcut(2), 0) << "Diff gave its shortcut to the editor";
                  EXPECT_EQ(GridRow(f, 2)[0], L"Text editor");
                  CaptureDialog(f, L"Options_9_entries");

                  // Delete takes the current entry at once.
                  SendMessageW(f.btnOpenWith_Delete.Handle(), BM_CLICK, 0, 0);
                  ASSERT_EQ(OpenWith->Count(), 2);
                  EXPECT_EQ(OpenWith->Description(1), L"Diff");
                  EXPECT_EQ(f.SG_OpenWith.RowCount(), 3);
                  EXPECT_FALSE(f.btnApply.Enabled()) << "the list is not a change to apply";
                  Press(f, f.btnCancel);
              }),
              mrCancel);
    ASSERT_EQ(OpenWith->Count(), 2);
    EXPECT_EQ(OpenWith->Description(0), L"Viewer");

    // The list goes into the settings file with the other settings.
    ASSERT_TRUE(SaveSettings(Program()));
    InitEnvironment();
    LocalAppDataFolder = FDir / L"appdata";
    LoadSettings(Program());
    ASSERT_EQ(OpenWith->Count(), 2);
    EXPECT_EQ(OpenWith->Parameters(1), L"%PFL %PFR");

    // Shown again, the grid is filled from the list; deleting the last entries empties it.
    Run(f, [&] {
        EXPECT_EQ(f.SG_OpenWith.RowCount(), 3);
        f.ShowSheet(osOpenWith);
        f.SG_OpenWith.SetRow(1);
        // A wheel step moves the current row by one; a double click edits the row.
        RECT r;
        GetWindowRect(f.SG_OpenWith.Handle(), &r);
        SendMessageW(f.SG_OpenWith.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                     MAKELPARAM(r.left + 5, r.top + 5));
        EXPECT_EQ(f.SG_OpenWith.Row(), 2);
        EXPECT_EQ(OpenWithButtons(f), "AEDU-");
        std::wstring edited;
        WhenShown(editor, [&] {
            edited = editor.edtDescription.Text();
            Press(editor, editor.btnCancel);
        });
        const RECT cell = f.SG_OpenWith.CellRect(0, 2);
        SendMessageW(f.SG_OpenWith.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cell.left + 4, cell.top + 2));
        EXPECT_EQ(edited, L"Diff");
        f.SG_OpenWith.SetRow(1);
        SendMessageW(f.btnOpenWith_Delete.Handle(), BM_CLICK, 0, 0);
        SendMessageW(f.btnOpenWith_Delete.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(OpenWith->Count(), 0);
        EXPECT_EQ(f.SG_OpenWith.RowCount(), 2);
        EXPECT_EQ(OpenWithButtons(f), "A----");
        Press(f, f.btnCancel);
    });
}

// ---------------------------------------------------------------- log files sheet

namespace {

struct TLogState {
    bool Use, CreateNew, Overwrite;
    uint32_t Size;
};

// Types a text as the user does: the box's text changes and it tells its parent.
void TypeInto(TComboBox& combo, const std::wstring& text) {
    combo.SetText(text);
    SendMessageW(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo.Handle()));
}

void SetLogs(TLogState full, TLogState error) {
    DoRun->LogFullSettings = {full.Use, full.CreateNew, full.Overwrite, full.Size};
    DoRun->LogErrorSettings = {error.Use, error.CreateNew, error.Overwrite, error.Size};
}

}  // namespace

// Shown, the sheet reads the settings; the controls that depend on others follow them; Cancel
// leaves the settings, OK writes them back and into the settings file.
TEST_F(Options, TheLogSheetShowsAndAppliesTheLogSettings) {
    Tform_Options f;
    const std::wstring logs = LogFolder, other = FDir / L"other logs\\";
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(other, code));
    SetLogs({true, false, false, 1000}, {false, true, true, 500});
    LogFolderHistory = {FDir / L"older\\", UpperCopy(logs)};
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        EXPECT_EQ(Run(f, [&] {
                      f.ShowSheet(osLogSettings);
                      EXPECT_TRUE(f.chkLogFull.Checked());
                      EXPECT_TRUE(f.rbtLogFull_single.Checked());
                      EXPECT_TRUE(f.rbtLogFull_Append.Checked());
                      EXPECT_EQ(f.spnLogFull_Size.Value(), 1000);
                      EXPECT_FALSE(f.chkLogError.Checked());
                      EXPECT_TRUE(f.rbtLogError_new.Checked());
                      EXPECT_TRUE(f.rbtLogError_Overwrite.Checked());
                      EXPECT_EQ(f.spnLogError_Size.Value(), 500);
                      EXPECT_EQ(f.cmbLogFolder.Text(), logs);
                      EXPECT_EQ(f.lblLogFull_ex.Caption(), L"ZANT_full.log");
                      EXPECT_FALSE(f.btnApply.Enabled());
                      // Full log: one file, appended: everything on. Error log: off, all off.
                      EXPECT_TRUE(f.rbtLogFull_Overwrite.Enabled());
                      EXPECT_TRUE(f.spnLogFull_Size.Enabled());
                      for (TControl* c : std::initializer_list<TControl*>{&f.pnlLogError, &f.rbtLogError_new,
                                                                          &f.rbtLogError_Overwrite, &f.spnLogError_Size,
                                                                          &f.lblLogError_ex})
                          EXPECT_FALSE(c->Enabled());
                      EXPECT_TRUE(f.chkLogError.Enabled());
                      // Overwriting needs no size; a new file each time needs neither choice.
                      Click(f.rbtLogFull_Overwrite);
                      EXPECT_FALSE(f.spnLogFull_Size.Enabled());
                      EXPECT_FALSE(f.lblLogFull_KBytes.Enabled());
                      Click(f.rbtLogFull_new);
                      EXPECT_FALSE(f.rbtLogFull_Overwrite.Enabled());
                      EXPECT_FALSE(f.rbtLogFull_Append.Enabled());
                      EXPECT_EQ(f.lblLogFull_ex.Caption().substr(0, 11), L"ZANT_full (");
                      EXPECT_EQ(f.lblLogFull_ex.Caption().substr(f.lblLogFull_ex.Caption().size() - 5), L").log");
                      // Back to the single file, appended: the size again, in its steps.
                      Click(f.rbtLogFull_single);
                      EXPECT_TRUE(f.rbtLogFull_Overwrite.Enabled());
                      Click(f.rbtLogFull_Append);
                      EXPECT_TRUE(f.spnLogFull_Size.Enabled());
                      EXPECT_EQ(f.spnLogFull_Size.MinValue(), 100);
                      EXPECT_EQ(f.spnLogFull_Size.MaxValue(), 100000);
                      EXPECT_EQ(f.spnLogFull_Size.Increment(), 100);
                      EXPECT_FALSE(f.btnApply.Enabled()) << "back as it was";
                      Click(f.chkLogError);
                      EXPECT_TRUE(f.rbtLogError_single.Enabled());
                      EXPECT_FALSE(f.rbtLogError_Overwrite.Enabled()) << "a new file each time";
                      EXPECT_EQ(f.lblLogError_ex.Caption().substr(0, 12), L"ZANT_error (");
                      Click(f.rbtLogError_single);
                      f.spnLogError_Size.SetText(L"2500");
                      f.spnLogFull_Size.SetText(L"300");
                      TypeInto(f.cmbLogFolder, L"  " + other + L" ");
                      EXPECT_NE(f.lblActualLog.Caption().find(L"other logs"), std::wstring::npos);
                      EXPECT_TRUE(f.btnApply.Enabled());
                      CaptureDialog(f, L"Options_10_changed");
                      Press(f, ok ? f.btnOk : f.btnCancel);
                  }),
                  ok ? mrOk : mrCancel);
        if (!ok) {
            EXPECT_TRUE(DoRun->LogFullSettings.Use);
            EXPECT_FALSE(DoRun->LogErrorSettings.Use);
            EXPECT_TRUE(DoRun->LogErrorSettings.CreateNew);
            EXPECT_EQ(DoRun->LogErrorSettings.MaxSizeKB, 500u);
            EXPECT_EQ(DoRun->LogFullSettings.MaxSizeKB, 1000u);
            EXPECT_EQ(LogFolder, logs);
            EXPECT_EQ(LogFolderHistory.size(), 2u);
        }
    }
    EXPECT_TRUE(DoRun->LogErrorSettings.Use);
    EXPECT_FALSE(DoRun->LogErrorSettings.CreateNew);
    EXPECT_TRUE(DoRun->LogErrorSettings.Overwrite);
    EXPECT_EQ(DoRun->LogErrorSettings.MaxSizeKB, 2500u);
    EXPECT_EQ(DoRun->LogFullSettings.MaxSizeKB, 300u);
    EXPECT_FALSE(DoRun->LogFullSettings.CreateNew);
    EXPECT_FALSE(DoRun->LogFullSettings.Overwrite);
    EXPECT_EQ(LogFolder, other) << "trimmed";
    ASSERT_FALSE(LogFolderHistory.empty());
    EXPECT_EQ(LogFolderHistory[0], L"  " + other + L" ") << "as typed";
    EXPECT_EQ(UpperCopy(AppendPathDelim(DoRun->LogFolder)), UpperCopy(other)) << "the next run writes there";

    ASSERT_TRUE(SaveSettings(Program()));
    InitEnvironment();
    LocalAppDataFolder = FDir / L"appdata";
    LoadSettings(Program());
    EXPECT_EQ(DoRun->LogErrorSettings.MaxSizeKB, 2500u);
    EXPECT_TRUE(DoRun->LogErrorSettings.Overwrite);
    EXPECT_EQ(DoRun->LogFullSettings.MaxSizeKB, 300u);
    EXPECT_EQ(LogFolder, other);
}

// OK and Apply need a log folder: an empty box is refused on the log sheet; a missing folder is
// made when the user says so, else the window stays open.
TEST_F(Options, TheLogFolderMustExistOrBeMade) {
    Tform_Options f;
    TAnsweringDialogs boxes;
    const std::wstring before = LogFolder, missing = FDir / L"new\\logs\\";
    struct TCase {
        std::wstring Typed;
        int Answer;
        bool Closes;
        const char* Caption;
    };
    const TCase cases[] = {{L"   ", 0, false, "Warning: empty field"},
                           {missing, IDNO, false, "Warning: folder does not exist"},
                           {missing, IDCANCEL, false, "Warning: folder does not exist"},
                           {missing, IDYES, true, "Warning: folder does not exist"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        boxes.Asked.clear();
        boxes.Answers = {c.Answer};
        bool open = false;
        int sheet = -1;
        const int result = Run(f, [&] {
            f.ShowSheet(osGeneral);
            f.cmbLogFolder.SetText(c.Typed);
            Click(f.btnOk);
            if (c.Closes) return;
            Later(f, [&] {
                open = f.Showing();
                sheet = f.CurrentSheet();
                Press(f, f.btnCancel);
            });
        });
        EXPECT_EQ(result, c.Closes ? mrOk : mrCancel);
        EXPECT_EQ(open, !c.Closes);
        EXPECT_EQ(c.Closes ? f.CurrentSheet() : sheet, osLogSettings);
        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(Narrow(boxes.Asked[0].Caption), c.Caption);
        EXPECT_EQ(LogFolder, c.Closes ? missing : before);
        EXPECT_EQ(FolderExists(missing), c.Closes);
    }
    EXPECT_NE(boxes.Asked[0].Text.find(L"The folder for Log files does not exist.\r\n\r\n" + missing +
                                       L"\r\n\r\n"),
              std::wstring::npos);
    // "Save settings" makes the same check: an empty folder stored would refuse every later log.
    boxes.Asked.clear();
    f.ProgramPath = Program();
    DeleteFileW(SettingsFile().c_str());
    const std::wstring kept = LogFolder;
    Run(f, [&] {
        f.ShowSheet(osGeneral);
        f.cmbLogFolder.SetText(L"");
        Click(f.btnSaveSettings);
        EXPECT_TRUE(f.Showing());
        EXPECT_EQ(f.CurrentSheet(), osLogSettings);
        Press(f, f.btnCancel);
    });
    ASSERT_EQ(boxes.Asked.size(), 1u);
    EXPECT_EQ(Narrow(boxes.Asked[0].Caption), "Warning: empty field");
    EXPECT_EQ(LogFolder, kept);
    EXPECT_FALSE(PathExists(SettingsFile()));
}

// ---------------------------------------------------------------- in the program

namespace {

class MainOptions : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        for (const TWindowEntry& w : WindowCreationOrder())
            if (std::wstring(w.Global) == L"form_Options") w.Create();
        ASSERT_TRUE(form_Options);
    }
};

}  // namespace

TEST_F(MainOptions, TheCommandsOpenTheirSheetsAndOkAppliesToTheWindow) {
    Form->UpdateActions();
    ASSERT_TRUE(Form->actOptions->Enabled());
    ASSERT_TRUE(Form->actChangeLang->Enabled());
    ViewState = vsTreesTable;
    Form->btnOptionsTag = osCompare;
    GeneralCheckContainer &= ~0x02;
    Form->ApplyOptions();
    ASSERT_FALSE(Form->actShowTreePath->Checked());
    int shown = -1;
    WhenShown(*form_Options, [&] {
        shown = form_Options->CurrentSheet();
        Click(form_Options->chkShowCurrentDirectory);
        Press(*form_Options, form_Options->btnOk);
    });
    Form->actOptions->Execute();
    EXPECT_EQ(shown, osCompare);
    EXPECT_TRUE(GeneralCheckContainer & 0x02);
    EXPECT_TRUE(Form->actShowTreePath->Checked()) << "the window took the options";

    ViewState = vsDiskPie;
    WhenShown(*form_Options, [&] {
        shown = form_Options->CurrentSheet();
        Press(*form_Options, form_Options->btnCancel);
    });
    Form->actOptions->Execute();
    EXPECT_EQ(shown, osPieGeneral);

    WhenShown(*form_Options, [&] {
        shown = form_Options->CurrentSheet();
        Press(*form_Options, form_Options->btnCancel);
    });
    Form->actChangeLang->Execute();
    EXPECT_EQ(shown, osLanguage);
}

// The log viewer and the synchronisation dialog ask for the log settings by a message: the options
// open on the log files sheet, and OK applies them to the window.
TEST_F(MainOptions, TheLogOptionsMessageOpensTheLogFilesSheet) {
    int shown = -1;
    bool applied = false;
    WhenShown(*form_Options, [&] {
        shown = form_Options->CurrentSheet();
        Click(form_Options->chkShowCurrentDirectory);
        Press(*form_Options, form_Options->btnOk);
    });
    const bool before = (GeneralCheckContainer & 0x02) != 0;
    SendMessageW(Form->Handle(), WM_ZANT_LOGOPTIONS, 0, 0);
    EXPECT_EQ(shown, osLogSettings);
    applied = Form->actShowTreePath->Checked() != before;
    EXPECT_TRUE(applied) << "the window took the options";
}

// The "open with" menu's last item opens the options on their "open with" sheet; what the sheet
// changed reaches the shortcuts whichever button closes the options.
TEST_F(MainOptions, ConfiguringOpenWithOpensItsSheetAndItsShortcutsFollow) {
    *OpenWith = TOpenWith();
    Form->CreateOpenWithActions();
    Form->UpdateActions();
    Form->FillOpenWithMenu(Form->pupOpenWith.Items());
    TMenuItem& configure = Form->pupOpenWith.Items().Item(Form->pupOpenWith.Items().Count() - 1);
    const int32_t alt7 = ShortCut('7', scAlt);
    int shown = -1;
    WhenShown(*form_Options, [&] {
        shown = form_Options->CurrentSheet();
        // As the sheet's editor would add it.
        EXPECT_EQ(OpenWith->Add(L"Viewer", L"view.exe", alt7, L"%PFL"), owValid);
        Press(*form_Options, form_Options->btnCancel);
    });
    configure.Click();
    EXPECT_EQ(shown, osOpenWith);
    TAction* action = Form->FindOpenWithAction(alt7);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Name(), L"Alt0");
    EXPECT_EQ(action->Caption(), L"Viewer");
    // The message loop's table has the key.
    HACCEL accel = Form->Accelerators();
    const int n = CopyAcceleratorTableW(accel, nullptr, 0);
    std::vector<ACCEL> table(static_cast<size_t>(n));
    CopyAcceleratorTableW(accel, table.data(), n);
    const ACCEL want = ShortCutToAccel(static_cast<TShortCut>(alt7), 0);
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const ACCEL& a) {
        return a.key == want.key && a.fVirt == want.fVirt && a.cmd == action->Id();
    }));
}

// A changed hour shift discards the comparison. A job that does not stop when asked keeps the store
// it reads, and with it the comparison, until the options are applied again with every job ended.
TEST_F(MainOptions, AChangedHourShiftKeepsTheComparisonThatAJobStillReads) {
    TTempDir left(L"hsl"), right(L"hsr"), other(L"hsbusy");
    ASSERT_TRUE(WriteTestFile(left / L"a.txt", "a"));
    ASSERT_TRUE(WriteTestFile(right / L"b.txt", "b"));
    TMessageRecorder recorder;
    ASSERT_TRUE(ComparePairToEnd(left.Path(), right.Path(), recorder));
    Form->BuildCompareView(*DoRun->ScanData);
    Form->FillCompareTable();
    const int32_t rows = DoRun->ScanData->RowCount();
    ASSERT_GT(rows, 0);
    // A refresh of another pair waits in its listing and sees no stop request meanwhile.
    TGateFileSystem gate;
    DoRun->FileSystem = &gate;
    TScanSet set;
    set.Pairs.AddPair(other.Path(), other.Path(), 1);
    ASSERT_TRUE(DoRun->StartScan(set, recorder.Handle(), ScanModeRefresh));
    ASSERT_TRUE(PumpUntil([&] { return gate.Listings > 0; }));
    Form->CloseBoundMs = 300;
    TAnsweringDialogs boxes;
    TimezoneContainer = 1;
    auto okWithShift = [&](const wchar_t* hours) {
        WhenShown(*form_Options, [&] {
            form_Options->spnTimezone.SetText(hours);
            Press(*form_Options, form_Options->btnOk);
        });
        Form->actOptions->Execute();
    };
    okWithShift(L"4");
    EXPECT_EQ(TimezoneContainer, 4);
    ASSERT_EQ(boxes.Asked.size(), 1u);
    EXPECT_NE(boxes.Asked[0].Text.find(L"TScanDirThread"), std::wstring::npos);
    EXPECT_EQ(DoRun->ScanData->RowCount(), rows);
    EXPECT_EQ(ScanSet->PairCount(), 1);
    EXPECT_EQ(Form->SG1->RowCount(), rows + 1);

    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return !DoRun->ScanSlot.Running(); }));
    DoRun->ScanFinished();
    DoRun->FileSystem = &DefaultFileSystem();
    okWithShift(L"4");
    EXPECT_EQ(boxes.Asked.size(), 1u);
    EXPECT_EQ(DoRun->ScanData->RowCount(), 0);
    EXPECT_EQ(ScanSet->PairCount(), 0);
    EXPECT_EQ(Form->SG1->RowCount(), 2);
}

// A change of the comparison rules made while a disk-usage scan holds the store leaves the table's
// rows alone while the scan reads it, and the rows follow the new rules once the scan has ended.
TEST_F(MainOptions, ARulesChangeWhileAScanHoldsTheStoreReachesTheTableWhenItEnds) {
    TTempDir left(L"rcl"), right(L"rcr"), busy(L"rcbusy");
    // near.txt a second apart: equal within 2 s, different by exact times; same.txt alike.
    for (const wchar_t* name : {L"near.txt", L"same.txt"}) {
        ASSERT_TRUE(WriteTestFile(left / name, "alike"));
        ASSERT_TRUE(WriteTestFile(right / name, "alike"));
    }
    ASSERT_TRUE(WriteTestFile(busy / L"x.txt", "x"));
    auto setWrite = [](const std::wstring& path, uint64_t ticks) {
        FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &ft);
        CloseHandle(h);
    };
    constexpr uint64_t kBase = 0x01D5000000000000ull;
    setWrite(left / L"near.txt", kBase + 10000000);
    for (const TTempDir* d : {&left, &right}) setWrite(*d / L"same.txt", kBase);
    setWrite(right / L"near.txt", kBase);
    ComparisonRules |= 0x08;
    ViewState = vsTreesTable;
    TMessageRecorder recorder;
    ASSERT_TRUE(ComparePairToEnd(left.Path(), right.Path(), recorder));
    Form->BuildCompareView(*DoRun->ScanData);
    Form->FillCompareTable();
    // The table's rows by file name: their kind and mark.
    auto rows = [] {
        std::vector<std::tuple<std::string, int, int>> seen;
        const TScanData& s = *DoRun->ScanData;
        for (int32_t row = 1; row <= s.RowCount(); ++row)
            if (s.RowHasFile(row, true))
                seen.emplace_back(Narrow(s.GetRowFileName(row, true)), s.GetRowKind(row), s.GetRowMark(row));
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    using TRows = std::vector<std::tuple<std::string, int, int>>;
    const TRows within2s = {{"near.txt", ckEqual, mkEqual}, {"same.txt", ckEqual, mkEqual}};
    const TRows exact = {{"near.txt", ckDifferent, mkLeftToRight}, {"same.txt", ckEqual, mkEqual}};
    ASSERT_EQ(rows(), within2s);

    // The disk-usage view scans another folder, waiting in its listing.
    TGateFileSystem gate;
    DoRun->FileSystem = &gate;
    Form->actDiskPie->Execute();
    ASSERT_EQ(ViewState, vsDiskPie);
    Form->frmPie->cmbPath.SetText(busy.Path());
    Form->frmPie->GoPie();
    ASSERT_TRUE(PumpUntil([&] { return gate.Listings > 0; }));
    ASSERT_TRUE(DoRun->IsBusy());
    WhenShown(*form_Options, [&] {
        form_Options->ShowSheet(osRules);
        Click(form_Options->chkTimeDifference);
        Press(*form_Options, form_Options->btnOk);
    });
    Form->actOptions->Execute();
    EXPECT_EQ(ComparisonRules & 0x08, 0);
    EXPECT_EQ(rows(), within2s) << "the store is the scan's meanwhile";

    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return !Form->frmPie->Scanning() && !DoRun->IsBusy(); }));
    DoRun->FileSystem = &DefaultFileSystem();
    Form->ShowTreesAndTableView();
    EXPECT_EQ(rows(), exact);
    EXPECT_EQ(Form->SG1->RowCount(), DoRun->ScanData->RowCount() + 1);
}

// Apply with another icon size: the sheet list's rows take the height of the icons the window then
// uses, as the list is drawn with them. The window's own handling of the change cleared the
// flag the list waited for, so its rows kept the old height.
TEST_F(MainOptions, ApplyingAnotherIconSizeSizesTheSheetListForItsIcons) {
    LayoutCheckContainer = (LayoutCheckContainer | 0x1000) & ~0x2000;
    Form->ApplyIconSize(true, false);
    auto iconHeight = [] {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(SmallIconsUsed ? ActionImagesSmall : ActionImagesLarge, &cx, &cy);
        return cy;
    };
    struct TCase {
        TRadioButton Tform_Options::*Button;
        bool Small;
    } cases[] = {{&Tform_Options::rbtIconsLarge, false}, {&Tform_Options::rbtIconsSmall, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Small ? "small" : "large");
        int height = 0, native = 0;
        WhenShown(*form_Options, [&] {
            Tform_Options& f = *form_Options;
            Click(f.*c.Button);
            Click(f.btnApply);
            height = f.lbxOptionsSheets.ItemHeight();
            native = static_cast<int>(SendMessageW(f.lbxOptionsSheets.Handle(), LB_GETITEMHEIGHT, 0, 0));
            Press(f, f.btnCancel);
        });
        Form->actOptions->Execute();
        EXPECT_EQ(SmallIconsUsed, c.Small);
        EXPECT_GE(height, iconHeight() + 4);
        EXPECT_LE(height, std::max(iconHeight() + 4, TextHeightIn(form_Options->Font(), L"Ty") + 4));
        EXPECT_EQ(native, height);
    }
}

// A log folder that is no full path ("Logs", an unknown "%NAME%") would put the logs wherever the
// program happens to be started: OK refuses it on the log sheet and keeps the folder.
TEST_F(MainOptions, ALogFolderThatIsNoFullPathIsRefused) {
    TAnsweringDialogs boxes;
    const std::wstring before = LogFolder;
    for (const wchar_t* typed : {L"Logs", L"%ZANT_NO_SUCH_NAME%\\logs", L"\\logs", L"C:logs"}) {
        SCOPED_TRACE(Narrow(typed));
        boxes.Asked.clear();
        bool open = false;
        int sheet = -1;
        WhenShown(*form_Options, [&] {
            Tform_Options& f = *form_Options;
            f.ShowSheet(osGeneral);
            f.cmbLogFolder.SetText(typed);
            Click(f.btnOk);
            Later(f, [&] {
                open = f.Showing();
                sheet = f.CurrentSheet();
                Press(f, f.btnCancel);
            });
        });
        Form->actOptions->Execute();
        EXPECT_TRUE(open);
        EXPECT_EQ(sheet, osLogSettings);
        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(boxes.Asked[0].Caption, L"Invalid folder path");
        EXPECT_EQ(LogFolder, before);
    }
}
