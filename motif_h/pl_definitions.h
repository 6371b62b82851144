// The planner's definition helpers: the built-in class and subclass sets,
// the name prompt's callbacks, the disk selection list, the selection-list
// texts the class and subclass dialogs split and join, and the benchmark
// dialog.
#pragma once

#include <Xm/Xm.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct CsScenarioList;
struct CsDeviceRecord;

// ------------------------------------------------ built-in definitions

// Adds the OpenVMS class set ("Small", "Medium", "Large", "Batch",
// "Others") for the OS codes 1, 4 and 17, the UNIX set ("daemons", "cde",
// "dc", "root", "others") for every other code. A definition that exists
// under a name keeps its values. Sets nclass; answers it (0 without a list).
int loadClassFromFile(CsScenarioList *list, int os_code);
// Adds "PWClient" and "PWServer", moves "PWServer" to the front, renumbers
// the definitions from 1 and orders the TOTAL_NODE's classes after them.
int loadPathworks(CsScenarioList *list);
// Replaces every subclass definition (and every class's subclass records)
// by the five built-in image subclasses. Sets nworkload; answers it.
int loadSubclsFromFile(CsScenarioList *list);

// The name prompt's OK: the typed text (at most DEFS_NAME_MAX characters)
// becomes the std::string the client data points to. A longer answer is
// refused with NAME_TOO_LONG and leaves the string as it was.
inline constexpr std::size_t DEFS_NAME_MAX = 31;
void unknownNameCb(Widget w, XtPointer name, XtPointer call_data);
void unknownNameCancelCb(Widget w, XtPointer client_data, XtPointer call_data);
// The prompt answer's rule on its own: true (and *name set) when accepted.
bool DefsAcceptName(std::string_view typed, std::string *name);

// Adds the names of the logical disks of the chain to `fill` at their ids,
// leaving out those `chosen` holds and those without a name.
void LoadDiskList(Widget chosen, Widget fill, CsDeviceRecord *disks);

// ------------------------------------------------ selection-list texts

// The items of a selection-list text as the definition dialogs load them:
// split at the delimiter (for "]" the bracket is put back and a leading
// comma dropped, so "[1,2],[3,4]" gives "[1,2]" and "[3,4]"), blanks
// around an item trimmed, empty items and repeats left out.
std::vector<std::string> DefsSplitList(std::string_view text, char delimiter);
// The items joined by "," in order.
std::string DefsJoinList(const std::vector<std::string> &items);
// Replaces a definition's text (a LibValloc'd buffer of at least the
// selection room) by the text, whatever its length.
void DefsSetText(char **slot, std::string_view text);

// ------------------------------------------------ unknown device form

// Opens the "Device type selection" form for the devices of node_ptr that
// have no known type (their rows from unkdevListDevices) and returns when
// it was closed: 1, or 0 at once when there is nothing to list.
// "Append to .MERG" appends the typed rows to the MERG file (a declaration
// first while config_desc_exists is 0).
int MxCreateUnknownDeviceForm(const char *merg_path);
// The form while it is open, else null.
Widget MxUnknownDeviceForm();
// The type selection form that "Specify Type..." opens: built under the
// parent for the kind code, with the OK and Cancel callbacks, managed; its
// type list and vendor option menu into the slots. By default the
// configuration view's form; the call answers the one it replaces.
using UnkdevTypeFormCall = Widget (*)(Widget parent, int code, const char *title, XtCallbackList ok,
                                      XtCallbackList cancel, Widget *list, Widget *vendor_menu);
UnkdevTypeFormCall MxSetUnknownDeviceTypeForm(UnkdevTypeFormCall call);
void MxEnableTypeButtonCb(Widget table, XtPointer client_data, XtPointer call_data);
void unkdevSpecifyTypeCb(Widget w, XtPointer client_data, XtPointer call_data);
void unkdevApplyTypeCb(Widget w, XtPointer client_data, XtPointer call_data);
void unkdevCloseParentCb(Widget w, XtPointer client_data, XtPointer call_data);
void unkdevAppendCb(Widget w, XtPointer client_data, XtPointer call_data);
void unkdevDeclineCb(Widget w, XtPointer client_data, XtPointer call_data);
// Each column's and the row labels' width for a table width.
int unkdevColumnWidths(int total);
void unkdevResizeCb(Widget table, XtPointer client_data, XtPointer call_data);

// ------------------------------------------------ benchmark dialog

// The benchmark chosen in the dialog and not yet applied; every opening
// starts it from current_benchmark.
extern int benchmark_value;
// The menu offers the first BMARK_BUTTONS benchmarks of the list.
inline constexpr int BMARK_BUTTONS = 10;
extern std::array<Widget, BMARK_BUTTONS> bmarkwidgets;
struct BmarkWidgets {
    Widget dialog = nullptr, ok = nullptr, cancel = nullptr, help = nullptr, label = nullptr, option = nullptr;
};
extern BmarkWidgets mtf_bmark_widgets;
struct SaturationParamWidgets {
    Widget shell = nullptr, form = nullptr;
};
extern SaturationParamWidgets mdl_param_widgets;

// Shows the benchmark dialog over the widget's top-level window (built at
// the first use) on the benchmark in use.
void MtfDefBenchmark(Widget w);
// OK: a benchmark other than the one in use rescales the model's CPU
// times to it (CsUpdateCurrentBenchmark); the dialog goes. Cancel: it goes.
void BenchmarkOkCb(Widget w, XtPointer client_data, XtPointer call_data);
void BenchmarkCancelCb(Widget w, XtPointer client_data, XtPointer call_data);
// A menu entry chosen: its code (the client data) becomes benchmark_value.
void bmarkSetValuesCb(Widget w, XtPointer code, XtPointer call_data);
// One menu button named by the benchmark, its index as user data.
Widget bmarkCreateWidget(Widget menu, const char *name, int index);
// The pulldown's buttons (in 4 columns), one per benchmark up to 10.
Widget bmarkFillMenu(Widget menu);
// The "Saturation Parameters" window (built at the first use; its buttons
// do nothing) shown over the widget's top-level window. 1.
int BringUpSaturationParamsWindow(Widget w);
