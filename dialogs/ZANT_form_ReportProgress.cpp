/*
 * Runs one comparison report behind a modal window that goes from a starting text through line
 * counts to an outcome. Prepare stores the job and resets the window; showing it posts a start
 * message, and StartReport then hands the job to the run controller. The controller's messages
 * arrive in WndProc, and its ReportProgress supplies the figures and the phase that choose the
 * window's state. Prepare must come before each showing, because flags left from a finished run
 * would keep the next report from starting.
 */
#include "dialogs/ZANT_form_ReportProgress.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_Messages.h"
#include "ui/ZUI_Dialogs.h"

#include <algorithm>

TFormRef<Tform_ReportProgress> form_ReportProgress;
uint8_t ReportProgressShown = 0;

Tform_ReportProgress* CreateForm_ReportProgress() { return CreateDialogOnce(form_ReportProgress); }

namespace {

// Posted to itself when shown: the writer starts once the window is up, so its messages find it.
constexpr WPARAM kStartReport = 100;
constexpr int kMargin = 12;
constexpr int kWidth = 460;

// DT_CALCRECT draws nothing and only lets the rectangle grow to the height of the wrapped text, so
// the screen's device context is enough. Returns 0 when there is no context.
int WrappedHeight(const TFont& font, const std::wstring& text, int width) {
    RECT r{0, 0, width, 0};
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, font.Handle());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.bottom - r.top;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Keeps the separator at the end: C:\Out\a.html gives C:\Out\, and C:a.html gives C:. A bare name
// gives an empty text.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\:");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring Grouped(int32_t value) {
    wchar_t sep[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8) <= 0) sep[0] = L',';
    return FormatInt64Sep(value, sep);
}

}  // namespace

// From 10,000 lines on, the share is taken against a hundredth of the total; below that the stored
// count is multiplied first, in 64 bits. So 6,000 of 12,345 is 6000 / 123 = 48, and 50 of 200 is
// 5000 / 200 = 25. With fewer than 100 lines the hundredth would be zero and could not divide. A
// total of zero or less counts as 1.
int32_t ReportPercent(int32_t stored, int32_t toStore) {
    const int32_t hundredth = toStore / 100;
    const int64_t p = hundredth >= 100 ? stored / hundredth : int64_t{stored} * 100 / (toStore <= 0 ? 1 : toStore);
    // The lines of the header and the end are counted as stored besides the rows.
    return static_cast<int32_t>(std::clamp<int64_t>(p, 0, 100));
}

// If the last dot or backslash is a backslash, the dot belongs to a folder or is absent, and the
// file has no extension.
bool RunsAsProgram(const std::wstring& path) {
    const size_t dot = path.find_last_of(L".\\");
    if (dot == std::wstring::npos || path[dot] != L'.') return false;
    // The semicolons on both sides make the search match whole entries: .JS is looked up as ;.JS;
    // and so is not found inside .JSE.
    const std::wstring ext = UpperCopy(path.substr(dot)) + L";";
    std::wstring known = L".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC;.LNK;.PIF;.SCR;.HTA;.CPL;.MSI;"
                         L".MSP;.PS1;.REG;.URL;.INF;.APPREF-MS;";
    wchar_t env[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"PATHEXT", env, 1024);
    // A result of 1024 or more is the size needed, not a length, so a PATHEXT that does not fit is
    // left out and the fixed list decides alone.
    if (n > 0 && n < 1024) known += UpperCopy(env) + L";";
    return (L";" + known).find(L";" + ext) != std::wstring::npos;
}

// ---------------------------------------------------------------- window

Tform_ReportProgress::Tform_ReportProgress() {
    SetBorderStyle(TBorderStyle::bsSingle);
    ApplyDialogFont(*this);
    lblStatus.SetWordWrap(true);
    for (TLabel* l : {&lblStatus, &lblFile}) {
        l->SetAutoSize(false);
        l->SetShowAccelChar(false);
    }
    for (TLinkLabel* l : {&lblOpen, &lblNotepad, &lblBrowse}) {
        l->SetShowAccelChar(false);
        l->SetLink(true);
    }
    bvlA.SetShape(TBevelShape::bsTopLine);
    bvlB.SetShape(TBevelShape::bsTopLine);
    prgFiles.SetMin(0);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnCancel.SetDefault(true);
    StyleButton(btnCancel);
    // The links read FJob when clicked, so handlers set once serve the job that Prepare stored
    // last. The quotes keep a path with spaces one argument.
    lblNotepad.OnClick = [this] {
        OpenLink(L"open", WindowsFolderPath() + L"notepad.exe", Quoted(ExpandEnvText(FJob.ReportPath)), L"");
    };
    lblOpen.OnClick = [this] {
        const std::wstring path = ExpandEnvText(FJob.ReportPath);
        OpenLink(L"open", path, L"", FolderOf(path));
    };
    lblBrowse.OnClick = [this] {
        const std::wstring folder = FolderOf(ExpandEnvText(FJob.ReportPath));
        OpenLink(L"explore", folder, L"", folder);
    };
    OnCloseQuery = [this](bool& canClose) { AskClose(canClose); };
}

