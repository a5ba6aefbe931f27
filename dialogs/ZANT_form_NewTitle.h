// Asks for a new title of a favourite: the prompt and the old title come in, the edited text is
// read from txtTitle after mrOk. Any text but one of blanks only is taken as it is: OK waits
// for a title.
//
//   form_NewTitle->Prompt = ...; form_NewTitle->InitialTitle = item.Title;
//   if (form_NewTitle->ShowModal() == mrOk) item.Title = form_NewTitle->txtTitle.Text();
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>

class Tform_NewTitle : public TForm {
public:
    Tform_NewTitle();

    std::wstring InitialTitle;
    std::wstring Prompt;
    void LoadTexts();

    TLabel lblTitle{this};
    TEdit txtTitle{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
};

extern TFormRef<Tform_NewTitle> form_NewTitle;
// Made once at start, in its place of the program's creation order.
Tform_NewTitle* CreateForm_NewTitle();
