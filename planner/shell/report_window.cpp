// The planner's report window: the report-type, node and section option
// menus, reports shown in the window's text, in a window of their own or
// written to a chosen file, Save and Open of report texts, and the section
// chooser of "Customize Reports".
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/MenuShell.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "di_shared.h"
#include "lib_labels.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "pl_reports.h"
#include "pl_shell.h"

// Widgets by slot number. rpt_buf_widgets holds the report texts, with the main window's in slot
// 0, and also the option menus and the report type buttons, so the constants used as indexes must
// not overlap. It is null until the first RptCreateWidgetCb, and rpt_win_widgets until
// RptAllocWidgets, hence the null tests throughout.
Widget *rpt_buf_widgets = nullptr;
Widget *rpt_win_widgets = nullptr;
Widget rpt_user_section_pdm = nullptr, rpt_wandet_section_pdm = nullptr, rpt_wansum_section_pdm = nullptr,
       rpt_modsum_section_pdm = nullptr, rpt_moddet_section_pdm = nullptr, rpt_all_sections = nullptr;
// The choices in force: report_type and report_optnode_type together pick the section menu,
// report_section keeps the last section code, and report_selected says what the file dialog is
// for: 0 saves the text, 1 opens a report and 2 opens a saturation report.
int report_type = RPT_TYPE_USER, report_optnode_type = RPT_SCOPE_NODE, report_section = 0, report_selected = 0;

namespace {

constexpr const char *kRptTitle = "Tezo Capacity Planner - Tabular Report";

std::array<Widget, RPT_SLOTS> rpt_buf_store{};
std::array<Widget, RPT_SLOTS> rpt_win_store{};
// The application shells of the windows of rpt_win_widgets fetched here.
std::array<Widget, RPT_SLOTS> rpt_win_shells{};
bool rpt_menus_built[RPT_SLOTS] = {};

// The client data of a UID-bound callback: the address of its tag.
int rpt_tag(XtPointer tag) { return tag ? *static_cast<const int *>(tag) : 0; }
// The client data of a callback installed here: the value itself.
int rpt_value(XtPointer value) { return static_cast<int>(reinterpret_cast<std::intptr_t>(value)); }
// Packs the number into the pointer itself, and rpt_value unpacks it. It must not be paired with
// rpt_tag, which reads through the pointer: a packed 3 would be taken as the address 3.
XtPointer rpt_as_data(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }

Widget rpt_pane(Widget option_menu) {
    Widget pane = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNsubMenuId, &pane, nullptr);
    return pane;
}

Widget rpt_current(Widget option_menu) {
    Widget current = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNmenuHistory, &current, nullptr);
    return current;
}

