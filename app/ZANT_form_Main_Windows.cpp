// The main window's information and about windows, both shown modally; they change nothing. And
// the log viewer, which edits the list of written logs and may delete a log after asking.
#include "app/ZANT_form_Main.h"

#include "dialogs/ZANT_form_About.h"
#include "dialogs/ZANT_form_Info.h"
#include "dialogs/ZANT_form_LogViewer.h"

void Tform_Main::actInfoExecute() {
    if (form_Information) form_Information->ShowModal();
}

void Tform_Main::actAboutExecute() {
    if (form_About) form_About->ShowModal();
}

void Tform_Main::actLogViewerExecute() { ShowLogViewer(); }
