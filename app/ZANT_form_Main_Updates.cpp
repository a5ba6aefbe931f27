// The state snapshot that the enable and check rules of the main window's actions look at, and
// the rules themselves. A rule is a pure function of the snapshot, so it can be tested without a
// window; each concern keeps its rules in a block of its own.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_unit_Environment.h"
#include "engine/ZANT_unit_DoRun.h"

TMainActionState Tform_Main::ActionState() {
    TMainActionState s;
    s.ViewState = ViewState;
    HWND focus = GetFocus();
    s.TreeFocused = focus && ((TreeViewL && focus == TreeViewL->Handle()) || (TreeViewR && focus == TreeViewR->Handle()));
    s.TableFocused = focus && SG1 && focus == SG1->Handle();
    s.StoreBusy = StoreBusy();
    return s;
}

bool Tform_Main::StoreBusy() const { return DoRun && DoRun->IsBusy(); }
