// The modal window that runs and watches a removal of empty folders: the root being cleaned, the
// counts, where the log goes, and an abort question that pauses the run while it is asked. A run
// after a synchronisation closes the window by itself; a standalone one leaves it open with a
// Close button and the log as a link.
//
//   form_RemoveEmpty_Progress->Settings = RemoveEmpty.get();   // its HasQueued is cleared
//   form_RemoveEmpty_Progress->ShowModal();
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_form_OperationInfo.h"  // TLinkLabel
#include "dialogs/ZANT_unit_PathHints.h"
#include "engine/ZANT_class_RemoveEmpty.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>

class TDoRun;

class Tform_RemoveEmpty_Progress : public TForm {
public:
    Tform_RemoveEmpty_Progress();

    // The run controller that runs the removal; null: DoRun.
    TDoRun* Run = nullptr;
    // The settings the run is made from; must be set before the window is shown.
    TRemoveEmpty* Settings = nullptr;

    // Whether the removal still runs.
    bool Running() const;
    // Whether the log may be opened with Notepad (notepad.exe is in the Windows folder).
    bool NotepadAvailable() const { return FNotepad; }
    // The log file of the run.
    const std::wstring& LogPath() const { return FLogPath; }
    // The full path shown over a label that had to shorten it; empty when it fits.
    std::wstring PathHint(const TLabel& label) const { return FHints.HintOf(label); }

    TLabel lblMainFolder{this};
    TLabel lblStats{this};
    TLabel lblInf_Log{this};
    TLinkLabel lblLog{this};
    TLinkLabel lblNotepad{this};
    TBevel bvlUnderline{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnCancel{&pnlButtons};

protected:
    void DoShow() override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TDoRun& RunCtl() const;
    void Layout();
    void StartRun();
    void ShowProgress();
    void RemoveThreadDone(bool terminated);
    void AskAbort(bool& canClose);
    void OpenLogWithNotepad();
    // "text: path" in the bevel's width, the path shortened to fit, with the full path as hint.
    void SetPathCaption(TLabel& label, const std::wstring& format, const std::wstring& path);

    TPathHints FHints;
    bool FNotepad = false;
    bool FAfterSync = false;
    bool FStoreLog = false;
    bool FStarted = false;
    std::wstring FMainFolder;  // expanded
    std::wstring FLogPath;
    std::wstring FShownRoot;
};

extern TFormRef<Tform_RemoveEmpty_Progress> form_RemoveEmpty_Progress;
// Made once at start, in its place of the program's creation order.
Tform_RemoveEmpty_Progress* CreateForm_RemoveEmpty_Progress();
