// A small window for trying out icon sizes, image lists and picture drawing; shown by a click on
// the left path panel of the main window. It changes no data and no setting.
#pragma once

#include "controls/BKM_unit_Buttons.h"
#include "ui/ZUI_Actions.h"
#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"
#include "ui/ZUI_ImgList.h"
#include "ui/ZUI_StdCtrls.h"
#include "ui/ZUI_ToolBars.h"

class Tform_test : public TForm {
public:
    Tform_test();

    TEdit edtPath{this};
    TLabel lblSize{this};
    TButton btnImage{this}, btnLoad{this}, Button1{this}, btn16{this}, Button2{this}, btnIconSize{this};
    TImage Image1{this}, imgLeftLine{this};
    TBKMSpeedBtn spbFavoritesL{this}, BKMSpeedBtn1{this};
    TPanel pnlButtons{this};
    TToolBar tbVisFiltersButtons{&pnlButtons};
    TImageList MImageList, MImageList32;
    TActionList ActionList;
    TAction *actFromLeft, *actEqual, *actFromRight, *actSingles, *actDuplicates, *actEqualContentOnly,
        *actUnequalContent;
    int LastIconHeight = 0;
    ~Tform_test() override;

    void btnImageClick();
    void btnLoadClick();
    void btnIconSizeClick();
    void lblSizeClick();
    void spbFavoritesLClick();

private:
    HICON FFavoritesGlyph = nullptr;
    bool FStripsLoaded = false;
    void LoadStrips();
    // A picture of one icon on a background colour.
    static void ShowIcon(TImage& image, HICON icon, int size, COLORREF background);
};

extern Tform_test* form_test;
