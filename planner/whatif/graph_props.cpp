// What every planner chart shares: the "Graph Properties" dialog (one at a
// time, acting on the "*GraphWidget" of the window it was opened from),
// the fitting of text areas inside the chart, the data-style action, and
// the notice dialog of the planner's dialogs.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdint>

#include "cs_model.h"
#include "di_export.h"
#include "di_graph_tools.h"
#include "di_shared.h"
#include "mx_lib.h"
#include "pl_graph.h"
#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

namespace {

// Null while no dialog is open. graphPropertiesCb fills it and gprops_forget clears it when that
// shell dies, so a value here stands for a dialog that still exists.
Widget gprops_dialog = nullptr;

void gprops_forget(Widget w, XtPointer, XtPointer) {
    if (w == gprops_dialog) gprops_dialog = nullptr;
}

// Destroying the shell runs its destroy callback, and that is where gprops_dialog gets cleared.
// The OK button and the shell's own close both come here.
void gprops_close_cb(Widget w, XtPointer, XtPointer) {
    if (Widget shell = XrtGetShell(w)) XtDestroyWidget(shell);
}

// One click in a radio row calls back twice, for the toggle going off and for the one going on.
// Only the second gives true, so a handler acts once per click. Null call data counts as not set.
bool gprops_now_set(XtPointer call) {
    const auto *state = static_cast<const XmToggleButtonCallbackStruct *>(call);
    return state && state->set;
}

// Xt copies as many bytes as the resource is wide, so the resource must be int-sized. Without a
// graph the answer is 0.
int gprops_int(Widget graph, char *resource) {
    int value = 0;
    if (graph) XtVaGetValues(graph, resource, &value, nullptr);
    return value;
}

// A section of the dialog: its label over a framed row of "Yes" and "No".
Widget gprops_yes_no(Widget form, Widget above, const char *label, const char *name, bool yes, XtCallbackProc cb) {
    Widget section = XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, form, XmNorientation, XmVERTICAL,
                                             XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                             nullptr);
    // The first section hangs from the top of the form, a later one from the section above it.
    if (above)
        XtVaSetValues(section, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
    else
        XtVaSetValues(section, XmNtopAttachment, XmATTACH_FORM, nullptr);
    XrtXmString title(label);
    XtVaCreateManagedWidget("label", xmLabelWidgetClass, section, XmNlabelString, title.arg(), nullptr);
    Widget frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, section, nullptr);
    Widget row = XtVaCreateManagedWidget("radio", xmRowColumnWidgetClass, frame, XmNorientation, XmHORIZONTAL,
                                         XmNradioBehavior, True, XmNradioAlwaysOne, True, nullptr);
    // Yes carries client data 1 and No carries 0, so a handler can test the pointer for null. With
    // yes false, k = 0 compares true with false and stays unset, while k = 1 compares false with
    // false and is set.
    for (int k = 0; k < 2; ++k) {
        XrtXmString text(k == 0 ? "Yes" : "No");
        Widget toggle = XtVaCreateManagedWidget(k == 0 ? "yes" : "no", xmToggleButtonWidgetClass, row, XmNlabelString,
                                                text.arg(), XmNset, (k == 0) == yes ? XmSET : XmUNSET, nullptr);
        XtAddCallback(toggle, XmNvalueChangedCallback, cb,
                      reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(k == 0 ? 1 : 0)));
    }
    return section;
}

