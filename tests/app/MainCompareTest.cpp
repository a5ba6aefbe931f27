// The compare road of the main window on real folders: starting a comparison from the commands,
// the scan's messages, an abort by Esc, a memory failure, the content switch, and the store
// kept from being cleared while a job uses it.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Memory.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "engine/ZANT_unit_Messages.h"
#include "ui/ZUI_Dialogs.h"

#include "tests/common/TestSupport.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/WindowTests.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

// Answers every message box with OK and keeps what it was asked.
class TBoxes : public TDialogService {
public:
    struct TAsked {
        std::wstring Text, Caption;
        UINT Flags;
    };
    std::vector<TAsked> Asked;
    int MessageDlg(HWND, const std::wstring& text, const std::wstring& caption, UINT flags) override {
        Asked.push_back({text, caption, flags});
        return IDOK;
    }
};

// Handles the window's messages until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

class MainCompare : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        // The view comes from the prefix's shared settings file, which a program run by hand may
        // have left on the table alone: the road starts from both trees and the table.
        Form->actShowTreesCompare->Execute();
        SetDialogService(&Boxes);
        // The tree pair: a file on each side only, a pair of equal files, a pair of different
        // size, a folder with files on both sides and an empty one on the left.
        Left = Dir / L"L\\";
        Right = Dir / L"R\\";
        Write(Left + L"a.txt", 10);
        Write(Right + L"a.txt", 10);
        Write(Left + L"b.txt", 20);
        Write(Right + L"d.txt", 5);
        Write(Left + L"sub\\c.txt", 30);
        Write(Right + L"sub\\c.txt", 31);
        CreateDirectoryW((Left + L"empty").c_str(), nullptr);
        // Folders that a test removes while a tree shows them; made before the trees read them.
        for (const wchar_t* gone : {L"GoneL\\x.txt", L"GoneR\\x.txt"}) Write(Dir / gone, 1);
    }
    void TearDown() override {
        if (DoRun) {
            Faulty.Release();
            DoRun->StopAll();
            PumpUntil([] { return !DoRun->IsBusy(); }, 10000);
            DoRun->FileSystem = &DefaultFileSystem();
        }
        SetDialogService(nullptr);
        TMainFormTest::TearDown();
    }
    static void Write(const std::wstring& path, size_t size) { ASSERT_TRUE(WriteTestFile(path, std::string(size, 'x'))); }
    // Both trees on their folders, and the actions brought up to date.
    void Pick(const std::wstring& left, const std::wstring& right) {
        Form->TreeViewL->SelectPath(left, nullptr);
        Form->TreeViewR->SelectPath(right, nullptr);
        Form->UpdateActions();
    }
    bool WaitIdle() { return PumpUntil([] { return !DoRun->IsBusy(); }); }
    TScanData& Store() { return *DoRun->ScanData; }
    std::wstring LeftStatus() {
        return Form->MainStatusBar.SimplePanel() ? Form->MainStatusBar.SimpleText() : Form->GetLeftStatusText();
    }
    // The files of one side in the store.
    int32_t FilesOf(int side) {
        int32_t n = 0;
        for (const TCmpFileItem& f : Store().lstFile) n += f.Side == side;
        return n;
    }
    void UseFaultyFileSystem() { DoRun->FileSystem = &Faulty; }

    TBoxes Boxes;
    TTempDir Dir{L"maincmp"};
    std::wstring Left, Right;
    TFaultyFileSystem Faulty;
};

