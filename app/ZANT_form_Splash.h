// The splash window: a borderless 400 x 300 picture in the middle of the primary work area, shown
// while the windows are made and freed by the main window's first showing.
#pragma once

#include "ui/ZUI_ExtCtrls.h"
#include "ui/ZUI_Form.h"

class Tform_Splash : public TForm {
public:
    Tform_Splash();
    // Centres the window in the primary monitor's work area.
    void prepareShow();
    TImage imgSplash{this};

protected:
    void CreateParams(TCreateParams& params) override;
};

extern Tform_Splash* form_Splash;
// Makes, places, shows and paints the splash at once (no message loop runs yet).
void ShowSplash();
void FreeSplash();
