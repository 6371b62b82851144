// The graph properties dialog: the 3-D view, the borders and the chart type
// of a chart, each control acting on the chart at once; and the data-style
// action of the third mouse button.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <array>
#include <cstdint>
#include <string>

#include "di_graph_tools.h"
#include "di_shared.h"
#include "mx_lib.h"
#include "xrt_graph.h"
#include "xrt_tools.h"

namespace {

// Builds the properties dialog of a chart and passes changes of its controls straight to the chart
// widget. diGPcreateCB makes the shell and diGPcreateContents fills it with the 3-D, border and
// type sections. The callbacks keep no pointer to the chart: diPropertiesGraph finds it again by
// widget name under the shell's parent. The chart's resources hold the values and the element
// toggles hold which border is being edited, so the widget names in the tables are part of the
// logic. Codes travel as integers packed into the client data pointer.
XtPointer props_code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }
// The narrowing loses nothing, because the pointer was made from an int by props_code.
int props_code_of(XtPointer client) { return static_cast<int>(reinterpret_cast<std::intptr_t>(client)); }

// The elements whose border the dialog changes, in the order the element
// toggles are looked at: the first one set is the chosen element.
struct PropsElement {
    // The name serves twice: the toggle is created with it, and later found with "*" put before
    // it.
    const char *toggle;
    const char *label;
    // The names of the chart's resources for this element, not their values; they go to
    // XtVaSetValues and props_read_int.
    char *border;
    char *width;
};
// The first entry is also the toggle that diCreateBorderSection sets at the start, so its place
// must agree with the resources read there, which are the graph's.
const std::array<PropsElement, 3> props_elements{{
    {"bordergraph", "Graph", xrtGraphBorder, xrtGraphBorderWidth},
    {"borderheader", "Header", xrtHeaderBorder, xrtHeaderBorderWidth},
    {"borderlegend", "Legend", xrtLegendBorder, xrtLegendBorderWidth},
}};

// One radio button: its widget name, the text shown, and the number written to the chart when it
// is chosen.
struct PropsChoice {
    const char *name;
    const char *label;
    int value;
};
// The values are written to the border resource unchanged and compared with what is read back, so
// they must be the chart library's own codes.
const std::array<PropsChoice, 5> props_border_types{{
    {"bt_none", "None", 0},
    {"bt_3d_out", "3D Out", 1},
    {"bt_3d_in", "3D In", 2},
    {"bt_shadow", "Shadow", 3},
    {"bt_plain", "Plain", 4},
}};
// The values are compared with the XRT_TYPE constants when the section is built and must agree
// with them.
const std::array<PropsChoice, 4> props_chart_types{{
    {"gt_pie", "Pie", 3},
    {"gt_bar", "Bar", 2},
    {"gt_stacking_bar", "Stacking Bar", 4},
    {"gt_area", "Area", 5},
}};

// The chosen element of the dialog that holds w: the graph unless the
// header's or the legend's toggle is the one set.
const PropsElement &props_chosen(Widget w) {
    // The search starts at the shell, so w may be any widget within the dialog, whether a toggle
    // or the width counter.
    Widget shell = XrtGetShell(w);
    for (const PropsElement &e : props_elements) {
        Widget toggle = shell ? XtNameToWidget(shell, (std::string("*") + e.toggle).c_str()) : nullptr;
        if (toggle && XmToggleButtonGetState(toggle)) return e;
    }
    return props_elements.back();
}

// A radio row calls back for the button that goes off as well as for the one that goes on.
// Callbacks that test this act once per choice, on the button that went on.
bool props_now_set(XtPointer call) {
    const auto *state = static_cast<const XmToggleButtonCallbackStruct *>(call);
    return state && state->set;
}

// The resource must be of int size, since the toolkit stores it through the pointer. Without a
// chart the answer is 0, so the dialog can still be built.
int props_read_int(Widget graph, char *resource) {
    int value = 0;
    if (graph) XtVaGetValues(graph, resource, &value, nullptr);
    return value;
}

Widget props_label(Widget parent, const char *text) {
    XmString label = XmStringCreateLocalized(const_cast<char *>(text));
    Widget w =
        XtVaCreateManagedWidget(diNextGraphWidgetName(), xmLabelWidgetClass, parent, XmNlabelString, label, nullptr);
    // The label widget keeps its own copy of the string, so this one is released at once.
    XmStringFree(label);
    return w;
}

