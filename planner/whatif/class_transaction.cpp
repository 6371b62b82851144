// The Options dialogs of "Define Classes": the class's user-defined CPU time
// and I/Os per transaction, and its Alpha migration type and application.
// Both write into the class definition when their OK is accepted.
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cs_model.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_definitions.h"

// Runs two small dialogs that edit a class definition and write to it when OK is pressed. The
// transaction dialog finds its class by mtf_orig_classname, is built anew for each opening and is
// destroyed by DefineTransPushBtn. The migration dialog works on DefClsCurrent, is built once and
// then hidden and shown again, with defmig_show reloading its fields. Its menu choice waits in
// migration_type until DefMigrateApplyCb stores it. Both share the row and button builders and
// keep their widgets in the two structures below, where an empty dialog field means that it must
// be built.
DefTransWidgets mtf_deftrans_widgets;
DefMigWidgets mtf_defmig_widgets;
// The menu buttons, indexed by migration code 0 to 3. mgnCreateWidget fills them in, and
// defmig_show uses them to preselect the class's type.
std::array<Widget, 4> migrationwidgets{};
// The choice shown in the menu, not yet the class's own value. It is an index into kDefMigNames.
int migration_type = 0;

namespace {

// The position is the migration code, so the order must agree with the codes given in
// mgnCreateTypeMenu.
constexpr const char *kDefMigNames[] = {"NONE", "VEST", "RECOMPILE", "OPTIMIZE"};

// Small numbers travel in the callback pointer itself and are never dereferenced. deftrans_value
// turns them back.
XtPointer deftrans_data(long value) { return reinterpret_cast<XtPointer>(value); }
long deftrans_value(XtPointer data) { return static_cast<long>(reinterpret_cast<std::intptr_t>(data)); }

// A blank name or a missing list gives null, which callers take as "no class" and do nothing.
CsClassDef *deftrans_find(const std::string &name) {
    const std::string trimmed = DefsTrim(name);
    return cur_list && !trimmed.empty() ? CsFind(cur_list->class_defs, trimmed.c_str()) : nullptr;
}

std::string deftrans_format(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%7.3f", value);
    std::string text = buffer;
    // The format pads short numbers to seven places, and the padding is cut off: 1.5 is printed as
    // "  1.500" and returned as "1.500". Digits are always present after the blanks for a finite
    // number, so the search finds a position.
    return text.substr(text.find_first_not_of(' '));
}

// A null widget above puts the row at the top of the form. Without a control name no text field is
// made and control is not written, so it may be null; the migration type row uses this to hold an
// option menu.
Widget deftrans_row(Widget parent, Widget above, const char *label_text, int width, Widget *control,
                    const char *control_name) {
    Widget row = XtVaCreateManagedWidget("row", xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL,
                                         XmNtopAttachment, above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget,
                                         above, XmNtopOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5,
                                         nullptr);
    XmString s = XmStringCreateLocalized(const_cast<char *>(label_text));
    XtVaCreateManagedWidget("label", xmLabelWidgetClass, row, XmNlabelString, s, XmNwidth, width,
                            XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    XmStringFree(s);
    if (control_name)
        *control = XtVaCreateManagedWidget(control_name, xmTextFieldWidgetClass, row, XmNwidth, width, nullptr);
    return row;
}

// OK and Cancel may share one callback and differ in their data alone, as in the transaction
// dialog. The three button pointers are written without a test and must not be null.
Widget deftrans_buttons(Widget parent, Widget above, XtCallbackProc ok, XtPointer ok_data, XtCallbackProc cancel,
                        XtPointer cancel_data, Widget *ok_button, Widget *cancel_button, Widget *help_button) {
    Widget separator = XtVaCreateManagedWidget("Separator", xmSeparatorWidgetClass, parent, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset, 5,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               nullptr);
    Widget row = XtVaCreateManagedWidget("buttons", xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL,
                                         XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator,
                                         XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNbottomAttachment,
                                         XmATTACH_FORM, XmNbottomOffset, 5, nullptr);
    *ok_button = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(*ok_button, XmNactivateCallback, ok, ok_data);
    *cancel_button = XtVaCreateManagedWidget("Cancel", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(*cancel_button, XmNactivateCallback, cancel, cancel_data);
    *help_button = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(*help_button, XmNactivateCallback, MxHelpWindowCb, deftrans_data(2));
    return row;
}

void deftrans_close() {
    // The dialog is copied out before the structure is cleared. Clearing it makes the next opening
    // build new widgets and not use destroyed ones. The parent is destroyed because it is the
    // dialog's shell.
    Widget dialog = mtf_deftrans_widgets.dialog;
    mtf_deftrans_widgets = {};
    if (dialog) XtDestroyWidget(XtParent(dialog));
}

// Needs a dialog that has already been built, as it writes to its widgets without testing them.
void defmig_show(CsClassDef *def) {
    DefMigWidgets &m = mtf_defmig_widgets;
    // A code outside 0 to 3 is shown as 0, which keeps the index into migrationwidgets within its
    // four entries.
    migration_type = def->migration_type >= 0 && def->migration_type <= 3 ? def->migration_type : 0;
    if (Widget button = migrationwidgets[static_cast<std::size_t>(migration_type)])
        XtVaSetValues(m.option, XmNmenuHistory, button, nullptr);
    // The upper bound is inclusive, so no_alphas is itself a usable index. An unknown application
    // is shown as an empty field.
    const bool known = alpha_appl_type && def->application >= 0 && def->application <= no_alphas;
    const char *app = known && alpha_appl_type[def->application] ? alpha_appl_type[def->application] : "";
    XmTextFieldSetString(m.text, const_cast<char *>(app));
    char title[512];
    std::snprintf(title, sizeof title, "%s <%s>", "Alpha Migration", def->name ? def->name : "");
    XtVaSetValues(XtParent(m.dialog), XmNtitle, title, nullptr);
}

}  // namespace

// ------------------------------------------------------------ transaction

void MtfDefClsTransCb(Widget w, XtPointer, XtPointer) {
    CsClassDef *def = deftrans_find(mtf_orig_classname);
    if (!def) return;
    DefTransWidgets &t = mtf_deftrans_widgets;
    // A dialog that is already open is raised with its fields untouched, so what was typed is not
    // lost.
    if (t.dialog) {
        XtManageChild(t.dialog);
        MxRaiseWin(XtParent(t.dialog));
        return;
    }
    Arg args[2];
    // Stops Motif from closing the form when a button is pressed, so that OK can leave it open.
    // Closing it from the window frame does nothing either, which leaves the buttons as the way
    // out.
    XtSetArg(args[0], XmNautoUnmanage, False);
    XtSetArg(args[1], XmNdeleteResponse, XmDO_NOTHING);
    t.dialog = XmCreateFormDialog(DefsDialogParent(w), const_cast<char *>("Define Transaction"), args, 2);
    char title[512];
    const CsClassDef *loaded = DefClsCurrent();
    const CsClassDef *named = loaded ? loaded : def;
    std::snprintf(title, sizeof title, "Define Transaction <%s>", named->name ? named->name : "");
    XtVaSetValues(XtParent(t.dialog), XmNtitle, title, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Widget cpu = deftrans_row(t.dialog, nullptr, "CPU per Transaction (ms)", 240, &t.cpu_text, "CpuTransText");
    Widget io = deftrans_row(t.dialog, cpu, "I/Os per Transaction", 240, &t.io_text, "IoTransText");
    // The formatted string is a temporary that lasts to the end of this statement. That is enough,
    // since the text field keeps its own copy.
    XmTextFieldSetString(t.cpu_text, const_cast<char *>(deftrans_format(def->userdef_cpu).c_str()));
    XmTextFieldSetString(t.io_text, const_cast<char *>(deftrans_format(def->userdef_io).c_str()));
    Widget buttons = deftrans_buttons(t.dialog, io, DefineTransPushBtn, deftrans_data(3), DefineTransPushBtn,
                                      deftrans_data(4), &t.ok, &t.cancel, &t.help);
    for (Widget group : {cpu, io, buttons}) MxAddTabGroupChildren(group);
    XtManageChild(t.dialog);
}

void DefineTransPushBtn(Widget, XtPointer code, XtPointer) {
    DefTransWidgets &t = mtf_deftrans_widgets;
    if (!t.dialog) return;
    // 3 is the code given to OK. Cancel comes with 4, skips the storing and goes straight to the
    // close.
    if (deftrans_value(code) == 3) {
        CsClassDef *def = deftrans_find(mtf_orig_classname);
        if (!def) return;   // the dialog stays; nothing stored
        // Negative values leave the fields as they were.
        const double cpu = std::atof(DefsTextOf(t.cpu_text).c_str());
        const double io = std::atof(DefsTextOf(t.io_text).c_str());
        if (cpu >= 0.0) def->userdef_cpu = cpu;
        if (io >= 0.0) def->userdef_io = io;
    }
    deftrans_close();
}

// ------------------------------------------------------------ migration

void mgnSetValuesCb(Widget, XtPointer code, XtPointer) {
    const long value = deftrans_value(code);
    // Changes the pending choice only. The class is written when OK is pressed, so a Cancel leaves
    // it as it was.
    if (value >= 0 && value <= 3) migration_type = static_cast<int>(value);
}

Widget mgnCreateWidget(Widget pulldown, const char *label, int code) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(label));
    Widget button = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, pulldown, XmNlabelString, s, XmNuserData,
                                            deftrans_data(code), nullptr);
    XmStringFree(s);
    XtAddCallback(button, XmNactivateCallback, mgnSetValuesCb, deftrans_data(code));
    // Recorded by code and not by menu position, because the menu lists its entries in a different
    // order from the codes.
    if (code >= 0 && code <= 3) migrationwidgets[static_cast<std::size_t>(code)] = button;
    return button;
}