TDoRun& Tform_ReportProgress::RunCtl() const { return Run ? *Run : *DoRun; }

void Tform_ReportProgress::Prepare(TReportJob job) {
    FJob = std::move(job);
    FState = 3;  // so that the next state takes effect
    FStarted = FAbortAsked = FMayClose = FDone = false;
    FHints.SetHint(lblFile, L"");
    ApplyDialogFont(*this);
    lblInf_LinesToStore.SetCaption(Lang(TLang::v200_msgReportStore));
    lblInf_StoredFiles.SetCaption(Lang(TLang::v200_msgReportStoring));
    lblInf_FilesProgress.SetCaption(L"Storing lines progress:");
    lblInf_TimeElapsed.SetCaption(L"Time elapsed:");
    for (TLabel* l : {&lbl_LinesToStore, &lbl_StoredLines, &lbl_FilesProgress, &lbl_TimeElapsed}) l->SetCaption(L"");
    prgFiles.SetPosition(0);
    lblStatus.SetCaption(L"");
    lblFile.SetCaption(L"");
    lblNotepad.SetCaption(Lang(TLang::v200_OpenNotepad));
    lblOpen.SetCaption(Lang(TLang::v200_OpenAssociated));
    lblBrowse.SetCaption(Lang(TLang::v200_BrowseToFile));
    // Follows the captions, since the layout measures them for the width of the left column.
    LayoutProgress();
    SetState(0);
}

void Tform_ReportProgress::LayoutProgress() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), row = line + 6;
    int info = 0;
    for (TLabel* l : {&lblInf_LinesToStore, &lblInf_StoredFiles, &lblInf_FilesProgress, &lblInf_TimeElapsed})
        info = std::max(info, TextWidthIn(font, l->Caption()));
    const int inner = kWidth - 2 * kMargin;
    int y = kMargin;
    bvlA.SetBounds(kMargin, y, inner, 2);
    y += 10;
    TLabel* pairs[4][2] = {{&lblInf_LinesToStore, &lbl_LinesToStore},
                           {&lblInf_StoredFiles, &lbl_StoredLines},
                           {&lblInf_FilesProgress, &lbl_FilesProgress},
                           {&lblInf_TimeElapsed, &lbl_TimeElapsed}};
    for (auto& p : pairs) {
        p[0]->SetBounds(kMargin + 10, y, info, line);
        p[1]->SetAutoSize(false);
        // The 32 is made of 10 before the caption, 12 between the columns and 10 at the right.
        // With inner 436 and captions 120 wide, the values start at 154, are 284 wide and end at
        // 438, 10 short of the bevel's end.
        p[1]->SetBounds(kMargin + 10 + info + 12, y, inner - info - 32, line);
        y += row;
    }
    y += 6;
    prgFiles.SetBounds(kMargin, y, inner, line + 6);
    y += line + 6 + 12;
    bvlB.SetBounds(kMargin, y, inner, 2);
    const int bh = ButtonHeightFor(btnCancel.Font());
    // Wide enough for both captions, since SetState swaps one for the other without laying the
    // button out again.
    const int bw = std::max(ButtonWidthFor(btnCancel.Font(), Lang(TLang::v116_btnAbort)),
                            ButtonWidthFor(btnCancel.Font(), Lang(TLang::v119_btnClose)));
    btnCancel.SetBounds((kWidth - bw) / 2, y + bh / 2, bw, bh);
    SetClientSize(kWidth, btnCancel.Top() + bh + bh / 2);
}

// To be called again whenever the status text changes, because its height depends on how the text
// wraps; one line is the least.
void Tform_ReportProgress::PlaceStatus() {
    const int line = TextHeightIn(lblOpen.Font(), L"Ty");
    const int width = kWidth - 2 * kMargin;
    lblStatus.SetBounds(kMargin, line, width, std::max(line, WrappedHeight(lblStatus.Font(), lblStatus.Caption(), width)));
}

