// The "Define Subclasses" dialog: one subclass definition's image list,
// edited in a paired list box and written into the definition only by OK.
// The dialog is built at each opening and destroyed at each closing.
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <cstdint>
#include <string>

#include "cs_model.h"
#include "lib_memory.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "pl_dialogs.h"

// Lets the user gather image names in the left list of a paired list box and turns them into one
// joined text. MtfSubClsCreate builds the widgets and calls setDefineSubClassValues, which looks
// the definition up and fills the list; after that DefSubClsPushBtnCb handles the buttons, and
// only its OK branch touches the definition. The definition is remembered by name, not by pointer,
// and looked up again at each use, so one deleted meanwhile is simply not found. A non-null dialog
// in this record means that the dialog is open.
DefSubClsWidgets mtf_defsubcls_widgets;

namespace {

// Entries are counted from 1, so five slots hold at most four lists.
constexpr int kDefSubImageSlots = 5;

MxPairedListBox defsub_box{};
// The name of the definition found at the opening; "" when there was none.
std::string defsub_loaded_name;

// Packs a button's code into the callback pointer itself, so no storage has to outlive the
// widgets; DefSubClsPushBtnCb casts it back.
XtPointer defsub_data(long value) { return reinterpret_cast<XtPointer>(value); }

// An empty name finds nothing, which makes an empty defsub_loaded_name mean that there is nothing
// to load or store.
CsSubclassDef *defsub_find(const std::string &name) {
    if (!cur_list || name.empty()) return nullptr;
    return CsFind(cur_list->subclass_defs, name.c_str());
}

// Does nothing more than clear the record when no dialog is open.
void defsub_close() {
    Widget dialog = mtf_defsubcls_widgets.dialog;
    // Cleared before the widgets go: Xt puts off the real destruction when called from a callback,
    // and with the record empty DefSubClsListWidgets already returns null.
    mtf_defsubcls_widgets = {};
    if (dialog) {
        XtUnmapWidget(XtParent(dialog));
        // The parent is the dialog shell, and destroying it takes the form and everything in it
        // along.
        XtDestroyWidget(XtParent(dialog));
    }
}

// Image list 1 becomes the text; the lists after it go.
void defsub_store(CsSubclassDef *def, const std::string &joined) {
    if (!def->images) {
        def->images = static_cast<char **>(LibValloc(sizeof(char *) * kDefSubImageSlots));
        def->image_count = 0;
    }
    // Texts beyond the new count would be lost to the definition's release,
    // which frees entries up to the count only.
    const int keep = joined.empty() ? 0 : 1;
    // With three lists stored and a new text, entries 2 and 3 are freed, entry 1 is replaced and
    // the count becomes 1. The count is set last because this loop needs the old one.
    for (int i = keep + 1; i <= def->image_count; ++i) LibVfree(&def->images[i]);
    if (keep) DefsSetText(&def->images[1], joined);
    else LibVfree(&def->images[1]);
    def->image_count = keep;
}

}  // namespace

std::string DefSubClsJoinList(Widget list) { return DefsJoinList(MxListItemTexts(list)); }

// defsub_box keeps its old pointers after a closing, so the dialog is tested first; callers must
// expect null.
MxPairedListBoxWidgets *DefSubClsListWidgets() {
    return mtf_defsubcls_widgets.dialog && defsub_box.widgets ? defsub_box.Widgets() : nullptr;
}

// Fills the left list from the definition found at the opening, leaving both lists empty when
// there is none. All stored lists go into this one list, so a definition with two of them comes
// back from OK as a single text. The argument is returned unchanged.
XtPointer subClsFilterSelectionSetup(XtPointer value) {
    MxPairedListBoxWidgets *w = DefSubClsListWidgets();
    CsSubclassDef *def = defsub_find(defsub_loaded_name);
    if (!w) return value;
    XmListDeleteAllItems(w->left_list);
    XmListDeleteAllItems(w->right_list);
    for (int i = 1; def && def->images && i <= def->image_count; ++i)
        PutSelectedListInListbox(w->left_list, def->images[i], ',');
    return value;
}

// Needs the widgets of the open dialog. The name is copied into a read-only field, so it cannot be
// changed here, and a name without a definition still leaves OK usable, though it then stores
// nothing.
Widget setDefineSubClassValues(Widget name_field) {
    DefSubClsWidgets &d = mtf_defsubcls_widgets;
    const std::string name = DefsTrim(DefsTextOf(name_field));
    XmTextFieldSetString(d.name_text, const_cast<char *>(name.c_str()));
    XtSetSensitive(d.ok, True);
    defsub_loaded_name = defsub_find(name) ? name : std::string();
    if (!defsub_loaded_name.empty()) subClsFilterSelectionSetup(nullptr);
    return name_field;
}