TEST_F(MainCompare, CommandsCompareThePairAndEndIdleWithTheSummary) {
    struct TCase {
        const char* Name;
        TAction* Tform_Main::*Command;
        int32_t CompareBits;
        int32_t View;
        int32_t Dirs[2], Files[2], Empty[2];
    };
    const TCase cases[] = {
        {"F5: the roots only, trees and table", &Tform_Main::actCompare, 0, vsTreesTable, {1, 1}, {2, 2}, {0, 0}},
        {"Alt+F5: with the folders below, table alone", &Tform_Main::actSubDirs, 0x80, vsTable, {3, 2}, {3, 3}, {1, 0}},
    };
    ConfirmationsContainer |= 0x80;  // no pattern hint
    TimezoneContainer = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CompareCheckContainer = (CompareCheckContainer & ~0x80) | c.CompareBits;
        Form->actShowTrees->Execute();
        Pick(Left, Right);
        TAction* command = Form.get()->*c.Command;
        ASSERT_TRUE(command->Enabled());
        ASSERT_TRUE(command->Execute());
        EXPECT_TRUE(DoRun->ScanBusy);
        EXPECT_FALSE(command->Enabled());  // one comparison at a time
        ASSERT_TRUE(WaitIdle());

        EXPECT_EQ(ViewState, c.View);
        EXPECT_TRUE(Store().Completed);
        EXPECT_EQ(FilesOf(0), c.Files[0]);
        EXPECT_EQ(FilesOf(1), c.Files[1]);
        // What the scan was given.
        ASSERT_EQ(ScanSet->PairCount(), 1);
        EXPECT_EQ(ScanSet->GetPair(0)->LeftFull, Left);
        EXPECT_EQ(ScanSet->GetPair(0)->RightFull, Right);
        EXPECT_EQ(ScanSet->Subfolders != 0, c.Command == &Tform_Main::actSubDirs);
        EXPECT_EQ(ScanSet->HourShift, 3ll * 3600 * 10000000);
        // The summary of the last comparison.
        const TInfo_LastCompare& info = InfoLastCompare;
        EXPECT_EQ(info.LeftName, Left);
        EXPECT_EQ(info.RightName, Right);
        EXPECT_EQ(info.LeftDirs, c.Dirs[0]);
        EXPECT_EQ(info.RightDirs, c.Dirs[1]);
        EXPECT_EQ(info.LeftFiles, c.Files[0]);
        EXPECT_EQ(info.RightFiles, c.Files[1]);
        EXPECT_EQ(info.LeftEmptyDirs, c.Empty[0]);
        EXPECT_EQ(info.RightEmptyDirs, c.Empty[1]);
        EXPECT_EQ(info.LeftNonEmptyDirs, c.Dirs[0] - c.Empty[0]);
        EXPECT_EQ(info.RightNonEmptyDirs, c.Dirs[1] - c.Empty[1]);
        EXPECT_EQ(info.FolderRecords, c.Dirs[0] + c.Dirs[1]);
        EXPECT_GE(info.Duration, 0.0);
        EXPECT_LT(info.Duration, 1.0 / 24);
        // Back at rest: the status bar shows its panels and the commands are there again.
        EXPECT_FALSE(Form->MainStatusBar.SimplePanel());
        Form->actShowTreesCompare->Execute();
        Form->UpdateActions();
        EXPECT_TRUE(command->Enabled());
        EXPECT_TRUE(Boxes.Asked.empty());
    }
}

TEST_F(MainCompare, AMissingFolderClearsTheComparisonAndRunsNothing) {
    ConfirmationsContainer |= 0x80;
    Pick(Left, Right);
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(WaitIdle());
    ASSERT_GT(Store().lstDir.Count(), 0u);
    for (bool leftGone : {true, false}) {
        SCOPED_TRACE(leftGone ? "left gone" : "right gone");
        // The tree still shows the folder, which is gone by the time of the command.
        const std::wstring gone = Dir / (leftGone ? L"GoneL\\" : L"GoneR\\");
        if (leftGone)
            Pick(gone, Right);
        else
            Pick(Left, gone);
        ASSERT_EQ(AppendPathDelim((leftGone ? Form->TreeViewL : Form->TreeViewR)->GetSelectedPath()), gone);
        RemoveTree(gone);
        ASSERT_FALSE(FolderExists(gone));
        Form->StartCompare();
        EXPECT_FALSE(DoRun->ScanSlot.Set());
        EXPECT_FALSE(DoRun->ScanBusy);
        EXPECT_EQ(Store().lstDir.Count(), 0u);
        EXPECT_EQ(ScanSet->PairCount(), 0);
        EXPECT_EQ(InfoLastCompare.FolderRecords, -1);
        EXPECT_TRUE(InfoLastCompare.LeftName.empty());
        EXPECT_FALSE(Form->MainStatusBar.SimplePanel());
        Form->UpdateActions();
        EXPECT_TRUE(Form->actDiskPie->Enabled());
        EXPECT_TRUE(Form->actContentComparison->Enabled());
    }
}

TEST_F(MainCompare, EscAbortsTheScanWhichEndsWithUserAbortAndAnEmptyStore) {
    ConfirmationsContainer |= 0x80;
    UseFaultyFileSystem();
    Form->Show();
    ProcessMessages();
    Pick(Left, Right);
    // Esc with nothing running does nothing.
    ASSERT_TRUE(PressKeyInActiveForm(*Form, Form->TreeViewL->Handle(), VK_ESCAPE));
    ProcessMessages();
    EXPECT_FALSE(DoRun->IsBusy());

    // The scan is held in its first listing until Esc was seen: it cannot end before.
    Faulty.Hold(Left);
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(PumpUntil([&] { return Faulty.HeldReached(); }));
    EXPECT_TRUE(Form->MainStatusBar.SimplePanel());
    ASSERT_TRUE(PressKeyInActiveForm(*Form, Form->TreeViewL->Handle(), VK_ESCAPE));
    Faulty.Release();
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(Form->GetLeftStatusText(), L"User abort!");
    EXPECT_FALSE(Form->MainStatusBar.SimplePanel());
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    EXPECT_EQ(Store().lstFile.Count(), 0u);
    EXPECT_EQ(InfoLastCompare.FolderRecords, -1);
    EXPECT_FALSE(Form->SoundPending);
}

