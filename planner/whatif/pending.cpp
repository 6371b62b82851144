// Editors and windows the model panel opens that are not built yet: each
// says so and opens nothing.
#include "lib_message.h"
#include "pl_view.h"
#include "pl_whatif.h"

int createWqhTable(Widget, MxPairedListBox *, MxPairedListBox *) {
    LibMessage("UNDEFINED", "createWqhTable");
    return 0;
}

int createEslTable(Widget) {
    LibMessage("UNDEFINED", "createEslTable");
    return 0;
}

int createEugTable(Widget) {
    LibMessage("UNDEFINED", "createEugTable");
    return 0;
}

void wqhFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "wqhFileMenuCb"); }

void eslFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "eslFileMenuCb"); }

void LoadDiskList(Widget, Widget, CsDisk *) { LibMessage("UNDEFINED", "LoadDiskList"); }

int VwDisplayStatsWindow(Widget) {
    LibMessage("UNDEFINED", "VwDisplayStatsWindow");
    return 0;
}