// The first state is given at creation and the callback added afterwards, so showing the chart's
// present value does not write to the chart.
Widget props_toggle(Widget parent, const char *name, const char *label, bool set, XtCallbackProc callback,
                    XtPointer client) {
    XmString text = XmStringCreateLocalized(const_cast<char *>(label));
    Widget toggle = XtVaCreateManagedWidget(name, xmToggleButtonWidgetClass, parent, XmNlabelString, text, XmNset,
                                            set ? XmSET : XmUNSET, nullptr);
    XmStringFree(text);
    XtAddCallback(toggle, XmNvalueChangedCallback, callback, client);
    return toggle;
}

// With XmNradioAlwaysOne, a click on the button already set does not clear it, so the user cannot
// leave the row without a choice.
Widget props_radio_row(Widget parent) {
    return XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, parent, XmNorientation,
                                   XmHORIZONTAL, XmNradioBehavior, True, XmNradioAlwaysOne, True, nullptr);
}

// A section: its label over a frame; answers the frame's row.
Widget props_section(Widget form, Widget above, const char *label, Widget *section) {
    *section =
        XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, form, XmNorientation, XmVERTICAL,
                                XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    // Without a widget above, the section hangs from the top of the form. diGPcreateContents
    // attaches the later sections again once it has the widget they go under.
    if (above) {
        XtVaSetValues(*section, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
    } else {
        XtVaSetValues(*section, XmNtopAttachment, XmATTACH_FORM, nullptr);
    }
    props_label(*section, label);
    Widget frame = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmFrameWidgetClass, *section, nullptr);
    return XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, frame, XmNorientation, XmVERTICAL,
                                   nullptr);
}

void props_set_int(Widget w, char *resource, int value, bool repaint) {
    Widget graph = diPropertiesGraph(w);
    if (!graph) return;
    // The repaint flag goes in the same call as the value, so the chart receives both together.
    if (repaint) {
        XtVaSetValues(graph, resource, value, xrtRepaint, True, nullptr);
    } else {
        XtVaSetValues(graph, resource, value, nullptr);
    }
}

// These three have the form diCreateCounterField takes for its callback: a widget of the dialog,
// from which the chart is found, and the new number.
void props_incline(Widget w, int value) { props_set_int(w, xrtGraphInclination, value, true); }
void props_rotate(Widget w, int value) { props_set_int(w, xrtGraphRotation, value, false); }
void props_depth(Widget w, int value) { props_set_int(w, xrtGraphDepth, value, true); }

// Serves both the CLOSE button and the window manager's close request; either way the shell is
// found from the widget given.
void props_close_cb(Widget w, XtPointer, XtPointer) {
    if (Widget shell = XrtGetShell(w)) XtDestroyWidget(shell);
}

}  // namespace

Pixmap diPropertiesIcon(Widget shell) {
    DiIconBits icon(50);
    icon.Frame();
    // Three sliders: the lines lie at y 12, 25 and 38, and each knob is 5 points wide and 7 high.
    // The first knob, centred at 14, covers x 12 to 16 and y 9 to 15.
    constexpr int knobs[] = {14, 32, 22};
    for (int s = 0; s < 3; ++s) {
        const int y = 12 + s * 13;
        for (int x = 6; x <= 43; ++x) icon.Set(x, y);
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) icon.Set(knobs[s] + dx, y + dy);
        }
    }
    return icon.Create(shell);
}

void diDialogShellSetUp(Widget shell, XtCallbackProc close, Pixmap icon) {
    if (!shell) return;
    const Atom protocol = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    // The toolkit's own close callback goes first, so that a close request runs the caller's.
    // Removal needs the same procedure and client data, here null, as when it was added.
    XmRemoveWMProtocolCallback(shell, protocol, XrtCloseDialogCB, nullptr);
    XmAddWMProtocolCallback(shell, protocol, close, nullptr);
    if (!icon) return;
    XtVaSetValues(shell, XmNiconPixmap, icon, nullptr);
    // The shell takes over the icon: the pixmap travels as client data and is freed when the shell
    // is destroyed. The caller must not free it or give it to a second shell.
    XtAddCallback(
        shell, XmNdestroyCallback,
        [](Widget s, XtPointer pixmap, XtPointer) {
            XFreePixmap(XtDisplay(s), static_cast<Pixmap>(reinterpret_cast<std::uintptr_t>(pixmap)));
        },
        reinterpret_cast<XtPointer>(static_cast<std::uintptr_t>(icon)));
}

void diDialogShellShow(Widget shell) {
    if (!shell) return;
    // Popping up realizes the shell, so it has a window by the time it is centred and the keyboard
    // focus is moved.
    XtPopup(shell, XtGrabNone);
    MxPlaceWidgetCenter(nullptr, shell);
    XmProcessTraversal(shell, XmTRAVERSE_HOME);
}