TEST_F(MainCompare, EscReachesTheContentComparisonInsideTheScan) {
    ConfirmationsContainer |= 0x80;
    UseFaultyFileSystem();
    Form->Show();
    ProcessMessages();
    Pick(Left, Right);
    Form->actContentComparison->Execute();
    ASSERT_TRUE(Form->actContentComparison->Checked());
    // The pair of equal size is read by the content comparison.
    Faulty.Hold(Left + L"a.txt");
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(PumpUntil([&] { return Faulty.HeldReached(); }));
    ASSERT_TRUE(DoRun->ScanSlot.State->ContentRunning);
    EXPECT_EQ(LeftStatus(), L"Start content comparison...");
    // A tree that gets the focus back meanwhile (the program active again) leaves the progress.
    Form->TreeViewEnter(true);
    EXPECT_EQ(LeftStatus(), L"Start content comparison...");
    ASSERT_TRUE(PressKeyInActiveForm(*Form, Form->SG1->Handle(), VK_ESCAPE));
    Faulty.Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Form->GetLeftStatusText(), L"User abort!");
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    // The job has ended: Esc again touches nothing.
    ASSERT_TRUE(PressKeyInActiveForm(*Form, Form->SG1->Handle(), VK_ESCAPE));
    ProcessMessages();
    EXPECT_FALSE(DoRun->IsBusy());
}

