// The "Define Classes" dialog: one class definition's response limit,
// process and model types and its nine selection lists, written into the
// definition only by OK; the filter list editor; and the list helpers the
// subclass dialog shares.
#include <Xm/CascadeB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "cs_model.h"
#include "lib_labels.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "pl_dialogs.h"

// Edits one class definition in a dialog that is built once and then reloaded for each name.
// MtfDefClsCreate has setDefineClassValues find the definition in cur_list and copy its limit,
// type codes and filter texts into widgets and file variables. The menus then change only the two
// code variables, and the filter editor works on a copy that its own OK puts back into the
// dialog's list. The dialog's OK looks the definition up again by the displayed name and writes
// everything back. Loading itself writes in one case: an empty protocol list is given its defaults
// in the definition.
DefClsWidgets mtf_defcls_widgets;
std::array<Widget, DEFCLS_TYPES> mtf_defcls_cltype{};
std::array<Widget, DEFCLS_MODELS> mtf_defcls_mdltype{};
std::array<Widget, DEFCLS_FILTERS> filterlist_widgets{};
// Index into kDefClsFilters, 4 being the processes. It decides which dialog list the editor's OK
// replaces and whether added text must pass the UIC check, so it has to be set before the editor
// is used.
int selected_filter_type = 4;
// This and current_class are always set together here. They can go stale when a definition is
// deleted; DefClsCurrent looks the definition up afresh.
CsClassDef *current_class_record = nullptr;
CsClassDef *current_class = nullptr;
std::string mtf_orig_classname;

// The position is the button index the callbacks receive, the number is the code stored in the
// definition: Detached is button 4 but code 3. Position 5, All, is also the fallback in
// defcls_show_types, so reordering the table means changing that too.
const DefClsTypeEntry kDefClsProcessTypes[DEFCLS_TYPES] = {
    {"Interactive", 1}, {"SubProcess", 2}, {"Batch", 4},        {"Network", 5},
    {"Detached", 3},    {"All", 7},        {"PCclient", 17},    {"PCserver", 18},
    {"Istack", 10},     {"MSCP", 11},      {"Virtual CPU", 19}, {"Virtual Machine", 6},
};
// These codes are separate from the process codes: 7 is Single-Threaded Server here but All in the
// table above. Position 1, Open, is the display fallback.
const DefClsTypeEntry kDefClsModelTypes[DEFCLS_MODELS] = {
    {"Closed", 15}, {"Open", 16},  {"Transaction", 9}, {"Single-Threaded Server", 7}, {"Multi-Threaded Server", 8},
    {"Istack", 10}, {"MSCP", 11}, {"Open-gmpl", 13},  {"Transaction-gmpl", 14},      {"Virtual CPU", 19},
};
// The position is the filter type used throughout, with 0, 1, 4 and 5 written as plain numbers
// elsewhere, so the order must stay. Each button text must end in three dots, since defcls_build
// cuts three characters to form the widget name. The member pointers let one loop load or store
// all the lists.
const DefClsFilter kDefClsFilters[DEFCLS_FILTERS] = {
    {"Images...", "imagelist", &CsClassDef::images},       {"UIC...", "uiclist", &CsClassDef::uics},
    {"Account...", "accountlist", &CsClassDef::accounts},  {"UserName...", "userlist", &CsClassDef::users},
    {"Processes...", "processlist", &CsClassDef::procnames}, {"Protocols...", "protolist", &CsClassDef::protocols},
    {"User Name...", "uidlist", &CsClassDef::uids},        {"Group Name...", "gidlist", &CsClassDef::gids},
    {"Command...", "cmdlist", &CsClassDef::commands},
};