// Shows the controls of one state and hides the rest. A repeated state returns at once, so
// ReportProgress can ask for state 1 with each message without touching the controls again.
void Tform_ReportProgress::SetState(int state) {
    if (state == FState) return;
    FState = state;
    for (TLabel* l : {static_cast<TLabel*>(&lblOpen), static_cast<TLabel*>(&lblNotepad), static_cast<TLabel*>(&lblBrowse)})
        l->SetVisible(state == 3);
    lblStatus.SetVisible(state != 1);
    lblFile.SetVisible(state == 2 || state == 3);
    PlaceStatus();
    for (TControl* c : std::initializer_list<TControl*>{&lblInf_LinesToStore, &lbl_LinesToStore, &lblInf_StoredFiles,
                                                        &lbl_StoredLines, &lblInf_FilesProgress, &lbl_FilesProgress,
                                                        &lblInf_TimeElapsed, &lbl_TimeElapsed, &bvlA, &bvlB, &prgFiles})
        c->SetVisible(state == 1);
    if (state >= 2) {
        btnCancel.SetCaption(Lang(TLang::v119_btnClose));
    } else {
        // The window is reused, so the red or green of an earlier outcome has to be taken back.
        lblStatus.Font().SetColor(clWindowText);
        btnCancel.SetCaption(Lang(TLang::v116_btnAbort));
        SetCaption(Lang(TLang::v200_ReportStoring));
    }
}

void Tform_ReportProgress::DoShow() {
    ApplyDialogFont(*this);
    if (DialogEnv.ActionIcon) SetWindowIcon(*this, DialogEnv.ActionIcon(L"actComparisonReport"));
    ReportProgressShown = 1;
    SetActiveControl(&btnCancel);
    TForm::DoShow();
    PlaceOnMainMonitor(Handle(), 10, 14);
    PostMessageW(Handle(), WM_ZANT_REPORTDONE, kStartReport, 0);
}

// Starts the writer once per Prepare; FStarted turns away a second start message. A refusal is
// shown as a failed report with cells filled in here, because the controller's own may belong to
// another report. ShowOutcome then also sets the flags that let the window close, without waiting
// for a done message.
void Tform_ReportProgress::StartReport() {
    if (FStarted) return;
    FStarted = true;
    if (!RunCtl().StartReport(Handle(), FJob, Settings)) {
        // Another report, or a job that changes the store, holds the controller.
        FStarted = false;
        TReportSafeProgress refused;
        refused.Phase = rpFailed;
        refused.LinesToStore = 1;
        refused.ErrorCode = ERROR_BUSY;
        ShowOutcome(refused);
    }
}

void Tform_ReportProgress::ReportProgress() {
    // A progress message that comes after the outcome is dropped, or it would bring the progress
    // controls back.
    if (FDone) return;
    const TReportSafeProgress& p = RunCtl().ReportProgress;
    if (p.Phase == rpFilter || p.Phase == rpRows) {
        lblStatus.SetCaption(Lang(p.Phase == rpFilter ? TLang::v200_ReportPreparing : TLang::v200_ReportPrepare));
        PlaceStatus();
        return;
    }
    SetState(1);
    prgFiles.SetMax(p.LinesToStore);
    lbl_LinesToStore.SetCaption(Grouped(p.LinesToStore));
    lbl_StoredLines.SetCaption(Grouped(p.StoredLines));
    const int32_t percent = ReportPercent(p.StoredLines, p.LinesToStore);
    lbl_FilesProgress.SetCaption(std::to_wstring(percent) + L" %");
    prgFiles.SetPosition(p.StoredLines);
    lbl_TimeElapsed.SetCaption(FormatDuration(DurationMinutes | DurationSeconds, p.NowTime - p.StartTime));
    if (!Showing() || !IsApplicationActive())
        SetApplicationTitleText(L"Report " + std::to_wstring(percent) + L" %");
}

void Tform_ReportProgress::ReportDone() {
    RunCtl().ReportFinished();
    ShowOutcome(RunCtl().ReportProgress);
}

