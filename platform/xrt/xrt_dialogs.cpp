// The kit's styles and print dialogs of a chart.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>
#include <memory>
#include <string>
#include <vector>

#include "xrt_graph.h"
#include "xrt_image.h"
#include "xrt_table.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

namespace {

// A dialog of one graph: it goes with its graph, and a dialog closed first
// forgets the graph.
struct GraphDialog {
    Widget shell = nullptr;
    // Null once the graph is destroyed, while the shell and its buttons can still exist for a
    // moment. Callbacks that use the graph test this first.
    Widget graph = nullptr;
};

void dialog_graph_gone(Widget, XtPointer client, XtPointer) {
    auto *d = static_cast<GraphDialog *>(client);
    // Cleared before the shell is destroyed, so that dialog_gone, which that destruction triggers,
    // does not remove a callback from a graph that is itself going away.
    d->graph = nullptr;
    XtDestroyWidget(d->shell);
}

void dialog_gone(Widget, XtPointer client, XtPointer) {
    auto *d = static_cast<GraphDialog *>(client);
    // XtRemoveCallback matches the procedure and the client pointer together, so d must be the
    // very pointer dialog_tie registered. Without the removal, a graph that outlives its dialog
    // would later call dialog_graph_gone with a dead record.
    if (d->graph) XtRemoveCallback(d->graph, XtNdestroyCallback, dialog_graph_gone, d);
}

// Ties the dialog to its graph and hands the record to the shell.
template <class T>
T *dialog_tie(std::unique_ptr<T> owned) {
    T *d = owned.get();
    // The cast to GraphDialog matters: the callbacks get a void pointer and turn it straight back
    // into a GraphDialog, so the base pointer has to be the one stored. Both d->graph and d->shell
    // must be set before this call.
    XtAddCallback(d->graph, XtNdestroyCallback, dialog_graph_gone, static_cast<GraphDialog *>(d));
    XtAddCallback(d->shell, XtNdestroyCallback, dialog_gone, static_cast<GraphDialog *>(d));
    // Ownership moves last. From here on d is a borrowed pointer that the caller may use but must
    // not delete.
    XrtFreeWithWidget(d->shell, std::move(owned));
    return d;
}

// ---- Styles dialog --------------------------------------------------------------

enum class StyleField { Color, Fill, Line, Width, Point, PointSize };

struct StyleChoice {
    const char *name;    // item widget name
    const char *label;
    // The number stored in the style field, except in the colour menu, where it is an index into
    // the colour list and the item's text is what gets applied.
    int value;
};

// Each name serves as widget name, label and applied colour. A graph colour that is not listed
// here is put in front of the list when the dialog opens.
constexpr std::array<const char *, 16> kStyleColors = {
    "Black", "White", "Grey",  "Red",    "Blue",   "ForestGreen", "LimeGreen", "Cyan",
    "Gold",  "Orange", "Purple", "HotPink", "Maroon", "DarkBlue",   "LightBlue", "Wheat"};
constexpr StyleChoice kStyleFills[] = {{"None", "None", 1}, {"Solid", "Solid", 2}};
// The values begin at 2, so a set whose line pattern is 1 matches no item and its menu is created
// without a preselected entry.
constexpr StyleChoice kStyleLines[] = {{"Solid", "Solid", 2}, {"LongDash", "Long Dash", 3},
                                       {"Dotted", "Dotted", 4}, {"ShortDash", "Short Dash", 5},
                                       {"DashDot", "Dash Dot", 6}};
constexpr StyleChoice kStyleWidths[] = {{"w1", "1", 1}, {"w2", "2", 2}, {"w3", "3", 3}, {"w4", "4", 4},
                                        {"w5", "5", 5}};
constexpr StyleChoice kStylePoints[] = {{"None", "None", 1},     {"Plus", "Plus", 2},      {"Asterisk", "Asterisk", 3},
                                        {"Circle", "Circle", 4}, {"Cross", "Cross", 5},    {"Square", "Square", 6},
                                        {"Triangle", "Triangle", 7}, {"Diamond", "Diamond", 8}, {"Star", "Star", 9}};
// Sizes between these, such as 4, match no item. The set keeps its size until the user picks an
// entry.
constexpr StyleChoice kStyleSizes[] = {{"s3", "3", 3}, {"s5", "5", 5}, {"s7", "7", 7}, {"s9", "9", 9},
                                       {"s12", "12", 12}};

struct StylesDialog : GraphDialog {
    int group = 1;   // 1 or 2
    // Counts from 0, while the fallback title counts from 1: set 2 is titled "Set 3".
    int set = 0;
};

// One item of an option menu: the value it sets.
struct StyleItem {
    // Borrowed: the item belongs to its push button and the dialog record to the shell above it.
    StylesDialog *dialog;
    StyleField field;
    int value;
    std::string text;   // colour names
};

// Sets one field of the set's style: the group's list is rebuilt from the
// styles the graph draws with (the graph keeps its own copy of the list).
void styles_apply(const StyleItem &item) {
    const StylesDialog &d = *item.dialog;
    XrtData *data = nullptr;
    XtVaGetValues(d.graph, d.group == 2 ? xrtData2 : xrtData, &data, nullptr);
    // The data may have been replaced since the dialog opened. Taking at least d.set + 1 entries
    // keeps styles[d.set] in range: for set 3 with data of 2 sets, 4 styles are built.
    int sets = std::max(data ? data->nsets : 0, d.set + 1);
    std::vector<XrtDataStyle> styles;
    // Two strings per set, the colour at 2k and the point colour at 2k + 1. Set 3 uses slots 6 and
    // 7. They hold copies, so the new list does not point into strings owned by the graph.
    std::vector<std::string> colors(static_cast<std::size_t>(sets) * 2);
    for (int k = 0; k < sets; ++k) {
        XrtDataStyle st = *XrtGetNthDataStyle(d.graph, d.group, k);
        colors[2 * k] = st.color ? st.color : "";
        colors[2 * k + 1] = st.point_color ? st.point_color : "";
        styles.push_back(st);
    }
    // This reference stays valid because nothing is added to styles after the loop above.
    XrtDataStyle &st = styles[d.set];
    switch (item.field) {
    // A colour changes the string and not st.color, since the loop below sets every colour pointer
    // from these strings. The point colour is left as it was.
    case StyleField::Color: colors[2 * d.set] = item.text; break;
    case StyleField::Fill: st.fill_pattern = item.value; break;
    case StyleField::Line: st.line_pattern = item.value; break;
    case StyleField::Width: st.line_width = item.value; break;
    case StyleField::Point: st.point_style = item.value; break;
    case StyleField::PointSize: st.point_size = item.value; break;
    }
    std::vector<const XrtDataStyle *> list;
    for (int k = 0; k < sets; ++k) {
        // Pointers are taken only now, when the strings have their final text; assigning to a
        // string after its c_str() was taken could leave a dangling pointer.
        styles[k].color = colors[2 * k].c_str();
        styles[k].point_color = colors[2 * k + 1].c_str();
        list.push_back(&styles[k]);
    }
    // The list carries no length, so a null pointer marks its end.
    list.push_back(nullptr);
    Arg args[] = {{d.group == 2 ? xrtDataStyles2 : xrtDataStyles, reinterpret_cast<XtArgVal>(list.data())}};
    XtSetValues(d.graph, args, XtNumber(args));
}

void styles_item_cb(Widget, XtPointer client, XtPointer) {
    auto *item = static_cast<StyleItem *>(client);
    // The graph pointer is null when the graph has been destroyed but the menu has not yet
    // followed it; the choice is then dropped.
    if (item->dialog->graph) styles_apply(*item);
}

// An option menu "<name>Menu" labelled `label` with one item per choice; the
// item of `current` is shown.
void styles_option_menu(Widget parent, StylesDialog *dialog, const char *name, const char *label, StyleField field,
                        const std::vector<StyleChoice> &choices, int current, const std::vector<std::string> &texts = {}) {
    // The name "color" gives the option menu "colorMenu" and the pulldown "colorMenu_pulldown",
    // names under which resources and lookups can find them.
    std::string menu_name = std::string(name) + "Menu";
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>((menu_name + "_pulldown").c_str()), nullptr, 0);
    Widget shown = nullptr;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        XrtXmString item_label(choices[k].label);
        Arg args[] = {{XmNlabelString, item_label.arg()}};
        Widget item = XmCreatePushButton(pulldown, const_cast<char *>(choices[k].name), args, XtNumber(args));
        // texts runs parallel to choices and is filled for colours only; an index past its end
        // gives an empty text, which the numeric fields do not read.
        auto hook = std::make_unique<StyleItem>(StyleItem{dialog, field, choices[k].value, k < texts.size() ? texts[k] : ""});
        XtAddCallback(item, XmNactivateCallback, styles_item_cb, hook.get());
        // The callback above already holds the raw pointer, so the record must live as long as the
        // button; it is handed to the button and not to this function's scope.
        XrtFreeWithWidget(item, std::move(hook));
        XtManageChild(item);
        if (choices[k].value == current) shown = item;
    }
    XrtXmString menu_label(label);
    Arg args[] = {{XmNsubMenuId, reinterpret_cast<XtArgVal>(pulldown)},
                  {XmNlabelString, menu_label.arg()},
                  {XmNmenuHistory, reinterpret_cast<XtArgVal>(shown)}};
    // XmNmenuHistory is the last entry of args, so a count of 2 leaves it out when no choice
    // equals the current value.
    Widget menu = XmCreateOptionMenu(parent, const_cast<char *>(menu_name.c_str()), args, shown ? 3 : 2);
    XtManageChild(menu);
}

}  // namespace

