// The environment variables of the program's process, each named the way a path refers to it
// (%NAME%), with its value. Shown modally without setup; it changes nothing.
//
//   ShowVariablesList();
#pragma once

#include "base/BKM_unit_Monitors.h"
#include "controls/BKM_DGrid.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>
#include <vector>

struct TVariable {
    std::wstring Name;  // "%" + the upper-cased name + "%"
    std::wstring Value;
};

// The records of an environment block (NAME=VALUE entries, each ended by a zero, the block by
// another). An entry that begins with '=' (a drive's current folder) is named %%.
std::vector<TVariable> ParseEnvironmentBlock(const wchar_t* block);

class Tform_Variables : public TForm {
public:
    Tform_Variables();

    // Where the window stands between showings (the settings file keeps it); null: its own.
    TFormPlacement* Placement = nullptr;

    // The process's environment into Variables and the grid.
    void LoadEnvironment();
    const std::vector<TVariable>& Variables() const { return FVariables; }
    std::wstring CellText(int col, int row) const;
    void LoadTexts();

    TBKM_BaseGrid sgVariables{this};
    TPanel pnlBottom{this};
    TEdit edtName{&pnlBottom};
    TEdit edtValue{&pnlBottom};
    TBevel bvlBottom{&pnlBottom};
    TPanel pnlButtons{&pnlBottom};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;
    void DoHide() override;

private:
    void Layout();
    void LayoutColumns();
    void ShowCurrentRow();
    void DrawCell(HDC dc, int col, int row, const RECT& rect, TGridDrawState state);
    std::vector<TVariable> FVariables;
    TFormPlacement FOwnPlacement;
    TFont FBold;
};

extern TFormRef<Tform_Variables> form_Variables;
// Made once at start, in its place of the program's creation order.
Tform_Variables* CreateForm_Variables();
// Shows the list modally (nothing before the window is made).
void ShowVariablesList();
