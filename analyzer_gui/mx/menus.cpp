// Pulldown menus from item arrays, option-menu entries and label rows.
#include <Xm/CascadeB.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <cstring>
#include <string>
#include <vector>

#include "mx_lib.h"

// Builds Motif menus and label rows. A caller fills an array of MxMenuItem with MxSetMenu, which
// overwrites the whole item and ignores a null one, and hands the array to MxCreateMenu, which
// calls itself for submenus. Labels and names are kept as pointers, so they must last until the
// menu is built. Option-menu entries are push-button gadgets from menus_button, and
// MxGetOptMenuItem finds them again by label. MxCreateLabelTextRC makes a row of a label and a
// text widget from one request.
MxMenuItem *MxSetMenu(MxMenuItem *item, const char *label, XtCallbackProc function, XtPointer client_data,
                      char mnemonic, MxMenuItem *submenu, int submenu_count, const char *submenu_name) {
    if (!item) return item;
    *item = MxMenuItem{label, function, client_data, mnemonic, submenu, submenu_count, submenu_name};
    return item;
}

// The fields choose what an item becomes: no label gives a separator, a function a push button, a
// submenu a cascade button, and neither of these a plain label. A function wins when both are set.
// Returns the last push or cascade button made at this level, or null if there was none.
Widget MxCreateMenu(const char *title, Widget pane, MxMenuItem *items, int count) {
    if (!pane) return nullptr;
    if (title) {
        XtManageChild(XmCreateLabel(pane, const_cast<char *>(title), nullptr, 0));
        XtManageChild(XmCreateSeparator(pane, const_cast<char *>("separator"), nullptr, 0));
    }
    std::vector<Widget> entries;
    Widget last = nullptr;
    for (int i = 0; items && i < count; ++i) {
        const MxMenuItem &item = items[i];
        if (!item.label) {
            XtManageChild(XmCreateSeparator(pane, const_cast<char *>("separator"), nullptr, 0));
            continue;
        }
        Widget w = nullptr;
        if (item.function) {
            w = XmCreatePushButton(pane, const_cast<char *>(item.label), nullptr, 0);
            XtAddCallback(w, XmNactivateCallback, item.function, item.client_data);
            if (item.mnemonic) XtVaSetValues(w, XmNmnemonic, static_cast<KeySym>(item.mnemonic), nullptr);
            last = w;
        } else if (item.submenu) {
            // The pane must exist before the cascade button can refer to it. The recursive call
            // gets submenu_name, not pane_name, so an unnamed submenu has no title row.
            const char *pane_name = item.submenu_name ? item.submenu_name : "Pulldown";
            Widget sub = XmCreatePulldownMenu(pane, const_cast<char *>(pane_name), nullptr, 0);
            w = XmCreateCascadeButton(pane, const_cast<char *>(item.label), nullptr, 0);
            XtVaSetValues(w, XmNsubMenuId, sub, nullptr);
            if (item.mnemonic) XtVaSetValues(w, XmNmnemonic, static_cast<KeySym>(item.mnemonic), nullptr);
            MxCreateMenu(item.submenu_name, sub, item.submenu, item.submenu_count);
            last = w;
        } else {
            w = XmCreateLabel(pane, const_cast<char *>(item.label), nullptr, 0);
        }
        entries.push_back(w);
    }
    // Managing these entries in one call lets the pane lay them out together. Separators were
    // managed as they were made, but the order still follows creation.
    if (!entries.empty()) XtManageChildren(entries.data(), static_cast<Cardinal>(entries.size()));
    return last;
}

namespace {

// The name doubles as the gadget's label, and value travels in XmNuserData, widened through
// intptr_t to pointer size. The button comes back unmanaged: the two MxCreateOptWidget functions
// manage it, while the two MxCreateWidget functions leave that to their caller.
Widget menus_button(Widget pane, const char *name, int value, bool font) {
    if (!pane || !name) return nullptr;
    Widget w = XmCreatePushButtonGadget(pane, const_cast<char *>(name), nullptr, 0);
    XtVaSetValues(w, XmNuserData, reinterpret_cast<XtPointer>(static_cast<intptr_t>(value)), nullptr);
    if (font && label_fontlist) XtVaSetValues(w, XmNfontList, label_fontlist, nullptr);
    return w;
}

Widget menus_pane(Widget option_menu) {
    Widget pane = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNsubMenuId, &pane, nullptr);
    return pane;
}

}  // namespace

Widget MxCreateWidget(Widget pane, const char *name, int value) { return menus_button(pane, name, value, true); }

