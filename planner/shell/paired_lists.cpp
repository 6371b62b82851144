// Paired list boxes: the planner's chooser of a subset, two lists side by
// side ("selected" left, "unselected" right) with arrows between them that
// move the selected items across, optionally an input row and an OK, Close
// and Help row. The moves are the support library's list callbacks, given
// the box itself: its widget record lies in the order of that library's
// paired selection places.
#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <cstddef>
#include <deque>
#include <type_traits>

#include "pl_dialogs.h"
#include "pl_shell.h"

// The library's list callbacks read the lists and the input field by their
// place in the selection's widget array.
static_assert(std::is_standard_layout_v<MxPairedListBoxWidgets>);
static_assert(std::is_standard_layout_v<MxPairedListBox>);
static_assert(sizeof(MxPairedListBox) == sizeof(MxPairedSelection));
static_assert(sizeof(MxPairedListBoxWidgets) == 16 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, left_list) == 4 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, right_list) == 5 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, left_arrow) == 6 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, right_arrow) == 7 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, input) == 9 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, ok) == 12 * sizeof(Widget));
static_assert(offsetof(MxPairedListBoxWidgets, help) == 15 * sizeof(Widget));

MxPairedListBoxWidgets *MxPairedListBox::Widgets() const {
    // The record's first slot is what `widgets` points at.
    return reinterpret_cast<MxPairedListBoxWidgets *>(widgets);
}

namespace {

// Where one pair goes, in hundredths of the form (-1: not attached).
struct PairedLayout {
    int label_top, label_bottom;
    int list_top, list_bottom;
    int left_arrow_top, left_arrow_bottom;
    int right_arrow_top, right_arrow_bottom;
    int visible_items;
};

constexpr PairedLayout kPairedSingle{2, 6, 8, -1, 30, 36, 40, 46, 10};
constexpr PairedLayout kPairedUpper{6, 10, 11, 53, 20, 26, 27, 33, 7};
constexpr PairedLayout kPairedLower{55, 60, 61, 90, 65, 71, 72, 78, 7};

// The records live as long as the program; a handle built again gets its
// own record back, so the callbacks that hold the handle see the new
// widgets.
std::deque<MxPairedListBoxWidgets> &paired_records() {
    static std::deque<MxPairedListBoxWidgets> records;
    return records;
}

MxPairedListBoxWidgets &paired_record_for(MxPairedListBox *box) {
    for (MxPairedListBoxWidgets &r : paired_records())
        if (box->Widgets() == &r) {
            r = MxPairedListBoxWidgets{};
            return r;
        }
    MxPairedListBoxWidgets &r = paired_records().emplace_back();
    box->widgets = reinterpret_cast<Widget *>(&r);
    return r;
}

XtPointer paired_client(MxPairedListBox *box) { return static_cast<MxPairedSelection *>(box); }

void paired_across(Widget w, int left, int right) {
    XtVaSetValues(w, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left, XmNrightAttachment,
                  XmATTACH_POSITION, XmNrightPosition, right, nullptr);
}

void paired_down(Widget w, int top, int bottom) {
    if (top >= 0) XtVaSetValues(w, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, top, nullptr);
    if (bottom >= 0) XtVaSetValues(w, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, bottom, nullptr);
}

Widget paired_label(Widget form, const char *name, const char *text) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    Widget w = XtVaCreateManagedWidget(name, xmLabelWidgetClass, form, XmNlabelString, s, nullptr);
    XmStringFree(s);
    return w;
}

Widget paired_list(Widget form, const char *name, int visible_items) {
    Arg args[2];
    Cardinal n = 0;
    XtSetArg(args[n], XmNselectionPolicy, XmEXTENDED_SELECT); ++n;
    XtSetArg(args[n], XmNvisibleItemCount, visible_items); ++n;
    Widget list = XmCreateScrolledList(form, const_cast<char *>(name), args, n);
    XtManageChild(list);
    return list;
}

Widget paired_arrow(Widget form, const char *name, unsigned char direction) {
    return XtVaCreateManagedWidget(name, xmArrowButtonWidgetClass, form, XmNarrowDirection, direction, nullptr);
}

// One side of a pair: its label, its list and the arrow that moves items
// toward it, across the form in hundredths of its width.
struct PairedSide {
    const char *label_name, *list_name, *arrow_name;
    unsigned char direction;
    int label_left, label_right, list_left, list_right;
};
constexpr PairedSide kPairedLeftSide{"LeftLabel", "LeftList", "LeftArrow", XmARROW_LEFT, 1, 49, 2, 45};
constexpr PairedSide kPairedRightSide{"RightLabel", "RightList", "RightArrow", XmARROW_RIGHT, 65, 90, 55, 98};

