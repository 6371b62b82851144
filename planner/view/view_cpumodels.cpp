// The "CPU Models List" window: per operating system, the CPU models of
// that system's CPU database the planner offers ("Selected"), kept in one
// planner setting per system.
#include <Xm/List.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "di_refdb.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_dialogs.h"
#include "pl_shell.h"
#include "view_private.h"

namespace {

// One row per operating system of the menu. The key decides where OK stores the choice: with a key
// the text goes to LibPutResource, without one the setting pointer is aimed at a string held in
// cpu_owned.
struct CpuOs {
    const char *label;
    int code;
    char **setting;
    const char *key;   // its key among the saturation settings, or none
};
// The rows' order is the order of the menu's buttons. Each code also indexes cpu_copies and
// cpu_owned, so it has to stay below kOsCodes.
const std::array<CpuOs, 15> cpu_oses = {{
    {"HP Tru64 UNIX", 3, &CpVcpuaxposflist, "CpuAxpOsfList"},
    {"OpenVMS IA64", 17, &CpVcpuia64vmslist, "CpuIa64VmsList"},
    {"OpenVMS Alpha", 4, &CpVcpuaxpvmslist, "CpuAxpVmsList"},
    {"OpenVMS VAX", 1, &CpVcpuvaxlist, "CpuVaxList"},
    {"IBM AIX", 8, &CpVcpuaixlist, nullptr},
    {"HP-UX", 9, &CpVcpuhpuxlist, nullptr},
    {"Linux", 16, &CpVcpulinuxlist, nullptr},
    {"ESX", 18, &CpVcpuesxlist, nullptr},
    {"Sun Solaris", 11, &CpVcpusolarislist, nullptr},
    {"SunOS", 10, &CpVcpusolarislist, nullptr},
    {"Sequent DYNIX/ptx", 12, &CpVcpusequentdynixptxlist, nullptr},
    {"Pyramid/SNI DC/OSx", 13, &CpVcpupyrsnidcosxlist, nullptr},
    {"IRIX", 14, &CpVcpuirixlist, nullptr},
    {"Windows NT Alpha", 5, &CpVcpuaxpntlist, nullptr},
    {"Windows NT Intel", 15, &CpVcpuintelntlist, nullptr},
}};
// One more than the highest code in the table, 18. Codes without a row, such as 2, simply have an
// empty working copy.
constexpr int kOsCodes = 19;

MxPairedListBox cpu_box{};
Widget cpu_window = nullptr;
// Code of the system whose models the two lists now show, and so the copy save_current writes to;
// -1 means none, and then nothing is saved.
int cpu_os = -1;
// Each copy is the Selected list's texts joined by commas, the same form as the settings.
std::array<std::string, kOsCodes> cpu_copies;   // working copies by OS code
// Texts of the settings kept outside the settings table.
std::array<std::string, kOsCodes> cpu_owned;

Widget selected_list() { return cpu_box.Widgets() ? cpu_box.Widgets()->left_list : nullptr; }
Widget available_list() { return cpu_box.Widgets() ? cpu_box.Widgets()->right_list : nullptr; }

bool list_has(Widget list, const std::string &text) {
    XmString item = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    const bool has = XmListItemExists(list, item);
    XmStringFree(item);
    return has;
}

// Position 0 appends at the end. Selecting passes False so that highlighting the item runs no
// selection callbacks.
void list_add(Widget list, const std::string &text, bool select) {
    XmString item = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XmListAddItemUnselected(list, item, 0);
    if (select) XmListSelectItem(list, item, False);
    XmStringFree(item);
}

void list_remove(Widget list, const std::string &text) {
    XmString item = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    // XmListDeleteItem warns about an item that is not in the list, so its presence is tested
    // first.
    if (XmListItemExists(list, item)) XmListDeleteItem(list, item);
    XmStringFree(item);
}

// Overwrites the working copy of every system in the table, so edits not yet stored by OK are
// lost. A null setting becomes an empty copy.
void copies_from_settings() {
    for (const CpuOs &o : cpu_oses) {
        const char *text = *o.setting;
        cpu_copies[static_cast<std::size_t>(o.code)] = text ? text : "";
    }
}

// Turns the Selected list back into text: items A and B give "A,B", and an empty list gives an
// empty copy.
void save_current() {
    if (cpu_os < 0 || cpu_os >= kOsCodes) return;
    std::string joined;
    for (const std::string &t : MxListItemTexts(selected_list())) joined += (joined.empty() ? "" : ",") + t;
    cpu_copies[static_cast<std::size_t>(cpu_os)] = joined;
}

// The number of models in the OS's CPU database (loaded when it is not yet).
int cpu_models_of(int code) {
    // A code outside the databases' range falls back to system 1, which keeps the array indexes
    // below valid.
    const int os = code < 1 || code >= DI_CPU_OS_COUNT ? 1 : code;
    if (!new_cpu_db[os] && !CsCreateCpuList(os)) return 0;
    return cpu_db_count[os];
}

void show_os(int code) {
    const int models = cpu_models_of(code);
    // Must run before the lists are emptied and before cpu_os changes, since it reads the list and
    // files it under the old system's code.
    save_current();
    Widget left = selected_list(), right = available_list();
    if (!left || !right) return;
    XmListDeleteAllItems(left);
    XmListDeleteAllItems(right);
    cpu_os = code;
    // Selected is filled first, from the copy and then from the nodes in use, so that the loop
    // below can leave those models out of Available.
    RestoreSelectedCpuModels(code);
    LoadSelectedCpuModels(nullptr);
    // Models are numbered from 1, so the count itself is the last valid number.
    for (int i = 1; i <= models; ++i) {
        const char *model = nullptr;
        LibGetCpuDbData(code, i, CPUDB_MODEL, &model);
        if (!model) continue;
        const std::string name = model;
        // Only the first six letters are compared, so "UNKNOWN" and longer names starting that way
        // are skipped. The list checks keep a name from appearing twice or on both sides.
        if (name.compare(0, 6, "UNKNOW") == 0 || list_has(left, name) || list_has(right, name)) continue;
        list_add(right, name, false);
    }
}

// The client data carries the OS code itself, cast to a pointer when the button was made, not an
// address.
void os_button_cb(Widget, XtPointer code, XtPointer) { show_os(static_cast<int>(reinterpret_cast<long>(code))); }

void cpu_ok_cb(Widget, XtPointer, XtPointer) {
    // The shown system's edits exist only in the list until now; those of systems shown earlier
    // were saved when show_os switched away.
    save_current();
    for (const CpuOs &o : cpu_oses) {
        const std::string &copy = cpu_copies[static_cast<std::size_t>(o.code)];
        if (o.key) {
            LibPutResource("saturate", o.key, copy.c_str());
        } else {
            // The setting is a bare pointer, so its text needs storage that outlives this call.
            // Assigning the string can move its buffer, hence the pointer is taken again each
            // time.
            cpu_owned[static_cast<std::size_t>(o.code)] = copy;
            *o.setting = cpu_owned[static_cast<std::size_t>(o.code)].data();
        }
    }
    if (cpu_window) XtUnmanageChild(cpu_window);
    // Done after the settings are stored, so a displayed node's information is drawn again with
    // the new choice in place.
    if (stats_obj.record && VwKindIsNode(stats_obj.kind) && current_object)
        VwDisplayObjectInfo(current_object->icon, stats_obj.record, stats_obj.kind);
}

// Hides the window without storing anything. Unsaved edits stay in the lists and copies until
// BringUpCpuModelWindow reloads them.
void cpu_close_cb(Widget, XtPointer, XtPointer) {
    if (cpu_window) XtUnmanageChild(cpu_window);
}

}  // namespace