namespace {

// createProtocolList leaves out the last entry, so OTHER must stay at the end and new protocols go
// before it.
constexpr const char *kDefClsProtocols[] = {"NSP/DECNET", "OSI/DECNET", "SCS", "TCP/IP", "UDP/IP", "IPX/SPX", "LAT", "OTHER"};
constexpr const char *kDefClsPathworksImages = "PWRK$LMSRV.EXE,PCFS_SERVER.EXE";

// The name of the definition loaded last; the definition itself is found
// again by it whenever it is used, so a deleted one is never touched.
std::string defcls_loaded_name;
// The codes the two menus stand for: the definition's own until a button
// is chosen, so a code without a button is kept as it was.
int defcls_type_code = 7;
int defcls_model_code = 16;
// Created at the first filter button press and then shared by the nine filters; until then its
// widgets pointer is tested before use.
MxPairedListBox defcls_editor{};

XtPointer defcls_data(long value) { return reinterpret_cast<XtPointer>(value); }
long defcls_value(XtPointer data) { return static_cast<long>(reinterpret_cast<std::intptr_t>(data)); }

// Gives null without a current model, for an empty name and for a name no longer in the model;
// callers take that as nothing to load or store.
CsClassDef *defcls_find(const std::string &name) {
    if (!cur_list || name.empty()) return nullptr;
    return CsFind(cur_list->class_defs, name.c_str());
}

// The fallback covers both a failed lookup and a label that is found but empty.
std::string defcls_label(const char *key, const char *fallback) {
    char buffer[256] = {};
    return LibGetLabelString(key, buffer, sizeof buffer) == 1 && buffer[0] ? std::string(buffer) : fallback;
}

Widget defcls_labelled(Widget parent, const char *name, const std::string &text, int width) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    Widget label = XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, XmNlabelString, s, XmNwidth, width,
                                           XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    XmStringFree(s);
    return label;
}

Widget defcls_push(Widget parent, const char *name, const char *label, XtCallbackProc callback, XtPointer data) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(label));
    Widget button = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, XmNlabelString, s, nullptr);
    XmStringFree(s);
    if (callback) XtAddCallback(button, XmNactivateCallback, callback, data);
    return button;
}

struct DefClsMenuItem {
    const char *label;
    char mnemonic;
    XtCallbackProc callback;
    XtPointer data;
};

Widget defcls_menu(Widget bar, const char *title, char mnemonic, std::initializer_list<DefClsMenuItem> items,
                   bool help = false) {
    Widget pulldown = XmCreatePulldownMenu(bar, const_cast<char *>(title), nullptr, 0);
    for (const DefClsMenuItem &item : items) {
        std::string name = item.label;
        // Dots separate the parts of Xt resource names, so "Define Transaction..." becomes a
        // widget named "Define Transaction" while its visible label keeps the dots.
        name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
        Widget button = defcls_push(pulldown, name.c_str(), item.label, item.callback, item.data);
        XtVaSetValues(button, XmNmnemonic, static_cast<KeySym>(item.mnemonic), nullptr);
    }
    XmString s = XmStringCreateLocalized(const_cast<char *>(title));
    Widget cascade = XtVaCreateManagedWidget(title, xmCascadeButtonWidgetClass, bar, XmNlabelString, s,
                                             XmNsubMenuId, pulldown, XmNmnemonic, static_cast<KeySym>(mnemonic),
                                             nullptr);
    XmStringFree(s);
    // Motif places the menu bar's help widget at the far end, apart from the other titles.
    if (help) XtVaSetValues(bar, XmNmenuHelpWidget, cascade, nullptr);
    return cascade;
}

// An option menu of the buttons; each button's menu index is its client
// data for the callback.
Widget defcls_option(Widget parent, const char *name, const char *pulldown_name, const DefClsTypeEntry *buttons,
                     int count, Widget *slots, XtCallbackProc callback, Widget *pulldown) {
    *pulldown = XmCreatePulldownMenu(parent, const_cast<char *>(pulldown_name), nullptr, 0);
    // The caller's slots array must hold count widgets; slot i, table row i and the callback's
    // client data all use the same index.
    for (int i = 0; i < count; ++i) {
        slots[i] = defcls_push(*pulldown, buttons[i].label, buttons[i].label, callback, defcls_data(i));
        XtVaSetValues(slots[i], XmNuserData, defcls_data(i), nullptr);
    }
    Arg args[1];
    XtSetArg(args[0], XmNsubMenuId, *pulldown);
    Widget option = XmCreateOptionMenu(parent, const_cast<char *>(name), args, 1);
    XtManageChild(option);
    return option;
}