Widget mgnCreateTypeMenu(Widget parent) {
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>("TypePDNmenu"), nullptr, 0);
    mgnCreateWidget(pulldown, "Recompile", 2);
    mgnCreateWidget(pulldown, "Optimize", 3);
    mgnCreateWidget(pulldown, "Vest", 1);
    mgnCreateWidget(pulldown, "None", 0);
    return pulldown;
}

void MtfDefClsMigrateCb(Widget w, XtPointer, XtPointer) {
    // Nothing to show before a class was loaded.
    CsClassDef *def = DefClsCurrent();
    if (!def) return;
    DefMigWidgets &m = mtf_defmig_widgets;
    // The widgets are made on the first call and used again later, since OK and Cancel merely hide
    // this dialog.
    if (!m.dialog) {
        Arg args[2];
        XtSetArg(args[0], XmNautoUnmanage, False);
        XtSetArg(args[1], XmNdeleteResponse, XmDO_NOTHING);
        m.dialog = XmCreateFormDialog(DefsDialogParent(w), const_cast<char *>("Migrate"), args, 2);
        XtVaSetValues(XtParent(m.dialog), XmNdeleteResponse, XmDO_NOTHING, nullptr);
        Widget name_row = deftrans_row(m.dialog, nullptr, "Alpha Migration", 150, &m.text, "Text");
        Widget type_row = deftrans_row(m.dialog, name_row, "Migration Type", 150, nullptr, nullptr);
        Arg option[1];
        XtSetArg(option[0], XmNsubMenuId, mgnCreateTypeMenu(m.dialog));
        m.option = XmCreateOptionMenu(type_row, const_cast<char *>("OptionMenu"), option, 1);
        XtVaSetValues(m.option, XmNwidth, 150, nullptr);
        XtManageChild(m.option);
        Widget buttons = deftrans_buttons(m.dialog, type_row, DefMigrateAcceptCb, nullptr, DefMigrateCloseCb, nullptr,
                                          &m.ok, &m.cancel, &m.help);
        for (Widget group : {name_row, type_row, buttons}) MxAddTabGroupChildren(group);
    }
    // Runs on each opening, so choices and text left over from a cancelled one are replaced by the
    // class's values.
    defmig_show(def);
    XtManageChild(m.dialog);
    MxRaiseWin(XtParent(m.dialog));
}