void gprops_attach(Widget section, Widget above) {
    XtVaSetValues(section, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
}

// The set of the legend entry under a pixel (its swatch or its label), -1
// for none: the entries are drawn in set order.
int gprops_legend_set(Widget graph, int x, int y) {
    const XrtRect legend = XrtGraphLayout(graph).legend;
    int entry = -1;
    XrtRect swatch;
    bool have_swatch = false;
    for (const XrtDrawnItem &item : XrtGraphDrawnItems(graph)) {
        // Texts and shapes drawn elsewhere in the chart must not count as entries, so whatever
        // does not touch the legend is passed over.
        if (!XrtOverlap(item.box, legend)) continue;
        // An item without text is held as the swatch of the next label.
        if (item.text.empty()) {
            swatch = item.box;
            have_swatch = true;
            continue;
        }
        ++entry;
        XrtRect area = item.box;
        if (have_swatch) {
            // The far edges are taken before x and y move, since they depend on the old origin. A
            // swatch at x 10, 12 wide, and a label at x 26, 40 wide, give an area from 10 to 66,
            // gap included.
            const int right = std::max(area.x + area.width, swatch.x + swatch.width);
            const int bottom = std::max(area.y + area.height, swatch.y + swatch.height);
            area.x = std::min(area.x, swatch.x);
            area.y = std::min(area.y, swatch.y);
            area.width = right - area.x;
            area.height = bottom - area.y;
        }
        // The swatch is used up here, so a label without one does not borrow its predecessor's.
        have_swatch = false;
        if (area.Contains(x, y)) return entry;
    }
    return -1;
}

}  // namespace

bool graphShellExists(Widget w, const char *name) {
    if (!w || !name) return false;
    // The search starts at the topmost widget, so it also finds shells that belong to other
    // windows of the program.
    Widget root = w;
    while (XtParent(root)) root = XtParent(root);
    return XtNameToWidget(root, (std::string("*") + name).c_str()) != nullptr;
}

void graphPropertiesCb(Widget w, XtPointer, XtPointer) {
    if (gprops_dialog) {
        // An unrealized shell has no window to raise yet. In either case no second dialog is
        // built.
        if (XtIsRealized(gprops_dialog)) XRaiseWindow(XtDisplay(gprops_dialog), XtWindow(gprops_dialog));
        return;
    }
    Widget owner = diWindowShell(w);
    if (!owner) return;
    static const XrtButton buttons[] = {{"OK", "CLOSE", gprops_close_cb, nullptr},
                                        {"Help", "Help", MxHelpWindowCb, nullptr},
                                        {nullptr, nullptr, nullptr, nullptr}};
    Widget shell = XrtCreateShell(owner, "PropDialog", "Graph Properties", graphPropertiesWorkArea, nullptr, buttons, 0);
    if (!shell) return;
    gprops_dialog = shell;
    // Hooked to destruction rather than to the OK button, so the pointer is also cleared when the
    // owner window goes and takes the dialog with it.
    XtAddCallback(shell, XmNdestroyCallback, gprops_forget, nullptr);
    diDialogShellSetUp(shell, gprops_close_cb, diPropertiesIcon(shell));
    diDialogShellShow(shell);
}