// Adds the copy's names to Selected without clearing it first. "A,,UNKNOWN,A,B" adds A and B.
// Returns 0 for a bad code or an empty copy, otherwise 1, even if nothing was added.
int RestoreSelectedCpuModels(int os_code) {
    if (os_code < 0 || os_code >= kOsCodes) return 0;
    const std::string &copy = cpu_copies[static_cast<std::size_t>(os_code)];
    if (copy.empty()) return 0;
    Widget left = selected_list();
    std::size_t start = 0;
    // Start may equal the size: for "A," the second pass begins at 2, gets an empty name and
    // stops.
    while (start <= copy.size()) {
        const std::size_t comma = copy.find(',', start);
        const std::string name = copy.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty() && name != "UNKNOWN" && left && !list_has(left, name)) list_add(left, name, false);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return 1;
}

// Merges the models used by the current list's nodes into the shown system's lists.
void LoadSelectedCpuModels(XtPointer) {
    if (!cpu_window) {
        // Building the window comes back here through show_os, with cpu_window set by then, so the
        // merge is already done on return. The 0 leaves the window hidden.
        BringUpCpuModelWindow(DrawLib[VW_NETWORK_VIEW].view_area, 0, nullptr);
        return;
    }
    Widget left = selected_list(), right = available_list();
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next()) {
        if (node->os_type != cpu_os) continue;
        const char *model = nullptr;
        LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
        if (!model || !*model) continue;
        // A model added for a node is also highlighted; one already in Selected keeps its state.
        if (!list_has(left, model)) list_add(left, model, true);
        list_remove(right, model);
    }
}