void paired_build_side(Widget form, const PairedSide &side, const char *text, int visible_items, Widget *label,
                       Widget *list, Widget *arrow) {
    *label = paired_label(form, side.label_name, text);
    paired_across(*label, side.label_left, side.label_right);
    *list = paired_list(form, side.list_name, visible_items);
    paired_across(XtParent(*list), side.list_left, side.list_right);
    *arrow = paired_arrow(form, side.arrow_name, side.direction);
    paired_across(*arrow, 47, 54);
}

// The moves: a double click in a list sends its selected items across,
// each arrow brings the other list's selected items to its side.
void paired_connect(MxPairedListBox *box, const MxPairedListBoxWidgets &r) {
    XtAddCallback(r.left_list, XmNdefaultActionCallback, ActivateListLeftToRightCB, paired_client(box));
    XtAddCallback(r.right_list, XmNdefaultActionCallback, ActivateListRightToLeftCB, paired_client(box));
    XtAddCallback(r.left_arrow, XmNactivateCallback, ActivateListRightToLeftCB, paired_client(box));
    XtAddCallback(r.right_arrow, XmNactivateCallback, ActivateListLeftToRightCB, paired_client(box));
}

// The two labelled lists and the arrows between them, with the moves.
void paired_build_pair(Widget form, MxPairedListBox *box, MxPairedListBoxWidgets &r, const char *left_label,
                       const char *right_label, const PairedLayout &at) {
    paired_build_side(form, kPairedLeftSide, left_label, at.visible_items, &r.left_label, &r.left_list,
                      &r.left_arrow);
    paired_build_side(form, kPairedRightSide, right_label, at.visible_items, &r.right_label, &r.right_list,
                      &r.right_arrow);
    for (Widget w : {r.left_label, r.right_label}) paired_down(w, at.label_top, at.label_bottom);
    for (Widget w : {r.left_list, r.right_list}) paired_down(XtParent(w), at.list_top, at.list_bottom);
    paired_down(r.left_arrow, at.left_arrow_top, at.left_arrow_bottom);
    paired_down(r.right_arrow, at.right_arrow_top, at.right_arrow_bottom);
    paired_connect(box, r);
}

// OK, Close and Help along the bottom, a separator above them. OK and
// Close get their callbacks from the caller.
void paired_build_buttons(Widget form, MxPairedListBoxWidgets &r) {
    r.ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, form, XmNbottomAttachment, XmATTACH_FORM,
                                   XmNbottomOffset, 4, nullptr);
    paired_across(r.ok, 5, 25);
    r.close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, form, XmNbottomAttachment, XmATTACH_FORM,
                                      XmNbottomOffset, 4, nullptr);
    paired_across(r.close, 40, 60);
    r.help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, form, XmNbottomAttachment, XmATTACH_FORM,
                                     XmNbottomOffset, 4, nullptr);
    paired_across(r.help, 75, 95);
    XtAddCallback(r.help, XmNactivateCallback, MxHelpWindowCb, form);
    XtVaCreateManagedWidget("Seperator", xmSeparatorWidgetClass, form, XmNbottomAttachment, XmATTACH_WIDGET,
                            XmNbottomWidget, r.ok, XmNbottomOffset, 5, XmNleftAttachment, XmATTACH_FORM,
                            XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5, nullptr);
}

// The input row below the left list: "Input:" and its field, then Add and
// Remove (their callbacks are the caller's).
void paired_build_input(Widget form, MxPairedListBoxWidgets &r, int gap, int button_gap) {
    r.input_label = paired_label(form, "Input:", "Input:");
    XtVaSetValues(r.input_label, XmNmarginWidth, 2, XmNmarginHeight, 8, XmNtopAttachment, XmATTACH_WIDGET,
                  XmNtopWidget, XtParent(r.left_list), XmNtopOffset, gap, nullptr);
    paired_across(r.input_label, 5, 30);
    r.input = XtVaCreateManagedWidget("Input:", xmTextFieldWidgetClass, form, XmNeditable, True,
                                      XmNcursorPositionVisible, True, XmNmaxLength, 255, XmNtopAttachment,
                                      XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, r.input_label, nullptr);
    paired_across(r.input, 35, 90);
    r.add = XtVaCreateManagedWidget("Add", xmPushButtonWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
                                    XmNtopWidget, r.input, XmNtopOffset, button_gap, nullptr);
    paired_across(r.add, 25, 45);
    r.remove = XtVaCreateManagedWidget("Remove", xmPushButtonWidgetClass, form, XmNtopAttachment,
                                       XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, r.add, nullptr);
    paired_across(r.remove, 65, 85);
}