void defcls_show_button(Widget option, Widget button) {
    if (option && button) XtVaSetValues(option, XmNmenuHistory, button, nullptr);
}

void defcls_show_types(int type_code, int model_code) {
    // Setting a menu's history does not run the button's callback, so the codes are stored here
    // directly. For process code 12, which has no button, the menu shows All but OK still writes
    // 12.
    defcls_type_code = type_code;
    defcls_model_code = model_code;
    const int type = DefClsTypeButton(type_code);
    const int model = DefClsModelTypeButton(model_code);
    // A code without a button shows the menu's default and is kept.
    defcls_show_button(mtf_defcls_widgets.type_option, mtf_defcls_cltype[static_cast<std::size_t>(type >= 0 ? type : 5)]);
    defcls_show_button(mtf_defcls_widgets.model_option,
                       mtf_defcls_mdltype[static_cast<std::size_t>(model >= 0 ? model : 1)]);
}

// Closing from the window frame takes the same path as Cancel: the dialog is hidden and nothing is
// stored.
void defcls_wm_close(Widget, XtPointer, XtPointer) { MtfDefClsDestroyCb(nullptr, nullptr, nullptr); }

// Runs once. The blocks hang below one another through XmNtopWidget, so each must be created after
// the one above it.
void defcls_build(Widget parent) {
    DefClsWidgets &d = mtf_defcls_widgets;
    Arg args[2];
    XtSetArg(args[0], XmNautoUnmanage, False);
    XtSetArg(args[1], XmNdeleteResponse, XmDO_NOTHING);
    d.dialog = XmCreateFormDialog(parent, const_cast<char *>("MainForm"), args, 2);
    d.shell = XtParent(d.dialog);
    // The shell must not act on a window close by itself; that leaves the close callback
    // registered next as the only handler.
    XtVaSetValues(d.shell, XmNtitle, "Define Classes", XmNdeleteResponse, XmDO_NOTHING, nullptr);
    MxMapMainCloseCb(d.shell, defcls_wm_close);

    Widget bar = XmCreateMenuBar(d.dialog, const_cast<char *>("MainMenuBar"), nullptr, 0);
    XtVaSetValues(bar, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, nullptr);
    defcls_menu(bar, "File", 'F', {{"Cancel", 'C', MtfDefClsDestroyCb, nullptr}});
    defcls_menu(bar, "Options", 'O',
                {{"Define Transaction...", 'T', MtfDefClsTransCb, nullptr},
                 {"Define Migration...", 'M', MtfDefClsMigrateCb, nullptr}});
    defcls_menu(bar, "Help", 'H',
                {{"On Context", 'C', MxHelpContextCb, nullptr},
                 {"On Window", 'W', MxHelpWindowCb, nullptr},
                 {"On Help", 'H', MxHelpHelpCb, nullptr},
                 {"On Version", 'V', MxHelpVersionCb, nullptr},
                 {"On Overview", 'O', MxHelpOverviewCb, nullptr},
                 {"Glossary", 'O', MxHelpGlossaryCb, nullptr}},
                true);
    XtManageChild(bar);

    Widget frame = XtVaCreateManagedWidget("ValuesFrame", xmFrameWidgetClass, d.dialog, XmNtopAttachment,
                                           XmATTACH_WIDGET, XmNtopWidget, bar, XmNtopOffset, 5, XmNleftAttachment,
                                           XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM,
                                           XmNrightOffset, 5, nullptr);
    // In a horizontal RowColumn the column count means rows, so the eight children form two rows
    // of four: name and limit above, process and model type below. Their creation order is
    // therefore the layout.
    Widget values = XtVaCreateManagedWidget("values", xmRowColumnWidgetClass, frame, XmNorientation, XmHORIZONTAL,
                                            XmNpacking, XmPACK_COLUMN, XmNnumColumns, 2, XmNisAligned, True,
                                            nullptr);
    d.name_label = defcls_labelled(values, "ClassNameLabel", defcls_label("WC_DC_NAME", "Class Name"), 110);
    d.name_text = XtVaCreateManagedWidget("ClassNameText", xmTextFieldWidgetClass, values, XmNeditable, False,
                                          XmNcursorPositionVisible, False, XmNwidth, 110, nullptr);
    d.limit_label = defcls_labelled(values, "ClassLimitLabel", defcls_label("WC_DC_RL", "Resp. Limit"), 110);
    d.limit_text = XtVaCreateManagedWidget("ClassLimitText", xmTextFieldWidgetClass, values, XmNwidth, 110, nullptr);
    d.type_label = defcls_labelled(values, "ClassTypeLabel", defcls_label("WC_DC_TYPE", "process type"), 110);
    d.type_option = defcls_option(values, "ClassTypeOptmenu", "Ctype_PDM", kDefClsProcessTypes, DEFCLS_TYPES,
                                  mtf_defcls_cltype.data(), ClassTypeSelectCb, &d.type_pulldown);
    d.model_label = defcls_labelled(values, "ModelTypeLabel", "Model Type", 110);
    d.model_option = defcls_option(values, "ModelTypeOptmenu", "MtypePDM", kDefClsModelTypes, DEFCLS_MODELS,
                                   mtf_defcls_mdltype.data(), ClassModelTypeSelectCb, &d.model_pulldown);
    // Code 7 is All and 16 is Open, shown until a definition is loaded.
    defcls_show_types(7, 16);

    // The filters: a button above a list of three items each.
    auto filters = [&](Widget above, const char *title, const char *frame_name, std::initializer_list<int> types) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(title));
        Widget label = XtVaCreateManagedWidget(title, xmLabelWidgetClass, d.dialog, XmNlabelString, s,
                                               XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset,
                                               8, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, nullptr);
        XmStringFree(s);
        Widget box = XtVaCreateManagedWidget(frame_name, xmFrameWidgetClass, d.dialog, XmNtopAttachment,
                                             XmATTACH_WIDGET, XmNtopWidget, label, XmNleftAttachment, XmATTACH_FORM,
                                             XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5,
                                             nullptr);
        // Rounds up to rows of three: six OpenVMS filters give (6 + 2) / 3 = 2 rows, three UNIX
        // filters give 5 / 3 = 1.
        Widget grid = XtVaCreateManagedWidget("filters", xmRowColumnWidgetClass, box, XmNorientation, XmHORIZONTAL,
                                              XmNpacking, XmPACK_COLUMN, XmNnumColumns,
                                              static_cast<short>((types.size() + 2) / 3), nullptr);
        for (const int type : types) {
            const DefClsFilter &f = kDefClsFilters[type];
            Widget cell = XtVaCreateManagedWidget("filter", xmRowColumnWidgetClass, grid, nullptr);
            // Widget names cannot hold the label's dots.
            const std::string name = std::string(f.button).substr(0, std::strlen(f.button) - 3);
            Widget button = defcls_push(cell, name.c_str(), f.button, ClsFilterListCb, defcls_data(type));
            XtVaSetValues(button, XmNwidth, 170, XmNrecomputeSize, False, nullptr);
            Arg list_args[1];
            XtSetArg(list_args[0], XmNvisibleItemCount, 3);
            // The call returns the list itself and not its scrolled window, so the slot can be
            // passed straight to the XmList functions.
            filterlist_widgets[static_cast<std::size_t>(type)] =
                XmCreateScrolledList(cell, const_cast<char *>(f.list), list_args, 1);
            XtManageChild(filterlist_widgets[static_cast<std::size_t>(type)]);
        }
        return box;
    };
    // The numbers set the order on screen. Together the two calls name types 0 to 8 once each,
    // which fills every slot the load and store loops visit.
    Widget vms = filters(frame, "OpenVMS Filters", "VmsFilters", {4, 3, 2, 0, 1, 5});
    Widget unix = filters(vms, "UNIX Filters", "UnixFilters", {6, 7, 8});

    Widget separator = XtVaCreateManagedWidget("Separator", xmSeparatorWidgetClass, d.dialog, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, unix, XmNtopOffset, 8,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               nullptr);
    Widget row = XtVaCreateManagedWidget("buttons", xmRowColumnWidgetClass, d.dialog, XmNorientation, XmHORIZONTAL,
                                         XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator,
                                         XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNbottomAttachment,
                                         XmATTACH_FORM, XmNbottomOffset, 5, nullptr);
    // Codes 3 and 4 belong to this dialog and 22 to 25 to the filter editor; DefClsPushBtnCb
    // serves both, so the numbers must not overlap.
    d.ok = defcls_push(row, "OK", "OK", DefClsPushBtnCb, defcls_data(3));
    d.cancel = defcls_push(row, "Cancel", "Cancel", DefClsPushBtnCb, defcls_data(4));
}