TEST_F(MainCompare, AMemoryFailureShowsTheWarningBoxAndLeavesTheTableEmpty) {
    ConfirmationsContainer |= 0x80;
    UseFaultyFileSystem();
    for (int i = 0; i < 50; ++i) Write(Left + L"f" + std::to_wstring(i) + L".txt", 1);
    Pick(Left, Right);
    // The limit must apply inside the scan only.
    Faulty.Hold(Left);
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(PumpUntil([&] { return Faulty.HeldReached(); }));
    TGrowBlock::SetSizeLimit(64 * 1024);
    Faulty.Release();
    const bool idle = WaitIdle();
    TGrowBlock::SetSizeLimit(0);
    ASSERT_TRUE(idle);

    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_EQ(Boxes.Asked[0].Caption, L"Unable to allocate memory object 8a");
    EXPECT_EQ(Boxes.Asked[0].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_NE(Boxes.Asked[0].Text.find(SysErrorText(ERROR_NOT_ENOUGH_MEMORY)), std::wstring::npos);
    EXPECT_EQ(Store().lstDir.Count(), 0u);
    EXPECT_FALSE(Store().Completed);
    EXPECT_FALSE(Form->MainStatusBar.SimplePanel());
    Form->UpdateActions();
    EXPECT_TRUE(Form->actCompare->Enabled());
}

namespace {

// Listing a chosen folder throws, as a fault nobody foresaw would.
class TThrowingListing : public TFaultyFileSystem {
public:
    std::wstring Folder;

protected:
    HANDLE DoFindFirst(const std::wstring& folder, WIN32_FIND_DATAW& data, bool& eachEntry) override {
        if (UpperCopy(folder) == UpperCopy(Folder)) throw std::runtime_error("listing broke");
        return TFaultyFileSystem::DoFindFirst(folder, data, eachEntry);
    }
};

}  // namespace

// A scan that fails for another reason than memory says that reason, not "Unable to allocate
// memory object": a name the store refused is named with its side and folder, a step that broke
// off names the log that holds what happened.
TEST_F(MainCompare, AScanThatFailsOtherwiseThanByMemoryTellsItsReason) {
    ConfirmationsContainer |= 0x80;
    TTempDir logs(L"scanfaillog");
    SetCrashLogPath(L"scanfail.log", logs.Path(), L"");
    TThrowingListing throwing;
    const struct {
        const char* Name;
        bool Refresh;
        bool Throw;
        DWORD Code;
        std::wstring Lines;
    } cases[] = {
        {"a refused name", false, false, ERROR_ARITHMETIC_OVERFLOW,
         L"These names could not be taken into the comparison:\r\nleft file: sub\\c.txt (" +
             TrimText(SysErrorText(ERROR_ARITHMETIC_OVERFLOW)) + L")"},
        {"a step that broke off", false, true, ERROR_INTERNAL_ERROR,
         L"What happened is written in:\r\n" + CrashLogPath()},
        {"a step of a refresh that broke off", true, true, ERROR_INTERNAL_ERROR,
         L"What happened is written in:\r\n" + CrashLogPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Refresh) {
            DoRun->FileSystem = &DefaultFileSystem();
            Pick(Left, Right);
            ASSERT_TRUE(Form->actSubDirs->Execute());
            ASSERT_TRUE(WaitIdle());
        }
        Boxes.Asked.clear();
        TFaultyFileSystem& fs = c.Throw ? static_cast<TFaultyFileSystem&>(throwing) : Faulty;
        throwing.Folder = Left + L"sub\\";
        DoRun->FileSystem = &fs;
        fs.Hold(Left);
        if (c.Refresh) {
            Form->RefreshCompare();
        } else {
            Pick(Left, Right);
            ASSERT_TRUE(Form->actSubDirs->Execute());
        }
        ASSERT_TRUE(PumpUntil([&] { return fs.HeldReached(); }));
        // The two names of the left root fit the pool; the one of its subfolder does not.
        if (!c.Throw) Store().lstNameF.SetOffsetLimit(26);
        fs.Release();
        ASSERT_TRUE(WaitIdle());
        Store().lstNameF.SetOffsetLimit(TNamePool::kOffsetLimit);
        ASSERT_EQ(Boxes.Asked.size(), 1u);
        const std::wstring caption = L"The comparison failed " + std::to_wstring(c.Code) + (c.Refresh ? L"b" : L"a");
        EXPECT_EQ(Boxes.Asked[0].Caption, caption);
        EXPECT_EQ(Boxes.Asked[0].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        const std::wstring& text = Boxes.Asked[0].Text;
        EXPECT_EQ(text.rfind(L"The comparison could not be completed: " + TrimText(SysErrorText(c.Code)), 0), 0u)
            << WideToUtf8(text);
        EXPECT_NE(text.find(c.Lines), std::wstring::npos) << WideToUtf8(text);
        // A failed comparison shows no rows; a failed refresh keeps those of the comparison before it.
        EXPECT_EQ(Store().RowCount() > 0, c.Refresh);
    }
    DoRun->FileSystem = &DefaultFileSystem();
    SetCrashLogPath(L"scanfail.log", L"", L"");
}

TEST_F(MainCompare, NothingClearsOrReplacesTheStoreWhileAJobUsesIt) {
    ConfirmationsContainer |= 0x80;
    Pick(Left, Right);
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(WaitIdle());
    const uint32_t dirs = Store().lstDir.Count();
    ASSERT_GT(dirs, 0u);

    // A second job holds the store: a refresh scan stopped in its listing.
    UseFaultyFileSystem();
    Faulty.Hold(Left);
    ASSERT_TRUE(DoRun->StartScan(*ScanSet, Form->Handle(), ScanModeRefresh));
    ASSERT_TRUE(PumpUntil([&] { return Faulty.HeldReached(); }));
    Form->UpdateActions();
    struct TCase {
        const char* Name;
        std::function<void()> Try;
    };
    const TCase cases[] = {
        {"clearing", [&] { EXPECT_FALSE(Form->ClearComparison()); }},
        {"a new comparison", [&] { Form->StartCompare(); }},
        {"the content switch", [&] { Form->actContentComparisonExecute(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Try();
        EXPECT_EQ(Store().lstDir.Count(), dirs);
        EXPECT_EQ(ScanSet->PairCount(), 1);
        EXPECT_FALSE(DoRun->ContentSlot.Set());
    }
    for (TAction* a : {Form->actCompare, Form->actSubDirs, Form->actContentComparison, Form->actDiskPie}) {
        SCOPED_TRACE(testing::Message() << a->Name());
        EXPECT_FALSE(a->Enabled());
    }
    Faulty.Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Form->ClearComparison());
    EXPECT_EQ(Store().lstDir.Count(), 0u);
}

TEST_F(MainCompare, TheContentSwitchComparesTheShownResult) {
    ConfirmationsContainer |= 0x80;
    Pick(Left, Right);
    // Without a comparison only the switch changes.
    const int32_t rules = ComparisonRules & ~0x20;
    ComparisonRules = rules;
    ContentComparison = false;
    Form->actContentComparison->Execute();
    EXPECT_TRUE(Form->actContentComparison->Checked());
    EXPECT_EQ(ComparisonRules, rules | 0x20);
    EXPECT_FALSE(DoRun->IsBusy());
    Form->actContentComparison->Execute();
    EXPECT_EQ(ComparisonRules, rules);

    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(WaitIdle());
    Form->UpdateActions();
    ASSERT_TRUE(Form->actContentComparison->Execute());
    EXPECT_TRUE(DoRun->ContentSlot.Set());
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(DoRun->ContentSlot.Set());
    // The pair of equal size got its content result.
    bool equalContent = false;
    for (const TCmpFileItem& f : Store().lstFile) equalContent |= (f.Flags & cfContentEqual) != 0;
    EXPECT_TRUE(equalContent);
}

TEST_F(MainCompare, ThePatternHintAsksOnceForSubfoldersAndTheComparisonRunsWhateverTheAnswer) {
    CreateForm_ConfirmSimple();
    ASSERT_NE(form_ConfirmSimple, nullptr);
    Tform_ConfirmSimple& box = *form_ConfirmSimple;
    struct TCase {
        const char* Name;
        bool NeverAsk;
        TBKMBtnEx* Button;
        bool BitAfter;
    };
    const TCase cases[] = {
        {"Yes", false, &box.btnOk, false},
        {"No", false, &box.btnCancel, false},
        {"Yes, never ask", true, &box.btnOk, true},
        {"No, never ask", true, &box.btnCancel, true},
    };
    Pick(Left, Right);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ConfirmationsContainer &= ~0x80;
        bool asked = false;
        box.OnShow = [&] {
            asked = true;
            EXPECT_EQ(box.Caption(), L"Directory exclude mask option");
            EXPECT_NE(box.lblInfo.Caption().find(L"To apply the exclude mask now press button <&Yes>."),
                      std::wstring::npos);
            box.chkNeverAskMe.SetChecked(c.NeverAsk);
            PostMessageW(c.Button->Handle(), BM_CLICK, 0, 0);
        };
        ASSERT_TRUE(Form->actSubDirs->Execute());
        EXPECT_TRUE(asked);
        EXPECT_EQ((ConfirmationsContainer & 0x80) != 0, c.BitAfter);
        EXPECT_TRUE(DoRun->ScanSlot.Set());
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(Store().Completed);
    }
    // Once the bit is set, and for plain F5, nothing is asked.
    box.OnShow = [] { ADD_FAILURE() << "asked"; };
    ConfirmationsContainer |= 0x80;
    ASSERT_TRUE(Form->actSubDirs->Execute());
    ASSERT_TRUE(WaitIdle());
    ConfirmationsContainer &= ~0x80;
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(WaitIdle());
}

TEST_F(MainCompare, TheBasketComparesOnlyItsPairsThatExist) {
    ConfirmationsContainer |= 0x80;
    Write(Dir / L"L2\\x.txt", 3);
    Write(Dir / L"R2\\x.txt", 3);
    Basket->Clear();
    Basket->AddPair(Left, Right, 1);
    Basket->AddPair(Dir / L"L2\\", Dir / L"R2\\", 0);
    Basket->AddPair(Dir / L"Nowhere\\", Right, 0);
    MiscCheckContainer |= 0x04;
    Form->actShowTrees->Execute();
    Basket->CheckAllExist();
    Form->UpdateActions();
    ASSERT_TRUE(Form->actCompareBasket->Enabled());
    ASSERT_TRUE(Form->actCompareBasket->Execute());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ScanSet->PairCount(), 2);
    EXPECT_EQ(InfoLastCompare.LeftName, L"basket");
    EXPECT_EQ(InfoLastCompare.RightName, L"basket");
    EXPECT_EQ(FilesOf(0), 4);
    EXPECT_TRUE(Form->BasketMode);

    // A basket whose pairs are all gone: nothing runs.
    Basket->Clear();
    Basket->AddPair(Dir / L"Nowhere\\", Dir / L"Neither\\", 0);
    Basket->Item(0)->Exists = 1;  // as last seen
    Form->StartCompare();
    EXPECT_FALSE(DoRun->ScanSlot.Set());
    EXPECT_FALSE(DoRun->ScanBusy);
    EXPECT_EQ(ScanSet->PairCount(), 0);
}

TEST_F(MainCompare, ThePieViewTakesTheWindowOnceAndTheOtherViewsGiveItBack) {
    Form->actDiskPie->Execute();
    EXPECT_EQ(ViewState, vsDiskPie);
    EXPECT_TRUE(Form->pnlPieHolder.Visible());
    EXPECT_FALSE(Form->pnlTreesAndComparisonTable.Enabled());
    EXPECT_FALSE(Form->pnlTableToolHolder.Visible());
    EXPECT_TRUE(Form->MainStatusBar.SimplePanel());
    EXPECT_TRUE(Form->actDiskPie->Checked());
    EXPECT_FALSE(Form->actShowTrees->Checked());
    Form->UpdateActions();
    EXPECT_FALSE(Form->actContentComparison->Enabled());
    EXPECT_FALSE(Form->actCompare->Enabled());

    Form->actShowTreesCompare->Execute();
    EXPECT_EQ(ViewState, vsTreesTable);
    EXPECT_FALSE(Form->pnlPieHolder.Visible());
    EXPECT_TRUE(Form->pnlTreesAndComparisonTable.Enabled());
    EXPECT_TRUE(Form->pnlCompare.Visible());
    EXPECT_FALSE(Form->MainStatusBar.SimplePanel());
}

TEST_F(MainCompare, TheEndOfAComparisonAndTheViewsWithTheTableShowItsSelectionFigures) {
    ConfirmationsContainer |= 0x80;
    Pick(Left, Right);
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(WaitIdle());
    // The roots alone: b.txt and d.txt single and marked for copying, the equal a.txt selected.
    const std::wstring left = L"30 bytes in 2 file(s); 20 bytes in 1 marked file(s); 10 bytes in 1 selected file(s)";
    const std::wstring right = L"15 bytes in 2 file(s); 5 bytes in 1 marked file(s); 10 bytes in 1 selected file(s)";
    EXPECT_EQ(Form->GetLeftStatusText(), left);
    EXPECT_EQ(Form->GetRightStatusText(), right);
    struct TCase {
        const char* Name;
        TAction* Tform_Main::*View;
        int32_t State;
    };
    const TCase cases[] = {
        {"table", &Tform_Main::actShowCompare, vsTable},
        {"trees and table", &Tform_Main::actShowTreesCompare, vsTreesTable},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Away from the table a hint took the status bar.
        Form->actShowTrees->Execute();
        Form->ShowHint(L"a hint");
        ASSERT_TRUE((Form.get()->*c.View)->Execute());
        EXPECT_EQ(ViewState, c.State);
        EXPECT_EQ(Form->GetLeftStatusText(), left);
        EXPECT_EQ(Form->GetRightStatusText(), right);
    }
}

TEST_F(MainCompare, TheTableFilterHidesTheFilesItExcludesFromANewComparison) {
    ConfirmationsContainer |= 0x80;
    Write(Left + L"x.dat", 7);
    Write(Right + L"y.dat", 8);
    TableFileFilter = std::make_unique<TFileFilter>();
    TableFileFilter->Include = L"*.txt";
    Pick(Left, Right);
    ASSERT_TRUE(Form->actCompare->Execute());
    ASSERT_TRUE(WaitIdle());
    auto shown = [&] {
        std::vector<std::wstring> names;
        for (int32_t row = 1; row <= Store().RowCount(); ++row)
            for (bool left : {true, false})
                if (Store().RowHasFile(row, left)) names.push_back(Store().GetRowFileName(row, left));
        return names;
    };
    const std::vector<std::wstring> txt{L"a.txt", L"a.txt", L"b.txt", L"d.txt"};
    EXPECT_EQ(shown(), txt);
    // The figures count what the table shows.
    EXPECT_EQ(Form->GetLeftStatusText(), L"30 bytes in 2 file(s); 20 bytes in 1 marked file(s); 10 bytes in 1 selected file(s)");

    // A refresh reads the folders again: a new file the filter excludes stays hidden too.
    Write(Left + L"z.dat", 9);
    const uint32_t files = Store().lstFile.Count();
    Form->RefreshCompare();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Store().lstFile.Count(), files + 1);
    EXPECT_EQ(shown(), txt);
}

// ---------------------------------------------------------------- folders that could not be read

// A file's last-write time, hours after a fixed moment.
void SetHoursAfter(const std::wstring& path, int hours) {
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const uint64_t t = 132223104000000000ull + static_cast<uint64_t>(hours) * 36000000000ull;
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

TEST_F(MainCompare, FoldersThatCouldNotBeReadAreCountedInTheStatusAndMarkedOnTheirRows) {
    ConfirmationsContainer |= 0x80;
    Write(Left + L"Locked\\l.txt", 1);
    Write(Right + L"Locked\\r.txt", 2);
    Write(Right + L"Locked\\Deep\\d.txt", 3);
    for (const wchar_t* n : {L"1.txt", L"2.txt", L"3.txt"}) Write(Left + L"Broken\\" + n, 1);
    Write(Right + L"Broken\\1.txt", 1);
    Write(Left + L"OnlyL\\x.txt", 4);
    UseFaultyFileSystem();
    TTempDir logs(L"unreadlog");
    SetCrashLogPath(L"unread.log", logs.Path(), L"");
    const TTextWidthFunc chars = [](const std::wstring& t) { return static_cast<int>(t.size()); };
    auto bar = [&](const std::wstring& rel) -> std::wstring {
        for (int r = 1; r <= Store().RowCount(); ++r)
            if (Store().IsFolderRow(r) && Store().GetRowRelPath(r) == rel) return Form->FolderBarText(r, 0, 10000, chars);
        return L"no row";
    };
    auto navigator = [&](const std::wstring& rel) -> std::wstring {
        for (int n = 0; n < Store().TreeRowCount(); ++n)
            if (Store().GetTreeRelPath(n) == rel) return Form->GetNavigatorRowText(n, 10000);
        return L"no row";
    };
    const std::wstring onLeft = L"  (could not be read on the left)", onRight = L"  (could not be read on the right)";
    struct TStep {
        const char* Name;
        std::function<void()> Faults;
        bool Refresh;
        std::wstring LeftWord, RightWord;  // what each side's status text begins with
        std::vector<std::pair<std::wstring, std::wstring>> Bars;
        std::wstring Home = L"* Home Dirs *";  // the navigator's row of the compared folders
    };
    const TStep steps[] = {
        {"a comparison: one folder not listed, one listed part way",
         [&] {
             Faulty.Fail(TFsCall::FindFirst, Left + L"Locked\\", ERROR_ACCESS_DENIED);
             Faulty.Fail(TFsCall::FindNext, Left + L"Broken\\", ERROR_NETNAME_DELETED, -1, 2);
         },
         false, L"2 unreadable folder(s), see the error log; ", L"",
         // Below a folder not read, a folder of the other side alone may be there too.
         {{L"Locked\\", L"Locked\\" + onLeft},
          {L"Locked\\Deep\\", L"Locked\\Deep\\" + onLeft},
          {L"Broken\\", L"Broken\\" + onLeft},
          {L"OnlyL\\", L"OnlyL\\"},
          {L"sub\\", L"sub\\"}}},
        {"a refresh that reads them all", [&] { Faulty.Clear(); }, true, L"", L"",
         {{L"Locked\\", L"Locked\\"}, {L"Locked\\Deep\\", L"Locked\\Deep\\"}, {L"Broken\\", L"Broken\\"}}},
        {"a refresh that cannot read a folder of the right",
         [&] { Faulty.Fail(TFsCall::FindFirst, Right + L"sub\\", ERROR_ACCESS_DENIED); }, true, L"",
         L"1 unreadable folder(s), see the error log; ", {{L"sub\\", L"sub\\" + onRight}, {L"Locked\\", L"Locked\\"}}},
        // The compared folder itself has no bar of its own: the navigator tells.
        {"a refresh that cannot read the left folder",
         [&] {
             Faulty.Clear();
             Faulty.Fail(TFsCall::FindFirst, Left, ERROR_ACCESS_DENIED);
         },
         true, L"1 unreadable folder(s), see the error log", L"", {{L"sub\\", L"sub\\" + onLeft}},
         L"* Home Dirs *" + onLeft},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Faults();
        if (step.Refresh) {
            Form->RefreshCompare();
        } else {
            Pick(Left, Right);
            ASSERT_TRUE(Form->actSubDirs->Execute());
        }
        ASSERT_TRUE(WaitIdle());
        const std::wstring texts[] = {Form->GetLeftStatusText(), Form->GetRightStatusText()};
        const std::wstring words[] = {step.LeftWord, step.RightWord};
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            const std::wstring& text = texts[side];
            const std::wstring& word = words[side];
            if (word.empty()) {
                EXPECT_EQ(text.find(L"unreadable"), std::wstring::npos) << WideToUtf8(text);
            } else if (word.ends_with(L"; ")) {
                EXPECT_EQ(text.rfind(word, 0), 0u) << WideToUtf8(text);
            } else {
                EXPECT_EQ(text, word);  // a side with no file has no figures
                continue;
            }
            // The figures follow the word.
            EXPECT_NE(text.find(L" file(s)"), std::wstring::npos) << WideToUtf8(text);
        }
        for (const auto& [rel, text] : step.Bars) {
            EXPECT_EQ(bar(rel), text) << WideToUtf8(rel);
            EXPECT_EQ(navigator(rel), text) << WideToUtf8(rel);
        }
        EXPECT_EQ(navigator(L""), step.Home);
    }
    std::string log;
    ReadTestFile(CrashLogPath(), log);
    SetCrashLogPath(L"unread.log", L"", L"");
    // Every folder not read is in the error log with its path.
    for (const std::wstring& folder : {Left + L"Locked\\", Left + L"Broken\\", Right + L"sub\\", Left})
        EXPECT_NE(log.find(WideToUtf8(folder) + " could not be listed"), std::string::npos) << WideToUtf8(folder);
}

// The navigator shows the folder of the table's cursor row, and the status its figures, also once a
// refresh or a content comparison has built the rows again.
TEST_F(MainCompare, AfterARefreshOrAContentComparisonTheNavigatorFollowsTheTableAndTheFiguresAreNew) {
    ConfirmationsContainer |= 0x80;
    ComparisonRules = 0x1B;  // size, time within 2 seconds; no content view, no daylight or hour tolerance
    ContentComparison = false;
    Form->actContentComparison->SetChecked(false);
    ShadowGridFlag = 223;
    VisibilityFilterIndex = 1;
    // The content view then shows only pairs that differ and single files.
    CntVisibilityFilterIndex = 102;
    // In sub: a pair of one size and content whose right file is five hours newer.
    Write(Left + L"sub\\t.txt", 10);
    Write(Right + L"sub\\t.txt", 10);
    SetHoursAfter(Left + L"sub\\t.txt", 0);
    SetHoursAfter(Right + L"sub\\t.txt", 5);
    Pick(Left, Right);
    ASSERT_TRUE(Form->actSubDirs->Execute());
    ASSERT_TRUE(WaitIdle());
    auto navRowOf = [&](const std::wstring& rel) {
        for (int n = 0; n < Store().TreeRowCount(); ++n)
            if (Store().GetTreeRelPath(n) == rel) return n;
        return -1;
    };
    // The table goes to sub's first row, c.txt, the one row selected.
    ASSERT_GE(navRowOf(L"sub\\"), 1);
    Form->SG2->SetRow(navRowOf(L"sub\\"));
    Form->SG2MouseUp(TMouseButton::mbLeft, ssLeft, 2, 2);
    ASSERT_EQ(Store().GetRowFileName(Form->SG1->CursorRow(), true), L"c.txt");

    struct TStep {
        const char* Name;
        std::function<void()> Run;
        std::wstring Left, Right;
    };
    const TStep steps[] = {
        // Left: a, b, c, t and the new file; b and the new file marked; c selected.
        {"a refresh that finds a new file",
         [&] {
             Write(Left + L"sub\\new.txt", 7);
             Form->RefreshCompare();
         },
         SelectionSummaryText(5, 10 + 20 + 30 + 10 + 7, 2, 20 + 7, 1, 30),
         SelectionSummaryText(4, 10 + 5 + 31 + 10, 2, 5 + 10, 1, 31)},
        // Equal content: a.txt and t.txt are no longer shown.
        {"a content comparison", [&] { ASSERT_TRUE(Form->actContentComparison->Execute()); },
         SelectionSummaryText(3, 20 + 30 + 7, 2, 20 + 7, 1, 30), SelectionSummaryText(2, 5 + 31, 1, 5, 1, 31)},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        Form->UpdateActions();
        step.Run();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Store().GetRowFileName(Form->SG1->CursorRow(), true), L"c.txt");
        EXPECT_EQ(Form->SG2->Row(), navRowOf(L"sub\\"));
        EXPECT_EQ(Form->GetLeftStatusText(), step.Left);
        EXPECT_EQ(Form->GetRightStatusText(), step.Right);
    }
}