Widget graphPropertiesWorkArea(Widget parent) {
    Widget graph = diPropertiesGraph(parent);
    const GraphWindowData *data = graphWindowDataOf(graph);
    Widget form = XtVaCreateWidget("PropForm", xmFormWidgetClass, parent, nullptr);
    // Either angle makes the chart count as 3D. A pie turned on by graph3DToggleCb has an
    // inclination but a rotation of 0.
    const bool three_d = gprops_int(graph, xrtGraphInclination) != 0 || gprops_int(graph, xrtGraphRotation) != 0;
    Widget section = gprops_yes_no(form, nullptr, "3D:", "threeD", three_d, graph3DToggleCb);
    section = gprops_yes_no(form, section, "Values drawn on Graph:", "valuesDrawn", data && data->values_drawn,
                            graphValuesToggleCb);
    Widget border = diCreateBorderSection(form, graph);
    gprops_attach(border, section);
    // The chart-type panel is left out while a balancing or workload mix
    // window owns a chart of its own kind.
    const bool typed = !graphShellExists(parent, "BalUserDialog_shell") &&
                       !graphShellExists(parent, "BDiskDialog_shell") && !graphShellExists(parent, "wmDialog_shell");
    Widget last = border;
    if (typed) {
        last = diCreateGraphTypeSection(form, graph, "Graph Type: (NO effect on Plot Graphs)", false,
                                        graphTypeToggleCb);
        gprops_attach(last, border);
    }
    // Whichever section ended up lowest is tied to the bottom of the form, which closes the chain
    // of attachments.
    XtVaSetValues(last, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    return form;
}

void graphTypeToggleCb(Widget w, XtPointer type, XtPointer call) {
    // A plot keeps its type.
    if (gprops_int(diPropertiesGraph(w), xrtType) == XRT_TYPE_PLOT) return;
    diGraphTypeCb(w, type, call);
}

void graph3DToggleCb(Widget w, XtPointer yes, XtPointer call) {
    if (!gprops_now_set(call)) return;
    Widget graph = diPropertiesGraph(w);
    const bool on = yes != nullptr;
    // The type is read at each click, because it may have changed while the dialog was open.
    switch (gprops_int(graph, xrtType)) {
    case XRT_TYPE_BAR:
    case XRT_TYPE_STACKING_BAR:
        XtVaSetValues(graph, xrtGraphInclination, on ? 30 : 0, xrtGraphRotation, on ? 20 : 0, nullptr);
        break;
    case XRT_TYPE_PIE: XtVaSetValues(graph, xrtGraphInclination, on ? 30 : 0, xrtGraphRotation, 0, nullptr); break;
    default: break;   // a plot is drawn flat
    }
}

void graphValuesToggleCb(Widget w, XtPointer yes, XtPointer call) {
    if (!gprops_now_set(call)) return;
    Widget graph = diPropertiesGraph(w);
    GraphWindowData *data = graphWindowDataOf(graph);
    if (!graph || !data) return;
    XtVaSetValues(graph, xrtRepaint, False, nullptr);
    // This has to come before graphValueTexts, which reads the flag. The call passes true for "No"
    // as well: the old texts are removed, and the flag of 0 keeps new ones from being added.
    data->values_drawn = yes ? 1 : 0;
    graphValueTexts(graph, true);
    XtVaSetValues(graph, xrtRepaint, True, nullptr);
}

// Removing before adding keeps a repeated call from stacking a second set of texts on the first.
// With draw false it only removes.
void graphValueTexts(Widget graph, bool draw) {
    if (!graph) return;
    graphRemoveTextAreas(graph);
    const GraphWindowData *data = graphWindowDataOf(graph);
    if (draw && data && data->values_drawn) graphAddTextAreas(graph, "%.2f");
}

void graphBorderTargetCb(Widget w, XtPointer client_data, XtPointer call) { diBorderElementCb(w, client_data, call); }

namespace {
// The farthest a margin goes (X coordinates are 16-bit).
constexpr int kGpropsFarthest = 32767;
}  // namespace

// Set as the expose callback by graphCreateChart. It measures how far the texts stick out of the
// widget and widens the margins by that much, then measures again, because new margins move the
// plot and the texts with it.
void graphFitText(Widget graph, XtPointer, XtPointer) {
    if (!graph) return;
    for (char *flag : {xrtGraphMarginLeftUseDefault, xrtGraphMarginRightUseDefault, xrtGraphMarginTopUseDefault,
                       xrtGraphMarginBottomUseDefault})
        if (gprops_int(graph, flag) == 0) return;   // margins set by hand stay
    if (XrtGraphTexts(graph).empty()) return;
    Dimension width = 0, height = 0, border = 0;
    XtVaGetValues(graph, XmNwidth, &width, XmNheight, &height, XmNborderWidth, &border, nullptr);
    const XrtRect inside{border, border, width - 2 * border, height - 2 * border};
    const XrtLayout &layout = XrtGraphLayout(graph);
    // Left, right, top, bottom, the order that out and reach follow too. A graph at x 0, 640 wide,
    // with its plot at x 60, 500 wide, starts from margins of 60 and 80.
    int margin[4] = {layout.plot.x - layout.graph.x, layout.graph.x + layout.graph.width - layout.plot.x - layout.plot.width,
                     layout.plot.y - layout.graph.y,
                     layout.graph.y + layout.graph.height - layout.plot.y - layout.plot.height};
    // The limit ends the loop even if the texts never come to fit.
    for (int pass = 0; pass < 100; ++pass) {
        int reach[4] = {0, 0, 0, 0};
        bool outside = false;
        for (const XrtGraphText &text : XrtGraphTexts(graph)) {
            int px = 0, py = 0;
            XrtRect box;
            if (!text.desc || !text.lines || !XrtGraphTextAreaBox(graph, *text.desc, *text.lines, &px, &py, &box))
                continue;
            // A positive number is the overshoot on that side. With an inside 640 wide from x 0, a
            // box at x 630 that is 30 wide gives 20 on the right.
            const int out[4] = {inside.x - box.x, box.x + box.width - inside.x - inside.width, inside.y - box.y,
                                box.y + box.height - inside.y - inside.height};
            // A text of a value far beyond the scale no margin brings in.
            if (*std::max_element(out, out + 4) > kGpropsFarthest) continue;
            for (int k = 0; k < 4; ++k)
                if (out[k] > 0) {
                    // The worst text decides for its side: overshoots of 5 and 12 widen the margin
                    // by 12.
                    reach[k] = std::max(reach[k], out[k]);
                    outside = true;
                }
        }
        if (!outside) return;
        for (int k = 0; k < 4; ++k) margin[k] = std::min(kGpropsFarthest, margin[k] + reach[k]);
        XtVaSetValues(graph, xrtGraphMarginLeft, margin[0], xrtGraphMarginRight, margin[1], xrtGraphMarginTop,
                      margin[2], xrtGraphMarginBottom, margin[3], nullptr);
    }
}

void graphDataStyleEditor(Widget graph, XEvent *event, String *, Cardinal *) {
    // The xbutton coordinates used below are valid only in button events.
    if (!graph || !event || (event->type != ButtonPress && event->type != ButtonRelease)) return;
    XrtPickResult pick;
    const int region = XrtPick(graph, 1, event->xbutton.x, event->xbutton.y, &pick, XRT_DIST_X_ONLY);
    if (region != XRT_RGN_IN_LEGEND) return;
    // The kit picks data only in the plot: a legend entry is found by where it is drawn.
    if (pick.set < 0) pick.set = gprops_legend_set(graph, event->xbutton.x, event->xbutton.y);
    if (pick.set >= 0) XrtShowStylesDialog(component[0].widget ? component[0].widget : graph, graph, 1, pick.set);
}

// Motion arrives only while button 1 is held, but press and release arrive for any button, so
// those handlers must check the button themselves, as graphPickBar does. All three get the same
// client pointer.
void graphDragHandlers(Widget graph, XtEventHandler press, XtEventHandler drag, XtEventHandler release,
                       XtPointer client) {
    XtAddEventHandler(graph, ButtonPressMask, False, press, client);
    XtAddEventHandler(graph, Button1MotionMask, False, drag, client);
    XtAddEventHandler(graph, ButtonReleaseMask, False, release, client);
}

// On failure set is -1 and point is left untouched. Both pointers must be valid, since set is
// written before any check.
bool graphPickBar(Widget graph, const XEvent *event, const XrtData *shown, int *set, int *point) {
    *set = -1;
    if (!graph || !shown || !event || event->type != ButtonPress || event->xbutton.button != Button1) return false;
    XrtPickResult pick;
    const int region = XrtPick(graph, 1, event->xbutton.x, event->xbutton.y, &pick, XRT_DIST_X_ONLY);
    // The set is looked up before its points are counted, and the point must lie from 0 to the
    // count less one.
    if (region != XRT_RGN_IN_GRAPH || !shown->Set(pick.set) || pick.point < 0 || pick.point >= shown->Points(pick.set))
        return false;
    *set = pick.set;
    *point = pick.point;
    return true;
}

// Returns w, not the box, and does not wait for the answer. The box removes itself when OK is
// pressed.
Widget DisplayInfoDialog(Widget w, const char *title, const char *message) {
    Widget shell = w ? XrtGetShell(w) : nullptr;
    if (!shell) return w;
    XrtXmString text(message ? message : ""), caption(title ? title : "");
    Arg args[] = {{XmNmessageString, text.arg()}, {XmNdialogTitle, caption.arg()}};
    Widget box = XmCreateInformationDialog(shell, const_cast<char *>("infobox"), args, XtNumber(args));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    // The box's parent is the dialog shell made along with it. Destroying that shell takes the box
    // too, where destroying only the box would leave an empty shell behind.
    XtAddCallback(box, XmNokCallback, [](Widget b, XtPointer, XtPointer) { XtDestroyWidget(XtParent(b)); }, nullptr);
    XtManageChild(box);
    MxPlaceWidgetCenter(nullptr, XtParent(box));
    return w;
}
