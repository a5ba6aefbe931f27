// Ask which side: when a command on the current row of the comparison table could act on either
// side, the user picks the left file, the right file or, for a delete, both.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

enum TAskAction : int32_t { aaDelete = 1, aaExplore = 2, aaProperties = 3, aaOpen = 4 };
enum TAskSingle : uint32_t { asLeftSingle = 0x01, asRightSingle = 0x02 };
// Results besides mrYes (left), mrNo (right) and mrCancel.
constexpr int mrDeleteBoth = 10;

// Whether the last showing offered "Delete both".
extern bool AskForActionDeleteBoth;

class Tform_AskForAction : public TForm {
public:
    Tform_AskForAction();

    // Set by the caller before showing.
    int32_t Action = aaDelete;
    uint32_t SingleFlags = asLeftSingle | asRightSingle;
    std::wstring LeftPath, RightPath;
    std::wstring LeftName, LeftDescription, RightName, RightDescription;
    std::wstring ActionCaption;  // the caption of the explore, properties and open questions

    void LoadTexts();

    TPanel pnlMainButtons{this};
    TLabel lblLFilePath{&pnlMainButtons}, lblLFileName{&pnlMainButtons}, lblLFileDescription{&pnlMainButtons};
    TBKMBtnEx btnLAction{&pnlMainButtons};
    TBevel bvlFirst{&pnlMainButtons};
    TLabel lblRFileDescription{&pnlMainButtons}, lblRFileName{&pnlMainButtons}, lblRFilePath{&pnlMainButtons};
    TBKMBtnEx btnRAction{&pnlMainButtons};
    TBevel bvlSecond{&pnlMainButtons};
    TBKMBtnEx btnDeleteBoth{&pnlMainButtons};
    TBevel bvlThird{&pnlMainButtons};
    TPanel pnlControls{this};
    TBKMBtnEx btnCancel{&pnlControls};
    TBKMBtnEx btnHelp{&pnlControls};

protected:
    void DoShow() override;

private:
    void Layout();
    HICON FQuestionIcon;
};

extern TFormRef<Tform_AskForAction> form_AskForAction;
Tform_AskForAction* CreateForm_AskForAction();
