// The compare road of the main window: starting a comparison, the messages of the compare scan,
// the refresh scan and the content comparison, the summary of the last comparison, the compare
// and view commands.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_ErrorLog.h"
#include "core/ZANT_unit_Functions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_form_ConfirmSimple.h"
#include "dialogs/ZANT_form_RefreshCompare.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_Messages.h"
#include "ui/ZUI_Dialogs.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>

double CompareStartTime = 0;
double CompareEndTime = 0;
int64_t TimeShift = 0;

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;

}  // namespace

std::wstring ScanStageText(int32_t stage, int32_t dirsScanned) {
    switch (stage) {
        case ssScanning: return FormatLang(Lang(TLang::Status_Scanned), {FormatThousands(static_cast<uint32_t>(dirsScanned))});
        case ssAborted: return Lang(TLang::Status_ScanAborted);
        case ssSorting: return Lang(TLang::Status_ScanSorting);
        case ssPairingFiles: return Lang(TLang::Status_ScanCollect);
        case ssFillingGrid: return Lang(TLang::Status_ScanFill);
        // The last stage comes after the result is shown: the comparison has ended.
        case ssDone: return Lang(TLang::Status_ScanEnd);
        default: return Lang(TLang::Status_Scanning);
    }
}

// ---------------------------------------------------------------- time shifts

void Tform_Main::UpdateTimeShift() { TimeShift = static_cast<int64_t>(TimezoneContainer) * 3600 * kTicksPerSecond; }

int64_t Tform_Main::GetDaylightBias() {
    TIME_ZONE_INFORMATION tz{};
    if (GetTimeZoneInformation(&tz) == TIME_ZONE_ID_INVALID) return 0;
    const long minutes = std::labs(static_cast<long>(tz.StandardBias) - static_cast<long>(tz.DaylightBias));
    return static_cast<int64_t>(minutes) * 60 * kTicksPerSecond;
}

// ---------------------------------------------------------------- the last comparison

void Tform_Main::ClearLastCompareInfo() { InfoLastCompare = TInfo_LastCompare{}; }

void Tform_Main::FillLastCompareInfo() {
    const TScanData& s = *DoRun->ScanData;
    TInfo_LastCompare& info = InfoLastCompare;
    if (ScanSet->PairCount() == 1) {
        info.LeftName = ScanSet->GetPair(0)->LeftPath;
        info.RightName = ScanSet->GetPair(0)->RightPath;
    } else {
        info.LeftName = info.RightName = Lang(TLang::cap_nfo_Basket);
    }
    const std::array<TDirStats, 2> stats = s.GetDirStats();
    struct TSide {
        int32_t* Dirs;
        int32_t* Files;
        int32_t* Empty;
        int32_t* NonEmpty;
    };
    const TSide sides[2] = {{&info.LeftDirs, &info.LeftFiles, &info.LeftEmptyDirs, &info.LeftNonEmptyDirs},
                            {&info.RightDirs, &info.RightFiles, &info.RightEmptyDirs, &info.RightNonEmptyDirs}};
    for (int i = 0; i < 2; ++i) {
        *sides[i].Dirs = stats[i].Folders;
        *sides[i].Files = static_cast<int32_t>(stats[i].Files);
        *sides[i].Empty = stats[i].EmptyFolders;
        *sides[i].NonEmpty = stats[i].Folders - stats[i].EmptyFolders;
    }
    info.FolderRecords = static_cast<int32_t>(s.lstDir.Count());
    info.Duration = CompareEndTime - CompareStartTime;
}

bool Tform_Main::ClearComparison() {
    // A job that reads or writes the store keeps it: the caller clears once the job has ended.
    if (StoreBusy()) return false;
    HourShiftDiscardPending = false;
    ClearLastCompareInfo();
    if (DoRun) DoRun->ScanData->ClearScanData();
    if (ScanSet) ScanSet->Clear();
    return true;
}

// ---------------------------------------------------------------- starting

void Tform_Main::SuggestDirExcludeMask() {
    if ((ConfirmationsContainer & 0x80) || !form_ConfirmSimple) return;
    const std::wstring text = FormatLang(Lang(TLang::v115_qstIntroDirPatterns),
                                         {L"\r\n\r\n", Lang(TLang::btncap_Yes), L"\r\n", Lang(TLang::btncap_No)});
    form_ConfirmSimple->Setup(cfHelp | cfYes | cfNo | cfNeverAsk, ciQuestion, Lang(TLang::v115_IntroDirPatterns),
                              text, 40);
    switch (form_ConfirmSimple->ShowModal()) {
        case mrOk:
            actSetDirPatterns->Execute();
            break;
        case mrYes:
            ConfirmationsContainer |= 0x80;
            actSetDirPatterns->Execute();
            break;
        case mrNo:
            ConfirmationsContainer |= 0x80;
            break;
        default:
            break;
    }
}