Widget diPropertiesGraph(Widget w) {
    Widget shell = XrtGetShell(w);
    Widget parent = shell ? XtParent(shell) : nullptr;
    if (!parent) return nullptr;
    // The analyzer's chart, else the planner's.
    Widget graph = XtNameToWidget(parent, "*DiGraphWidget");
    // A name in the search must match whole, so "*GraphWidget" does not find a "DiGraphWidget";
    // that is why both are tried.
    return graph ? graph : XtNameToWidget(parent, "*GraphWidget");
}

void diSetBorderWidth(Widget w, int width) {
    // One counter serves the three elements: the width goes to the element whose toggle is set at
    // this moment.
    Widget graph = diPropertiesGraph(w);
    if (graph) XtVaSetValues(graph, props_chosen(w).width, width, nullptr);
}

void diBorderTypeCb(Widget w, XtPointer type, XtPointer call) {
    if (!props_now_set(call)) return;
    Widget graph = diPropertiesGraph(w);
    if (graph) XtVaSetValues(graph, props_chosen(w).border, props_code_of(type), nullptr);
}

// Brings the width counter and the type toggles in line with the element just chosen. Its
// counterpart diBorderTypeCb then writes to that same element.
void diBorderElementCb(Widget w, XtPointer, XtPointer call) {
    if (!props_now_set(call)) return;
    Widget graph = diPropertiesGraph(w);
    Widget shell = XrtGetShell(w);
    if (!graph || !shell) return;
    const PropsElement &element = props_chosen(w);
    // Both are read before the controls are touched, because setting the matching toggle below can
    // itself write to the chart.
    const int type = props_read_int(graph, element.border);
    const int width = props_read_int(graph, element.width);
    if (Widget counter = XtNameToWidget(shell, "*counterText")) {
        const std::string text = std::to_string(width);
        XmTextFieldSetString(counter, const_cast<char *>(text.c_str()));
    }
    XtVaSetValues(graph, element.width, width, nullptr);
    // The element's own type shows; a type without a toggle leaves the toggles.
    Widget match = nullptr;
    for (const PropsChoice &t : props_border_types) {
        if (t.value == type) match = XtNameToWidget(shell, (std::string("*") + t.name).c_str());
    }
    if (!match) return;
    // The others are cleared without notice, then the match is set with notice. For type 1,
    // "bt_3d_out" goes on and the other four go off; diBorderTypeCb, if it runs, writes back the
    // type the element already has.
    for (const PropsChoice &t : props_border_types) {
        Widget other = XtNameToWidget(shell, (std::string("*") + t.name).c_str());
        if (other && other != match) XmToggleButtonSetState(other, False, False);
    }
    XmToggleButtonSetState(match, True, True);
}

void diGraphTypeCb(Widget w, XtPointer type, XtPointer call) {
    if (!props_now_set(call)) return;
    const int chart_type = props_code_of(type);
    if (Widget graph = diPropertiesGraph(w)) XtVaSetValues(graph, xrtType, chart_type, nullptr);
    Widget shell = XrtGetShell(w);
    // Looked up by name, since a dialog may have been built without this button.
    if (Widget invert = shell ? XtNameToWidget(shell, "*invertButton") : nullptr) {
        XtSetSensitive(invert, chart_type == XRT_TYPE_BAR || chart_type == XRT_TYPE_STACKING_BAR);
    }
}

void diInvertCb(Widget w, XtPointer, XtPointer) {
    if (Widget graph = diPropertiesGraph(w)) {
        // A lone toggle, so going off matters as much as going on, and props_now_set is not asked:
        // set gives 1, cleared gives 0.
        XtVaSetValues(graph, xrtInvertOrientation, XmToggleButtonGetState(w) ? 1 : 0, nullptr);
    }
}

Widget diCreateBorderSection(Widget parent, Widget graph) {
    Widget section = nullptr;
    Widget box = props_section(parent, nullptr, "Border:", &section);
    Widget elements = props_radio_row(box);
    for (const PropsElement &e : props_elements) {
        props_toggle(elements, e.toggle, e.label, &e == &props_elements.front(), diBorderElementCb, nullptr);
    }
    Widget types = props_radio_row(box);
    // The graph's toggle starts set, so the type and the width shown first are the graph's. A type
    // outside 0 to 4 leaves the five toggles clear.
    const int current = props_read_int(graph, xrtGraphBorder);
    for (const PropsChoice &t : props_border_types) {
        props_toggle(types, t.name, t.label, t.value == current, diBorderTypeCb, props_code(t.value));
    }
    diCreateCounterField(box, "counterText", "Width:", props_read_int(graph, xrtGraphBorderWidth), 0, 20,
                         diSetBorderWidth);
    // The outer section is answered, not the inner box, because the caller attaches it within the
    // form.
    return section;
}

