// Windows and operations the planner's panels call that are not part of this
// program yet: each says so, opens nothing and answers 0.
#include "lib_message.h"
#include "pl_view.h"
#include "pl_whatif.h"

int createEacTable(Widget) {
    LibMessage("UNDEFINED", "createEacTable");
    return 0;
}

int createWqhTable(Widget, MxPairedSelection *, MxPairedSelection *) {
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

void eacFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "eacFileMenuCb"); }

void wqhFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "wqhFileMenuCb"); }

void eslFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "eslFileMenuCb"); }
