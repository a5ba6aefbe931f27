// The modal window in which a comparison report is written: the phase, the lines stored, the
// time it takes, an abort question that pauses the writer while it is asked, and at the end the
// outcome with links that open the report. It closes only after the writer has ended.
//
//   form_ReportProgress->Prepare(job);   // the job of the settings just confirmed
//   form_ReportProgress->ShowModal();
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_form_OperationInfo.h"  // TLinkLabel
#include "dialogs/ZANT_unit_PathHints.h"
#include "engine/ZANT_unit_Report.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

class TDoRun;

// The progress window is open (set from its showing until it may close).
extern uint8_t ReportProgressShown;

// The share of stored lines in whole percent (at most 100), as the window shows it.
int32_t ReportPercent(int32_t storedLines, int32_t linesToStore);
// Whether the shell would run the file as a program (by its extension), rather than open it.
bool RunsAsProgram(const std::wstring& path);

class Tform_ReportProgress : public TForm {
public:
    Tform_ReportProgress();

    // The run controller that runs the report; null: DoRun.
    TDoRun* Run = nullptr;
    // Receives the run's Aborted flag; may be null.
    TReportSet* Settings = nullptr;

    // Before each showing: the job to run and the window back at its start.
    void Prepare(TReportJob job);
    // 0 starting, 1 progress, 2 failed or aborted, 3 saved.
    int State() const { return FState; }
    bool Done() const { return FDone; }
    const std::wstring& ReportPath() const { return FJob.ReportPath; }
    // The full path over the file label when it had to be shortened; empty otherwise.
    std::wstring FileHint() const { return FHints.HintOf(lblFile); }

    TLabel lblStatus{this};
    TLabel lblFile{this};
    TLinkLabel lblOpen{this};
    TLinkLabel lblNotepad{this};
    TLinkLabel lblBrowse{this};
    TBevel bvlA{this};
    TLabel lblInf_LinesToStore{this}, lbl_LinesToStore{this};
    TLabel lblInf_StoredFiles{this}, lbl_StoredLines{this};
    TLabel lblInf_FilesProgress{this}, lbl_FilesProgress{this};
    TLabel lblInf_TimeElapsed{this}, lbl_TimeElapsed{this};
    TProgressBar prgFiles{this};
    TBevel bvlB{this};
    TBKMBtnEx btnCancel{this};

protected:
    void DoShow() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TDoRun& RunCtl() const;
    void LayoutProgress();
    void SetState(int state);
    void PlaceStatus();
    void StartReport();
    void ReportProgress();
    void ReportDone();
    void ShowOutcome(const TReportSafeProgress& cells);
    void AskClose(bool& canClose);
    void OpenLink(const std::wstring& verb, const std::wstring& file, const std::wstring& params,
                  const std::wstring& folder);

    TReportJob FJob;
    TPathHints FHints;
    int FState = 3;
    bool FStarted = false;
    bool FAbortAsked = false;
    bool FMayClose = false;
    bool FDone = false;
};

extern TFormRef<Tform_ReportProgress> form_ReportProgress;
// Made once at start, in its place of the program's creation order.
Tform_ReportProgress* CreateForm_ReportProgress();
