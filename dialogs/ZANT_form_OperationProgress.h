// The modal window shown while a synchronisation, Copy To, delete or attribute change works in the
// background: a copy panel and a delete panel with bars and counts read from the run controller's
// progress cells, the progress in the application title while it is hidden or inactive, and an
// abort question that pauses the run while it is asked. Only the main window closes it: it sets
// MayClose and closes it when the run's end message arrives.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

class TDoRun;

// Run kinds of the window.
enum TProgressKind : int32_t { pkSync = 1, pkCopyTo = 2, pkDelete = 3, pkChangeAttr = 4 };

// Percent of a bar: position / (maximum / 100) for large maxima, else position * 100 / maximum,
// a maximum of 0 or less counting as 1.
int64_t BarPercent(int64_t position, int64_t maximum);
// "none" for no files, else "<count> [<KB> Kb]".
std::wstring CountAndKbText(int32_t count, int64_t bytes);

class Tform_OperationProgress : public TForm {
public:
    Tform_OperationProgress();

    // The run controller whose cells are read and whose run is paused and aborted; null: DoRun.
    TDoRun* Run = nullptr;

    bool MayClose = true;
    bool UserAborted = false;

    // Sets the window up for a run; called after the run was started, before ShowModal.
    void Prepare(int32_t kind);
    void CopyThreadHandler(WPARAM wp, LPARAM lp);
    void AttrThreadHandler(WPARAM wp, LPARAM lp);
    void UpdateCopyPanel();
    void UpdateDeletePanel();
    void UpdateAttrPanel();
    // The language texts that do not depend on the run kind.
    void LoadTexts();

    int32_t Kind() const { return FKind; }
    bool HasCopies() const { return FHasCopies; }
    bool HasDeletes() const { return FHasDeletes; }
    int SizeShift() const { return FSizeShift; }
    // Hidden by a minimise while the run works (the modal loop goes on).
    bool HiddenByMinimize() const { return HandleAllocated() && !IsWindowVisible(FHandle); }

    TPanel pnlButtons{this};
    TBKMBtnEx btnCancel{&pnlButtons};
    TPanel pnlAllControls{this};
    TPanel pnlCopyControls{&pnlAllControls};
    TBevel bvlDelete{&pnlAllControls};
    TPanel pnlDeleteControls{&pnlAllControls};

    TLabel lblInf_Copy{&pnlCopyControls};
    TLabel lblInf_CopyFrom{&pnlCopyControls}, lblCopyFrom{&pnlCopyControls};
    TLabel lblInf_CopyTo{&pnlCopyControls}, lblCopyTo{&pnlCopyControls};
    TLabel lblInf_FileProgress{&pnlCopyControls};
    TProgressBar prgCurrent{&pnlCopyControls};
    TLabel lblFileProgress{&pnlCopyControls};
    TLabel lblInf_FilesProgress{&pnlCopyControls};
    TProgressBar prgFiles{&pnlCopyControls};
    TLabel lbl_FilesProgress{&pnlCopyControls};
    TLabel lblInf_SizeProgress{&pnlCopyControls};
    TProgressBar prgSize{&pnlCopyControls};
    TLabel lbl_SizeProgress{&pnlCopyControls};
    TLabel lblInf_FilesToCopy{&pnlCopyControls}, lbl_FilesToCopy{&pnlCopyControls};
    TLabel lblInf_ProcessedFiles{&pnlCopyControls}, lbl_ProcessedFiles{&pnlCopyControls};
    TLabel lblInf_CopyErrors{&pnlCopyControls}, lbl_CopyErrors{&pnlCopyControls};

    TLabel lblInf_Delete{&pnlDeleteControls};
    TLabel lblInf_DeleteFile{&pnlDeleteControls}, lblDeleteFile{&pnlDeleteControls};
    TLabel lblInf_DeleteProgress{&pnlDeleteControls};
    TProgressBar prgDelete{&pnlDeleteControls};
    TLabel lblDeleteProgress{&pnlDeleteControls};
    TLabel lblInf_ToDelete{&pnlDeleteControls}, lblToDelete{&pnlDeleteControls};
    TLabel lblInf_DeleteProcessed{&pnlDeleteControls}, lblDeleteProcessed{&pnlDeleteControls};
    TLabel lblInf_DeleteErrors{&pnlDeleteControls}, lblDeleteFailed{&pnlDeleteControls};

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TDoRun& RunCtl() const;
    void Layout();
    // The current file, the bar and its percent, for deletes and attribute changes alike.
    void UpdateDeleteBar();
    bool TitleWanted();
    // WM_SYSCOMMAND; true when handled here.
    bool WMHookMin(WPARAM command);
    void AskAbort(bool& canClose);

    int32_t FKind = pkSync;
    TSyncPlanTotals FTotals;
    bool FHasCopies = false, FHasDeletes = false;
    int FSizeShift = 0;
    std::wstring FAbortText, FAbortCaption;
    bool FPreparing = false;
    bool FHidingSelf = false;
};

extern TFormRef<Tform_OperationProgress> form_OperationProgress;
Tform_OperationProgress* CreateForm_OperationProgress();