Widget defcls_editor_widget(Widget MxPairedListBoxWidgets::*slot) {
    MxPairedListBoxWidgets *w = defcls_editor.widgets ? defcls_editor.Widgets() : nullptr;
    return w ? w->*slot : nullptr;
}

void defcls_open_editor(Widget pressed, int type) {
    if (!mtf_defcls_widgets.dialog) return;
    // The callbacks are added only on creation. Adding them at each opening would make one press
    // run its action several times.
    if (!defcls_editor_widget(&MxPairedListBoxWidgets::form)) {
        MxPairedListBoxCreate(mtf_defcls_widgets.dialog, &defcls_editor, "sel_widgets", "", "Selected", "Unselected",
                              1, 1, 1);
        MxPairedListBoxWidgets *w = defcls_editor.Widgets();
        for (Widget list : {w->left_list, w->right_list}) XtVaSetValues(list, XmNvisibleItemCount, 15, nullptr);
        XtAddCallback(w->add, XmNactivateCallback, DefClsPushBtnCb, defcls_data(22));
        // Pressing Return in the input field does the same as the Add button.
        XtAddCallback(w->input, XmNactivateCallback, DefClsPushBtnCb, defcls_data(22));
        XtAddCallback(w->remove, XmNactivateCallback, DefClsPushBtnCb, defcls_data(23));
        XtAddCallback(w->ok, XmNactivateCallback, DefClsPushBtnCb, defcls_data(24));
        XtAddCallback(w->close, XmNactivateCallback, DefClsPushBtnCb, defcls_data(25));
    }
    MxPairedListBoxWidgets *w = defcls_editor.Widgets();
    std::string title = kDefClsFilters[type].button;
    XmString label = nullptr;
    // The title follows the label actually shown on the pressed button; the table text serves when
    // no widget is given or the label cannot be converted.
    if (pressed) XtVaGetValues(pressed, XmNlabelString, &label, nullptr);
    if (char *text = label ? XmCvtXmStringToCT(label) : nullptr) {
        title = text;
        XtFree(text);
    }
    // Reading XmNlabelString hands back a copy that the caller must free.
    if (label) XmStringFree(label);
    // Cuts the three dots, so "Account..." is titled "Account"; a label of three characters or
    // fewer gives an empty title.
    title = title.size() > 3 ? title.substr(0, title.size() - 3) : std::string();
    XtVaSetValues(XtParent(w->form), XmNtitle, title.c_str(), nullptr);
    // The editor is shared, so items of the previous filter are cleared first. The left list then
    // receives a copy of the dialog's list, which stays unchanged until the editor's OK.
    XmListDeleteAllItems(w->left_list);
    XmListDeleteAllItems(w->right_list);
    for (const std::string &item : MxListItemTexts(filterlist_widgets[static_cast<std::size_t>(type)]))
        DefsListAppend(w->left_list, item);
    XtManageChild(w->form);
    MxRaiseWin(XtParent(w->form));
}

