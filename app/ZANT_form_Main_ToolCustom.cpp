// The main window's way into the toolbar customiser.
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"
#include "dialogs/ZANT_form_ToolCustom.h"

// Finds the toolbar by its tag and runs the customiser on its model; true means the dialog was
// shown, whatever its result.
bool Tform_Main::CustomizeToolbar(intptr_t tag) {
    struct TCustomisable {
        intptr_t Tag;
        // The owner's address, so the once-built table sees the current model.
        std::unique_ptr<TTool>* Model;
        int HelpContext;
    };
    static const TCustomisable bars[] = {{21, &ToolTrees, 660}, {22, &ToolTable, 670}, {23, &ToolBasket, 650}};
    for (const TCustomisable& b : bars) {
        // Tag 22 with an empty ToolTable also ends in false.
        if (b.Tag != tag || !*b.Model) continue;
        Tform_ToolCustom* dialog = CreateForm_ToolCustom();
        dialog->Setup(**b.Model, b.HelpContext);
        dialog->ShowModal();
        return true;
    }
    return false;
}