// Treats any phase other than aborted or failed as saved, so it must run only when the report is
// over or was refused. The texts come first, then the state, then the positions, because the
// heights depend on the wrapped texts. A saved report shows the lines stored, the other outcomes
// the lines planned.
void Tform_ReportProgress::ShowOutcome(const TReportSafeProgress& p) {
    const std::wstring& path = FJob.ReportPath;
    const int room = ClientWidth() - 3 * kMargin;
    const std::wstring fitted = ShortenPath(path, TextWidthsIn(lblFile.Font()), room);
    FHints.SetHint(lblFile, fitted == path ? std::wstring() : path);
    const std::wstring format = (FJob.HeaderBits & rhCsv) ? L"CSV" : L"HTML";
    if (p.Phase == rpAborted) {
        SetCaption(Lang(TLang::v200_ReportAborted));
        lblStatus.Font().SetColor(clRed);
        lblStatus.SetCaption(L"Saving the UTF8 encoded report with " + Grouped(p.LinesToStore) +
                             L" lines was aborted. Report did not saved to the " + format + L" file:");
        lblFile.SetCaption(Quoted(path));
        SetState(2);
    } else if (p.Phase == rpFailed) {
        SetCaption(L"Failed to save report");
        lblStatus.Font().SetColor(clRed);
        lblStatus.SetCaption(L"The UTF8 encoded report with " + Grouped(p.LinesToStore) +
                             L" lines is failed to save to the " + format + L" file (" +
                             std::to_wstring(p.ErrorCode) + L"):");
        lblFile.SetCaption(Quoted(path));
        SetState(2);
    } else {
        SetCaption(Lang(TLang::v200_ReportSuccess));
        lblStatus.Font().SetColor(clGreen);
        lblStatus.SetCaption(L"The UTF8 encoded report with " + Grouped(p.StoredLines) +
                             L" lines was successfully saved to the " + format + L" file:");
        lblFile.SetCaption(Quoted(fitted) + L"\r\n\r\n" + Lang(TLang::v200_ReportAction));
        SetState(3);
        // A report named like a program is not started from here.
        lblOpen.SetVisible(!RunsAsProgram(path));
    }
    PlaceStatus();
    const int width = kWidth - 2 * kMargin;
    const int fileHeight = WrappedHeight(lblFile.Font(), lblFile.Caption(), width);
    lblFile.SetBounds(kMargin, lblStatus.Top() + lblStatus.Height(), width, fileHeight);
    const int bh = btnCancel.Height();
    int y = lblFile.Top() + fileHeight;
    if (FState == 3) {
        for (TLabel* l : {static_cast<TLabel*>(&lblOpen), static_cast<TLabel*>(&lblNotepad),
                          static_cast<TLabel*>(&lblBrowse)}) {
            // The gap above the links is added even when the first one is hidden; a hidden link
            // takes no row of its own.
            if (l == &lblOpen) y += l->Height() / 2;
            if (!l->Visible()) continue;
            l->SetBounds(kMargin, y, TextWidthIn(l->Font(), l->Caption()) + 2, l->Height());
            y += l->Height();
        }
        btnCancel.SetTop(y + bh / 2);
    } else {
        btnCancel.SetTop(lblFile.Top() + bh + fileHeight);
    }
    SetClientSize(kWidth, btnCancel.Top() + bh + bh / 2);
    FMayClose = FDone = true;
}

// Until the report is over, an attempt to close pauses the writer and asks. A yes only requests
// the stop: the window stays until the done message has brought the outcome and set FMayClose, and
// further attempts meanwhile ask nothing. After a no, the next attempt asks again.
void Tform_ReportProgress::AskClose(bool& canClose) {
    if (!FDone && !FAbortAsked) {
        TDoRun& run = RunCtl();
        run.PauseReport();
        if (AskOverButton(*this, btnCancel, Lang(TLang::v200_msgAbortReport), Lang(TLang::v200_msgAbortReportCaption))) {
            FAbortAsked = true;
            run.AbortReport();
        }
        // A paused writer must run on to see the stop, or to go on.
        run.ResumeReport();
    }
    ReportProgressShown = FMayClose ? 0 : 1;
    canClose = FMayClose;
}

void Tform_ReportProgress::OpenLink(const std::wstring& verb, const std::wstring& file, const std::wstring& params,
                                    const std::wstring& folder) {
    const unsigned result = CallShellExecute(Handle(), verb, file, params, folder, SW_SHOWDEFAULT);
    // ShellExecute reports success with a value above 32; the others are error codes.
    if (result <= 32)
        ShowMessageBox(Handle(), ShellExecuteErrorText(result) + L"\r\n\r\n" + ExpandEnvText(FJob.ReportPath), L"",
                       MB_OK);
}

// The done message serves two ends: with kStartReport in wp it is the window's own start signal,
// with another value it ends the report. Once an outcome is shown, a further end is ignored.
LRESULT Tform_ReportProgress::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ZANT_REPORTPROGRESS) {
        ReportProgress();
        return 0;
    }
    if (msg == WM_ZANT_REPORTDONE) {
        if (wp == kStartReport) StartReport();
        else if (!FDone) ReportDone();
        return 0;
    }
    return TForm::WndProc(msg, wp, lp);
}
