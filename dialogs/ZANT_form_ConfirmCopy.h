// The question a running operation or attribute change puts to the user for one file: confirm an
// overwrite, confirm overwriting or deleting a protected file, or choose what to do after an
// error. The main window copies the worker's question cells into the inputs, shows the dialog
// modally and hands the modal result back to the worker as the answer.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <array>
#include <cstdint>
#include <string>

class Tform_ConfirmCopy : public TForm {
public:
    Tform_ConfirmCopy();

    // Inputs, set before each showing.
    int32_t QuestionKind = 1;  // 1 overwrite, 2 protected file, 3 to 5 error classes
    int32_t ErrorCode = 0;     // the failing step's error kind, for the note of an error question
    std::wstring TargetFile, TargetDetails, SourceFile, SourceDetails;
    bool ForDelete = false;    // the protected-file question asks about a delete; cleared by the layout

    // Gives the button its caption, its modal result and its Esc role, and shows it; any kind
    // outside the table changes nothing. Only the Abort and Cancel kinds answer Esc.
    void SetButtonKind(TBKMBtnEx& button, int kind);

    TLabel lblErrorNote{this};
    TLabel lblInformation{this};
    TLabel lblSample{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnL1{&pnlButtons}, btnM1{&pnlButtons}, btnR1{&pnlButtons};
    TBKMBtnEx btnL2{&pnlButtons}, btnM2{&pnlButtons}, btnR2{&pnlButtons};
    TBKMBtnEx btnL3{&pnlButtons}, btnM3{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
    std::array<TBKMBtnEx*, 8> Buttons() { return {&btnL1, &btnM1, &btnR1, &btnL2, &btnM2, &btnR2, &btnL3, &btnM3}; }
    HICON FQuestionIcon, FWarningIcon;
};

// The note an error question shows for the failing step; empty when the step has none or does
// not belong to the question class.
std::wstring ErrorNoteText(int32_t questionKind, int32_t errorKind);

extern TFormRef<Tform_ConfirmCopy> form_ConfirmCopy;
Tform_ConfirmCopy* CreateForm_ConfirmCopy();