// Gives the names without duplicates, in the order found. The first call builds the hidden window
// if needed, which also fills the working copies read below.
std::vector<std::string> VwCpuModelsOffered(int os_code) {
    LoadSelectedCpuModels(nullptr);
    std::vector<std::string> names;
    const auto add = [&names](const std::string &name) {
        if (!name.empty() && name != "UNKNOWN" && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    // The shown system is read from the live list, so edits not yet confirmed with OK count too.
    if (cpu_window && os_code == cpu_os) {
        for (const std::string &t : MxListItemTexts(selected_list())) add(t);
        return names;
    }
    // Another system's choice is read from its working copy, leaving the
    // window's lists as they are, with the models its nodes use.
    if (os_code >= 0 && os_code < kOsCodes) {
        const std::string &copy = cpu_copies[static_cast<std::size_t>(os_code)];
        for (std::size_t start = 0; start <= copy.size();) {
            const std::size_t comma = copy.find(',', start);
            add(copy.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next()) {
        if (node->os_type != os_code) continue;
        const char *model = nullptr;
        LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
        if (model) add(model);
    }
    return names;
}

// Unlike VwCpuModelsOffered this never builds the window: before it exists the result is 0 and an
// empty list. Either output may be null.
int GetSelectedCpuModels(int *count, std::vector<std::string> *items) {
    const std::vector<std::string> texts = cpu_window ? MxListItemTexts(selected_list()) : std::vector<std::string>{};
    if (count) *count = static_cast<int>(texts.size());
    if (items) *items = texts;
    return static_cast<int>(texts.size());
}

// Builds the window once and refills it on every call. The parent matters only for the first;
// without one nothing is built and null is returned.
Widget BringUpCpuModelWindow(Widget parent, int manage, Widget) {
    if (!cpu_window) {
        if (!parent) return nullptr;
        cpu_window = MxPairedListBoxCreate(parent, &cpu_box, "CpuModelList", "CPU Models List", "Selected",
                                           "Available CPU's", 0, 1, 1);
        XtVaSetValues(selected_list(), XmNvisibleItemCount, 16, nullptr);
        XtVaSetValues(available_list(), XmNvisibleItemCount, 16, nullptr);
        XtAddCallback(cpu_box.Widgets()->ok, XmNactivateCallback, cpu_ok_cb, nullptr);
        XtAddCallback(cpu_box.Widgets()->close, XmNactivateCallback, cpu_close_cb, nullptr);
        Widget pmenu = XmCreatePulldownMenu(cpu_window, const_cast<char *>("pmenu"), nullptr, 0);
        XtVaSetValues(pmenu, XmNnumColumns, 10, XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN,
                      XmNborderWidth, 0, XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
        // The first system shown is that of the last node in the current list, or 1 when there are
        // no nodes.
        if (cpu_os < 0) {
            CsNode *last = nullptr;
            for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next()) last = n;
            cpu_os = last ? last->os_type : 1;
        }
        Widget current = nullptr;
        for (const CpuOs &o : cpu_oses) {
            Widget b = XtVaCreateManagedWidget(o.label, xmPushButtonGadgetClass, pmenu, nullptr);
            XtAddCallback(b, XmNactivateCallback, os_button_cb, reinterpret_cast<XtPointer>(static_cast<long>(o.code)));
            if (o.code == cpu_os) current = b;
        }
        Arg args[2];
        XtSetArg(args[0], XmNsubMenuId, pmenu);
        // Current stays null when the system has no row in the table; the count passed below then
        // leaves this argument out.
        XtSetArg(args[1], XmNmenuHistory, current);
        Widget option = XmCreateOptionMenu(cpu_window, const_cast<char *>("opt label"), args, current ? 2 : 1);
        XtVaSetValues(option, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, XtParent(selected_list()),
                      XmNtopOffset, 15, XmNleftAttachment, XmATTACH_OPPOSITE_WIDGET, XmNleftWidget,
                      XtParent(selected_list()), nullptr);
        XtManageChild(option);
    }
    copies_from_settings();
    const int os = cpu_os;
    cpu_os = -1;   // the lists are filled afresh, not saved over the copy
    show_os(os);
    if (manage) XtManageChild(cpu_window);
    return cpu_window;
}