Widget paired_form_dialog(Widget parent, const char *name, const char *title) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(title ? title : ""));
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>(name), nullptr, 0);
    XtVaSetValues(dialog, XmNdialogTitle, s, XmNautoUnmanage, False, XmNborderWidth, 0, nullptr);
    XmStringFree(s);
    return dialog;
}

void paired_set_label(Widget w, const char *text) {
    if (!w || !text) return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text));
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

}  // namespace

Widget MxPairedListBoxCreate(Widget parent, MxPairedListBox *box, const char *name, const char *title,
                             const char *left_label, const char *right_label, int with_input, int as_dialog,
                             int with_buttons) {
    if (!parent || !box || !name) return nullptr;
    MxPairedListBoxWidgets &r = paired_record_for(box);
    if (as_dialog == 1) {
        r.form = paired_form_dialog(parent, name, title);
    } else {
        r.form = XtVaCreateWidget(name, xmFormWidgetClass, parent, XmNx, 0, XmNy, 0, XmNwidth, 400, XmNheight, 255,
                                  XmNborderWidth, 0, nullptr);
    }
    if (with_buttons) paired_build_buttons(r.form, r);
    paired_build_pair(r.form, box, r, left_label, right_label, kPairedSingle);
    if (with_input) paired_build_input(r.form, r, 12, 7);
    return r.form;
}

Widget MxPLBCreateClsDef(Widget form, Widget above, MxPairedListBox *box, const char *, const char *,
                         const char *left_label, const char *right_label, int compact) {
    if (!form || !box) return nullptr;
    MxPairedListBoxWidgets &r = paired_record_for(box);
    r.form = form;
    // Closer rows when compact; a larger font needs more room.
    const bool large_font = font_dpi != 75;
    const int label_gap = compact || large_font ? 15 : 10;
    const int visible_items = compact ? 5 : 8;
    const int arrow_gap = compact ? 8 : 16;
    const int input_gap = compact ? 6 : (large_font ? 14 : 12);
    const int button_gap = compact ? 4 : 7;

    paired_build_side(form, kPairedLeftSide, left_label, visible_items, &r.left_label, &r.left_list, &r.left_arrow);
    paired_build_side(form, kPairedRightSide, right_label, visible_items, &r.right_label, &r.right_list,
                      &r.right_arrow);
    for (Widget label : {r.left_label, r.right_label}) {
        if (above)
            XtVaSetValues(label, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset, label_gap,
                          nullptr);
        else
            XtVaSetValues(label, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, label_gap, nullptr);
    }
    for (Widget list : {r.left_list, r.right_list})
        XtVaSetValues(XtParent(list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, r.left_label, XmNtopOffset, 5,
                      nullptr);
    XtVaSetValues(r.left_arrow, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, XtParent(r.left_list),
                  XmNtopOffset, arrow_gap, nullptr);
    XtVaSetValues(r.right_arrow, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, r.left_arrow, XmNtopOffset,
                  arrow_gap, nullptr);
    paired_connect(box, r);
    paired_build_input(form, r, input_gap, button_gap);
    return form;
}

Widget MxDualPairedListboxCreate(Widget parent, const char *name, MxPairedListBox *upper, MxPairedListBox *lower) {
    if (!parent || !name || !upper || !lower) return nullptr;
    Widget dialog = paired_form_dialog(parent, name, name);
    // The size it is given, whatever the lists' own sizes would make it.
    XtVaSetValues(dialog, XmNx, 400, XmNy, 400, XmNwidth, 420, XmNheight, 520, XmNdefaultPosition, False,
                  XmNresizePolicy, XmRESIZE_NONE, nullptr);
    MxPairedListBoxWidgets &top = paired_record_for(upper);
    top.form = dialog;
    paired_build_pair(dialog, upper, top, "Selected Classes", "Unselected Classes", kPairedUpper);
    MxPairedListBoxWidgets &bottom = paired_record_for(lower);
    bottom.form = dialog;
    paired_build_buttons(dialog, bottom);
    paired_build_pair(dialog, lower, bottom, "Selected Subclasses", "Unselected Subclasses", kPairedLower);
    return dialog;
}

MxPairedListBox *MxPairedListBoxSetLabels(MxPairedListBox *box, const char *left, const char *right, const char *title,
                                          const char *input) {
    MxPairedListBoxWidgets *r = box ? box->Widgets() : nullptr;
    if (!r) return box;
    paired_set_label(r->left_label, left);
    paired_set_label(r->right_label, right);
    paired_set_label(r->title, title);
    paired_set_label(r->input_label, input);
    return box;
}
