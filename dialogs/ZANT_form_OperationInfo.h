// The summary shown after a synchronisation, Copy To or delete run: how many files were to be
// copied or deleted, how many succeeded, failed and erred, which logs were written (a click opens
// one in Notepad), and a check box that switches the summary on or off for later runs.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

class TDoRun;

// A label that can look and act like a link: hand cursor, hot-light colour, underlined.
class TLinkLabel : public TLabel {
public:
    explicit TLinkLabel(TControl* parent) : TLabel(parent) {}
    bool Link() const { return FLink; }
    void SetLink(bool value);

protected:
    HCURSOR Cursor() const override;

private:
    bool FLink = false;
};

// "none" for no files, else "<count> [<bytes> bytes]".
std::wstring CountAndBytesText(int64_t count, int64_t bytes);

class Tform_OperationInfo : public TForm {
public:
    Tform_OperationInfo();

    // The run controller whose last run is shown; null: DoRun.
    TDoRun* Run = nullptr;

    // Opens a log file in the Windows folder's Notepad, when there is one.
    void OpenInNotepad(const std::wstring& file);
    bool NotepadAvailable() const { return FNotepad; }
    void LoadTexts();

    TPanel pnlCopy{this};
    TLabel lblInf_CopyToDo{&pnlCopy}, lbl_CopyToDo{&pnlCopy};
    TLabel lblInf_CopySuccess{&pnlCopy}, lbl_CopySuccess{&pnlCopy};
    TLabel lblInf_CopyFailed{&pnlCopy}, lbl_CopyFailed{&pnlCopy};
    TLabel lblInf_CopyErrors{&pnlCopy}, lbl_CopyErrors{&pnlCopy};
    TPanel pnlDelete{this};
    TLabel lblInf_DeleteToDo{&pnlDelete}, lbl_DeleteToDo{&pnlDelete};
    TLabel lblInf_DelSuccess{&pnlDelete}, lbl_DelSuccess{&pnlDelete};
    TLabel lblInf_DelFailed{&pnlDelete}, lbl_DelFailed{&pnlDelete};
    TLabel lblInf_DelErrors{&pnlDelete}, lbl_DelErrors{&pnlDelete};
    // Shown when the plan left files out: the trees are not in step although nothing failed.
    TPanel pnlHeldBack{this};
    TLabel lbl_HeldBack{&pnlHeldBack};
    TBevel bvlDivider{this};
    TPanel pnlFullLog{this};
    TLabel lblInfo_FullLog{&pnlFullLog};
    TLinkLabel lblPath_FullLog{&pnlFullLog};
    TPanel pnlErrLog{this};
    TLabel lblInfo_ErrLog{&pnlErrLog};
    TLinkLabel lblPath_ErrLog{&pnlErrLog};
    TBevel bvlBottom{this};
    TPanel pnlBottom{this};
    TCheckBox chkOperationInfo{&pnlBottom};
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnClose{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    TDoRun& RunCtl() const;
    void Layout();
    void CentreButtons();
    bool FNotepad = false;
};

extern TFormRef<Tform_OperationInfo> form_OperationInfo;
Tform_OperationInfo* CreateForm_OperationInfo();
