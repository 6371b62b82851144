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
// The text without blanks and tabs around it (and line ends after it).
std::string DefsTrim(std::string_view text);
// A text field's text; the nearest dialog or transient shell above a
// widget (its top-level shell when there is none).
std::string DefsTextOf(Widget text);
Widget DefsDialogParent(Widget w);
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

// ------------------------------------------------ class definition dialog

struct CsClassDef;
struct CsSubclassDef;
struct MxPairedListBoxWidgets;

inline constexpr int DEFCLS_TYPES = 12;     // process type buttons
inline constexpr int DEFCLS_MODELS = 10;    // model type buttons
inline constexpr int DEFCLS_FILTERS = 9;    // selection lists
// One option-menu button: its label and workload-type code.
struct DefClsTypeEntry {
    const char *label;
    int code;
};
extern const DefClsTypeEntry kDefClsProcessTypes[DEFCLS_TYPES];
extern const DefClsTypeEntry kDefClsModelTypes[DEFCLS_MODELS];
// A filter type (0 images ... 8 commands): its button, its list's name and
// the definition's text it edits.
struct DefClsFilter {
    const char *button;
    const char *list;
    char *CsClassDef::*field;
};
extern const DefClsFilter kDefClsFilters[DEFCLS_FILTERS];

struct DefClsWidgets {
    Widget dialog = nullptr, shell = nullptr, ok = nullptr, cancel = nullptr;
    Widget name_label = nullptr, type_label = nullptr, limit_label = nullptr, model_label = nullptr;
    Widget name_text = nullptr, limit_text = nullptr;
    Widget type_option = nullptr, model_option = nullptr, type_pulldown = nullptr, model_pulldown = nullptr;
};
extern DefClsWidgets mtf_defcls_widgets;
extern std::array<Widget, DEFCLS_TYPES> mtf_defcls_cltype;
extern std::array<Widget, DEFCLS_MODELS> mtf_defcls_mdltype;
extern std::array<Widget, DEFCLS_FILTERS> filterlist_widgets;
extern int selected_filter_type;
// The definition found at the last loading (found again by its name before
// anything is stored), and the name field's text at the last opening.
extern CsClassDef *current_class_record;
extern CsClassDef *current_class;
extern std::string mtf_orig_classname;

// Opens "Define Classes" for the definition the name field names (the
// title is not used).
Widget MtfDefClsCreate(const char *title, Widget name_field);
Widget setDefineClassValues(Widget name_field);
XtPointer ResetDefClsValues(XtPointer value);
void ClassTypeSelectCb(Widget w, XtPointer index, XtPointer call_data);
void ClassModelTypeSelectCb(Widget w, XtPointer index, XtPointer call_data);
// 3 OK, 4 Cancel, 22 Add, 23 Remove, 24 editor OK, 25 editor Close.
void DefClsPushBtnCb(Widget w, XtPointer code, XtPointer call_data);
void ClsFilterListCb(Widget w, XtPointer type, XtPointer call_data);
XtPointer classFilterSelectionSetup(XtPointer value);
XtPointer createProtocolList(XtPointer value);
void MtfDefClsDestroyCb(Widget w, XtPointer client_data, XtPointer call_data);
// OK's two steps; 0 (nothing stored) when no definition has the shown name.
int DefClsStoreValues();
int DefClsStoreFilterLists();
// A button's code; the button of a code (-1 when none).
int DefClsButtonTypeCode(const DefClsTypeEntry *buttons, int count, int index);
int DefClsTypeButton(int code);
int DefClsModelTypeButton(int code);
// The model type a process type brings with it.
int DefClsDefaultModelType(int process_code);
// The definition loaded last, found again by its name (null when it is
// gone); current_class and current_class_record follow.
CsClassDef *DefClsCurrent();
// The filter list editor ("sel_widgets"), null until first opened.
Widget DefClsFilterEditor();
MxPairedListBoxWidgets *DefClsFilterEditorWidgets();

// List boxes (their items: MxListItemTexts): an item added at the end
// unless held (false then); the selected items removed, or with none the
// typed one; a text's items added (split as DefsSplitList does).
bool DefsListAppend(Widget list, const std::string &item);
void DefsListRemoveChosen(Widget list, Widget input);
Widget PutSelectedListInListbox(Widget list, const char *text, char delimiter);

// ------------------------------------------------ transaction and migration

struct DefTransWidgets {
    Widget dialog = nullptr, cpu_text = nullptr, io_text = nullptr, ok = nullptr, cancel = nullptr, help = nullptr;
};
extern DefTransWidgets mtf_deftrans_widgets;
struct DefMigWidgets {
    Widget dialog = nullptr, text = nullptr, option = nullptr, ok = nullptr, cancel = nullptr, help = nullptr;
};
extern DefMigWidgets mtf_defmig_widgets;
// The migration type buttons by code (0 None ... 3 Optimize).
extern std::array<Widget, 4> migrationwidgets;
extern int migration_type;

void MtfDefClsTransCb(Widget w, XtPointer client_data, XtPointer call_data);
// 3 OK, 4 Cancel.
void DefineTransPushBtn(Widget w, XtPointer code, XtPointer call_data);
void MtfDefClsMigrateCb(Widget w, XtPointer client_data, XtPointer call_data);
Widget mgnCreateWidget(Widget pulldown, const char *label, int code);
Widget mgnCreateTypeMenu(Widget parent);
void mgnSetValuesCb(Widget w, XtPointer code, XtPointer call_data);
// 1 when the values were accepted, 0 when the name was refused.
int DefMigrateApplyCb(Widget w, XtPointer client_data, XtPointer call_data);
void DefMigrateAcceptCb(Widget w, XtPointer client_data, XtPointer call_data);
void DefMigrateCloseCb(Widget w, XtPointer client_data, XtPointer call_data);
// The name trimmed and upper-cased in place; the index of its Alpha
// migration table entry, or 0 (after BAD_MIGRATION_NAME unless empty).
int MtfValidateMigrationName(std::string &name);

// ------------------------------------------------ subclass definition dialog

struct DefSubClsWidgets {
    Widget dialog = nullptr, ok = nullptr, cancel = nullptr, help = nullptr, label = nullptr, name_text = nullptr;
};
extern DefSubClsWidgets mtf_defsubcls_widgets;

// Opens "Define Subclasses" for the subclass the name field names (only
// raised, with WINDOW_IS_DISPLAYED, while it is shown).
Widget MtfSubClsCreate(const char *title, Widget name_field);
Widget setDefineSubClassValues(Widget name_field);
XtPointer subClsFilterSelectionSetup(XtPointer value);
// 1 OK, 2 Cancel, 11 Add, 12 Remove.
void DefSubClsPushBtnCb(Widget w, XtPointer code, XtPointer call_data);
// The list's items joined by ","; empty when it holds none.
std::string DefSubClsJoinList(Widget list);
// The "Selected" list of the dialog on show, else null.
MxPairedListBoxWidgets *DefSubClsListWidgets();
