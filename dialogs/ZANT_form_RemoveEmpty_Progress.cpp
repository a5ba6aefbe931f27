/*
 * Takes one removal from its start to its result. DoShow prepares texts and log path and posts a
 * start message to the window itself; StartRun then gives the window handle and the settings to
 * the run controller. Progress and end come back through WndProc as one message with different
 * wParam values, while the counts are read from the controller's RemoveProgress. As long as
 * RemoveSlot is set, an attempt to close leads to the abort question instead.
 */
#include "dialogs/ZANT_form_RemoveEmpty_Progress.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"
#include "engine/ZANT_unit_Messages.h"

#include <algorithm>

TFormRef<Tform_RemoveEmpty_Progress> form_RemoveEmpty_Progress;

namespace {
// Posted to itself when shown: the run starts once the window is up, so its first messages find it.
constexpr WPARAM kStartRun = 100;
}  // namespace

Tform_RemoveEmpty_Progress* CreateForm_RemoveEmpty_Progress() { return CreateDialogOnce(form_RemoveEmpty_Progress); }

// ---------------------------------------------------------------- window

Tform_RemoveEmpty_Progress::Tform_RemoveEmpty_Progress() {
    SetBorderStyle(TBorderStyle::bsDialog);
    ApplyDialogFont(*this);
    for (TLabel* l : {&lblMainFolder, &lblStats, &lblInf_Log, static_cast<TLabel*>(&lblLog)}) {
        l->SetAutoSize(false);
        // Paths can contain an ampersand, which a label would otherwise turn into an underlined
        // letter.
        l->SetShowAccelChar(false);
    }
    lblNotepad.SetShowAccelChar(false);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    // The same button serves for abort and for close: it just asks the window to close, and the
    // close query decides by whether a run is going on.
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    btnCancel.SetDefault(true);
    StyleButton(btnCancel);
    lblLog.OnClick = [this] {
        if (lblLog.Link()) OpenLogWithNotepad();
    };
    lblNotepad.OnClick = [this] { OpenLogWithNotepad(); };
    OnCloseQuery = [this](bool& canClose) { AskAbort(canClose); };
}

TDoRun& Tform_RemoveEmpty_Progress::RunCtl() const { return Run ? *Run : *DoRun; }

// Tests the controller for null, which RunCtl does not, so the state can be asked before there is
// a controller.
bool Tform_RemoveEmpty_Progress::Running() const {
    TDoRun* run = Run ? Run : DoRun;
    return run && run->RemoveSlot.Set();
}

void Tform_RemoveEmpty_Progress::DoShow() {
    ApplyDialogFont(*this);
    // The window can be shown again for a later run, so the latch that lets StartRun work once is
    // released here.
    FStarted = false;
    FAfterSync = Settings && Settings->AfterSync != 0;
    // A run after a synchronisation counts as logged even with StoreLog off. An empty log path
    // below overrules both.
    FStoreLog = Settings && (Settings->StoreLog != 0 || FAfterSync);
    FMainFolder = Settings ? ExpandEnvText(TrimText(Settings->MainFolder)) : std::wstring();
    FLogPath = Settings ? TRemoveJob::From(*Settings, RunCtl().LogFolder).LogPath : std::wstring();
    if (FLogPath.empty()) FStoreLog = false;
    FNotepad = NotepadExists();

    SetCaption(Lang(TLang::v116_EmptyProgressCaption));
    btnCancel.SetCaption(Lang(TLang::v116_btnAbort));
    lblMainFolder.SetCaption(L"");
    lblStats.SetCaption(L"Scanning folders...");
    lblLog.SetLink(false);
    lblLog.SetCaption(L"");
    lblNotepad.SetLink(true);
    lblNotepad.SetCaption(Lang(TLang::v119_OpenNotepad));
    lblNotepad.SetVisible(false);
    lblInf_Log.SetCaption(FStoreLog ? Lang(TLang::v119_LogStored) + L":" : Lang(TLang::v119_LogNotStored));
    // Has to come before the log path is shortened, which needs the final width of lblLog, and
    // after the captions, from which the link and the button are measured.
    Layout();
    FHints.SetHint(lblMainFolder, L"");
    FHints.SetHint(lblLog, L"");
    if (FStoreLog) {
        const std::wstring shown = ShortenPathSmart(FLogPath, TextWidthsIn(lblLog.Font()), lblLog.Width());
        lblLog.SetCaption(shown);
        if (shown != FLogPath) FHints.SetHint(lblLog, FLogPath);
    }
    SetActiveControl(&btnCancel);
    TForm::DoShow();
    PlaceOnMainMonitor(Handle(), 10, 15);
    PostMessageW(Handle(), WM_ZANT_REMOVEDONE, kStartRun, 0);
}