void defcls_editor_add() {
    MxPairedListBoxWidgets *w = defcls_editor.Widgets();
    if (selected_filter_type == 1) {
        std::string typed = DefsTextOf(w->input);
        if (typed.empty()) return;
        std::vector<char> text(typed.begin(), typed.end());
        text.push_back('\0');
        // A rejected UIC stays in the input field for correction. An empty field has already
        // returned, so it raises no message.
        if (!LibValidUIC(text.data())) {
            LibMessage("INVLD_UIC");
            return;
        }
        XmTextFieldSetString(w->input, text.data());
    }
    // Read again because the UIC branch may have rewritten the field from the buffer it passed to
    // the check.
    std::string typed = DefsTextOf(w->input);
    if (!typed.empty()) DefsListAppend(w->left_list, typed);
    XmTextFieldSetString(w->input, const_cast<char *>(""));
}

}  // namespace

// ------------------------------------------------------------ list helpers

bool DefsListAppend(Widget list, const std::string &item) {
    if (!list || item.empty()) return false;
    XmString s = XmStringCreateLocalized(const_cast<char *>(item.c_str()));
    const bool held = XmListItemExists(list, s);
    // Position 0 means the end of the list, so items keep the order in which they arrive. An item
    // already held is not added twice, and the false result tells the caller so.
    if (!held) XmListAddItemUnselected(list, s, 0);
    XmStringFree(s);
    return !held;
}