Widget MtShowStylesDialog(Widget parent, Widget graph, int group, int set) {
    // The class is compared exactly, so a widget of a subclass of the graph is refused too. Bad
    // arguments, or a set the data does not have, give null and no dialog is created.
    if (!graph || XtClass(graph) != xtXrtGraphWidgetClass || set < 0 || (group != 1 && group != 2)) return nullptr;
    XrtData *data = nullptr;
    XtVaGetValues(graph, group == 2 ? xrtData2 : xrtData, &data, nullptr);
    if (!data || set >= data->nsets) return nullptr;
    if (!parent) parent = graph;
    XrtButton buttons[] = {{"Close", "Close", XrtCloseDialogCB, nullptr},
                           {"Help", "Help", XrtDialogHelp(), nullptr},
                           {nullptr, nullptr, nullptr, nullptr}};
    // The button list ends at its first null name. Overwriting the Help entry ends it one earlier
    // when there is no help callback.
    if (!XrtDialogHelp()) buttons[1] = {nullptr, nullptr, nullptr, nullptr};
    Widget shell = XrtCreateShell(parent, "XrtStylesDialog", "Data Style", nullptr, nullptr, buttons, 0);
    auto owned = std::make_unique<StylesDialog>();
    owned->shell = shell;
    owned->graph = graph;
    owned->group = group;
    owned->set = set;
    StylesDialog *d = dialog_tie(std::move(owned));

    Widget form = XtNameToWidget(shell, "*workForm");
    Arg rc_args[] = {{XmNtopAttachment, XmATTACH_FORM}, {XmNleftAttachment, XmATTACH_FORM},
                     {XmNrightAttachment, XmATTACH_FORM}};
    Widget rc = XmCreateRowColumn(form, const_cast<char *>("stylesRC"), rc_args, XtNumber(rc_args));
    // Where the form has an action separator, the column's bottom is tied to it, so the menus do
    // not run under the buttons.
    if (Widget actions = XtNameToWidget(form, "actionSeparator"))
        XtVaSetValues(rc, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, actions, nullptr);

    char **labels = nullptr;
    XtVaGetValues(graph, group == 2 ? xrtSetLabels2 : xrtSetLabels, &labels, nullptr);
    // The label list ends with a null pointer, so it is walked and not indexed. With two labels
    // and set 4, k stops at 2 and the title falls back to "Set 5".
    int k = 0;
    while (labels && labels[k] && k < set) ++k;
    std::string title = labels && k == set && labels[k] ? labels[k] : "Set " + std::to_string(set + 1);
    XrtXmString title_label(title);
    Arg title_args[] = {{XmNlabelString, title_label.arg()}};
    XtManageChild(XmCreateLabel(rc, const_cast<char *>("setLabel"), title_args, XtNumber(title_args)));

    const XrtDataStyle &st = *XrtGetNthDataStyle(graph, group, set);
    std::vector<std::string> colors(kStyleColors.begin(), kStyleColors.end());
    std::string current = st.color ? st.color : "";
    // The comparison ignores case, so "red" finds "Red". An unlisted colour becomes entry 0 and
    // the others move up by one, which lets the menu show what the graph draws now.
    if (!current.empty() && std::none_of(colors.begin(), colors.end(), [&](const std::string &c) {
            return strcasecmp(c.c_str(), current.c_str()) == 0;
        }))
        colors.insert(colors.begin(), current);
    std::vector<StyleChoice> color_choices;
    int shown = -1;
    for (std::size_t c = 0; c < colors.size(); ++c) {
        // The choices borrow their names from colors, so that vector must not change after this
        // loop starts.
        color_choices.push_back({colors[c].c_str(), colors[c].c_str(), static_cast<int>(c)});
        if (strcasecmp(colors[c].c_str(), current.c_str()) == 0) shown = static_cast<int>(c);
    }
    styles_option_menu(rc, d, "color", "Colour", StyleField::Color, color_choices, shown, colors);
    // A fill pattern other than 1 is shown as Solid. This affects the display alone; the pattern
    // in the graph changes when an item is chosen.
    styles_option_menu(rc, d, "fill", "Fill Pattern", StyleField::Fill, {std::begin(kStyleFills), std::end(kStyleFills)},
                       st.fill_pattern == 1 ? 1 : 2);
    styles_option_menu(rc, d, "line", "Line Pattern", StyleField::Line, {std::begin(kStyleLines), std::end(kStyleLines)},
                       st.line_pattern);
    styles_option_menu(rc, d, "width", "Line Width", StyleField::Width, {std::begin(kStyleWidths), std::end(kStyleWidths)},
                       st.line_width);
    styles_option_menu(rc, d, "point", "Point Style", StyleField::Point,
                       {std::begin(kStylePoints), std::end(kStylePoints)}, st.point_style);
    styles_option_menu(rc, d, "size", "Point Size", StyleField::PointSize,
                       {std::begin(kStyleSizes), std::end(kStyleSizes)}, st.point_size);
    XtManageChild(rc);
    // Without a grab the dialog is modeless: the user can go on working with the graph, and the
    // graph can disappear while the dialog is open.
    XtPopup(shell, XtGrabNone);
    XrtPlaceOver(shell, parent);
    return shell;
}