void Tform_Main::StartCompare() {
    // Any job on the store keeps it: a scan, and also an operation or attribute change that
    // reads it, so nothing is cleared under them.
    if (!DoRun || StoreBusy()) return;
    if (CompareCheckContainer & 0x80)
        ShowTableView();
    else
        ShowTreesAndTableView();
    std::wstring left, right;
    if (!BasketMode) {
        left = TreeViewL->GetSelectedPath();
        right = TreeViewR->GetSelectedPath();
    }
    if (BasketMode || CompareSubfolders) SuggestDirExcludeMask();
    // The question's loop ran the messages of the window.
    if (StoreBusy()) return;

    CompareStartTime = NowDateTime();
    TableReady = false;
    ClearComparison();
    TableReady = true;
    DoRun->ScanBusy = true;
    UpdateActions();
    MainStatusBar.SetSimplePanel(true);
    SG2->SetEnabled(false);
    SG1->SetEnabled(false);
    ShowComparisonRows();

    if (BasketMode) {
        // Only pairs whose folders are there now; probing the drives may take a while.
        Basket->CheckAllExist();
        ScanSet->Pairs.AssignExisting(*Basket);
    } else if (FolderExists(left) && FolderExists(right)) {
        ScanSet->Pairs.AddPair(AppendPathDelim(left), AppendPathDelim(right), CompareSubfolders ? 1 : 0);
    }
    for (const std::wstring& pattern : DirPatternList) ScanSet->AddExcludePattern(pattern);
    ScanSet->CompileExcludePatterns();

    UpdateTimeShift();
    ScanSet->Subfolders = CompareSubfolders ? 1 : 0;
    ScanSet->CompareContent = actContentComparison->Checked() ? 1 : 0;
    ScanSet->HourShift = TimeShift;
    ScanSet->DstShift = GetDaylightBias();

    if (ScanSet->PairCount() > 0 && DoRun->StartScan(*ScanSet, Handle(), ScanModeCompare)) {
        TableReady = true;
        SG1->SetCursorRow(1);
        SG2->SetRowCount(2);
        SG2->SetFixedRows(0);
        return;
    }
    // Nothing to compare: no message will come, so the busy state ends here.
    TableReady = true;
    DoRun->ScanBusy = false;
    UpdateActions();
    MainStatusBar.SetSimplePanel(false);
}

void Tform_Main::ShowComparisonRows() {
    // The table and the navigator built again from the current store.
    if (DoRun && DoRun->ScanData) BuildCompareView(*DoRun->ScanData);
    FillCompareTable();
    SG1->Invalidate();
}

// ---------------------------------------------------------------- messages

void Tform_Main::ShowMemoryFailure(DWORD code, const wchar_t* place) {
    const uint64_t peak = DoRun && DoRun->ScanData ? DoRun->ScanData->MemoryPeak : 0;
    ShowMessageBox(Handle(), OutOfMemoryText(code, peak),
                   Lang(TLang::v120_UnableAllocate) + L" " + std::to_wstring(code) + place, MB_OK | MB_ICONWARNING);
}

namespace {

// One refused name as the failure box lists it: its side and kind, where it is, and why.
std::wstring RefusedNameLine(const TRefusedName& r) {
    static const TLang kinds[2][2] = {{TLang::s_RefusedLeftFile, TLang::s_RefusedLeftFolder},
                                      {TLang::s_RefusedRightFile, TLang::s_RefusedRightFolder}};
    std::wstring path = r.Within.empty() ? r.Name : r.Within + L"\\" + r.Name;
    // A name can be tens of thousands of characters long: the box shows its ends.
    constexpr size_t kShown = 160;
    if (path.size() > kShown) path = path.substr(0, kShown / 2) + L"..." + path.substr(path.size() - kShown / 2);
    const TLang kind = kinds[r.Side ? 1 : 0][r.Folder ? 1 : 0];
    return Lang(kind) + L": " + path + L" (" + TrimText(SysErrorText(r.Code)) + L")";
}

}  // namespace