void DefsListRemoveChosen(Widget list, Widget input) {
    int *positions = nullptr;
    int count = 0;
    // Selected items take precedence, and the typed text is considered only when nothing is
    // selected. The positions array is allocated by Motif and must be freed here.
    if (XmListGetSelectedPos(list, &positions, &count) && count > 0) {
        XmListDeletePositions(list, positions, count);
        XtFree(reinterpret_cast<char *>(positions));
        return;
    }
    std::string typed = DefsTextOf(input);
    if (typed.empty()) return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(typed.c_str()));
    // Motif warns when asked to delete an item that the list does not hold, hence the test first.
    if (XmListItemExists(list, s)) XmListDeleteItem(list, s);
    XmStringFree(s);
    XmTextFieldSetString(input, const_cast<char *>(""));
}

// Adds to what the list already holds and skips duplicates; a caller that wants a replacement must
// clear the list beforehand.
Widget PutSelectedListInListbox(Widget list, const char *text, char delimiter) {
    if (!list || !text) return list;
    for (const std::string &item : DefsSplitList(text, delimiter)) DefsListAppend(list, item);
    return list;
}

// ------------------------------------------------------------ types

int DefClsButtonTypeCode(const DefClsTypeEntry *buttons, int count, int index) {
    return index >= 0 && index < count ? buttons[index].code : -1;
}

// Turns a stored code into a button index, the reverse of DefClsButtonTypeCode: code 3 gives 4,
// and a code without a button gives -1.
int DefClsTypeButton(int code) {
    for (int i = 0; i < DEFCLS_TYPES; ++i)
        if (kDefClsProcessTypes[i].code == code) return i;
    return -1;
}

int DefClsModelTypeButton(int code) {
    for (int i = 0; i < DEFCLS_MODELS; ++i)
        if (kDefClsModelTypes[i].code == code) return i;
    return -1;
}

// Takes process codes and returns model codes. Istack, MSCP and Virtual CPU have the same number
// in both tables; a type not listed, such as Batch with code 4, becomes Open.
int DefClsDefaultModelType(int process_code) {
    switch (process_code) {
    case 1: return 15;   // Interactive: Closed
    case 10: return 10;  // Istack
    case 11: return 11;  // MSCP
    case 18: return 8;   // PCserver: Multi-Threaded Server
    case 19: return 19;  // Virtual CPU
    default: return 16;  // Open
    }
}

// Choosing a process type also resets the model type to its default, overriding an earlier model
// choice. Interactive, for example, sets the pair 1 and 15.
void ClassTypeSelectCb(Widget, XtPointer index, XtPointer) {
    const int code = DefClsButtonTypeCode(kDefClsProcessTypes, DEFCLS_TYPES, static_cast<int>(defcls_value(index)));
    if (code < 0) return;
    defcls_show_types(code, DefClsDefaultModelType(code));
    // Choosing PCserver adds its two server images to whatever the image list already shows; the
    // definition receives them only on OK.
    if (code == 18) PutSelectedListInListbox(filterlist_widgets[0], kDefClsPathworksImages, ',');
}