Widget diCreateGraphTypeSection(Widget parent, Widget graph, const char *label, bool with_area, XtCallbackProc choose) {
    Widget section = nullptr;
    Widget box = props_section(parent, nullptr, label ? label : "Graph Type:", &section);
    Widget row = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, box, XmNorientation,
                                         XmHORIZONTAL, nullptr);
    Widget types = props_radio_row(row);
    int current = props_read_int(graph, xrtType);
    // A chart type without a button here shows as Pie, and so does Area when with_area is false.
    // This settles which toggle is set; the chart keeps its type until the user chooses.
    if (current != XRT_TYPE_BAR && current != XRT_TYPE_STACKING_BAR && current != XRT_TYPE_AREA) {
        current = XRT_TYPE_PIE;
    }
    if (!with_area && current == XRT_TYPE_AREA) current = XRT_TYPE_PIE;
    for (const PropsChoice &t : props_chart_types) {
        if (!with_area && t.value == XRT_TYPE_AREA) continue;
        props_toggle(types, t.name, t.label, t.value == current, choose ? choose : diGraphTypeCb, props_code(t.value));
    }
    Widget invert = props_toggle(row, "invertButton", "Invert", props_read_int(graph, xrtInvertOrientation) != 0,
                                 diInvertCb, nullptr);
    XtSetSensitive(invert, current != XRT_TYPE_PIE);
    return section;
}

Widget diGPcreateContents(Widget parent) {
    // The parent must already lie within the dialog's shell, as the chart is sought from there. If
    // none is found, the counters start at 0.
    Widget graph = diPropertiesGraph(parent);
    Widget form = XtVaCreateWidget("PropForm", xmFormWidgetClass, parent, nullptr);
    Widget three_d = nullptr;
    Widget box = props_section(form, nullptr, "3D:", &three_d);
    Widget counters = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, box, XmNorientation,
                                              XmHORIZONTAL, nullptr);
    // The limits are given with each counter: -45 to 45 for incline and rotation, 0 to 500 for
    // depth.
    diCreateCounterField(counters, "inclineCounterText", "Incline:", props_read_int(graph, xrtGraphInclination), -45,
                         45, props_incline);
    diCreateCounterField(counters, "rotateCounterText", "Rotation:", props_read_int(graph, xrtGraphRotation), -45, 45,
                         props_rotate);
    diCreateCounterField(counters, "depthCounterText", "Depth:", props_read_int(graph, xrtGraphDepth), 0, 500,
                         props_depth);
    Widget spacer = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, form, XmNtopAttachment,
                                            XmATTACH_WIDGET, XmNtopWidget, three_d, XmNleftAttachment, XmATTACH_FORM,
                                            XmNheight, 8, nullptr);
    Widget border = diCreateBorderSection(form, graph);
    // This replaces the attachment to the top of the form that the section was created with.
    // Together the attachments form a chain: 3-D section, spacer, border, type, and the form's
    // bottom.
    XtVaSetValues(border, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, spacer, nullptr);
    Widget type = diCreateGraphTypeSection(form, graph);
    XtVaSetValues(type, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, border, XmNbottomAttachment, XmATTACH_FORM,
                  nullptr);
    return form;
}

Widget diGPcreateCB(Widget w) {
    Widget owner = XrtGetShell(w);
    if (!owner) return w;
    static const XrtButton props_buttons[] = {
        {"CLOSE", "CLOSE", props_close_cb, nullptr},
        {"Help", "Help", MxHelpWindowCb, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    // The owner is the window holding the chart, and it is given as the parent because
    // diPropertiesGraph searches below the shell's parent.
    Widget shell =
        XrtCreateShell(owner, "PropDialog", "Graph Properties", diGPcreateContents, nullptr, props_buttons, 0);
    if (!shell) return w;
    diDialogShellSetUp(shell, props_close_cb, diPropertiesIcon(shell));
    diDialogShellShow(shell);
    return w;
}

void diDataStyleEditorAction(Widget graph, XEvent *event, String *, Cardinal *) {
    // The button coordinates read below exist in button events alone, so other event types must be
    // turned away first.
    if (!graph || !event || (event->type != ButtonPress && event->type != ButtonRelease)) return;
    XrtPickResult pick;
    const int region = XrtPick(graph, 1, event->xbutton.x, event->xbutton.y, &pick, XRT_DIST_XY);
    // A click elsewhere, or one that meets no data set and leaves the set negative, opens nothing.
    if ((region == XRT_RGN_IN_GRAPH || region == XRT_RGN_IN_LEGEND) && pick.set >= 0) {
        MtShowStylesDialog(XtParent(graph), graph, 1, pick.set);
    }
}
