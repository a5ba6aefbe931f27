/*
 * Fits the refresh notice to the font and language in use each time it is shown, and turns its
 * button into a question about stopping the scan. Captions are loaded before the layout because
 * the button is measured by its text. The run controller is looked up at each use, so Run may be
 * changed between two showings.
 */
#include "dialogs/ZANT_form_RefreshCompare.h"

#include "base/BKM_unit_Monitors.h"
#include "core/ZANT_unit_Language.h"
#include "dialogs/ZANT_unit_DialogEnv.h"
#include "engine/ZANT_unit_DoRun.h"

#include <algorithm>
#include <memory>

TFormRef<Tform_RefreshCompare> form_RefreshCompare;

Tform_RefreshCompare* CreateForm_RefreshCompare() { return CreateDialogOnce(form_RefreshCompare); }

Tform_RefreshCompare::Tform_RefreshCompare() {
    SetBorderStyle(TBorderStyle::bsNone);
    ApplyDialogFont(*this);
    pnlProgress.SetAlign(TAlign::alClient);
    pnlProgress.SetBevelOuter(TBevelCut::bvRaised);
    pnlProgress.SetBorderWidth(1);
    btnCancel.SetCancel(true);
    StyleButton(btnCancel);
    btnCancel.OnClick = [this] {
        // Esc with Shift, Alt or Ctrl held does not ask.
        if (GetKeyState(VK_ESCAPE) < 0 && (KeyboardShiftState() & (ssShift | ssAlt | ssCtrl))) return;
        AskStop();
    };
    LoadTexts();
}

// One of the two pointers must be set before this is called: DoRun is dereferenced untested when
// Run is null.
TDoRun& Tform_RefreshCompare::RunCtl() const { return Run ? *Run : *DoRun; }

void Tform_RefreshCompare::LoadTexts() {
    lblCheckNotification.SetCaption(Lang(TLang::Noty_CheckNotification));
    lblUpdateDirectories.SetCaption(Lang(TLang::Noty_UpdateDirectories));
    lblApplyUpdates.SetCaption(Lang(TLang::Noty_ApplyUpdates));
    lblInit.SetCaption(Lang(TLang::Noty_Init));
    btnCancel.SetCaption(Lang(TLang::cap_btnCancel));
}

void Tform_RefreshCompare::DoShow() {
    ApplyDialogFont(*this);
    LoadTexts();
    Layout();
    SetActiveControl(&btnCancel);
    TForm::DoShow();
    PlaceOnMainMonitor(Handle(), 10, 15);
}

void Tform_RefreshCompare::Layout() {
    const TFont& font = Font();
    // The distance from row to row; the labels are 4 pixels lower than it. A text height of 13
    // gives rows at 12, 31, 50 and 69, each 15 high.
    const int line = TextHeightIn(font, L"Ty") + 6;
    // Room for the longest progress line the main window writes ("Update directories: updated ...").
    const int textWidth = std::max(360, 46 * TextWidthIn(font, L"0"));
    int top = 12;
    for (TLabel* l : {&lblCheckNotification, &lblUpdateDirectories, &lblApplyUpdates, &lblInit}) {
        l->SetAutoSize(false);
        l->SetBounds(16, top, textWidth, line - 4);
        top += line;
    }
    const int buttonHeight = ButtonHeightFor(btnCancel.Font());
    const int buttonWidth = std::max(90, TextWidthIn(btnCancel.Font(), btnCancel.Caption()) + 4 * TextWidthIn(font, L"w"));
    const int width = textWidth + 32;
    btnCancel.SetBounds((width - buttonWidth) / 2, top + 8, buttonWidth, buttonHeight);
    SetClientSize(width, top + 8 + buttonHeight + 14);
}

void Tform_RefreshCompare::AskStop() {
    TDoRun& run = RunCtl();
    if (!run.ScanSlot.Running()) return;
    run.PauseScan();
    run.PauseContent();
    if (AskOverButton(*this, btnCancel, Lang(TLang::v115_strCheckingAbortCnfm), Lang(TLang::v115_strCheckingChanges))) {
        run.AbortScan();
        run.AbortContent();
    }
    // Reached after a Yes as well, in the reverse order of the pausing, so neither part stays
    // paused.
    run.ResumeContent();
    run.ResumeScan();
}