// Changes the model code alone, so a model type chosen after the process type is the one that OK
// stores.
void ClassModelTypeSelectCb(Widget, XtPointer index, XtPointer) {
    const int code = DefClsButtonTypeCode(kDefClsModelTypes, DEFCLS_MODELS, static_cast<int>(defcls_value(index)));
    if (code >= 0) defcls_model_code = code;
}

// ------------------------------------------------------------ the dialog

XtPointer createProtocolList(XtPointer value) {
    CsClassDef *def = defcls_find(defcls_loaded_name);
    if (!def) return value;
    // Ending one before the end drops OTHER and leaves seven of the eight names.
    std::vector<std::string> protocols(std::begin(kDefClsProtocols), std::end(kDefClsProtocols) - 1);
    // This goes into the definition during loading, so Cancel does not take it back.
    DefsSetText(&def->protocols, DefsJoinList(protocols));
    return value;
}

XtPointer classFilterSelectionSetup(XtPointer value) {
    CsClassDef *def = defcls_find(defcls_loaded_name);
    for (int type = 0; type < DEFCLS_FILTERS; ++type) {
        Widget list = filterlist_widgets[static_cast<std::size_t>(type)];
        // Cleared even when no definition is found, so that items of the one shown before do not
        // remain.
        if (list) XmListDeleteAllItems(list);
        if (!def) continue;
        // Must come before the field is read below, so that the new default protocols show up in
        // this same pass.
        if (type == 5 && (!def->protocols || !*def->protocols)) createProtocolList(value);
        const char *text = def->*kDefClsFilters[type].field;
        // A UIC such as [10,5] contains a comma itself, so that list is split at the closing
        // bracket and the others at commas.
        if (text) PutSelectedListInListbox(list, text, type == 1 ? ']' : ',');
    }
    return value;
}

Widget setDefineClassValues(Widget name_field) {
    DefClsWidgets &d = mtf_defcls_widgets;
    const std::string name = DefsTrim(DefsTextOf(name_field));
    XmTextFieldSetString(d.name_text, const_cast<char *>(name.c_str()));
    CsClassDef *def = defcls_find(name);
    // An unknown name is displayed but loads nothing else; the remaining fields and the loaded
    // name keep their earlier values.
    if (!def) return name_field;
    // Has to be set before classFilterSelectionSetup runs, because that finds the definition
    // through this name.
    defcls_loaded_name = name;
    current_class_record = current_class = def;
    char limit[64];
    // The format pads to seven characters and rounds to two decimals: 2.5 gives "   2.50", trimmed
    // to "2.50". OK reads this text back, so the rounded value is the one stored.
    std::snprintf(limit, sizeof limit, "%7.2f", def->load_limit);
    XmTextFieldSetString(d.limit_text, const_cast<char *>(DefsTrim(limit).c_str()));
    defcls_show_types(def->class_type, def->model_type);
    selected_filter_type = 4;
    XtSetSensitive(d.ok, True);
    classFilterSelectionSetup(nullptr);
    return name_field;
}

Widget MtfDefClsCreate(const char *, Widget name_field) {
    if (!name_field) return nullptr;
    Widget parent = DefsDialogParent(name_field);
    MxStartWatchCursor(parent);
    mtf_orig_classname = DefsTextOf(name_field);
    // Building comes first because loading writes into the dialog's widgets. Later calls keep the
    // dialog under the parent of the first call.
    if (!mtf_defcls_widgets.dialog) defcls_build(parent);
    setDefineClassValues(name_field);
    XtManageChild(mtf_defcls_widgets.dialog);
    MxRaiseWin(mtf_defcls_widgets.shell);
    MxStopWatchCursor(parent);
    return mtf_defcls_widgets.dialog;
}

// Blanks the name and limit and selects Interactive and Closed, codes 1 and 15. The filter lists
// and the loaded name are left as they are, and without a name OK finds no definition to write to.
XtPointer ResetDefClsValues(XtPointer value) {
    DefClsWidgets &d = mtf_defcls_widgets;
    if (!d.dialog) return value;
    XmTextFieldSetString(d.name_text, const_cast<char *>(""));
    XmTextFieldSetString(d.limit_text, const_cast<char *>(""));
    defcls_show_types(1, 15);
    return value;
}

