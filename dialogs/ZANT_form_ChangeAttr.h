// The Change attributes dialog: new attributes and time stamps for the selected files. Times are
// set absolutely (typed in local time, turned into UTC by the rules of their own date) or shifted
// by years, months, days, hours, minutes and seconds; attributes are set, cleared or left.
//
//   form_ChangeAttr->Target = ChangeAttrSet.get();
//   form_ChangeAttr->Setup(single, pairs, leftStats, rightStats, leftRoot, rightRoot);
//   if (form_ChangeAttr->ShowModal() == mrOk) DoRun->StartChangeAttr(..., *ChangeAttrSet, ...);
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "core/ZANT_unit_Constants.h"
#include "dialogs/ZANT_unit_SourcePanels.h"
#include "engine/ZANT_unit_CmpList.h"
#include "ui/ZUI_ComCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <cstdint>
#include <string>

// From `from` (local date-time) the years, then the months (31 January + 1 month is the last day
// of February), then the days by the calendar, then hours, minutes and seconds; the result.
double AddCalendarShift(double from, int years, int months, int days, int hours, int minutes, int seconds);

class Tform_ChangeAttr : public TForm {
public:
    Tform_ChangeAttr();

    // Filled on OK (not owned).
    TChangeAttrSet* Target = nullptr;
    // The zone absolute times are typed in; null: the system's. Tests fix one.
    const TIME_ZONE_INFORMATION* TimeZone = nullptr;

    void Setup(bool singleSource, int32_t pairsCount, const TCmpStats& leftStats, const TCmpStats& rightStats,
               const std::wstring& leftRoot, const std::wstring& rightRoot);
    void LoadTexts();
    // The shift in days; the spin edits are first brought back into their ranges.
    double GetRelativeShift();
    // Enabling of OK and of the shift controls.
    void CheckStatusClick();

    TSourcePanels Source{this};
    TGroupBox gbChangeDateTime{this};
    TRadioButton rbtAbsoluteTime{&gbChangeDateTime};
    TRadioButton rbtRelativeTime{&gbChangeDateTime};
    TPanel pnlSetAbsoluteTime{&gbChangeDateTime};
    TCheckBox chkCreated{&pnlSetAbsoluteTime}, chkModified{&pnlSetAbsoluteTime}, chkAccessed{&pnlSetAbsoluteTime};
    TLabel lblCreatedDate{&pnlSetAbsoluteTime}, lblModifiedDate{&pnlSetAbsoluteTime}, lblAccessedDate{&pnlSetAbsoluteTime};
    TLabel lblCreatedTime{&pnlSetAbsoluteTime}, lblModifiedTime{&pnlSetAbsoluteTime}, lblAccessedTime{&pnlSetAbsoluteTime};
    TDateTimePicker dtpCreatedDate{&pnlSetAbsoluteTime}, dtpModifiedDate{&pnlSetAbsoluteTime},
        dtpAccessedDate{&pnlSetAbsoluteTime};
    TDateTimePicker dtpCreatedTime{&pnlSetAbsoluteTime}, dtpModifiedTime{&pnlSetAbsoluteTime},
        dtpAccessedTime{&pnlSetAbsoluteTime};
    TBKMBtnEx btnCreatedCurrent{&pnlSetAbsoluteTime}, btnModifiedCurrent{&pnlSetAbsoluteTime},
        btnAccessedCurrent{&pnlSetAbsoluteTime};
    TBKMBtnEx btnSetZeroCreated{&pnlSetAbsoluteTime}, btnSetZeroModified{&pnlSetAbsoluteTime},
        btnSetZeroAccessed{&pnlSetAbsoluteTime};
    TPanel pnlSetRelativeTime{&gbChangeDateTime};
    TSpinEdit spnShiftYear{&pnlSetRelativeTime}, spnShiftMonth{&pnlSetRelativeTime}, spnShiftDay{&pnlSetRelativeTime};
    TSpinEdit spnShiftHour{&pnlSetRelativeTime}, spnShiftMinutes{&pnlSetRelativeTime},
        spnShiftSeconds{&pnlSetRelativeTime};
    TLabel lblShiftYear{&pnlSetRelativeTime}, lblShiftMonth{&pnlSetRelativeTime}, lblShiftDay{&pnlSetRelativeTime};
    TLabel lblShiftHour{&pnlSetRelativeTime}, lblShiftMinutes{&pnlSetRelativeTime}, lblShiftSeconds{&pnlSetRelativeTime};
    TLabel lblExample{&pnlSetRelativeTime};
    TGroupBox gbxApplyShift{&pnlSetRelativeTime};
    TCheckBox chkShiftCreated{&gbxApplyShift}, chkShiftModified{&gbxApplyShift}, chkShiftAccessed{&gbxApplyShift};
    TGroupBox gbChangeAttributes{this};
    TCheckBox chkArchive{&gbChangeAttributes}, chkReadOnly{&gbChangeAttributes}, chkHidden{&gbChangeAttributes},
        chkSystem{&gbChangeAttributes};
    TCheckBox chkGrayed{&gbChangeAttributes}, chkUnchecked{&gbChangeAttributes}, chkChecked{&gbChangeAttributes};
    TPanel pnlButtons{this};
    TBKMBtnEx btnOk{&pnlButtons};
    TBKMBtnEx btnCancel{&pnlButtons};
    TBKMBtnEx btnHelp{&pnlButtons};

protected:
    void DoShow() override;

private:
    struct TTimeRow {
        TCheckBox* Check;
        TLabel *DateLabel, *TimeLabel;
        TDateTimePicker *Date, *Time;
        TBKMBtnEx *Current, *Zero;
    };
    struct TShift {
        TSpinEdit* Spin;
        TLabel* Label;
        int Limit;
    };
    void Layout();
    void ModeClick();
    void TimeBoxClick(const TTimeRow& row);
    void ShowExample();
    bool CloseWithOk();
    TTimeRow FRows[3];
    TShift FShifts[6];
    int32_t FLeftCount = 0, FRightCount = 0;
    double FShownAt = 0;
    std::wstring FExampleA, FExampleB;
};

extern TFormRef<Tform_ChangeAttr> form_ChangeAttr;
// Made once at start, in its place of the program's creation order.
Tform_ChangeAttr* CreateForm_ChangeAttr();
