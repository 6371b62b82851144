// Reaching the Table windows of the assigned-class and class-profile
// editors: the UID dialogs fetched when they are not there, filled for a
// node and shown.
#include <Xm/List.h>

#include "cs_model.h"
#include "mx_lib.h"
#include "pl_class_tables.h"
#include "pl_shell.h"

namespace {

Widget all_classes_places[MX_PAIRED_PLACES] = {};

// The list goes with its dialog (a close of the class profile table
// destroys it): the next opening makes a list in the dialog it opens. A
// dialog's address says nothing, as a new dialog may have a gone one's.
void class_tables_list_gone(Widget list, XtPointer, XtPointer) {
    if (all_classes_places[5] == list) all_classes_places[5] = nullptr;
}

// Every class of the node as a class selection: a list that is never shown,
// in the right list's place of a paired selection.
MxPairedSelection *class_tables_all_classes(CsNode *node, Widget dialog) {
    Widget *places = all_classes_places;
    static MxPairedSelection selection{{}, places};
    if (!places[5] || XtParent(places[5]) != dialog) {
        places[5] = XmCreateList(dialog, const_cast<char *>("AllClasses"), nullptr, 0);
        XtAddCallback(places[5], XmNdestroyCallback, class_tables_list_gone, nullptr);
    }
    XmListDeleteAllItems(places[5]);
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        XmString item = XmStringCreateLocalized(cls->name ? cls->name : const_cast<char *>(""));
        XmListAddItemUnselected(places[5], item, 0);
        XmStringFree(item);
    }
    return &selection;
}

}  // namespace

int PlOpenTableWindow(int which, CsNode *node, MxPairedSelection *class_selection) {
    if (node) node_ptr = node;
    Widget *slot = which == EAC_TABLE_WINDOW ? &eac_widgets[0] : which == WQH_TABLE_WINDOW ? &wqh_widgets[0] : nullptr;
    if (!slot) return 0;
    if (!*slot) {
        Widget fetched = nullptr;
        if (!MxFetchWidget(which == EAC_TABLE_WINDOW ? "EacWindow" : "WqhWindow", &fetched)) return 0;
        if (!*slot) *slot = fetched;
    }
    Widget dialog = *slot;
    int shown = 0;
    if (which == EAC_TABLE_WINDOW) {
        shown = MtfEditAssignClass(dialog);
    } else {
        static Widget no_places[MX_PAIRED_PLACES] = {};
        static MxPairedSelection nodes{{}, no_places};
        MxPairedSelection *classes = class_selection;
        if (!classes && node_ptr) classes = class_tables_all_classes(node_ptr, dialog);
        shown = MtfEditClassProfile(dialog, &nodes, classes);
    }
    if (!shown) return 0;
    XtManageChild(dialog);
    MxRaiseWin(dialog);
    return 1;
}

void ClassTablesRegisterProcedures() {
    static const PlProcedure procedures[] = {
        {"EacCreateCb", EacCreateCb},
        {"EacActivateCb", EacActivateCb},
        {"WqhCreateCb", WqhCreateCb},
        {"WqhActivateCb", WqhActivateCb},
    };
    PlFillProcedures(procedures);
}
