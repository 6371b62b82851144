// The planner's dialogs: its three message dialogs, the save question shown
// when the planner is left with unsaved work, the Model Data import/export
// dialog, the Parameters window that edits one group of settings, and the
// paired list boxes every subset chooser is built from.
#pragma once

#include <Xm/Xm.h>

#include <cstddef>
#include <list>

#include "lib_settings.h"
#include "mx_lib.h"

// ------------------------------------------------------- message dialogs

// The widget names of the three kinds; at most one of each is up.
inline constexpr const char *PL_MSG_DIALOG = "MsgDialogBox";    // Yes, No, Cancel
inline constexpr const char *PL_MSG_DIALOG1 = "MsgDialogBox1";  // one button
inline constexpr const char *PL_MSG_DIALOG2 = "MsgDialogBox2";  // two buttons

// Every dialog is a child of the application shell, has border width 1,
// shows its message centred with a line break at every "^" and stays up
// when a button is pressed. The buttons' callbacks get the pressed button
// as widget and an integer (the value itself, not its address) as client
// data. Each call waits, dispatching events, until its dialog is mapped.

// A modeless question "MsgDialogBox": Yes (OK place) calls the callback
// with `yes_value`, No (Cancel place) with `no_value`, Cancel (Help place)
// with 2. A question already up is destroyed first. Answers the dialog.
Widget CreateMsgDialogBox(XtCallbackProc callback, const char *title, const char *message, int no_value,
                          int yes_value);
// An application-modal information dialog "MsgDialogBox1" with one button
// showing `label`: clears *flag; the button sets it to 1 and destroys the
// dialog (Msg1ButtonWinCb). The caller keeps the screen alive with
// CheckEventsMsgDialogBox while it works and destroys the dialog with
// DestroyMsgDialogBox only while *flag is still 0. Answers the dialog.
Widget CreateMsgDialogBox1Button(const char *title, const char *message, const char *label, int *flag);
// The one-button dialog's button: client data is the flag.
void Msg1ButtonWinCb(Widget w, XtPointer flag, XtPointer call_data);
// An application-modal question "MsgDialogBox2" with `first` on the OK
// place (callback with 0) and `second` on the Cancel place (callback with
// 1); the callback closes it (DestroyMsgDialogBox on the button's parent).
// Answers the dialog.
Widget CreateMsgDialogBox2Button(XtCallbackProc callback, const char *title, const char *message, const char *first,
                                 const char *second);
// Unmanages the dialog, pops down its shell and destroys it (with the
// shell); nothing for null. Answers 0.
int DestroyMsgDialogBox(Widget dialog);
// Answer of a "build the base model?" question: 1 builds it (CsBaseModel)
// under the watch cursor; any answer closes the question.
void BuildModelMsgWinCb(Widget w, XtPointer answer, XtPointer call_data);

// ---------------------------------------------------------- save on exit

// 1: Yes saves the configuration as "current.cfg"; 0: Yes lets the user
// save the model data through the import/export dialog.
extern int save_config_flag;
// The save question: "Save configuration", "Save the configuration?",
// answered by MsgWinCb (No 0, Yes 1, Cancel 2). CpQuit opens it (the
// start-up registers it with CsSetMotifQuitCalls).
void CreateMsgWindow(int flag);
// The answer: No saves the session memory file and ends the program with
// status 0; Yes saves first (a configuration that cannot be written is
// reported and the planner goes on, the question still up); Cancel closes
// the question.
void MsgWinCb(Widget w, XtPointer answer, XtPointer call_data);

// ---------------------------------------- Model Data import/export dialog

