// Windows and operations the workload panel, the classification windows
// and the model panel call that are not part of this program yet: each
// says so and answers 0 (or opens nothing).
#include "lib_message.h"
#include "pl_view.h"
#include "pl_whatif.h"

// Each function hands its own name to LibMessage under the UNDEFINED key and does nothing else.
// The parameters are unnamed and unread, so null arguments are accepted and no state changes. The
// signatures still matter: the menu callbacks keep the three-argument Xt shape so that they can be
// installed as they are, and the int functions give their callers a definite 0.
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

void eacFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "eacFileMenuCb"); }

int createEugTable(Widget) {
    LibMessage("UNDEFINED", "createEugTable");
    return 0;
}

void wqhFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "wqhFileMenuCb"); }

void eslFileMenuCb(Widget, XtPointer, XtPointer) { LibMessage("UNDEFINED", "eslFileMenuCb"); }

void MxCreateUnknownDeviceForm(const char *) { LibMessage("UNDEFINED", "MxCreateUnknownDeviceForm"); }

void MtfDefClsCreate(const char *, Widget) { LibMessage("UNDEFINED", "MtfDefClsCreate"); }

void MtfSubClsCreate(const char *, Widget) { LibMessage("UNDEFINED", "MtfSubClsCreate"); }

void ResetDefClsValues(XtPointer) { LibMessage("UNDEFINED", "ResetDefClsValues"); }

int loadClassFromFile(CsScenarioList *, int) {
    LibMessage("UNDEFINED", "loadClassFromFile");
    return 0;
}

int loadSubclsFromFile(CsScenarioList *) {
    LibMessage("UNDEFINED", "loadSubclsFromFile");
    return 0;
}

void LoadDiskList(Widget, Widget, CsDisk *) { LibMessage("UNDEFINED", "LoadDiskList"); }

// mdl_run_model calls this after the model run whatever the run returned, and ignores the 0, so
// the configuration display that follows still happens.
int VwDisplayStatsWindow(Widget) {
    LibMessage("UNDEFINED", "VwDisplayStatsWindow");
    return 0;
}

void VwCreateWorkloadOptionMenu(Widget) { LibMessage("UNDEFINED", "VwCreateWorkloadOptionMenu"); }
