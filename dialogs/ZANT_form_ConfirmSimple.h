// The program's own message box: a caption, a message of one or more lines, a question or
// warning icon, up to three buttons chosen by flags and an optional "never ask again" box.
//
//   form_ConfirmSimple->Setup(cfOk | cfCancel, ciQuestion, caption, message, -1);
//   int r = form_ConfirmSimple->ShowModal();   // mrOk / mrCancel, or mrYes / mrNo when the
//                                              // never-ask box was ticked
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

enum TConfirmFlag : uint32_t {
    cfOk = 0x01, cfCancel = 0x02, cfHelp = 0x04, cfYes = 0x08, cfNo = 0x10, cfNeverAsk = 0x20
};
enum TConfirmIcon : int32_t { ciQuestion = 1, ciWarning = 2 };

class Tform_ConfirmSimple : public TForm {
public:
    Tform_ConfirmSimple();

    void Setup(uint32_t flags, int32_t iconKind, const std::wstring& caption, const std::wstring& message,
               int32_t helpContext);
    // The language texts that do not depend on a showing.
    void LoadTexts();

    TImage TheConfirmIcon{this};
    TLabel lblInfo{this};
    TCheckBox chkNeverAskMe{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
    void PlayShowSound() const;
    uint32_t FFlags = cfOk;
    int32_t FIconKind = ciQuestion;
    std::wstring FCaption, FMessage;
    int32_t FHelpContext = -1;
    HICON FQuestionIcon, FWarningIcon;
};

extern TFormRef<Tform_ConfirmSimple> form_ConfirmSimple;
// Made once at start, in its place of the program's creation order.
Tform_ConfirmSimple* CreateForm_ConfirmSimple();
