// The borderless notice shown while a refresh scan updates the comparison: four step texts that
// the main window writes at each progress message, and a Cancel button (or Esc) that pauses the
// scan, asks whether to stop it, and resumes it either way.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

class TDoRun;

class Tform_RefreshCompare : public TForm {
public:
    Tform_RefreshCompare();

    // The run controller of the refresh scan; null: DoRun.
    TDoRun* Run = nullptr;

    void LoadTexts();
    // Esc or Cancel: nothing unless a scan runs; else pause, ask, stop on Yes, resume.
    void AskStop();

    TPanel pnlProgress{this};
    TLabel lblCheckNotification{&pnlProgress};
    TLabel lblUpdateDirectories{&pnlProgress};
    TLabel lblApplyUpdates{&pnlProgress};
    TLabel lblInit{&pnlProgress};
    TBKMBtnEx btnCancel{&pnlProgress};

protected:
    void DoShow() override;

private:
    TDoRun& RunCtl() const;
    void Layout();
};

extern TFormRef<Tform_RefreshCompare> form_RefreshCompare;
Tform_RefreshCompare* CreateForm_RefreshCompare();