// Returns an application index of 1 or more, or 0 if the name can't be used. The caller's string
// is changed in place to its trimmed, upper-case form, which is also what the message shows. An
// empty name gives 0 without a message.
int MtfValidateMigrationName(std::string &name) {
    name = DefsTrim(name);
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold for accented letters.
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.empty()) return 0;
    const int index = GetAlphaMatch(name.c_str(), "", "", "");
    if (index >= 1 && index <= no_alphas) return index;
    LibMessage("BAD_MIGRATION_NAME", name.c_str());
    return 0;
}

// Returns 1 when the dialog may close and 0 when it should stay open for another try.
int DefMigrateApplyCb(Widget, XtPointer, XtPointer) {
    DefMigWidgets &m = mtf_defmig_widgets;
    CsClassDef *def = DefClsCurrent();
    if (!def || !m.dialog) return 0;
    // The choice goes through its name, so the stored number is the one LibEncodeMigrationType
    // gives for that name.
    def->migration_type = LibEncodeMigrationType(kDefMigNames[migration_type >= 0 && migration_type <= 3 ? migration_type : 0]);
    std::string text = DefsTextOf(m.text);
    const bool known = alpha_appl_type && def->application >= 0 && def->application <= no_alphas;
    const std::string current = known && alpha_appl_type[def->application] ? alpha_appl_type[def->application] : "";
    // An unchanged name is accepted without a lookup. This lets a class with no application
    // through: its empty text would otherwise come back from the check as 0 and keep the dialog
    // open.
    if (text == current) return 1;
    const int index = MtfValidateMigrationName(text);
    XFlush(XtDisplay(m.dialog));
    if (index == 0) return 0;
    def->application = index;
    return 1;
}

void DefMigrateAcceptCb(Widget w, XtPointer client_data, XtPointer call_data) {
    // The dialog is hidden, not destroyed, and only after the apply has succeeded. A refused name
    // leaves it on the screen with the text still there to correct.
    if (DefMigrateApplyCb(w, client_data, call_data) && mtf_defmig_widgets.dialog)
        XtUnmanageChild(mtf_defmig_widgets.dialog);
}

void DefMigrateCloseCb(Widget, XtPointer, XtPointer) {
    if (mtf_defmig_widgets.dialog) XtUnmanageChild(mtf_defmig_widgets.dialog);
}