// The dialog's widgets by slot (slot 0 is null while it does not exist).
enum : int {
    IMPEXP_DIALOG = 0,
    IMPEXP_BOX = 1,
    IMPEXP_MENU_BAR = 2,
    IMPEXP_READ_FILE = 3,
    IMPEXP_WRITE_FILE = 4,
    IMPEXP_SLOTS = 5,
};
extern Widget impexp_widgets[IMPEXP_SLOTS];
// The request the dialog serves, and the code it points the request at on
// Apply: 107 import, 108 export.
extern MxFileSelectData *impexp_data;
extern int impexp_code;
// ImpexpActivateCb's codes (client data, the value itself).
enum : int { IMPEXP_READ = 1, IMPEXP_WRITE = 2, IMPEXP_FILTER = 3, IMPEXP_APPLY = 4 };

// Opens the dialog "ImpExpData" for the request (built on first use, then
// managed and raised): import (107, extended file selection) while no
// measured hosts are loaded, export (108, one file) otherwise; the list
// is scrolled to its top with nothing selected. Null request: nothing.
// Answers the parent.
Widget CreateImpexpWindow(Widget parent, MxFileSelectData *request);
// Read File, Write File, Filter and Apply. Apply hands the box's
// directory, selection and pattern to the request's callback; when the
// callback closed the box (its read or write succeeded) the dialog is
// destroyed, otherwise it stays up.
void ImpexpActivateCb(Widget w, XtPointer code, XtPointer call_data);
// Called after a successful import through the dialog, to refill the
// views' workload menus (the configuration views register it). Answers the
// call it replaces.
using PlWorkloadMenuRefresh = void (*)();
PlWorkloadMenuRefresh PlSetWorkloadMenuRefresh(PlWorkloadMenuRefresh refresh);

// ------------------------------------------------------ Parameters window

// Item kinds.
enum : int { PARAM_LABEL = 'l', PARAM_BOOLEAN = 'b', PARAM_TEXT = 't' };

// One row part of the window: the label of a setting (order 2k) or its
// value (order 2k + 1), for the k-th setting shown.
struct ParamWindowItem {
    Widget first = nullptr;    // label gadget, True toggle or text field
    Widget second = nullptr;   // False toggle of a boolean value
    // A label: the setting's LibResourceEntry; a value: its variable.
    void *target = nullptr;
    int kind = 0;              // PARAM_*
    int mark = 0;              // 1 built now, -1 to be removed
    int order = 0;
    int entry_index = 0;       // index of the setting in its group
};
// The window's items in increasing order.
struct ParamWindowList {
    std::list<ParamWindowItem> items;
    const char *group = nullptr;   // the group shown (null: none)
};

// Opens the window for a section: 1 "General Parameters" (group "main"),
// 2 "Statistics Parameters" (no settings), 3 "Characterization
// Parameters" ("workloadanalyzer"), 4 and 10 "Model Parameters"
// ("saturate"), any other "Default Header" (no settings), under the
// widget's top-level window. While one is up it is raised and
// WINDOW_IS_DISPLAYED is reported instead. Answers 1.
int BringUpParamsWindow(Widget w, int type);
// Builds the items of a group's shown settings (none for a null or
// unknown group).
void CreateParamsList(const char *group, ParamWindowList *list);
// The item of that order, inserted zeroed in order when there is none.
ParamWindowItem *CreateParamsItem(ParamWindowList *list, int order);
// While the window exists: destroys the widgets of the items marked -1
// and removes them.
void UpdateParamsList(ParamWindowList *list);
// The rows: booleans (label and a True/False radio box) in the first
// column, integers and texts (label and a text field) in the second.
void CreateParamItemWidget(Widget list_form, ParamWindowList *list);
// Shows the current values and attaches the value-changed callbacks.
void SetWidgetValues(ParamWindowList *list);
// The scrolled window's width becomes its list form's width plus 5 (and
// the vertical bar's room when the list is taller than the window).
void AdjustScrollWinSize(Widget scrolled_window);
// Marks the item's setting as changed (client data: the item).
void ParamValueChangeCb(Widget w, XtPointer item, XtPointer call_data);
// Checks every field, then stores them all: an integer must be a whole
// number without sign or with "+" ("StepSize": with an optional sign; an
// empty field is 0), a text must not be empty. The first field that fails
// is reported (INVDINP with its key and "integer" or "positive integer",
// INVDSTRING with its key) and nothing is stored. Answers 1, or 0.
int ParamsApplyCb(Widget w, XtPointer client_data, XtPointer call_data);
// OK: ParamsApplyCb, then ParamsCloseCb when it stored the values.
void ParamsAcceptCb(Widget w, XtPointer client_data, XtPointer call_data);
// Cancel: the window, its items and its list go; nothing is stored.
void ParamsCloseCb(Widget w, XtPointer client_data, XtPointer call_data);
// The window's parts (null while it does not exist).
struct ParamsWindowParts {
    Widget dialog, scrolled_window, list_form, separator, buttons;
};
ParamsWindowParts ParamsWindow();
// The list of the window on show (null while none is).
ParamWindowList *ParamsWindowList();

