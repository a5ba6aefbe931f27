// Tells in words the date, size and attribute conditions of the table's file filter, one group
// for each condition the filter uses.
//
//   form_FilterPreview->Filter = TableFileFilter.get();
//   form_FilterPreview->ShowModal();
#pragma once

#include "base/BKM_BaseFunctions.h"
#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_StdCtrls.h"

#include <string>

// The three texts, whether or not the filter uses their condition. Dates in the system's short
// date and long time format, the time left out at midnight.
struct TFilterWords {
    std::wstring Date, Size, Attributes;
};
TFilterWords DescribeFileFilter(const TFileFilter& filter);

class Tform_FilterPreview : public TForm {
public:
    Tform_FilterPreview();

    const TFileFilter* Filter = nullptr;  // not owned

    void LoadTexts();

    TGroupBox gbxDate{this};
    TLabel lblDate{&gbxDate};
    TGroupBox gbxSize{this};
    TLabel lblSize{&gbxSize};
    TGroupBox gbxAttributes{this};
    TLabel lblAttribute{&gbxAttributes};
    TPanel pnlButtons{this};
    TBKMBtnEx btnClose{&pnlButtons};

protected:
    void DoShow() override;

private:
    void Layout();
};

extern TFormRef<Tform_FilterPreview> form_FilterPreview;
// Made once at start, in its place of the program's creation order.
Tform_FilterPreview* CreateForm_FilterPreview();