// ---------------------------------------------------------------- rules without a window

TEST(CompareRules, FollowTheViewTheTreesAndTheJobs) {
    struct TCase {
        const char* Name;
        TMainActionState State;
        bool Compare, CompareBasket, RefreshTable, Content, Navigator, Pie;
    };
    auto state = [](int32_t view, bool busy, bool compared, bool onFolders, bool basketShown, bool pairExists) {
        TMainActionState s;
        s.ViewState = view;
        s.StoreBusy = busy;
        s.Compared = compared;
        s.TreesOnFolders = onFolders;
        s.BasketShown = basketShown;
        s.BasketPairExists = pairExists;
        return s;
    };
    const TCase cases[] = {
        {"trees, both on folders", state(vsTrees, false, false, true, false, false), true, false, false, true, false, true},
        {"trees, a node that is no folder", state(vsTrees, false, false, false, true, true), false, true, false, true, false, true},
        {"trees and table, compared", state(vsTreesTable, false, true, true, true, true), true, true, true, true, true, true},
        {"table alone", state(vsTable, false, true, true, true, true), false, false, true, true, true, true},
        {"a job runs", state(vsTreesTable, true, true, true, true, true), false, false, false, false, false, false},
        {"pie", state(vsDiskPie, false, true, true, true, true), false, false, false, false, false, true},
        {"basket hidden", state(vsTrees, false, false, true, false, true), true, false, false, true, false, true},
        {"no basket pair exists", state(vsTrees, false, false, true, true, false), true, false, false, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RuleCompare(c.State), c.Compare);
        EXPECT_EQ(RuleCompareBasket(c.State), c.CompareBasket);
        EXPECT_EQ(RuleRefreshTable(c.State), c.RefreshTable);
        EXPECT_EQ(RuleContentComparison(c.State), c.Content);
        EXPECT_EQ(RuleNavigator(c.State), c.Navigator);
        EXPECT_EQ(RuleDiskPie(c.State), c.Pie);
    }
}

TEST(CompareStages, EachStageHasItsStatusText) {
    struct TCase {
        int32_t Stage;
        const wchar_t* Text;
    };
    const TCase cases[] = {
        {ssStarting, L"Scanning directories...(Esc to abort)"},
        {ssScanning, L"Scanned 1,234 directories...(Esc to abort)"},
        {ssAborted, L"Comparison directories was aborted"},
        {ssSorting, L"Sorting directories list...(Esc to abort)"},
        {ssPairingFiles, L"Collected same filelists...(Esc to abort)"},
        {ssFillingGrid, L"Fill grid..."},
        // The stage after the result was shown is the end, not the content comparison.
        {ssDone, L"End of comparison..."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stage);
        EXPECT_EQ(ScanStageText(c.Stage, 1234), c.Text);
    }
}

}  // namespace