Widget XrtShowStylesDialog(Widget parent, Widget graph, int group, int set) {
    return MtShowStylesDialog(parent, graph, group, set);
}

// ---- Print dialog ------------------------------------------------------------------

namespace {

// The print dialog of a chart or a table: `graph` is the widget printed.
struct PrintDialog : GraphDialog {
    Widget text = nullptr;
    // Writes the widget to the named file and returns true on success. It lets one dialog serve
    // both graphs and tables.
    bool (*write)(Widget, const char *) = nullptr;
};

// Serves the OK button and Return in the text field. An empty name or a failed write shows a
// message and leaves the dialog open for another try; success closes it.
void print_ok_cb(Widget, XtPointer client, XtPointer) {
    auto *d = static_cast<PrintDialog *>(client);
    char *raw = XmTextFieldGetString(d->text);
    std::string file = raw ? raw : "";
    // The text field returns an allocated copy, which is released once its characters are in file.
    // XtFree accepts null.
    XtFree(raw);
    if (file.empty()) {
        MtDisplayMessageDialog(d->shell, "Print", "Give the name of the PostScript file.");
        return;
    }
    if (!d->graph || !d->write(d->graph, file.c_str())) {
        MtDisplayMessageDialog(d->shell, "Print", ("Cannot write the PostScript file\n" + file).c_str());
        return;
    }
    XtDestroyWidget(d->shell);
}

// The print dialog `name` over `parent` for the widget `target`.
Widget print_dialog(Widget parent, Widget target, const char *name, const char *title, const char *file,
                    bool (*write)(Widget, const char *)) {
    // The record is created before the shell because the OK button needs its address as client
    // data. Shell, graph and text field are filled in afterwards, before the dialog is popped up.
    auto owned = std::make_unique<PrintDialog>();
    PrintDialog *d = owned.get();
    d->write = write;
    XrtButton buttons[] = {{"OK", "OK", print_ok_cb, d},
                           {"Cancel", "Cancel", XrtCloseDialogCB, nullptr},
                           {"Help", "Help", XrtDialogHelp(), nullptr},
                           {nullptr, nullptr, nullptr, nullptr}};
    if (!XrtDialogHelp()) buttons[2] = {nullptr, nullptr, nullptr, nullptr};
    d->shell = XrtCreateShell(parent ? parent : target, name, title, nullptr, nullptr, buttons, 0);
    // Must come before dialog_tie, which registers a destroy callback on this widget.
    d->graph = target;
    dialog_tie(std::move(owned));

    Widget form = XtNameToWidget(d->shell, "*workForm");
    XrtXmString label_text("PostScript file:");
    Arg label_args[] = {{XmNlabelString, label_text.arg()},
                        {XmNtopAttachment, XmATTACH_FORM},
                        {XmNleftAttachment, XmATTACH_FORM},
                        {XmNtopOffset, 8},
                        {XmNleftOffset, 8}};
    Widget label = XmCreateLabel(form, const_cast<char *>("fileLabel"), label_args, XtNumber(label_args));
    XtManageChild(label);
    Arg text_args[] = {{XmNtopAttachment, XmATTACH_FORM},
                       {XmNleftAttachment, XmATTACH_WIDGET},
                       {XmNleftWidget, reinterpret_cast<XtArgVal>(label)},
                       {XmNrightAttachment, XmATTACH_FORM},
                       {XmNcolumns, 40},
                       {XmNvalue, reinterpret_cast<XtArgVal>(file ? file : "")}};
    d->text = XmCreateTextField(form, const_cast<char *>("fileText"), text_args, XtNumber(text_args));
    if (Widget actions = XtNameToWidget(form, "actionSeparator"))
        XtVaSetValues(d->text, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, actions, nullptr);
    XtManageChild(d->text);
    XtAddCallback(d->text, XmNactivateCallback, print_ok_cb, d);
    XtPopup(d->shell, XtGrabNone);
    XrtPlaceOver(d->shell, parent ? parent : target);
    return d->shell;
}

}  // namespace

Widget show_cp_graph_print_dialog(Widget graph, const char *, const char *file) {
    if (!graph || XtClass(graph) != xtXrtGraphWidgetClass) return nullptr;
    // The writer returns an int in which 1 means success, and the lambda turns that into the bool
    // the dialog expects. It captures nothing, so it converts to a plain function pointer.
    return print_dialog(XrtGetShell(graph), graph, "XrtPrintDialog", "Print Graph", file,
                        [](Widget g, const char *path) { return XrtGraphWritePostScript(g, path) == 1; });
}

Widget XrtShowTablePrintDialog(Widget parent, Widget table) {
    // Unlike the graph dialog, this accepts subclasses of the table widget as well.
    if (!table || !XtIsSubclass(table, xtXrtTableWidgetClass)) return nullptr;
    return print_dialog(parent ? parent : XrtGetShell(table), table, "XrtTablePrintDialog", "Print Table", "table.ps",
                        XrtTblWritePostScript);
}

Widget MtShowGraphPrintDialog(Widget graph, const char *kind, const char *file) {
    // kind is passed along but has no effect, since the called function ignores that argument.
    return show_cp_graph_print_dialog(graph, kind, file);
}
