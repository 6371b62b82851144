// Graph-window tools the analyzer's and the planner's windows share: the
// graph properties dialog and its building blocks (counter fields with
// arrows and range checking, the border and chart-type sections, the
// widget-name counter), value labels on a chart's points and the data-style
// action of the third mouse button. Needs the Motif support library and the
// chart widget only.
#pragma once

#include <Xm/Xm.h>

#include <string>
#include <string_view>

// ------------------------------------------------------------ counter fields

// What a counter field's change callback receives: the field's text widget
// and the new value.
using DiCounterChangeProc = void (*)(Widget text, int value);

// One counter field: a label, a text field that takes only integers within
// [minimum, maximum] and an up and a down arrow. Lives as long as its row.
struct DiCounterField {
    int minimum = 0;
    int maximum = 0;
    Widget row = nullptr;
    Widget text = nullptr;
    Widget up = nullptr;
    Widget down = nullptr;
    DiCounterChangeProc change = nullptr;
};

// Builds a counter field in `parent`: the text field is named `text_name`
// and shows `initial`; every other widget takes its name from
// diNextGraphWidgetName. Return in the field, and each arrow press that
// stays in range, call `change` with the value.
DiCounterField *diCreateCounterField(Widget parent, const char *text_name, const char *label, int initial,
                                     int minimum, int maximum, DiCounterChangeProc change);

// The text a field would hold if the edit were allowed: the current text
// up to the edit's start, the inserted text, the current text from the
// edit's end on (positions beyond the text are taken as its end).
std::string diVerifiedText(std::string_view current, const XmTextVerifyCallbackStruct *edit);
// Whether a counter may hold the text: empty, or an optional sign and
// decimal digits whose value (a lone sign counts 0) lies in [minimum, maximum].
bool diCounterTextAllowed(std::string_view text, int minimum, int maximum);
// The integer a counter's text stands for: 0 for an empty text or a lone sign.
int diCounterTextValue(std::string_view text);

// The counter's callbacks (client data: its DiCounterField), for dialogs
// that build their fields themselves: the text's modify-verify, its
// activate (Return), and the up and down arrows.
void diCounterVerifyCb(Widget w, XtPointer field, XtPointer call_data);
void diCounterActivateCb(Widget w, XtPointer field, XtPointer call_data);
void diCounterUpCb(Widget w, XtPointer field, XtPointer call_data);
void diCounterDownCb(Widget w, XtPointer field, XtPointer call_data);

// "graph_widget_<n>" with a process-wide count from 0 that never restarts;
// the text stays valid until the next call.
const char *diNextGraphWidgetName();

// ------------------------------------------------------ properties dialog

// Opens a "Graph Properties" dialog for the chart "*DiGraphWidget" under
// the widget's shell: each call a new dialog; every control acts on the
// chart at once. Answers its argument.
Widget diGPcreateCB(Widget w);
// The dialog's contents (3-D, border and chart-type sections) in `parent`.
Widget diGPcreateContents(Widget parent);
// The border section (element, border type and width) and the chart-type
// section (type and "Invert") for the graph: each answers its row. The
// chart-type section has its own label, may leave out "Area", and its type
// toggles call `choose` (client data: the type).
Widget diCreateBorderSection(Widget parent, Widget graph);
void diGraphTypeCb(Widget w, XtPointer type, XtPointer call_data);
Widget diCreateGraphTypeSection(Widget parent, Widget graph, const char *label = "Graph Type:", bool with_area = true,
                                XtCallbackProc choose = diGraphTypeCb);
// The chart a properties dialog acts on: "*DiGraphWidget" (the analyzer's)
// or else "*GraphWidget" (the planner's) under the parent of the dialog's
// shell; null when there is none.
Widget diPropertiesGraph(Widget w);
// Sets the border width of the chosen element ("*bordergraph",
// "*borderheader", else the legend) of the widget's dialog.
void diSetBorderWidth(Widget w, int width);
// Toggle callbacks of the dialog (client data: the type as an integer):
// a border type, an element ("bordergraph" ...), a chart type, "Invert".
void diBorderTypeCb(Widget w, XtPointer type, XtPointer call_data);
void diBorderElementCb(Widget w, XtPointer client_data, XtPointer call_data);
void diGraphTypeCb(Widget w, XtPointer type, XtPointer call_data);
void diInvertCb(Widget w, XtPointer client_data, XtPointer call_data);

// The dialog shells of the chart windows: the window manager's close
// routed to `close` in place of the kit's, and the icon (freed with the
// shell; none when 0); then shown: popped up, centred, given the focus.
void diDialogShellSetUp(Widget shell, XtCallbackProc close, Pixmap icon);
void diDialogShellShow(Widget shell);
// The properties dialog's icon: a framed window with three sliders, 50 x 50.
Pixmap diPropertiesIcon(Widget shell);

// ----------------------------------------------------------- value labels

// The label of one value: `format` is a printf format with exactly one
// conversion of a double (f, e, g, a and their capitals, "%%" aside);
// empty for any other format.
std::string diValueLabel(const char *format, double value);
// Puts a text area with the label of each non-zero point of the chart's
// data (holes left out) above the point. Nothing without data or with a
// format diValueLabel refuses. Answers the graph.
Widget graphAddTextAreas(Widget graph, const char *format);
// Removes every text area of the chart: False when it had none.
Boolean graphRemoveTextAreas(Widget graph);

// ---------------------------------------------------------------- actions

// The "DataStyleEditor" action (third button): the styles dialog of the
// data set under the pointer, when there is one.
void diDataStyleEditorAction(Widget graph, XEvent *event, String *params, Cardinal *count);