void Tform_Main::ShowScanFailure(DWORD code, const wchar_t* place) {
    const TScanSafeProgress& p = ScanSafeProgress;
    if (code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY) {
        ShowMemoryFailure(code, place);
        return;
    }
    std::wstring text = FormatLang(Lang(TLang::s_ScanFailed), {TrimText(SysErrorText(code))});
    // A step that broke off wrote what it was into the program's error log.
    const std::wstring log = CrashLogPath();
    if (code == ERROR_INTERNAL_ERROR && !log.empty())
        text += L"\r\n\r\n" + Lang(TLang::s_WrittenInLog) + L"\r\n" + log;
    if (p.RefusedCount > 0) {
        text += L"\r\n\r\n" + Lang(TLang::s_RefusedNames);
        constexpr size_t kListed = 10;
        const size_t listed = std::min(p.RefusedNames.size(), kListed);
        for (size_t i = 0; i < listed; ++i) text += L"\r\n" + RefusedNameLine(p.RefusedNames[i]);
        const uint32_t more = p.RefusedCount - static_cast<uint32_t>(listed);
        if (more > 0) text += L"\r\n" + FormatLang(Lang(TLang::s_RefusedMore), {FormatThousands(more)});
    }
    ShowMessageBox(Handle(), text, Lang(TLang::s_ScanFailedCaption) + L" " + std::to_wstring(code) + place,
                   MB_OK | MB_ICONWARNING);
}

void Tform_Main::EndScanJob(bool refresh) {
    const bool aborted = DoRun->ScanData->Aborted != 0;
    // The job's end first: the store is ours again before anything clears or rebuilds it.
    DoRun->ScanFinished();
    if (aborted) {
        TableReady = false;
        ClearComparison();
        TableReady = true;
        SoundPending = false;
    }
    // Also after a failed scan, which never showed a result.
    MainStatusBar.SetSimplePanel(false);
    if (refresh && form_RefreshCompare && form_RefreshCompare->Visible()) form_RefreshCompare->Close();
    // Setting the cursor ends the grid's single-row state: the marks may have changed.
    if (refresh) SG1->SetCursorRow(SG1->CursorRow());
    // The refreshed store's records are new: the table's filter marks them.
    if (refresh) ApplyFileFilter();
    // A comparison that completed showed its rows at its result message, which came first: the
    // table is only filled again now that the store is free. Anything else builds what is left.
    if (!refresh && !aborted && DoRun->ScanData->Completed)
        FillCompareTable();
    else
        ShowComparisonRows();
    UpdateActions();
    // The rebuilt navigator follows the table's cursor row; then the figures.
    if (refresh)
        SyncNavigatorRow();
    else
        UpdateSelectionStatus();
    // After the selection figures, which would overwrite it.
    if (aborted) SetLeftStatusText(Lang(TLang::qstUser_abort));
    // The rows were built at the result message, before any rules changed during the scan.
    ApplyPendingRules();
    PlayDoneSound();
}

void Tform_Main::WMScan(WPARAM code, LPARAM lp) {
    switch (code) {
        case SCAN_PROGRESS:
            SetLeftStatusText(ScanStageText(ScanSafeProgress.Stage, ScanSafeProgress.DirsScanned));
            break;
        case SCAN_FILLGRID:
            // The worker has written its last record: the table's filter marks the new ones,
            // though the job counts as running until its end message.
            UpdateFilterButtonGlyphs();
            if (TableFileFilter) DoRun->ScanData->ApplyFileFilter(*TableFileFilter, 1, 2);
            ShowComparisonRows();
            CompareEndTime = NowDateTime();
            FillLastCompareInfo();
            MainStatusBar.SetSimplePanel(false);
            SoundPending = true;
            break;
        case SCAN_FINISHED:
            EndScanJob(false);
            break;
        case SCAN_FAILED:
            ShowScanFailure(static_cast<DWORD>(lp), L"a");
            break;
        case SCAN_CONTENTSTARTED:
            // The run controller reaches the inner content comparison through the scan's control.
            SetLeftStatusText(Lang(TLang::Status_ScanContent));
            break;
        default:
            break;
    }
}

