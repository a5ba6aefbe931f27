// Adds a program to the "open with" list or edits one of its entries: description, program path,
// parameter template with its placeholders, and an Alt+digit shortcut. The entry goes into the
// list when the window closes with OK; the window stays open until the list accepts it.
//
//   form_AddOpenWith->Setup(-1);   // or the index of the entry to edit
//   if (form_AddOpenWith->ShowModal() == mrOk) ... the list was changed ...
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_form_OperationInfo.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TOpenWith;

class Tform_AddOpenWith : public TForm {
public:
    Tform_AddOpenWith();

    // The list the entries belong to; set by the program at start. Null: nothing is stored.
    std::function<TOpenWith*()> List;
    // Raised while Windows ends the session: the window then closes without a check.
    const bool* SessionEnding = nullptr;

    // -1 prepares a new entry, any other index that entry of the list.
    void Setup(int index);
    int EditIndex() const { return FIndex; }
    // The shortcut of each item of cmbShortcut, in its order: none, then Alt+0 .. Alt+9.
    static std::vector<int32_t> ShortcutChoices();
    int32_t SelectedShortcut() const;
    // Puts the placeholder after the parameters, the caret at their end.
    void AddPlaceholder(const std::wstring& placeholder);
    void LoadTexts();

    TLabel lblDescription{this};
    TEdit edtDescription{this};
    TLabel lblApplication{this};
    TEdit edtApplication{this};
    TBKMBtnEx btnBrowse{this};
    TLabel lblParameters{this};
    TEdit edtParameters{this};
    TGroupBox gbxCmdKeys{this};
    TLinkLabel lblInf_PFL{&gbxCmdKeys}, lblInf_PFR{&gbxCmdKeys}, lblInf_PFS{&gbxCmdKeys};
    TLabel lblPFL{&gbxCmdKeys}, lblPFR{&gbxCmdKeys}, lblPFS{&gbxCmdKeys};
    TLabel lblShortcut{this};
    TComboBox cmbShortcut{this, TComboBoxStyle::csDropDownList};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
    void FillShortcuts();
    void Browse();
    void FormCloseQuery(bool& canClose);
    // Adds or updates the entry; the list's check code.
    int StoreEntry(TOpenWith& list);
    // Tells what the code refuses, with the control to mend focused; true for a shortcut taken
    // that the user gives to this entry.
    bool Refused(TOpenWith& list, int code);

    int FIndex = -1;
};

extern TFormRef<Tform_AddOpenWith> form_AddOpenWith;
// Made once at start, in its place of the program's creation order.
Tform_AddOpenWith* CreateForm_AddOpenWith();
