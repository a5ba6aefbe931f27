// The about box: the program's icon, its title in red over a grey shadow, and its version.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>

// A label drawn over another one, which it lets show through: it paints that label's text where
// it lies under it before its own.
class TOverLabel : public TLabel {
public:
    explicit TOverLabel(TControl* parent) : TLabel(parent) {}
    TLabel* Under = nullptr;

protected:
    void Paint(HDC dc) override;
};

class Tform_About : public TForm {
public:
    // The title's character height in pixels: it starts at the largest and shrinks until the
    // title fits beside the icon, but not below the smallest.
    static constexpr int KTitleHeight = 30;
    static constexpr int KMinTitleHeight = 10;

    Tform_About();
    void LoadTexts();
    // Sizes the title to the logo panel's width.
    void FitTitle();

    TPanel pnlLogo{this};
    TImage imgProgramIcon{&pnlLogo};
    TLabel lblOneShadow{&pnlLogo};
    TOverLabel lblOneRed{&pnlLogo};
    TLabel lblVersion{&pnlLogo};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
};

extern TFormRef<Tform_About> form_About;
Tform_About* CreateForm_About();
