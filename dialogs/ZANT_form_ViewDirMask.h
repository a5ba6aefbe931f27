// Shows the folder exclude patterns that the current comparison result used or, when it used
// none, the ones defined for the next comparison. "Set exclude patterns..." ends it with mrYes,
// for the caller to open the editor.
//
//   form_ViewDirPatterns->Setup(DirPatternList, ScanSet->ExcludePatterns);
//   if (form_ViewDirPatterns->ShowModal() == mrYes) ... the editor
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "dialogs/ZANT_unit_PresetList.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>
#include <vector>

class Tform_ViewDirPatterns : public TForm {
public:
    Tform_ViewDirPatterns();

    // The text of the shortcut that opens the editor, for the tips.
    std::wstring SetShortCutText;

    void Setup(const std::vector<std::wstring>& defined, const std::vector<std::wstring>& applied);
    const std::vector<std::wstring>& Shown() const { return FShown; }
    std::wstring TipsText() const;

    TLabel lblIntro{this};
    TBKMListBox lbxDirMask{this};
    TTipsMemo memTips{this};
    TPanel pnlButtons{this};
    TBKMBtnEx btnClose{&pnlButtons};
    TBKMBtnEx btnSetPatterns{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();

    std::vector<std::wstring> FShown;
};

extern TFormRef<Tform_ViewDirPatterns> form_ViewDirPatterns;
// Made once at start, in its place of the program's creation order.
Tform_ViewDirPatterns* CreateForm_ViewDirPatterns();
