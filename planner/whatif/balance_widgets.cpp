// Widget helpers of the balancing dialogs.
#include "balance_widgets.h"

#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <memory>
#include <tuple>

#include "di_graph_tools.h"
#include "di_shared.h"
#include "mx_lib.h"
#include "xrt_tools.h"

Widget balFindAnywhere(Widget w, const char *pattern) {
    if (!w) return nullptr;
    Widget root = w;
    while (XtParent(root)) root = XtParent(root);
    return XtNameToWidget(root, pattern);
}

void balFillList(Widget list, const std::vector<std::string> &items, bool select_all) {
    XmListDeleteAllItems(list);
    for (const std::string &text : items) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
        XmListAddItemUnselected(list, s, 0);
        XmStringFree(s);
    }
    if (items.empty()) return;
    unsigned char policy = XmEXTENDED_SELECT;
    XtVaGetValues(list, XmNselectionPolicy, &policy, nullptr);
    // Selecting in multiple mode adds to the selection in every policy.
    XtVaSetValues(list, XmNselectionPolicy, XmMULTIPLE_SELECT, nullptr);
    const int last = select_all ? static_cast<int>(items.size()) : 1;
    for (int i = 1; i <= last; ++i) XmListSelectPos(list, i, False);
    XtVaSetValues(list, XmNselectionPolicy, policy, nullptr);
}

namespace {

std::string widgets_text(XmString s) {
    std::unique_ptr<char, decltype(&XtFree)> text(MxCvtXmStringToChar(s), XtFree);
    return text ? std::string(text.get()) : std::string();
}

}  // namespace

std::vector<std::string> balListItems(Widget list) {
    std::vector<std::string> out;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    for (int i = 0; i < count; ++i) out.push_back(widgets_text(items[i]));
    return out;
}

std::vector<std::string> balListSelected(Widget list) {
    std::vector<std::string> out;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
    for (int i = 0; i < count; ++i) out.push_back(widgets_text(items[i]));
    return out;
}

namespace {

void widgets_destroy_notice(Widget w, XtPointer, XtPointer) { XtDestroyWidget(XtParent(w)); }

}  // namespace

void balNotice(Widget w, const char *title, const char *text) {
    Widget shell = XrtGetShell(w);
    Arg args[1];
    XtSetArg(args[0], XmNautoUnmanage, False);
    Widget box = XmCreateInformationDialog(shell ? shell : w, const_cast<char *>("infobox"), args, 1);
    XmString message = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(box, XmNmessageString, message, nullptr);
    XmStringFree(message);
    XtVaSetValues(XtParent(box), XmNtitle, title, nullptr);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtAddCallback(box, XmNokCallback, widgets_destroy_notice, nullptr);
    XtManageChild(box);
}

namespace {

// A press on a legend entry opens the styles dialog of that set.
void widgets_style_action(Widget graph, XEvent *event, String *, Cardinal *) {
    if (!event || event->type != ButtonPress) return;
    XrtPickResult pick;
    const int region = XrtPick(graph, 1, event->xbutton.x, event->xbutton.y, &pick, XRT_DIST_X_ONLY);
    if (region == XRT_RGN_IN_LEGEND && pick.set >= 0) {
        Widget main = component[0].widget ? component[0].widget : XrtGetShell(graph);
        XrtShowStylesDialog(main, graph, 1, pick.set);
    }
}

}  // namespace

void balDataStyleTranslations(Widget graph) {
    static XtActionsRec actions[] = {{const_cast<char *>("graphDataStyleEditor"), widgets_style_action}};
    static bool added = false;
    if (!added) {
        XtAppAddActions(XtWidgetToApplicationContext(graph), actions, XtNumber(actions));
        added = true;
    }
    XtOverrideTranslations(graph, XtParseTranslationTable("~Ctrl <Btn1Down>: graphDataStyleEditor()"));
}