Widget MxCreateWidgetNoFont(Widget pane, const char *name, int value) {
    return menus_button(pane, name, value, false);
}

Widget MxCreateOptWidget(Widget pane, const char *name, XtCallbackProc function, XtPointer client_data) {
    Widget w = menus_button(pane, name, 0, true);
    if (!w) return w;
    if (function) XtAddCallback(w, XmNactivateCallback, function, client_data);
    XtManageChild(w);
    return w;
}

Widget MxCreateOptWidgetNoFont(Widget pane, const char *name, XtCallbackProc function, XtPointer client_data) {
    Widget w = menus_button(pane, name, 0, false);
    if (!w) return w;
    if (function) XtAddCallback(w, XmNactivateCallback, function, client_data);
    XtManageChild(w);
    return w;
}

// Compares whole labels, case included, and returns the first match. A child without a label
// string yields null and is passed over.
Widget MxGetOptMenuItem(Widget option_menu, const char *text) {
    Widget pane = menus_pane(option_menu);
    if (!pane || !text) return nullptr;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        char *label = MxGetLabelText(children[i]);
        const bool equal = label && std::strcmp(label, text) == 0;
        XtFree(label);
        if (equal) return children[i];
    }
    return nullptr;
}

int MxOptMenuItemExists(Widget option_menu, const char *text) {
    return MxGetOptMenuItem(option_menu, text) ? 1 : 0;
}

// With text, relabels the option button and leaves the chosen entry alone. With null, sets the
// menu history to its present value and copies that entry's label to the button.
int MxSetOptionMenuLabel(Widget option_menu, const char *text) {
    if (!option_menu) return 0;
    Widget cascade = XmOptionButtonGadget(option_menu);
    if (text) {
        if (cascade) MxSetLabelText(cascade, text);
        return 1;
    }
    Widget current = nullptr;
    XtVaGetValues(option_menu, XmNmenuHistory, &current, nullptr);
    if (current) XtVaSetValues(option_menu, XmNmenuHistory, current, nullptr);
    if (current && cascade) {
        XmString label = nullptr;
        XtVaGetValues(current, XmNlabelString, &label, nullptr);
        if (label) {
            XtVaSetValues(cascade, XmNlabelString, label, nullptr);
            // Reading XmNlabelString hands out a copy, so it is freed once the button has taken
            // its own.
            XmStringFree(label);
        }
    }
    return 1;
}

// Creates the row, label and text unmanaged and stores them in the request, so managing them is
// left to the caller. Prefix "node" gives widgets node_rc, node_label or node_pb, and node_text,
// with the label showing "node".
int MxCreateLabelTextRC(Widget parent, MxLabelTextData *request) {
    if (!parent || !request) return 0;
    // The bounded length lets a prefix fill its array without a terminator.
    const std::string prefix(request->prefix, strnlen(request->prefix, sizeof request->prefix));
    auto name = [&](const char *suffix) { return prefix + "_" + suffix; };

    request->rc = XtVaCreateWidget(name("rc").c_str(), xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL,
                                   XmNspacing, request->spacing, XmNentryAlignment, request->alignment, XmNpacking,
                                   XmPACK_TIGHT, nullptr);
    XmString text = XmStringCreateLocalized(const_cast<char *>(prefix.c_str()));
    WidgetClass cls = request->push_button ? xmPushButtonWidgetClass : xmLabelWidgetClass;
    request->label = XtVaCreateWidget(name(request->push_button ? "pb" : "label").c_str(), cls, request->rc,
                                      XmNlabelString, text, XmNmarginHeight, 0, XmNmarginWidth, 0,
                                      XmNrecomputeSize, request->recompute_size ? True : False, XmNmarginBottom,
                                      request->bottom_margin, XmNalignment, request->alignment, nullptr);
    XmStringFree(text);
    if (request->label_height) XtVaSetValues(request->label, XmNheight, request->label_height, nullptr);
    if (request->label_width) XtVaSetValues(request->label, XmNwidth, request->label_width, nullptr);

    if (request->scrolled) {
        // XmCreateScrolledText also makes a scrolled window around the text, so request->text is
        // not a direct child of the row in this case.
        Arg args[2];
        XtSetArg(args[0], XmNvalue, "");
        XtSetArg(args[1], XmNcolumns, request->columns);
        request->text = XmCreateScrolledText(request->rc, const_cast<char *>(name("text").c_str()), args, 2);
    } else {
        request->text = XtVaCreateWidget(name("text").c_str(), xmTextFieldWidgetClass, request->rc, XmNvalue, "",
                                         XmNcolumns, request->columns, nullptr);
    }
    return 1;
}
