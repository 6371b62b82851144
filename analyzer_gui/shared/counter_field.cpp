// Counter fields: an integer text field with a range, checked on every
// edit, and an up and a down arrow; the widget-name counter.
#include <Xm/ArrowB.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "di_graph_tools.h"

namespace {

// Builds an integer entry with a label and two arrows, and refuses edits that would leave its
// range. The number is kept only as the text widget's string; the record holds the limits, the
// widgets and the change procedure, and reaches the callbacks as client data. Typing passes the
// verify callback, while Enter and the arrows report a number through the change procedure. The
// record lives until its row widget is destroyed.
int counter_next_name = 0;
std::string counter_last_name;

// The field's text, empty when it has none.
std::string counter_text(Widget text) {
    // Motif returns an allocated copy that the caller must release with XtFree, hence the copy
    // into a string first.
    char *value = XmTextFieldGetString(text);
    std::string out = value ? value : "";
    XtFree(value);
    return out;
}

void counter_step(DiCounterField *field, int step) {
    if (!field || !field->text) return;
    // The sum is made in long, so that where long is wider than int a step from the largest int
    // can't overflow. An empty field counts as 0.
    const long next = static_cast<long>(diCounterTextValue(counter_text(field->text))) + step;
    // At a limit nothing happens at all: with a maximum of 10, a step up from 10 gives 11, and
    // neither the text nor the change procedure is touched.
    if (next > field->maximum || next < field->minimum) return;
    const std::string shown = std::to_string(next);
    XmTextFieldSetString(field->text, const_cast<char *>(shown.c_str()));
    // Setting the text does not run the activate callback, so the change has to be reported here.
    if (field->change) field->change(field->text, static_cast<int>(next));
}

}  // namespace

// The pointer stays good only until the next call, which overwrites the shared string; use or copy
// it at once. The first name is graph_widget_0.
const char *diNextGraphWidgetName() {
    counter_last_name = "graph_widget_" + std::to_string(counter_next_name++);
    return counter_last_name.c_str();
}

// Builds the text as it would stand after the edit. With "120", positions 1 to 2 and a typed "5",
// it joins "1", "5" and "0" into "150".
std::string diVerifiedText(std::string_view current, const XmTextVerifyCallbackStruct *edit) {
    if (!edit) return std::string(current);
    const auto clamp = [&](XmTextPosition at) {
        return at < 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(at), current.size());
    };
    const std::size_t start = clamp(edit->startPos);
    // An end before the start would repeat characters, so it is raised to the start; clamping to
    // the size also keeps substr from throwing.
    const std::size_t end = std::max(start, clamp(edit->endPos));
    std::string out(current.substr(0, start));
    // A deletion brings no text. Inserted text is taken by its length, without relying on a
    // terminator.
    if (edit->text && edit->text->ptr && edit->text->length > 0) {
        out.append(edit->text->ptr, static_cast<std::size_t>(edit->text->length));
    }
    out.append(current.substr(end));
    return out;
}

bool diCounterTextAllowed(std::string_view text, int minimum, int maximum) {
    // Empty text must pass whatever the range, or the user could not clear the field to type a new
    // number.
    if (text.empty()) return true;
    std::string_view digits = text;
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    // from_chars accepts a minus of its own, so without this loop "+-5" would pass as -5.
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    long value = 0;
    // A sign alone keeps the value 0, so it is allowed only where 0 lies in the range.
    if (!digits.empty()) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc{} || end != digits.data() + digits.size()) return false;  // too long a number
        if (text.front() == '-') value = -value;
    }
    return value >= minimum && value <= maximum;
}

int diCounterTextValue(std::string_view text) {
    if (text.empty()) return 0;
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text without digits, or a number too large for int, gives 0.
    if (error != std::errc{} || end == text.data()) return 0;
    return negative ? -value : value;
}

void diCounterVerifyCb(Widget w, XtPointer client, XtPointer call) {
    auto *field = static_cast<DiCounterField *>(client);
    auto *edit = static_cast<XmTextVerifyCallbackStruct *>(call);
    if (!field || !edit) return;
    // The callback runs before the edit is applied, so the widget still holds the old text and the
    // new one must be worked out.
    if (!diCounterTextAllowed(diVerifiedText(counter_text(w), edit), field->minimum, field->maximum)) {
        edit->doit = False;
    }
}

void diCounterActivateCb(Widget w, XtPointer client, XtPointer) {
    auto *field = static_cast<DiCounterField *>(client);
    if (field && field->change) field->change(w, diCounterTextValue(counter_text(w)));
}

void diCounterUpCb(Widget, XtPointer client, XtPointer) { counter_step(static_cast<DiCounterField *>(client), 1); }

void diCounterDownCb(Widget, XtPointer client, XtPointer) { counter_step(static_cast<DiCounterField *>(client), -1); }

DiCounterField *diCreateCounterField(Widget parent, const char *text_name, const char *label, int initial, int minimum,
                                     int maximum, DiCounterChangeProc change) {
    if (!parent) return nullptr;
    // Until the destroy callback is registered, this pointer frees the record if building the
    // strings throws.
    auto owned = std::make_unique<DiCounterField>();
    DiCounterField *field = owned.get();
    field->minimum = minimum;
    field->maximum = maximum;
    field->change = change;
    field->row = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, parent, XmNorientation,
                                         XmHORIZONTAL, nullptr);
    XmString text = XmStringCreateLocalized(const_cast<char *>(label ? label : ""));
    XtVaCreateManagedWidget(diNextGraphWidgetName(), xmLabelWidgetClass, field->row, XmNlabelString, text, nullptr);
    XmStringFree(text);
    const std::string value = std::to_string(initial);
    field->text = XtVaCreateManagedWidget(text_name ? text_name : diNextGraphWidgetName(), xmTextFieldWidgetClass,
                                          field->row, XmNcolumns, 4, XmNvalue, value.c_str(), nullptr);
    Widget arrows = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmRowColumnWidgetClass, field->row, XmNorientation,
                                            XmHORIZONTAL, nullptr);
    field->up = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmArrowButtonWidgetClass, arrows, XmNarrowDirection,
                                        XmARROW_UP, nullptr);
    field->down = XtVaCreateManagedWidget(diNextGraphWidgetName(), xmArrowButtonWidgetClass, arrows, XmNarrowDirection,
                                          XmARROW_DOWN, nullptr);
    // Added after the field is created, so the initial value is shown without passing the range
    // check.
    XtAddCallback(field->text, XmNmodifyVerifyCallback, diCounterVerifyCb, field);
    XtAddCallback(field->text, XmNactivateCallback, diCounterActivateCb, field);
    XtAddCallback(field->up, XmNactivateCallback, diCounterUpCb, field);
    XtAddCallback(field->down, XmNactivateCallback, diCounterDownCb, field);
    // The record goes with its row.
    XtAddCallback(
        field->row, XmNdestroyCallback,
        [](Widget, XtPointer client, XtPointer) {
            std::unique_ptr<DiCounterField>(static_cast<DiCounterField *>(client));
        },
        field);
    // From here the row's destroy callback owns the record; the returned pointer must not be
    // deleted by the caller or used once the row is gone.
    owned.release();
    return field;
}