int DefClsStoreValues() {
    DefClsWidgets &d = mtf_defcls_widgets;
    CsClassDef *def = defcls_find(DefsTextOf(d.name_text));
    if (!def) return 0;
    // Text that does not begin with a number, or an empty field, is stored as 0.
    def->load_limit = std::atof(DefsTextOf(d.limit_text).c_str());
    // The codes come from the file variables and not from the menus, which is how a code without a
    // button survives an OK.
    def->class_type = defcls_type_code;
    def->model_type = defcls_model_code;
    return 1;
}

int DefClsStoreFilterLists() {
    CsClassDef *def = defcls_find(DefsTextOf(mtf_defcls_widgets.name_text));
    if (!def) return 0;
    // Every filter field is rewritten from its list, so a list emptied in the editor also replaces
    // the old text.
    for (int type = 0; type < DEFCLS_FILTERS; ++type)
        DefsSetText(&(def->*kDefClsFilters[type].field),
                    DefsJoinList(MxListItemTexts(filterlist_widgets[static_cast<std::size_t>(type)])));
    return 1;
}

// Only hides the dialog; its widgets are kept for the next opening, where loading a definition
// replaces any edits left in them.
void MtfDefClsDestroyCb(Widget, XtPointer, XtPointer) {
    if (mtf_defcls_widgets.dialog) XtUnmanageChild(mtf_defcls_widgets.dialog);
}

void DefClsPushBtnCb(Widget, XtPointer code, XtPointer) {
    DefClsWidgets &d = mtf_defcls_widgets;
    if (!d.dialog) return;
    MxStartWatchCursor(d.dialog);
    switch (defcls_value(code)) {
    case 3:
        // A definition deleted while the dialog was open gets nothing.
        if (DefClsStoreValues()) DefClsStoreFilterLists();
        // The dialog closes whether or not a definition was found to store into.
        XtUnmanageChild(d.dialog);
        break;
    case 4: XtUnmanageChild(d.dialog); break;
    case 22:
        if (defcls_editor.widgets) defcls_editor_add();
        break;
    case 23:
        if (defcls_editor.widgets) DefsListRemoveChosen(defcls_editor.Widgets()->left_list, defcls_editor.Widgets()->input);
        break;
    case 24:
        if (defcls_editor.widgets) {
            // The editor's result replaces the dialog's list only. The class definition changes
            // later, when the dialog's own OK, code 3, stores all the lists.
            Widget list = filterlist_widgets[static_cast<std::size_t>(selected_filter_type)];
            XmListDeleteAllItems(list);
            for (const std::string &item : MxListItemTexts(defcls_editor.Widgets()->left_list)) DefsListAppend(list, item);
            XtUnmanageChild(defcls_editor.Widgets()->form);
        }
        break;
    case 25:
        if (defcls_editor.widgets) XtUnmanageChild(defcls_editor.Widgets()->form);
        break;
    default: break;
    }
    MxStopWatchCursor(d.dialog);
}

void ClsFilterListCb(Widget w, XtPointer type, XtPointer) {
    const long t = defcls_value(type);
    if (t < 0 || t >= DEFCLS_FILTERS) return;
    // Recorded before the editor opens, since its Add and OK actions read the type from here and
    // not from the pressed button.
    selected_filter_type = static_cast<int>(t);
    defcls_open_editor(w, selected_filter_type);
}

// Searches by name on each call, so after a deletion it returns null and clears both shared
// pointers instead of handing out an old address.
CsClassDef *DefClsCurrent() {
    current_class_record = current_class = defcls_find(defcls_loaded_name);
    return current_class;
}

// Null until a filter button has opened the editor once; afterwards the form exists even while it
// is hidden.
Widget DefClsFilterEditor() { return defcls_editor.widgets ? defcls_editor.Widgets()->form : nullptr; }

MxPairedListBoxWidgets *DefClsFilterEditorWidgets() { return defcls_editor.widgets ? defcls_editor.Widgets() : nullptr; }
