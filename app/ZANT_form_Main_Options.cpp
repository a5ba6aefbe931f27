// The main window's options and change-language commands.
#include "app/ZANT_form_Main.h"

#include "app/ZANT_form_Options.h"
#include "app/ZANT_unit_Environment.h"

void Tform_Main::ShowOptions(int sheet) {
    Tform_Options* options = form_Options;
    if (!options) return;
    options->ShowSheet(sheet);
    const bool ok = options->ShowModal() == mrOk;
    // The "open with" sheet changes the list at once, whichever button closed the window.
    CreateOpenWithActions();
    if (ok) ApplyOptions();
}

void Tform_Main::WMLogOptions() { ShowOptions(osLogSettings); }

void Tform_Main::actOptionsExecute() { ShowOptions(ViewState != vsDiskPie ? static_cast<int>(btnOptionsTag) : osPieGeneral); }

void Tform_Main::actChangeLangExecute() { ShowOptions(osLanguage); }
