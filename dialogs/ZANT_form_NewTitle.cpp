/*
 * Runs a small modal box in which one line of text is edited. The form is built once and reused,
 * so the constructor only fixes what stays the same, while DoShow takes over Prompt and
 * InitialTitle again at each showing. The OK button follows the trimmed text on each change.
 */
#include "dialogs/ZANT_form_NewTitle.h"

#include "base/BKM_BaseFunctions.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include <algorithm>

TFormRef<Tform_NewTitle> form_NewTitle;

Tform_NewTitle* CreateForm_NewTitle() { return CreateDialogOnce(form_NewTitle); }

Tform_NewTitle::Tform_NewTitle() {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poMainMonitorCenter);
    ApplyDialogFont(*this);
    pnlButtons.SetBevelOuter(TBevelCut::bvNone);
    for (TBKMBtnEx* b : {&btnOk, &btnCancel}) StyleButton(*b);
    btnOk.SetModalResult(mrOk);
    btnOk.SetDefault(true);
    btnCancel.SetModalResult(mrCancel);
    btnCancel.SetCancel(true);
    lblTitle.SetCaption(L"New title for favorites menu item");
    // A favourite without a title would be dropped at the next start.
    txtTitle.OnChange = [this] { btnOk.SetEnabled(!TrimText(txtTitle.Text()).empty()); };
    LoadTexts();
    Layout();
}

void Tform_NewTitle::LoadTexts() {
    SetCaption(Lang(TLang::cap_NewTitleForm));
    btnOk.SetCaption(Lang(TLang::cap_btnOk));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
}

void Tform_NewTitle::Layout() {
    const TFont& font = Font();
    const int line = TextHeightIn(font, L"Ty"), bh = ButtonHeightFor(font), margin = 10;
    // The width is the largest of 360, the prompt with its margins and the button row: a prompt
    // 400 wide gives 420, one 200 wide stays at 360.
    const int width = std::max({360, TextWidthIn(font, lblTitle.Caption()) + 2 * margin,
                                ButtonWidthFor(font, btnOk.Caption()) + ButtonWidthFor(font, btnCancel.Caption()) + 6 +
                                    2 * margin});
    int y = margin;
    lblTitle.SetBounds(margin, y, width - 2 * margin, line);
    y += line + 4;
    txtTitle.SetBounds(margin, y, width - 2 * margin, line + 8);
    y += line + 8 + 12;
    PlaceButtonRow(pnlButtons, {&btnOk, &btnCancel}, font, bh, width, y);
    SetClientSize(width, y + bh + margin);
}

void Tform_NewTitle::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    // The prompt must be in the label before Layout, which measures it for the width.
    lblTitle.SetCaption(Prompt);
    Layout();
    txtTitle.SetText(InitialTitle);
    // Set here directly, so a blank InitialTitle starts with OK disabled before anything is typed.
    btnOk.SetEnabled(!TrimText(txtTitle.Text()).empty());
    txtTitle.SelectAll();
    SetActiveControl(&txtTitle);
    TForm::DoShow();
}