void Tform_Main::WMRefresh(WPARAM code, LPARAM lp) {
    switch (code) {
        case SCAN_PROGRESS:
            if (form_RefreshCompare) {
                TLabel* labels[] = {&form_RefreshCompare->lblCheckNotification, &form_RefreshCompare->lblUpdateDirectories,
                                    &form_RefreshCompare->lblApplyUpdates, &form_RefreshCompare->lblInit};
                for (size_t i = 0; i < 4; ++i) labels[i]->SetCaption(ScanSafeProgress.RefreshTexts[i]);
            }
            break;
        case SCAN_FINISHED:
            EndScanJob(true);
            break;
        case SCAN_NOTICE:
            // A notice for a scan that has already ended would stay open.
            if (form_RefreshCompare && !form_RefreshCompare->Visible() && DoRun->ScanSlot.Running())
                form_RefreshCompare->ShowModal();
            break;
        case SCAN_FAILED:
            ShowScanFailure(static_cast<DWORD>(lp), L"b");
            break;
        default:
            break;
    }
}

void Tform_Main::WMContent(WPARAM code, LPARAM lp) {
    switch (code) {
        case CONTENT_PROGRESS:
            SetLeftStatusText(ContentSafeProgress.Text);
            break;
        case CONTENT_FINISHED:
            MainStatusBar.SetSimplePanel(false);
            DoRun->ContentFinished();
            // The content results may show other rows: the cursor stays on its file, so that no
            // row that takes its place gets selected.
            DoRun->ScanData->ForgetRememberedRow();
            DoRun->ScanData->RememberRow(SG1->CursorRow() - 1);
            ShowComparisonRows();
            // The content results change marks: the navigator follows the table, the figures are new.
            SyncNavigatorRow();
            UpdateActions();
            break;
        case CONTENT_FAILED: {
            std::wstring systemText;
            ShowErrorBox(static_cast<DWORD>(lp), L"CloseHandle Read: Error " + std::to_wstring(lp), systemText, L"");
            break;
        }
        default:
            break;
    }
}

BOOL(WINAPI* Tform_Main::PlaySoundCall)(LPCWSTR, HMODULE, DWORD) = PlaySoundW;

void Tform_Main::PlayDoneSound() {
    if (!(GeneralCheckContainer & 0x20) || !SoundPending) return;
    if (!PlaySoundCall(L"SYSTEMDEFAULT", nullptr, SND_ASYNC | SND_NOWAIT)) MessageBeep(0xFFFF);
    SoundPending = false;
}

// ---------------------------------------------------------------- commands

void Tform_Main::actCompareExecute() {
    BasketMode = false;
    CompareSubfolders = false;
    StartCompare();
}

void Tform_Main::actSubDirsExecute() {
    BasketMode = false;
    CompareSubfolders = true;
    StartCompare();
}

void Tform_Main::actCompareBasketExecute() {
    BasketMode = true;
    StartCompare();
}

void Tform_Main::actContentComparisonExecute() {
    ContentComparison = !ContentComparison;
    if (ContentComparison)
        ComparisonRules |= 0x20;
    else
        ComparisonRules &= ~0x20;
    actContentComparison->SetChecked(ContentComparison);
    // ---- visibility filter bar: the presets and buttons of the new mode
    UpdateContentActions();
    FillVisibilityFilterMenus(ContentComparison);
    ApplyVisibilityFilter(false);
    if (!DoRun || DoRun->ScanData->lstDir.Count() == 0) return;
    if (ContentComparison) {
        if (!StoreBusy()) DoRun->StartContent(Handle());
        UpdateActions();
    } else if (!StoreBusy()) {
        // The rows of the date mode again, the current row kept and the navigator and the
        // selection's figures with it.
        DoRun->ScanData->RememberRow(SG1->CursorRow() - 1);
        ShowComparisonRows();
        SyncNavigatorRow();
        UpdateActions();
    }
}

void Tform_Main::actDiskPieExecute() { ShowDiskPie(true); }

void Tform_Main::ShowDiskPie(bool fromControl) {
    if (ViewState == vsDiskPie && fromControl) return;
    ViewState = vsDiskPie;
    pnlTreesAndComparisonTable.SetEnabled(false);
    pnlTableToolHolder.Hide();
    UpdateActions();
    if (frmPie) frmPie->Prepare(ActiveTree() ? ActiveTree()->GetSelectedPath() : std::wstring());
    MainStatusBar.SetSimplePanel(true);
    MainStatusBar.SetSimpleText(L"");
    ViewChecks();
    pnlPieHolder.SetAlign(TAlign::alClient);
    pnlPieHolder.Show();
}