void balSetMessage(Widget shell, const char *text) {
    Widget label = shell ? XtNameToWidget(shell, "*message_label") : nullptr;
    if (!label) return;
    XmString s = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(label, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

void balValueTexts(Widget graph, bool draw) {
    if (!graph) return;
    graphRemoveTextAreas(graph);
    if (draw) graphAddTextAreas(graph, "%.2f");
}

XrtData *balMakeData(int sets, int points) { return XrtMakeData(1, sets, points, true); }

void balSetIcon(Widget shell) {
    DiIconBits icon(50);
    icon.Frame();
    // Three bars of different heights.
    for (int bar = 0; bar < 3; ++bar)
        for (int x = 8 + bar * 13; x < 16 + bar * 13; ++x)
            for (int y = 42 - (bar + 1) * 10; y < 42; ++y) icon.Set(x, y);
    for (int x = 4; x < 46; ++x) icon.Set(x, 42);
    XtVaSetValues(shell, XmNiconPixmap, icon.Create(shell), nullptr);
}

void balReplaceClose(Widget shell, XtCallbackProc callback, XtPointer client_data) {
    Atom del = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmRemoveWMProtocolCallback(shell, del, XrtCloseDialogCB, nullptr);
    XmAddWMProtocolCallback(shell, del, callback, client_data);
}

void balPopUp(Widget shell) {
    XtPopup(shell, XtGrabNone);
    XrtPlaceOver(shell, XtParent(shell));
    XmProcessTraversal(shell, XmTRAVERSE_CURRENT);
}

void BalTexts::Set(const std::vector<std::string> &t) {
    texts = t;
    pointers.clear();
    for (std::string &s : texts) pointers.push_back(s.data());
    pointers.push_back(nullptr);
}

namespace {

template <XtCallbackProc P>
void widgets_entry(void *w, void *client, void *call) {
    P(static_cast<Widget>(w), client, call);
}

}  // namespace

GraphMenu *balHelpMenu() {
    static GraphMenu help[] = {
        {"OnContext", "On Context", DiItemKind::Push, widgets_entry<MxHelpContextCb>, nullptr, 0, 0, nullptr},
        {"OnWindow", "On Window", DiItemKind::Push, widgets_entry<MxHelpWindowCb>, nullptr, 0, 0, nullptr},
        {"OnHelp", "On Help", DiItemKind::Push, widgets_entry<MxHelpHelpCb>, nullptr, 0, 0, nullptr},
        {"OnVersion", "On Version", DiItemKind::Push, widgets_entry<MxHelpVersionCb>, nullptr, 0, 0, nullptr},
        {"OnOverview", "On Overview", DiItemKind::Push, widgets_entry<MxHelpOverviewCb>, nullptr, 0, 0, nullptr},
        {"Glossary", "Glossary", DiItemKind::Push, widgets_entry<MxHelpGlossaryCb>, nullptr, 0, 0, nullptr},
        {},
    };
    return help;
}

Widget balLabel(Widget parent, const char *name, const char *text) {
    Widget label = XmCreateLabel(parent, const_cast<char *>(name), nullptr, 0);
    MxSetLabelText(label, text);
    XtManageChild(label);
    return label;
}

bool balPickBar(Widget graph, const XEvent *event, const XrtData *shown, int *set, int *point) {
    *set = -1;
    if (!shown || event->type != ButtonPress || event->xbutton.button != Button1) return false;
    XrtPickResult pick;
    const int region = XrtPick(graph, 1, event->xbutton.x, event->xbutton.y, &pick, XRT_DIST_X_ONLY);
    if (region != XRT_RGN_IN_GRAPH || pick.set < 0 || pick.point < 0) return false;
    *set = pick.set;
    *point = pick.point;
    return true;
}

namespace {

struct WidgetsProperties {
    Widget graph = nullptr;
    bool *values_drawn = nullptr;
};
WidgetsProperties widgets_properties;

void widgets_values_cb(Widget w, XtPointer yes, XtPointer) {
    if (!XmToggleButtonGetState(w) || !widgets_properties.graph) return;
    *widgets_properties.values_drawn = yes != nullptr;
    XtVaSetValues(widgets_properties.graph, xrtRepaint, 0, nullptr);
    balValueTexts(widgets_properties.graph, yes != nullptr);
    XtVaSetValues(widgets_properties.graph, xrtRepaint, 1, nullptr);
}

Widget widgets_properties_area(Widget parent) {
    Widget column = XtVaCreateManagedWidget("propertiesRC", xmRowColumnWidgetClass, parent, nullptr);
    balLabel(column, "valuesLabel", "Values drawn on Graph:");
    Widget radio = XmCreateRadioBox(column, const_cast<char *>("valuesRadio"), nullptr, 0);
    const bool on = *widgets_properties.values_drawn;
    for (const auto &[name, label, yes] : {std::tuple{"valuesYes", "Yes", true}, std::tuple{"valuesNo", "No", false}}) {
        Widget t = XmCreateToggleButton(radio, const_cast<char *>(name), nullptr, 0);
        MxSetLabelText(t, label);
        XmToggleButtonSetState(t, on == yes, False);
        XtAddCallback(t, XmNvalueChangedCallback, widgets_values_cb, yes ? t : nullptr);
        XtManageChild(t);
    }
    XtManageChild(radio);
    return column;
}

void widgets_properties_gone(Widget, XtPointer, XtPointer) { widgets_properties = {}; }

}  // namespace

Widget balPropertiesDialog(Widget graph, bool *values_drawn) {
    if (!graph || !values_drawn) return nullptr;
    Widget owner = XrtGetShell(graph);
    if (Widget open = XtNameToWidget(owner, "*graphProperties_shell")) XtDestroyWidget(open);
    widgets_properties = {graph, values_drawn};
    static const XrtButton buttons[] = {{"Close", "Close", XrtCloseDialogCB, nullptr}, {nullptr, nullptr, nullptr, nullptr}};
    Widget shell = XrtCreateShell(owner, "graphProperties", "Graph Properties", widgets_properties_area, nullptr,
                                  buttons, 0);
    XtAddCallback(shell, XtNdestroyCallback, widgets_properties_gone, nullptr);
    balPopUp(shell);
    return shell;
}