// ------------------------------------------------------ paired list boxes

// The widgets of one paired list box. The slots lie in the order of the
// support library's paired selection places, so the library's list
// callbacks (ActivateListLeftToRightCB, ActivateListRightToLeftCB,
// InsertInLeftListCB) work on the box itself. Slots of parts that were not
// built stay null.
struct MxPairedListBoxWidgets {
    Widget form = nullptr;          // 0 the box's form or form dialog
    Widget title = nullptr;         // 1 a title label (never built here)
    Widget left_label = nullptr;    // 2
    Widget right_label = nullptr;   // 3
    Widget left_list = nullptr;     // 4 "LeftList"
    Widget right_list = nullptr;    // 5 "RightList"
    Widget left_arrow = nullptr;    // 6 "LeftArrow": right to left
    Widget right_arrow = nullptr;   // 7 "RightArrow": left to right
    Widget input_label = nullptr;   // 8 "Input:"
    Widget input = nullptr;         // 9 the text field "Input:"
    Widget add = nullptr;           // 10 "Add"
    Widget remove = nullptr;        // 11 "Remove"
    Widget ok = nullptr;            // 12 "OK"
    Widget unused = nullptr;        // 13
    Widget close = nullptr;         // 14 "Close"
    Widget help = nullptr;          // 15 "Help"
};

// The caller's handle of a box: four words the box does not use and the
// pointer to its widgets. Pass the handle itself as client data to the
// list callbacks. A handle keeps the widget record the create functions
// gave it (for the program's life) and gets it again when rebuilt.
struct MxPairedListBox : MxPairedSelection {
    MxPairedListBoxWidgets *Widgets() const;
};

// Builds a box: a form dialog titled `title` (as_dialog 1) or a 400 x 255
// form, both named `name`; the two labelled lists (extended selection, 10
// items high) with the arrows between them; the input row when
// `with_input`; OK, Close and Help when `with_buttons` (Help shows the
// window's help; OK and Close get their callbacks from the caller). All is
// managed but the form, which the caller manages. Answers the form.
Widget MxPairedListBoxCreate(Widget parent, MxPairedListBox *box, const char *name, const char *title,
                             const char *left_label, const char *right_label, int with_input, int as_dialog,
                             int with_buttons);
// The subclass definition window's box, in a form of the caller's below
// `above`: labels, lists, arrows and the input row with Add and Remove,
// all managed (`compact` packs them closer). The two ignored texts are
// kept for callers that pass them. Answers the form.
Widget MxPLBCreateClsDef(Widget form, Widget above, MxPairedListBox *box, const char *ignored1,
                         const char *ignored2, const char *left_label, const char *right_label, int compact);
// A form dialog named and titled `name` (at 400, 400, 420 by 520) with two
// boxes: the classes above, the subclasses below with OK, Close and Help.
// Answers the dialog, unmanaged.
Widget MxDualPairedListboxCreate(Widget parent, const char *name, MxPairedListBox *upper, MxPairedListBox *lower);
// Sets the left, right, title and input labels from the texts that are not
// null, where the box has that label. Answers the box.
MxPairedListBox *MxPairedListBoxSetLabels(MxPairedListBox *box, const char *left, const char *right,
                                          const char *title, const char *input);