void Tform_RemoveEmpty_Progress::Layout() {
    const TFont& font = lblStats.Font();
    const int line = TextHeightIn(font, L"Ty") + 2;
    const int margin = 12;
    // Wide enough for the log text and the Notepad link side by side, since both share a row.
    const int width = std::max(460, TextWidthIn(font, Lang(TLang::v119_LogStored) + L":  " +
                                                          Lang(TLang::v119_OpenNotepad)) + 4 * margin);
    const int inner = width - 2 * margin;
    int y = margin;
    lblMainFolder.SetBounds(margin, y, inner, line);
    y += line + 6;
    lblStats.SetBounds(margin, y, inner, line);
    y += line + 10;
    bvlUnderline.SetBounds(margin, y, inner, 2);
    y += 10;
    lblInf_Log.SetBounds(margin, y, inner, line);
    const int notepadWidth = TextWidthIn(lblNotepad.Font(), lblNotepad.Caption());
    lblNotepad.SetBounds(width - margin - notepadWidth, y, notepadWidth, line);
    y += line + 2;
    lblLog.SetBounds(margin, y, inner, line);
    y += line + 14;
    const int buttonHeight = ButtonHeightFor(btnCancel.Font());
    // Measured for both captions the button can carry, so changing to Close needs no new layout.
    const int buttonWidth = std::max({75, TextWidthIn(btnCancel.Font(), Lang(TLang::v116_btnAbort)) + 24,
                                      TextWidthIn(btnCancel.Font(), Lang(TLang::v119_btnClose)) + 24});
    btnCancel.SetBounds(0, 0, buttonWidth, buttonHeight);
    pnlButtons.SetBounds((width - buttonWidth) / 2, y, buttonWidth, buttonHeight);
    SetClientSize(width, y + buttonHeight + margin);
}

// FStarted lets one start message per showing begin a run; without settings nothing starts.
void Tform_RemoveEmpty_Progress::StartRun() {
    if (FStarted || !Settings) return;
    FStarted = true;
    if (!RunCtl().StartRemoveEmpty(Handle(), *Settings)) {
        // Another removal holds the controller: this window has nothing to watch.
        RemoveThreadDone(true);
    }
}

// The format is measured with an empty path, and what is left of the bevel's width goes to the
// path. With a bevel of 436 and fixed text of 96 the path gets 340 pixels.
void Tform_RemoveEmpty_Progress::SetPathCaption(TLabel& label, const std::wstring& format, const std::wstring& path) {
    const TFont& font = label.Font();
    const int room = bvlUnderline.Width() - TextWidthIn(font, FormatLang(format, {L""}));
    const std::wstring shown = ShortenPathSmart(path, TextWidthsIn(font), room);
    label.SetCaption(FormatLang(format, {shown}));
    // An empty hint also clears the one an earlier, longer path left on the label.
    FHints.SetHint(label, shown == path ? std::wstring() : path);
}

void Tform_RemoveEmpty_Progress::ShowProgress() {
    const TRemoveEmptyProgress& p = RunCtl().RemoveProgress;
    // The root is measured and shortened again only when it changes; the counts below are
    // rewritten at each call.
    if (!p.Root.empty() && p.Root != FShownRoot) {
        FShownRoot = p.Root;
        SetPathCaption(lblMainFolder, Lang(TLang::v116_ProgressStartFolder), p.Root);
    }
    lblStats.SetCaption(FormatLang(Lang(TLang::v116_ProgressStats),
                                   {FormatThousands(p.Scanned), FormatThousands(p.Found), FormatThousands(p.Removed)}));
}

// Also called by StartRun when no run could be started. The counts are shown once more first, to
// take in what changed since the last progress message.
void Tform_RemoveEmpty_Progress::RemoveThreadDone(bool terminated) {
    TDoRun& run = RunCtl();
    ShowProgress();
    // Comes before any closing, because the close query refuses while RemoveSlot is set.
    run.RemoveEmptyFinished();
    if (FAfterSync) {
        SetModalResult(mrOk);
        return;
    }
    btnCancel.SetCaption(Lang(TLang::v119_btnClose));
    SetPathCaption(lblMainFolder, Lang(terminated ? TLang::v119_Terminated : TLang::v119_Completed), FMainFolder);
    // The path becomes a link only when the log was really written; otherwise the heading gives
    // the system's reason.
    if (FStoreLog && run.RemoveProgress.LogWritten) {
        lblLog.SetLink(true);
        lblNotepad.SetVisible(FNotepad);
    } else if (FStoreLog) {
        lblInf_Log.SetCaption(Lang(TLang::v119_LogNotStored) + L": " + SysErrorText(run.RemoveProgress.LogError));
    }
}

void Tform_RemoveEmpty_Progress::AskAbort(bool& canClose) {
    if (!Running()) return;
    // Stays false even after a Yes: the abort is only a request, and the window waits for the end
    // message to show the result.
    canClose = false;
    TDoRun& run = RunCtl();
    run.PauseRemoveEmpty();
    if (AskOverButton(*this, btnCancel, Lang(TLang::v116_msgAbortRemovingStr), Lang(TLang::v116_msgAbortRemovingCaption)))
        run.AbortRemoveEmpty();
    // A paused worker must run on to see the stop.
    run.ResumeRemoveEmpty();
}

void Tform_RemoveEmpty_Progress::OpenLogWithNotepad() {
    if (!FLogPath.empty()) OpenWithNotepad(Handle(), FLogPath, L"An error");
}

// The start value must differ from the controller's codes, as all arrive under one message number.
// Whatever is neither progress nor start counts as the end.
LRESULT Tform_RemoveEmpty_Progress::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ZANT_REMOVEDONE) {
        if (wp == REMOVE_PROGRESS) ShowProgress();
        else if (wp == kStartRun) StartRun();
        else RemoveThreadDone(wp == REMOVE_TERMINATED);
        return 0;
    }
    return TForm::WndProc(msg, wp, lp);
}