Widget MtfSubClsCreate(const char *, Widget name_field) {
    if (!name_field) return nullptr;
    Widget parent = DefsDialogParent(name_field);
    // There is one dialog at a time. A second request gets the open one back, still with the name
    // and list it was opened with.
    if (mtf_defsubcls_widgets.dialog) {
        MxWindowIsManaged(parent, "*DefineSubClasses", 1, 1);
        return mtf_defsubcls_widgets.dialog;
    }
    DefSubClsWidgets &d = mtf_defsubcls_widgets;
    Arg args[4];
    XtSetArg(args[0], XmNautoUnmanage, False);
    XtSetArg(args[1], XmNborderWidth, 1);
    XtSetArg(args[2], XmNmarginWidth, 0);
    XtSetArg(args[3], XmNdeleteResponse, XmDO_NOTHING);
    d.dialog = XmCreateFormDialog(parent, const_cast<char *>("DefineSubClasses"), args, 4);
    // With the default response, the window manager's close would unmanage the dialog without
    // defsub_close, and the record would still mark it as open.
    XtVaSetValues(XtParent(d.dialog), XmNtitle, "Define Subclasses", XmNdeleteResponse, XmDO_NOTHING, nullptr);

    Widget row = XtVaCreateManagedWidget("namerow", xmRowColumnWidgetClass, d.dialog, XmNorientation, XmHORIZONTAL,
                                         XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 5, XmNleftAttachment,
                                         XmATTACH_FORM, XmNleftOffset, 5, nullptr);
    XmString s = XmStringCreateLocalized(const_cast<char *>("Subclass Name"));
    d.label = XtVaCreateManagedWidget("SubClsNameLabel", xmLabelWidgetClass, row, XmNlabelString, s, nullptr);
    XmStringFree(s);
    d.name_text = XtVaCreateManagedWidget("SubClsNameText", xmTextFieldWidgetClass, row, XmNeditable, False,
                                          XmNcursorPositionVisible, False, nullptr);
    Widget top_separator = XtVaCreateManagedWidget("ClsSep1", xmSeparatorWidgetClass, d.dialog, XmNtopAttachment,
                                                   XmATTACH_WIDGET, XmNtopWidget, row, XmNtopOffset, 5,
                                                   XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                                   XmATTACH_FORM, nullptr);
    Widget listform = XtVaCreateManagedWidget("listform", xmFormWidgetClass, d.dialog, XmNtopAttachment,
                                              XmATTACH_WIDGET, XmNtopWidget, top_separator, XmNleftAttachment,
                                              XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNwidth, 420,
                                              XmNheight, 260, nullptr);
    // This call fills defsub_box, so it must come before Widgets() is asked for the parts.
    MxPLBCreateClsDef(listform, nullptr, &defsub_box, "sel_widgets", "sel_name", "Selected", "Unselected", 0);
    MxPairedListBoxWidgets *w = defsub_box.Widgets();
    XtAddCallback(w->add, XmNactivateCallback, DefSubClsPushBtnCb, defsub_data(11));
    // Enter in the input field does the same as the Add button.
    XtAddCallback(w->input, XmNactivateCallback, DefSubClsPushBtnCb, defsub_data(11));
    XtAddCallback(w->remove, XmNactivateCallback, DefSubClsPushBtnCb, defsub_data(12));
    Widget separator = XtVaCreateManagedWidget("ClsSep2", xmSeparatorWidgetClass, d.dialog, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, listform, XmNtopOffset, 5,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               nullptr);
    Widget buttons = XtVaCreateManagedWidget("buttons", xmRowColumnWidgetClass, d.dialog, XmNorientation,
                                             XmHORIZONTAL, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                                             separator, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5,
                                             XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, nullptr);
    d.ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, buttons, nullptr);
    XtAddCallback(d.ok, XmNactivateCallback, DefSubClsPushBtnCb, defsub_data(1));
    d.cancel = XtVaCreateManagedWidget("Cancel", xmPushButtonWidgetClass, buttons, nullptr);
    XtAddCallback(d.cancel, XmNactivateCallback, DefSubClsPushBtnCb, defsub_data(2));
    d.help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, buttons, nullptr);
    XtAddCallback(d.help, XmNactivateCallback, MxHelpWindowCb, nullptr);

    // Runs once all widgets exist, since it writes to the name field, the OK button and the lists,
    // and before managing, so the dialog appears filled.
    setDefineSubClassValues(name_field);
    XtManageChild(d.dialog);
    return d.dialog;
}

// Codes 1 and 2 are OK and Cancel, 11 adds the typed name and 12 removes the chosen ones. Adding
// and removing change only the list box, which is why Cancel needs no undoing.
void DefSubClsPushBtnCb(Widget, XtPointer code, XtPointer) {
    MxPairedListBoxWidgets *w = DefSubClsListWidgets();
    if (!w) return;
    switch (static_cast<long>(reinterpret_cast<std::intptr_t>(code))) {
    case 1:
        // Nothing is stored for a subclass that had no definition at the
        // opening, or whose definition is gone.
        if (CsSubclassDef *def = defsub_find(defsub_loaded_name)) defsub_store(def, DefSubClsJoinList(w->left_list));
        // Closing comes after storing, because the text is joined from the list widget that
        // closing destroys.
        defsub_close();
        break;
    case 2: defsub_close(); break;
    case 11: {
        const std::string typed = DefsTextOf(w->input);
        if (!typed.empty()) DefsListAppend(w->left_list, typed);
        // The field is emptied even when nothing was added, ready for the next name.
        XmTextFieldSetString(w->input, const_cast<char *>(""));
        break;
    }
    case 12: DefsListRemoveChosen(w->left_list, w->input); break;
    default: break;
    }
}