// A null widget or one without a text gives an empty string, so callers can compare the result
// without a test. The text from MxGetLabelText is released here once it is copied.
std::string rpt_label(Widget w) {
    char *text = w ? MxGetLabelText(w) : nullptr;
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

// The label before its first ".".
std::string rpt_label_stem(Widget w) {
    std::string label = rpt_label(w);
    if (const auto dot = label.find('.'); dot != std::string::npos) label.resize(dot);
    return label;
}

// The children are copied because the array Xt hands out belongs to the pane and may change when
// an item is added. Without a menu or a pane the result is empty.
std::vector<Widget> rpt_items(Widget option_menu) {
    Widget pane = rpt_pane(option_menu);
    WidgetList children = nullptr;
    Cardinal count = 0;
    if (pane) XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    return std::vector<Widget>(children, children + count);
}

void rpt_set_current(Widget option_menu, Widget item) {
    if (option_menu && item) XtVaSetValues(option_menu, XmNmenuHistory, item, nullptr);
}

std::string rpt_node_label() { return rpt_label(rpt_current(rpt_buf_widgets ? rpt_buf_widgets[RPT_SLOT_NODE_MENU] : nullptr)); }
std::string rpt_type_label() { return rpt_label(rpt_current(rpt_buf_widgets ? rpt_buf_widgets[RPT_SLOT_TYPE_MENU] : nullptr)); }

// --------------------------------------------------------- the section menus

struct RptSectionItem {
    const char *label;
    int section;   // -1: "All Sections"
};

// kind is the number given to CsReportSpecOf, and each item's section is a bit number in that
// report's mask. The two wan menus share kind 1 and the two mod menus share kind 3, so both menus
// of such a pair write the same mask.
struct RptSectionMenu {
    const char *name;
    int kind;
    std::vector<RptSectionItem> items;
    Widget *pulldown;
};

// Positions matter here. rpt_menu_of_type answers with an index into this table, and the section
// codes are built from the positions of menu and item. Keep "All Sections" first, because
// RptShowSectionMenu takes button 0 as the default, keep each menu below 100 items, and keep the
// section numbers below 32 so that they fit the mask.
const std::array<RptSectionMenu, 5> &rpt_section_menus() {
    static const std::array<RptSectionMenu, 5> menus = {{
        {"usrPulldownMenu", 0, {{"All Sections", -1}, {"Table 1", 0}, {"Table 2", 1}}, &rpt_user_section_pdm},
        {"wandetPulldownMenu",
         1,
         {{"All Sections", -1},
          {"System Configuration", 11},
          {"System Statistics", 12},
          {"Class Statistics", 13},
          {"Class Memory Information", 14},
          {"Disk Configuration", 6},
          {"Diskset Configuration", 7},
          {"Disk Statistics", 8},
          {"Disk I/O Rate", 9},
          {"Page Fault Disk I/O Rate", 10}},
         &rpt_wandet_section_pdm},
        {"wansumPulldownMenu",
         1,
         {{"All Sections", -1},
          {"Cluster Configuration", 0},
          {"Global System Statistics", 1},
          {"Population Distribution", 2},
          {"Response Time", 3},
          {"CPU Utilization", 4},
          {"System Throughput", 5},
          {"Disk Configuration", 6},
          {"DiskSet Configuration", 7},
          {"Disk Statistics", 8},
          {"Disk I/O Rate", 9},
          {"Disk Page Fault Rate", 10}},
         &rpt_wansum_section_pdm},
        {"modsumPulldownMenu",
         3,
         {{"All Sections", -1},
          {"Cluster Configuration", 0},
          {"Global System Statistics", 1},
          {"Top Device Utilization", 2},
          {"Response Time", 3},
          {"CPU Utilization", 4},
          {"System Throughput", 5},
          {"Disk Statistics", 6},
          {"Channel Utilization", 7},
          {"Adapter Statistics", 8},
          {"Interconnect Statistics", 9},
          {"Brouter Statistics", 10},
          {"Response Time Breakdown", 19},
          {"Disk Configuration", 11},
          {"DiskSet Configuration", 12},
          {"Disk Utilization", 13},
          {"Disk Throughput", 14},
          {"Disk Wait Time", 15},
          {"Server Util", 16},
          {"Server Throughput", 17},
          {"Server Wait Time", 18},
          {"Software Server Statistics", 20},
          {"Class Information", 21},
          {"Population Distribution", 22},
          {"CPU Queue Length", 23},
          {"MultiProgramming Level", 24}},
         &rpt_modsum_section_pdm},
        {"moddetPulldownMenu",
         3,
         {{"All Sections", -1},
          {"System Configuration", 25},
          {"Class Definition", 21},
          {"Class Statistics", 26},
          {"Disk Configuration", 11},
          {"Diskset Configuration", 12},
          {"Channel Utilization", 7},
          {"Disk Statistics", 6},
          {"Disk Utilization", 13},
          {"Disk Throughput", 14},
          {"Disk Wait Time", 15},
          {"Server Utilization ", 16},
          {"Server Throughput ", 17},
          {"Model Input", 27},
          {"True & Page Fault Visits", 28}},
         &rpt_moddet_section_pdm},
    }};
    return menus;
}

// Buttons, labels and item codes of each section pulldown (code: 100 times
// the menu's number from 1, plus the item's index).
struct RptSectionButtons {
    std::vector<Widget> buttons;
    std::vector<const char *> labels;
    std::vector<int> codes;
};
std::array<RptSectionButtons, 5> rpt_section_buttons;

// Validation and saturation reports have no sections to choose from. They give -1, and
// RptShowSectionMenu then falls back on the menu's own pulldown with its single "All Sections"
// item.
int rpt_menu_of_type(int type, int scope) {
    switch (type) {
    case RPT_TYPE_USER: return 0;
    case RPT_TYPE_MEASURED: return scope == RPT_SCOPE_GLOBAL ? 2 : 1;
    case RPT_TYPE_MODEL: return scope == RPT_SCOPE_GLOBAL ? 3 : 4;
    default: return -1;
    }
}

void rpt_create_section_menus(Widget section_menu) {
    // Sized as the toolkit sizes the shell of a pulldown it makes itself.
    Arg shell_args[4];
    Cardinal n = 0;
    XtSetArg(shell_args[n], XmNwidth, 5); ++n;
    XtSetArg(shell_args[n], XmNheight, 5); ++n;
    XtSetArg(shell_args[n], XmNallowShellResize, True); ++n;
    XtSetArg(shell_args[n], XtNoverrideRedirect, True); ++n;
    Widget shell = XmCreateMenuShell(section_menu, const_cast<char *>("CommonMenuShell"), shell_args, n);
    const auto &menus = rpt_section_menus();
    for (std::size_t m = 0; m < menus.size(); ++m) {
        Arg args[1];
        XtSetArg(args[0], XmNrowColumnType, XmMENU_PULLDOWN);
        Widget pd = XmCreateRowColumn(shell, const_cast<char *>(menus[m].name), args, 1);
        *menus[m].pulldown = pd;
        RptSectionButtons &b = rpt_section_buttons[m];
        // Starting from empty lists keeps a second build from appending to the old buttons. It
        // also ends the life of the pointers that getReportSectionWidgets gave out earlier.
        b = {};
        for (std::size_t i = 0; i < menus[m].items.size(); ++i) {
            // Item 3 of the menu at index 2 gets (2 + 1) * 100 + 3 = 303. RptSectionCb takes the
            // code apart again, so both have to use the same formula.
            const int code = static_cast<int>((m + 1) * 100 + i);
            b.buttons.push_back(MxCreateOptWidgetNoFont(pd, menus[m].items[i].label, RptSectionCb, rpt_as_data(code)));
            b.labels.push_back(menus[m].items[i].label);
            b.codes.push_back(code);
        }
    }
}

// ------------------------------------------------------------ the menus built

constexpr std::array<std::pair<int, const char *>, 5> kRptTypes = {{{RPT_TYPE_USER, "User Report"},
                                                                     {RPT_TYPE_MEASURED, "Measured Report"},
                                                                     {RPT_TYPE_MODEL, "Model Report"},
                                                                     {RPT_TYPE_VALIDATION, "Validation"},
                                                                     {RPT_TYPE_SATURATION, "Saturation"}}};

// The buttons must be in rpt_buf_widgets before RptSetReportTypes runs, since that function finds
// them by type code to enable them and to choose the current one. Labels already in the menu are
// not added twice.
void rpt_build_type_menu(Widget menu) {
    Widget pane = rpt_pane(menu);
    for (const auto &[code, label] : kRptTypes)
        if (!MxOptMenuItemExists(menu, label))
            rpt_buf_widgets[code] = MxCreateOptWidgetNoFont(pane, label, RptTypeCb, rpt_as_data(code));
    if (rpt_buf_widgets[RPT_TYPE_USER] && !rpt_current(menu)) rpt_set_current(menu, rpt_buf_widgets[RPT_TYPE_USER]);
    RptSetReportTypes(0);
}

void rpt_build_section_menu(Widget menu) {
    report_section = 0;
    Widget own = rpt_buf_widgets[RPT_SLOT_SECTION_PULLDOWN];
    // Code 0 belongs to no section menu: RptSectionCb works out 0 / 100 - 1 = -1 and returns
    // without touching a mask.
    if (!rpt_all_sections) rpt_all_sections = MxCreateOptWidgetNoFont(own, "All Sections", RptSectionCb, rpt_as_data(0));
    XtVaSetValues(menu, XmNsubMenuId, own, XmNmenuHistory, rpt_all_sections, nullptr);
    rpt_create_section_menus(menu);
    RptShowSectionMenu();
}

// Builds each of the three menus once what it needs exists: the node menu,
// the section menu (with its own pulldown), then the type menu, whose
// defaults act on the other two.
void rpt_build_menus() {
    // Runs each time one of the menu widgets is created and does what has become possible, so the
    // UID file may create them in any order. The node menu is filled again at each run because
    // RptFillNodeMenu only adds what is missing; the other two are built once, which
    // rpt_menus_built ensures.
    Widget *b = rpt_buf_widgets;
    if (!b) return;
    if (b[RPT_SLOT_NODE_MENU] && rpt_pane(b[RPT_SLOT_NODE_MENU])) {
        RptFillNodeMenu();
        rpt_menus_built[RPT_SLOT_NODE_MENU] = true;
    }
    if (!rpt_menus_built[RPT_SLOT_SECTION_MENU] && b[RPT_SLOT_SECTION_MENU] && b[RPT_SLOT_SECTION_PULLDOWN]) {
        rpt_menus_built[RPT_SLOT_SECTION_MENU] = true;
        rpt_build_section_menu(b[RPT_SLOT_SECTION_MENU]);
    }
    if (!rpt_menus_built[RPT_SLOT_TYPE_MENU] && b[RPT_SLOT_TYPE_MENU] && rpt_pane(b[RPT_SLOT_TYPE_MENU])) {
        rpt_menus_built[RPT_SLOT_TYPE_MENU] = true;
        rpt_build_type_menu(b[RPT_SLOT_TYPE_MENU]);
    }
}

void rpt_set_sensitive(int slot, bool sensitive) {
    if (rpt_buf_widgets && rpt_buf_widgets[slot]) XtSetSensitive(rpt_buf_widgets[slot], sensitive ? True : False);
}

int rpt_type_of(Widget button) {
    for (const auto &[code, label] : kRptTypes)
        if (button && rpt_buf_widgets[code] == button) return code;
    return 0;
}

bool rpt_modelled() { return global_list && global_list->name && std::strcmp(global_list->name, "MODELED") == 0; }

// ---------------------------------------------------- the separate windows

// The name of a report code's window in the UID file; null for others.
const char *rpt_window_name(int code) {
    // The codes from RPT_USER to RPT_VALIDATION have to run from 1 without a gap, because code - 1
    // is the index here. rpt_file_index relies on the same numbering.
    static const char *const names[] = {"ReportWindow0", "ReportWindow1", "ReportWindow2", "ReportWindow3",
                                        "ReportWindow4", "ReportWindow5", "ReportWindow6"};
    if (code >= RPT_USER && code <= RPT_VALIDATION) return names[code - 1];
    if (code == RPT_SATURATION) return "ReportWindow7";
    return nullptr;
}

bool rpt_known_code(int code) { return rpt_window_name(code) != nullptr; }

// The shell noted when the window was fetched comes first. A window that was not fetched here,
// such as the main one in slot 0, has none noted, and its shell is found by way of its widget.
Widget rpt_shell_of(int slot) {
    if (rpt_win_shells[static_cast<std::size_t>(slot)]) return rpt_win_shells[static_cast<std::size_t>(slot)];
    return rpt_win_widgets && rpt_win_widgets[slot] ? MxFindTopLevelWidget(rpt_win_widgets[slot]) : nullptr;
}

// Fetches a separate window unless it exists; its text. The window is
// shown once it has a report (rpt_show_window).
Widget rpt_window_text(int slot) {
    // The fetch supplies the window and its shell, but the text arrives separately: it is in
    // rpt_buf_widgets only once RptCreateWidgetCb has been called for that slot, so the result can
    // be null. Callers must have run RptAllocWidgets before.
    if (slot != 0 && !rpt_win_widgets[slot]) {
        MxFetchTopLevelWidget(rpt_window_name(slot), &rpt_win_widgets[slot], &rpt_win_shells[static_cast<std::size_t>(slot)],
                              1);
        if (Widget shell = rpt_shell_of(slot)) XtVaSetValues(shell, XmNtitle, kRptTitle, nullptr);
    }
    return rpt_buf_widgets ? rpt_buf_widgets[slot] : nullptr;
}

// A separate window whose report could not be written (the message said
// what is missing) has nothing to show: it is not left up empty.
void rpt_hide_window(int slot) {
    if (slot == 0 || !rpt_win_widgets[slot]) return;
    // The window is unmapped, not destroyed, so it keeps its slot and the next report of this kind
    // uses it again without another fetch.
    if (Widget shell = rpt_shell_of(slot); shell && XtIsRealized(shell)) XtUnmapWidget(shell);
}

// The order counts: a shell has no X window until it is realized, so that comes before mapping and
// raising. Mapping also brings back a window that rpt_hide_window or the Close command took off
// the screen.
void rpt_show_window(int slot) {
    if (!rpt_win_widgets[slot]) return;
    MxManageChild(rpt_win_widgets[slot]);
    if (Widget shell = rpt_shell_of(slot)) {
        if (!XtIsRealized(shell)) XtRealizeWidget(shell);
        XtMapWidget(shell);
        if (XtWindow(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    }
}

// ------------------------------------------------------ reports to a file

// What a report to a file runs: the report text it may need and the entry
// point. Kept with the report's file-selection record.
struct RptFileCaller {
    Widget text;
    RptEntryPoint entry;
};

// The report 23 "entry point" writes report text 0 to the file.
int rpt_write_text(void *widget, const char *path, const char *) {
    return MxWriteFromBuffer(path, static_cast<Widget>(widget));
}

// Records 0 to 7 belong to the report codes by way of rpt_file_index, and 8 to 10 to the three
// save and open requests, which makes 11.
constexpr int kRptFileRecords = 11;
std::array<MxFileSelectData, kRptFileRecords> rpt_file_select{};
std::array<RptFileCaller, 8> rpt_file_callers{};
std::array<bool, kRptFileRecords> rpt_file_prepared{};

// Returns a terminated copy in memory from LibValloc. A string_view need not end in a zero, so the
// length is copied and the terminator set by hand.
char *rpt_copy(std::string_view text) {
    char *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// Index of a report code's record (0 to 7), -1 for other codes.
int rpt_file_index(int code) {
    if (code >= RPT_USER && code <= RPT_VALIDATION) return code - 1;
    return code == RPT_SATURATION ? 7 : -1;
}

// Asks for the file of a report; the report itself is written in RptFileSelectedCb once a file is
// chosen. The two tables must stay in the order of rpt_file_index: RPT_USER gives index 0, and
// with it CsPrintUserSummary and the filter *.user. A record is set up at its first use and kept
// for later requests.
void rpt_file_request(Widget w, int code) {
    const int index = rpt_file_index(code);
    if (index < 0) return;
    static constexpr RptEntryPoint entries[] = {CsPrintUserSummary,  CsPrintClassSummary, CsPrintClassDetail,
                                                CsPrintModelSummary, CsPrintModelDetail,  CsPrintModelInput,
                                                CsAutoValidate,      rpt_write_text};
    static constexpr const char *filters[] = {"*.user", "*.wansum", "*.wandet", "*.modsum",
                                              "*.moddet", "*.modl",   "*.vald",   "*.rpt"};
    const auto i = static_cast<std::size_t>(index);
    MxFileSelectData &request = rpt_file_select[i];
    if (!rpt_file_prepared[i]) {
        MxFileSelectDataInit(&request);
        rpt_file_callers[i] = {rpt_buf_widgets[0], entries[i]};
        // RptFileSelectedCb reads this pointer after the present function has returned, so it has
        // to lead to static storage, not to a local.
        request.spare7 = &rpt_file_callers[i];
        char title[LIB_LINE_SIZE] = "";
        request.title = rpt_copy(LibGetLabelString("GEN_FS_TITLE", title, sizeof title) && *title
                                     ? std::string_view(title)
                                     : std::string_view("File Selection Window"));
        request.pattern = rpt_copy(filters[i]);
        request.function = RptFileSelectedCb;
        rpt_file_prepared[i] = true;
    }
    MxSelectFile(MxFindTopLevelWidget(w), &request);
}

// Depends on RPT_SAVE_AS, RPT_OPEN and RPT_OPEN_SATURATION being consecutive: the difference gives
// 0, 1 or 2 and so record 8, 9 or 10. RptSaveOpenFileCb branches on the same three numbers.
void rpt_save_open_request(Widget w, int tag) {
    report_selected = tag - RPT_SAVE_AS;
    const auto i = static_cast<std::size_t>(8 + report_selected);
    MxFileSelectData &request = rpt_file_select[i];
    if (!rpt_file_prepared[i]) {
        MxFileSelectDataInit(&request);
        request.spare7 = &report_selected;
        request.title = MxSelectFileTitle(w);
        request.pattern = rpt_copy("*.*");
        request.function = RptSaveOpenFileCb;
        rpt_file_prepared[i] = true;
    }
    MxSelectFile(MxFindTopLevelWidget(w), &request);
}

// ---------------------------------------------------------------- display

// The node menu's current node for the user report: it becomes the current
// node and its measured data is read again (only with several nodes).
void rpt_user_node() {
    if (nhosts <= 1) return;
    const std::string label = rpt_node_label();
    // Nodes are counted from 1 here, and the second test keeps a node_list shorter than nhosts
    // from being overrun. A label that matches no node, such as "Global", leaves the current node
    // unchanged.
    for (int n = 1; n <= nhosts && n < static_cast<int>(node_list.size()); ++n) {
        if (node_list[static_cast<std::size_t>(n)] != label) continue;
        CsNode *node = cur_list ? CsFind(cur_list->nodes, label.c_str()) : nullptr;
        if (!node) return;
        node_ptr = node;
        cur_node = static_cast<std::int16_t>(n);
        processMergFile(CsNodeEntry(merg_list, n), CsNodeEntry(clas_list, n), CsNodeEntry(node_list, n), 1);
        return;
    }
}

// Display requests from the menus end up here. view_report decides where the report goes: 0 writes
// it to a file chosen by the user, 1 shows it in the main window's text, and 2 in a window of its
// own, whose slot is the report code. The watch cursor is started after the early returns, so each
// start meets its stop.
void rpt_display(Widget w, int code) {
    if (code == RPT_NONE) return;
    static bool first = true;
    if (!rpt_win_widgets) RptAllocWidgets();
    if (first) {
        first = false;
        if (report_fontlist && rpt_buf_widgets && rpt_buf_widgets[0])
            XtVaSetValues(rpt_buf_widgets[0], XmNfontList, report_fontlist, nullptr);
    }
    LibSetWindow(rpt_win_widgets[0]);
    // This branch comes before the test of the code because it needs none: rpt_file_request turns
    // unknown codes away through rpt_file_index.
    if (view_report == 0) {
        rpt_file_request(w, code);
        return;
    }
    if (!rpt_known_code(code)) {
        LibMessage("UNDEFINED", "Unknown Report Option");
        return;
    }
    Widget busy = MxFindTopLevelWidget(w ? w : rpt_win_widgets[0]);
    MxStartWatchCursor(busy);
    const int slot = view_report == 2 ? code : 0;
    Widget text = rpt_window_text(slot);
    MxClearTextBuffer(text);
    MxSetReportWidget(text);
    int shown = 0;
    const std::string node = rpt_node_label();
    switch (code) {
    case RPT_USER:
        if (report_fontlist && text) XtVaSetValues(text, XmNfontList, report_fontlist, nullptr);
        rpt_user_node();
        shown = CsPrintSummary2(text, nullptr, CsPrintUserSummary);
        break;
    case RPT_CLASS_SUMMARY: shown = CsPrintSummary2(text, nullptr, CsPrintClassSummary); break;
    case RPT_MODEL_SUMMARY: shown = CsPrintSummary2(text, nullptr, CsPrintModelSummary); break;
    case RPT_VALIDATION: shown = CsPrintSummary2(text, nullptr, CsAutoValidate); break;
    case RPT_CLASS_DETAIL: shown = CsPrintSummary3(text, nullptr, node.c_str(), CsPrintClassDetail); break;
    case RPT_MODEL_DETAIL: shown = CsPrintSummary3(text, nullptr, node.c_str(), CsPrintModelDetail); break;
    case RPT_MODEL_INPUT: shown = CsPrintSummary3(text, nullptr, node.c_str(), CsPrintModelInput); break;
    case RPT_SATURATION:
        // This report is not computed here but read from the file that the environment variable
        // names. If the variable is unset or empty, shown stays 0 without a message, and a
        // separate window is hidden.
        if (saturation_done == 1) {
            const char *path = std::getenv("WQH_LAST_SATURATION_ANALYSIS");
            if (path && *path) shown = RptLoadFile(path, slot);
        } else {
            LibMessage("RERUN_SATURATION", "Saturation Report is old ! ");
        }
        break;
    default: break;
    }
    if (shown == 1) {
        std::string title = std::string(kRptTitle) + ": " + rpt_type_label();
        // In a separate window the pressed button's label is added up to its first dot, so a
        // button labelled "Window..." adds "(Window)" after the report type.
        if (slot != 0) title += "(" + rpt_label_stem(w) + ")";
        if (Widget shell = rpt_shell_of(slot)) XtVaSetValues(shell, XmNtitle, title.c_str(), nullptr);
        rpt_show_window(slot);
    } else {
        rpt_hide_window(slot);
    }
    MxStopWatchCursor(busy);
}

// ------------------------------------------------------- section chooser

ReportSpec *current_report = nullptr;
// The working copy of the report's mask while the chooser is up; a set bit leaves that section
// out. Only OK copies it back to the report, so Cancel drops the changes.
int current_flags = 0;
Widget RB = nullptr;   // the chooser's check box
Widget RS = nullptr;   // its scrolled window
Widget rpt_chooser = nullptr;

std::vector<Widget> rpt_toggles() {
    WidgetList children = nullptr;
    Cardinal count = 0;
    if (RB) XtVaGetValues(RB, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    return std::vector<Widget>(children, children + count);
}

Widget rpt_new_check_box() {
    Arg args[4];
    Cardinal n = 0;
    XtSetArg(args[n], XmNpacking, XmPACK_COLUMN); ++n;
    // A report whose number is not 0 gets its toggles in two columns, while number 0, or no
    // current report, gets one.
    XtSetArg(args[n], XmNnumColumns, current_report && current_report->number != 0 ? 2 : 1); ++n;
    XtSetArg(args[n], XmNorientation, XmVERTICAL); ++n;
    return XmCreateSimpleCheckBox(RS, const_cast<char *>("radiobox"), args, n);
}

void rpt_destroy_chooser() {
    if (!rpt_chooser) return;
    Widget shell = XtParent(rpt_chooser);
    // The slot may hold the fetched "ReportSpecifications" window instead, so it is cleared only
    // when it really is the chooser's.
    if (rpt_win_widgets && rpt_win_widgets[RPT_WIN_CHOOSER] == rpt_chooser) rpt_win_widgets[RPT_WIN_CHOOSER] = nullptr;
    rpt_chooser = RB = RS = nullptr;
    XtDestroyWidget(shell && XtIsShell(shell) ? shell : rpt_chooser);
}

Widget rpt_chooser_button(Widget row, const char *label) {
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNwidth, 120); ++n;
    XtSetArg(args[n], XmNheight, 30); ++n;
    XtSetArg(args[n], XmNrecomputeSize, False); ++n;
    Widget b = XmCreatePushButton(row, const_cast<char *>(label), args, n);
    XtManageChild(b);
    return b;
}

// The dialog is built from the bottom up, buttons, separator, then scrolled window, because each
// attachment names a widget that must already exist. OK, Select All and Unselect All pass negative
// numbers to CustomizeButtonCb, which keeps them apart from the toggles, whose numbers are 0 to
// 31.
void rpt_build_chooser(Widget button) {
    const std::string title = rpt_label_stem(button) + " Included Components";
    XmString dialog_title = XmStringCreateLocalized(const_cast<char *>(title.c_str()));
    Arg args[4];
    Cardinal n = 0;
    XtSetArg(args[n], XmNheight, 300); ++n;
    XtSetArg(args[n], XmNdialogTitle, dialog_title); ++n;
    XtSetArg(args[n], XmNautoUnmanage, False); ++n;
    Widget parent = rpt_win_widgets[RPT_WIN_CUSTOMIZE] ? rpt_win_widgets[RPT_WIN_CUSTOMIZE] : rpt_win_widgets[0];
    rpt_chooser = XmCreateFormDialog(parent, const_cast<char *>(title.c_str()), args, n);
    XmStringFree(dialog_title);
    rpt_win_widgets[RPT_WIN_CHOOSER] = rpt_chooser;

    Widget row = XtVaCreateWidget("ctrlrc", xmRowColumnWidgetClass, rpt_chooser, XmNorientation, XmHORIZONTAL,
                                  XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                  XmNrightAttachment, XmATTACH_FORM, nullptr);
    XtAddCallback(rpt_chooser_button(row, "OK"), XmNactivateCallback, CustomizeButtonCb, rpt_as_data(-1));
    XtAddCallback(rpt_chooser_button(row, "Select All"), XmNactivateCallback, CustomizeButtonCb, rpt_as_data(-2));
    XtAddCallback(rpt_chooser_button(row, "Unselect All"), XmNactivateCallback, CustomizeButtonCb, rpt_as_data(-3));
    XtAddCallback(rpt_chooser_button(row, "Cancel"), XmNactivateCallback, ReportCloseCb, nullptr);
    XtAddCallback(rpt_chooser_button(row, "Help"), XmNactivateCallback, MxHelpWindowCb, nullptr);
    XtManageChild(row);
    Widget sep = XtVaCreateManagedWidget("ctrlsep", xmSeparatorWidgetClass, rpt_chooser, XmNbottomAttachment,
                                         XmATTACH_WIDGET, XmNbottomWidget, row, XmNleftAttachment, XmATTACH_FORM,
                                         XmNrightAttachment, XmATTACH_FORM, nullptr);
    RS = XtVaCreateWidget("Scroll", xmScrolledWindowWidgetClass, rpt_chooser, XmNscrollingPolicy, XmAUTOMATIC,
                          XmNwidth, 300, XmNheight, 300, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
                          XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                          XmNbottomWidget, sep, nullptr);
    RB = rpt_new_check_box();
    CustomizeAddToggles(RB);
    XtManageChild(RB);
    XtManageChild(RS);
    XtManageChild(rpt_chooser);
}

}  // namespace

// ===================================================================== API

int RptSetReportTypes(int flag) {
    // Offers the report types that fit the data: User and Measured for measured data, Model and
    // Validation for modelled data. The menu is moved to a default only when RptTypeNeedsDefault
    // asks for it, so a fitting choice of the user survives a refresh. The flag is passed back
    // unchanged.
    Widget *b = rpt_buf_widgets;
    if (!b || !b[RPT_SLOT_TYPE_MENU]) return flag;
    Widget menu = b[RPT_SLOT_TYPE_MENU];
    rpt_set_sensitive(RPT_TYPE_SATURATION, saturation_done != 0);
    if (!rpt_modelled()) {
        if (RptTypeNeedsDefault(0)) {
            rpt_set_sensitive(RPT_TYPE_USER, true);
            rpt_set_sensitive(RPT_TYPE_MEASURED, true);
            rpt_set_current(menu, b[RPT_TYPE_USER]);
            report_optnode_type = RPT_SCOPE_NODE;
            report_type = RPT_TYPE_USER;
            RptTypeCb(b[RPT_TYPE_USER], rpt_as_data(RPT_TYPE_USER), nullptr);
        }
        rpt_set_sensitive(RPT_TYPE_MODEL, false);
        rpt_set_sensitive(RPT_TYPE_VALIDATION, false);
        rpt_set_sensitive(RPT_TYPE_SATURATION, false);
        RptFillNodeMenu();
        return flag;
    }
    // Asked before the Model and Validation items are changed below, because the answer also
    // depends on whether the menu's current item is sensitive.
    const bool d = RptTypeNeedsDefault(1) != 0;
    if (d) rpt_set_sensitive(RPT_TYPE_MODEL, true);
    // Until the model is built there is nothing to validate, and the scope goes to global. With a
    // built model the scope is set to node level only along with a new default.
    if (!model_built) {
        rpt_set_sensitive(RPT_TYPE_VALIDATION, false);
        report_optnode_type = RPT_SCOPE_GLOBAL;
    } else if (d) {
        rpt_set_sensitive(RPT_TYPE_VALIDATION, true);
        report_optnode_type = RPT_SCOPE_NODE;
    }
    if (d) {
        rpt_set_current(menu, b[RPT_TYPE_MODEL]);
        report_type = RPT_TYPE_MODEL;
        RptTypeCb(b[RPT_TYPE_MODEL], rpt_as_data(RPT_TYPE_MODEL), nullptr);
    }
    rpt_set_sensitive(RPT_TYPE_USER, false);
    rpt_set_sensitive(RPT_TYPE_MEASURED, false);
    return flag;
}

int RptTypeNeedsDefault(int modelled) {
    // The first call in the program answers 1 whatever is asked, so the menu starts from a defined
    // choice. After that a default is needed when the current item is missing, insensitive or
    // meant for the other kind of data.
    static bool first = true;
    if (first) {
        first = false;
        return 1;
    }
    if (!rpt_buf_widgets) return 1;
    Widget current = rpt_current(rpt_buf_widgets[RPT_SLOT_TYPE_MENU]);
    const int t = current ? rpt_type_of(current) : 0;
    const bool of_data = modelled ? (t == RPT_TYPE_MODEL || t == RPT_TYPE_VALIDATION || t == RPT_TYPE_SATURATION)
                                  : (t == RPT_TYPE_USER || t == RPT_TYPE_MEASURED);
    return !of_data || !current || !XtIsSensitive(current) ? 1 : 0;
}

void RptAllocWidgets() {
    if (!rpt_win_widgets) rpt_win_widgets = rpt_win_store.data();
}

void RptActivateReporting(Widget *holder) {
    if (!rpt_win_widgets) return;
    // The holder's widget is taken only while slot 0 is empty; a main window that is already known
    // stays.
    if (!rpt_win_widgets[0] && holder) rpt_win_widgets[0] = *holder;
    rpt_build_menus();
    MxManageChild(rpt_win_widgets[0]);
}

void RptRefreshNodeMenu() {
    // RptCreateWidgetCb reads its slot number through a pointer, as it does for UID tags, so the
    // constant needs an address. Calling it again for the same widget stores the same pointer and
    // fills the menu with new nodes.
    static const int slot = RPT_SLOT_NODE_MENU;
    if (rpt_buf_widgets && rpt_buf_widgets[slot])
        RptCreateWidgetCb(rpt_buf_widgets[slot], const_cast<int *>(&slot), nullptr);
    // The data may have changed since the window was opened.
    RptSetReportTypes(0);
}

int RptGetReportType(const char *type_label, const char *scope_label) {
    // Any scope label other than "Global" counts as a node: "Measured Report" gives
    // RPT_CLASS_SUMMARY with "Global" and RPT_CLASS_DETAIL with a node's name. An unknown type
    // gives -1, for which rpt_display produces no report.
    const std::string_view type = type_label ? type_label : "";
    const bool global = scope_label && std::string_view(scope_label) == "Global";
    if (type == "User Report") return RPT_USER;
    if (type == "Validation") return RPT_VALIDATION;
    if (type == "Saturation") return RPT_SATURATION;
    if (type == "Measured Report") return global ? RPT_CLASS_SUMMARY : RPT_CLASS_DETAIL;
    if (type == "Model Report") return global ? RPT_MODEL_SUMMARY : RPT_MODEL_DETAIL;
    return -1;
}

void getReportSectionWidgets(Widget, int type, Widget *pulldown, const char *const **labels, const int **codes,
                             Widget **buttons) {
    // For a type without sections the function returns with the outputs untouched, so callers have
    // to set them to null beforehand. The pointers it gives out lead into rpt_section_buttons and
    // hold until the section menus are built again. Outputs that are not wanted may be null.
    const int m = rpt_menu_of_type(type, report_optnode_type);
    if (m < 0) return;
    RptSectionButtons &b = rpt_section_buttons[static_cast<std::size_t>(m)];
    if (pulldown) *pulldown = *rpt_section_menus()[static_cast<std::size_t>(m)].pulldown;
    if (labels) *labels = b.labels.data();
    if (codes) *codes = b.codes.data();
    if (buttons) *buttons = b.buttons.data();
}

void RptCreateWidgetCb(Widget w, XtPointer tag, XtPointer) {
    // The first widget to report in brings the slot table into use and sets the starting choice,
    // the user report of a node.
    if (!rpt_buf_widgets) {
        rpt_buf_widgets = rpt_buf_store.data();
        report_optnode_type = RPT_SCOPE_NODE;
        report_type = RPT_TYPE_USER;
    }
    const int slot = rpt_tag(tag);
    if (slot < 0 || slot >= RPT_SLOTS) return;
    rpt_buf_widgets[slot] = w;
    if (report_fontlist && w && XmIsText(w)) XtVaSetValues(w, XmNfontList, report_fontlist, nullptr);
    if (slot == RPT_SLOT_NODE_MENU || slot == RPT_SLOT_TYPE_MENU || slot == RPT_SLOT_SECTION_MENU ||
        slot == RPT_SLOT_SECTION_PULLDOWN)
        rpt_build_menus();
}

void RptFillNodeMenu() {
    Widget menu = rpt_buf_widgets ? rpt_buf_widgets[RPT_SLOT_NODE_MENU] : nullptr;
    Widget pane = rpt_pane(menu);
    if (!pane) return;
    Widget last = nullptr;
    if (!MxOptMenuItemExists(menu, "Global"))
        last = MxCreateOptWidgetNoFont(pane, "Global", RptScopeCb, rpt_as_data(RPT_SCOPE_GLOBAL));
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next())
        if (node->name && *node->name && !MxOptMenuItemExists(menu, node->name))
            last = MxCreateOptWidgetNoFont(pane, node->name, RptScopeCb, rpt_as_data(RPT_SCOPE_NODE));
    // last is the item added most recently, so a new menu starts on a node if there is one and on
    // "Global" otherwise. A menu that already has a current item keeps it.
    if (last && !rpt_current(menu)) rpt_set_current(menu, last);
}

void RptTypeCb(Widget, XtPointer type, XtPointer) {
    const int t = rpt_value(type);
    Widget menu = rpt_buf_widgets ? rpt_buf_widgets[RPT_SLOT_NODE_MENU] : nullptr;
    if (!menu) return;
    Widget global = nullptr, last = nullptr;
    for (Widget item : rpt_items(menu)) {
        const bool is_global = rpt_label(item) == "Global";
        // A user report exists only per node and a validation only globally, so the items that
        // make no sense for the chosen type are disabled. Other types leave both kinds enabled.
        XtSetSensitive(item, is_global ? t != RPT_TYPE_USER : t != RPT_TYPE_VALIDATION);
        if (is_global) global = item;
        last = item;
    }
    Widget current = rpt_current(menu);
    // The current item may just have been disabled and must then give way to one that fits.
    // report_optnode_type changes with it, because the section menu shown below is chosen by type
    // and scope.
    if (current && !XtIsSensitive(current)) {
        if (t == RPT_TYPE_VALIDATION && global) {
            rpt_set_current(menu, global);
            report_optnode_type = RPT_SCOPE_GLOBAL;
        } else if (t == RPT_TYPE_USER && last) {
            rpt_set_current(menu, last);
            report_optnode_type = RPT_SCOPE_NODE;
        }
    }
    if (rpt_buf_widgets[RPT_SLOT_SECTION_MENU]) {
        report_type = t;
        RptShowSectionMenu();
    }
}

void RptScopeCb(Widget, XtPointer scope, XtPointer) {
    report_optnode_type = rpt_value(scope) == RPT_SCOPE_GLOBAL ? RPT_SCOPE_GLOBAL : RPT_SCOPE_NODE;
    RptShowSectionMenu();
}

void RptShowSectionMenu() {
    Widget menu = rpt_buf_widgets ? rpt_buf_widgets[RPT_SLOT_SECTION_MENU] : nullptr;
    if (!menu) return;
    Widget pulldown = nullptr;
    Widget *buttons = nullptr;
    // The menu follows from the report type and scope in force, and it always starts on its first
    // item. Since the callback below also clears that report's mask, changing type or scope
    // discards a section choice made earlier, including one made in the chooser.
    getReportSectionWidgets(menu, report_type, &pulldown, nullptr, nullptr, &buttons);
    Widget present = rpt_pane(menu);
    if (present && present != pulldown) XtUnmanageChild(present);
    if (pulldown && buttons) {
        XtVaSetValues(menu, XmNsubMenuId, pulldown, XmNmenuHistory, buttons[0], nullptr);
        // The pulldown's "All Sections" item: its kind's mask back to 0.
        for (std::size_t m = 0; m < rpt_section_buttons.size(); ++m)
            if (*rpt_section_menus()[m].pulldown == pulldown)
                RptSectionCb(buttons[0], rpt_as_data(rpt_section_buttons[m].codes[0]), nullptr);
    } else if (rpt_buf_widgets[RPT_SLOT_SECTION_PULLDOWN]) {
        XtVaSetValues(menu, XmNsubMenuId, rpt_buf_widgets[RPT_SLOT_SECTION_PULLDOWN], XmNmenuHistory,
                      rpt_all_sections, nullptr);
    }
}

void RptSectionCb(Widget, XtPointer code_data, XtPointer) {
    // Code 303 gives menu index 2 and item 3, "Population Distribution", section 2. A set bit
    // leaves a section out, so ~(1 << 2), which is -5, keeps section 2 alone; "All Sections"
    // stores 0 and leaves none out. Codes that fit no menu or item change only report_section.
    const int code = rpt_value(code_data);
    report_section = code;
    const int m = code / 100 - 1;
    const int i = code % 100;
    const auto &menus = rpt_section_menus();
    if (m < 0 || m >= static_cast<int>(menus.size())) return;
    const RptSectionMenu &menu = menus[static_cast<std::size_t>(m)];
    if (i < 0 || i >= static_cast<int>(menu.items.size())) return;
    ReportSpec *spec = CsReportSpecOf(menu.kind);
    if (!spec || !spec->mask) return;
    const int section = menu.items[static_cast<std::size_t>(i)].section;
    *spec->mask = section < 0 ? 0 : static_cast<int>(~(1u << section));
}

void RptDisplayCb(Widget w, XtPointer tag, XtPointer) { rpt_display(w, rpt_tag(tag)); }

void RptCascadeCb(Widget, XtPointer tag, XtPointer) {
    const int t = rpt_tag(tag);
    // 0, 1 and 2 are the destinations that rpt_display knows; with any other tag the earlier
    // choice stays.
    if (t >= 0 && t <= 2) view_report = t;
}

void ReportNodeOptionCb(Widget w, XtPointer tag, XtPointer) {
    const int t = rpt_tag(tag);
    const int code = RptGetReportType(rpt_type_label().c_str(), rpt_node_label().c_str());
    // A scope tag means showing the report in the main window; any other tag is itself the
    // destination. The report code is worked out from the labels of the type and node menus, not
    // from the tag.
    view_report = (t == RPT_SCOPE_GLOBAL || t == RPT_SCOPE_NODE) ? 1 : t;
    rpt_display(w, code);
    const int slot = view_report == 2 ? code : 0;
    if (view_report && rpt_buf_widgets && slot >= 0 && slot < RPT_SLOTS && rpt_buf_widgets[slot])
        MxWriteLeftoutBuffer(rpt_buf_widgets[slot]);
}

void RptActivateCb(Widget w, XtPointer tag, XtPointer) {
    const int t = rpt_tag(tag);
    switch (t) {
    case RPT_SAVE: {
        Widget busy = rpt_win_widgets ? rpt_win_widgets[0] : nullptr;
        MxStartWatchCursor(busy);
        if (rpt_buf_widgets && MxWriteFromBuffer("wqh_report.log", rpt_buf_widgets[0]))
            LibMessage("MSG_WRITE_RPT", "wqh_report.log");
        MxStopWatchCursor(busy);
        break;
    }
    case RPT_SAVE_AS:
    case RPT_OPEN:
    case RPT_OPEN_SATURATION:
        if (!rpt_win_widgets) RptAllocWidgets();
        rpt_save_open_request(w, t);
        break;
    case RPT_CLOSE: {
        Widget shell = MxFindTopLevelWidget(w);
        if (rpt_win_widgets && rpt_win_widgets[0] && MxFindTopLevelWidget(rpt_win_widgets[0]) == shell)
            XtUnmanageChild(rpt_win_widgets[0]);
        // The shell is unmapped, not destroyed, so rpt_show_window can bring it back. For the main
        // window the widget is unmanaged as well, and RptActivateReporting manages it again.
        if (shell && XtIsRealized(shell)) XtUnmapWidget(shell);
        break;
    }
    default: break;
    }
}

void RptFileSelectedCb(Widget dialog, MxFileSelectData *request, XtPointer) {
    auto *caller = request ? static_cast<RptFileCaller *>(request->spare7) : nullptr;
    if (!caller || !caller->entry || request->status != 0) return;
    if (!request->selection || !*request->selection) return;
    Widget busy = rpt_win_widgets ? rpt_win_widgets[0] : nullptr;
    MxStartWatchCursor(busy);
    // Only the saved text needs a widget: a report written to a file opens
    // no viewer.
    void *widget = caller->entry == rpt_write_text ? static_cast<void *>(caller->text) : nullptr;
    const int written = caller->entry(widget, request->selection, rpt_node_label().c_str());
    MxStopWatchCursor(busy);
    // After a failed write the file selection stays up, so that another file can be chosen.
    if (written == 1) MxSelectFileClose(dialog);
}

void RptSaveOpenFileCb(Widget dialog, MxFileSelectData *request, XtPointer) {
    if (!request || request->status != 0 || !request->selection || !request->directory) return;
    std::string path = request->selection, dir = request->directory;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string chosen = path;
    while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    // Turns away a selection that names no file. With the directory "/tmp/" and the selection
    // "/tmp", both are cut to "/tmp" and match. The size tests in the loops above keep a lone "/"
    // from being cut to nothing.
    if (path.empty() || chosen == dir || path.back() == '/') {
        LibMessage("INVALD_FNAME", "Inavalid file name");
        return;
    }
    const int selected = request->spare7 ? *static_cast<const int *>(request->spare7) : report_selected;
    Widget busy = rpt_win_widgets ? rpt_win_widgets[0] : nullptr;
    MxStartWatchCursor(busy);
    if (selected == 0) {
        if (rpt_buf_widgets && MxWriteFromBuffer(path.c_str(), rpt_buf_widgets[0]))
            LibMessage("MSG_WRITE_RPT", path.c_str());
    } else if (selected == 1) {
        RptLoadFile(path.c_str(), 0);
    } else if (selected == 2) {
        // The window has to be fetched first, because RptLoadFile answers 0 when the slot has no
        // text. It is brought up only after the file has been read.
        if (rpt_window_text(RPT_SATURATION) && RptLoadFile(path.c_str(), RPT_SATURATION))
            rpt_show_window(RPT_SATURATION);
    }
    MxStopWatchCursor(busy);
    MxSelectFileClose(dialog);
}

int RptLoadFile(const char *path, int slot) {
    Widget text = rpt_buf_widgets && slot >= 0 && slot < RPT_SLOTS ? rpt_buf_widgets[slot] : nullptr;
    if (!text || !path) return 0;
    // The text is taken down while it is filled, so that it is not redrawn along the way. It is
    // managed again whether or not the file could be read, and scrolled back to the top.
    const bool managed = XtIsManaged(text);
    if (managed) XtUnmanageChild(text);
    MxClearTextBuffer(text);
    const int read = MxReadToBuffer(path, text);
    MxTextScroll(text, 0, 0, 0);
    MxManageChild(text);
    if (read) LibMessage("MSG_READ_FILE", path);
    return read;
}

void RptCustomizeCb(Widget w, XtPointer tag, XtPointer) {
    switch (rpt_tag(tag)) {
    case 1: {
        RptAllocWidgets();
        // The pulldown is built once; its slot tells later calls that it exists.
        if (rpt_win_widgets[RPT_WIN_CUSTOMIZE] || !w) return;
        Widget pd = XmCreatePulldownMenu(XtParent(w), const_cast<char *>("Customize Reports"), nullptr, 0);
        rpt_win_widgets[RPT_WIN_CUSTOMIZE] = pd;
        XtVaSetValues(w, XmNsubMenuId, pd, nullptr);
        for (ReportSpec *spec = reports; spec; spec = static_cast<ReportSpec *>(spec->next)) {
            const char *name = spec->name;
            bool offered = false;
            // A report gets a button only when its name is in backupReportNames, a list that ends
            // in null. A report without a name is passed over.
            for (const char *const *b = backupReportNames; *b && name; ++b) offered = offered || std::strcmp(*b, name) == 0;
            if (!offered) continue;
            Widget b = XmCreatePushButton(pd, const_cast<char *>(name), nullptr, 0);
            // A name that begins with M takes its second letter as the mnemonic, so "Model" would
            // give o and "Measured" e, where the first letter would be the same for both.
            const char mnemonic = name[0] == 'M' && name[1] ? name[1] : name[0];
            XtVaSetValues(b, XmNmnemonic, static_cast<KeySym>(mnemonic), nullptr);
            XtAddCallback(b, XmNactivateCallback, CustomizeReportCb, spec);
            XtManageChild(b);
        }
        break;
    }
    case 2:
        RptAllocWidgets();
        if (!rpt_win_widgets[RPT_WIN_CHOOSER]) {
            MxFetchTopLevelWidget("ReportSpecifications", &rpt_win_widgets[RPT_WIN_CHOOSER],
                                  &rpt_win_shells[RPT_WIN_CHOOSER], 1);
        }
        rpt_show_window(RPT_WIN_CHOOSER);
        break;
    default: LibMessage("UNDEFINED", "Invalid id"); break;
    }
}

void CustomizeReportCb(Widget w, XtPointer spec, XtPointer) {
    if (!spec) {
        // Without a report it acts as OK on the chooser that is up.
        if (current_report) CustomizeButtonCb(w, rpt_as_data(-1), nullptr);
        return;
    }
    RptAllocWidgets();
    current_report = static_cast<ReportSpec *>(spec);
    current_flags = current_report->mask ? *current_report->mask : 0;
    if (rpt_chooser && rpt_win_widgets[RPT_WIN_CHOOSER] == rpt_chooser) {
        // A chooser that is already up stays, and only its check box is replaced, since the
        // toggles belong to the report chosen before. current_flags must already hold the new
        // report's mask, because CustomizeAddToggles sets the toggles from it.
        if (RB) XtDestroyWidget(RB);
        RB = rpt_new_check_box();
        CustomizeAddToggles(RB);
        XtManageChild(RB);
        XtManageChild(rpt_chooser);
        return;
    }
    if (rpt_win_widgets[RPT_WIN_CHOOSER]) {
        // The "ReportSpecifications" window held the slot: the chooser takes it.
        if (Widget shell = rpt_shell_of(RPT_WIN_CHOOSER); shell && XtIsRealized(shell)) XtUnmapWidget(shell);
        rpt_win_widgets[RPT_WIN_CHOOSER] = nullptr;
        rpt_win_shells[RPT_WIN_CHOOSER] = nullptr;
    }
    rpt_build_chooser(w);
}

void CustomizeAddToggles(Widget check_box) {
    if (!check_box || !current_report || !current_report->sections) return;
    // The mask has 32 bits, so 32 sections are the limit, and a null or empty name ends the list
    // sooner. A toggle shows the opposite of its bit: flags of 5, binary 101, leave toggles 0 and
    // 2 off and 1 on. They are set without notification, as the callback would otherwise flip the
    // bits.
    for (int i = 0; i < 32 && current_report->sections[i] && *current_report->sections[i]; ++i) {
        Widget t = XmCreateToggleButton(check_box, const_cast<char *>(current_report->sections[i]), nullptr, 0);
        XmToggleButtonSetState(t, (static_cast<unsigned>(current_flags) >> i) & 1u ? False : True, False);
        XtAddCallback(t, XmNvalueChangedCallback, CustomizeButtonCb, rpt_as_data(i));
        XtManageChild(t);
    }
}

void CustomizeButtonCb(Widget, XtPointer index, XtPointer) {
    const int i = rpt_value(index);
    if (i >= 0 && i < 32) {
        // The bit is flipped, not set, which stays right only as long as each change of a toggle
        // leads to exactly one call here.
        current_flags = static_cast<int>(static_cast<unsigned>(current_flags) ^ (1u << i));
        return;
    }
    if (i == -2 || i == -3) {
        // Notification is on here: Motif calls back for a toggle whose state changes, and that
        // call flips its bit. A toggle already in the wanted state does not change, so its bit
        // stays correct too.
        for (Widget t : rpt_toggles()) XmToggleButtonSetState(t, i == -2 ? True : False, True);
        return;
    }
    if (i == -1) {
        if (current_report && current_report->mask) *current_report->mask = current_flags;
        rpt_destroy_chooser();
    }
}

void ReportCloseCb(Widget, XtPointer, XtPointer) { rpt_destroy_chooser(); }

void AddToList(Widget list, const char *const *texts) {
    if (!list || !texts) return;
    // Reading starts at texts[1] and ends at the first null or after the seventh. The index
    // doubles as the position in the list, which Motif counts from 1.
    for (int i = 1; i <= 7 && texts[i]; ++i) {
        XmString item = XmStringCreateLocalized(const_cast<char *>(texts[i]));
        XmListAddItem(list, item, i);
        XmStringFree(item);
    }
}

namespace {

// Runs a report writer into a text widget and passes on its answer; rpt_display takes 1 as a
// report worth showing. The text is down while it is written, which avoids redrawing it piece by
// piece. The null path goes with output to the widget, where RptFileSelectedCb passes a real path
// instead.
int rpt_print(Widget text, const char *node, bool with_node, RptEntryPoint entry) {
    if (!text || !entry) return 0;
    XtUnmanageChild(text);
    MxSetReportWidget(text);
    const int answer = with_node ? entry(text, nullptr, node) : entry(text, nullptr, nullptr);
    // What the writers left in the buffer belongs to this report.
    MxWriteLeftoutBuffer(text);
    MxTextScroll(text, 0, 0, 0);
    MxManageChild(text);
    return answer;
}

}  // namespace

int CsPrintSummary2(Widget text, const char *, RptEntryPoint entry) { return rpt_print(text, nullptr, false, entry); }

int CsPrintSummary3(Widget text, const char *, const char *node, RptEntryPoint entry) {
    return rpt_print(text, node, true, entry);
}

void NodenameOkCb(Widget, XtPointer client_data, XtPointer) {
    // The buffer holds 31 characters and the terminator. It ends with this call, so the client's
    // pointer receives a copy of the name.
    char name[32] = "";
    MxReturnPromptInput(name, sizeof name);
    if (client_data) *static_cast<char **>(client_data) = rpt_copy(name);
}

void NodenameCancelCb(Widget, XtPointer, XtPointer) {
    // Cancelling ends the watch cursors and leaves the client's name pointer as it was.
    if (component[7].widget) MxStopWatchCursor(component[7].widget);
    if (parent_widget) MxStopWatchCursor(static_cast<Widget>(parent_widget));
}

// Has to run before PlRegisterNames, or these names are registered with their stubs. They must
// match kProcedureNames letter for letter; PlFillProcedures reports one that does not.
void RptRegisterProcedures() {
    static const PlProcedure procedures[] = {
        {"RptCreateWidgetCb", RptCreateWidgetCb}, {"RptDisplayCb", RptDisplayCb},
        {"RptCascadeCb", RptCascadeCb},                {"ReportNodeOptionCb", ReportNodeOptionCb},
        {"RptActivateCb", RptActivateCb},              {"RptCustomizeCb", RptCustomizeCb},
    };
    PlFillProcedures(procedures);
}
