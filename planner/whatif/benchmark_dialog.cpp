// The "Supported Benchmark Information" dialog, which chooses the CPU
// benchmark the model's CPU figures are expressed in, and the "Saturation
// Parameters" window of the model panel.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>

#include <array>
#include <cstring>

#include "di_refdb.h"
#include "mx_lib.h"
#include "pl_definitions.h"

// Runs two dialogs that are built on first use, then hidden and shown again instead of being
// rebuilt. For the benchmark dialog, MtfDefBenchmark builds or refreshes the menu and loads
// benchmark_value from current_benchmark; a menu button changes only benchmark_value, and OK hands
// it to CsUpdateCurrentBenchmark if it differs. The bmarkwidgets slots mirror the start of the
// benchmark list, which is how a changed list is noticed at the next opening. The saturation
// window only shows and hides itself.
int benchmark_value = 0;
// Slot i holds the button of the i-th benchmark, and slots past the last one are null. Entries
// beyond BMARK_BUTTONS get no button.
std::array<Widget, BMARK_BUTTONS> bmarkwidgets{};
BmarkWidgets mtf_bmark_widgets;
SaturationParamWidgets mdl_param_widgets;

namespace {

XtPointer bmark_data(long value) { return reinterpret_cast<XtPointer>(value); }

Widget bmark_button(Widget parent, const char *name, int x, XtCallbackProc callback, XtPointer data) {
    Widget button = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, XmNwidth, 90, XmNheight, 30,
                                            XmNrecomputeSize, False, XmNbottomAttachment, XmATTACH_FORM,
                                            XmNbottomOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, x,
                                            nullptr);
    // A null callback leaves the button visible but inert, as for Apply in the saturation window.
    if (callback) XtAddCallback(button, XmNactivateCallback, callback, data);
    return button;
}

void bmark_build(Widget top) {
    BmarkWidgets &b = mtf_bmark_widgets;
    Arg args[7];
    // Without this Motif would unmanage the form after any button press, so even Help would close
    // it; the callbacks decide instead.
    XtSetArg(args[0], XmNautoUnmanage, False);
    XtSetArg(args[1], XmNx, 300);
    XtSetArg(args[2], XmNy, 300);
    XtSetArg(args[3], XmNwidth, 320);
    XtSetArg(args[4], XmNheight, 130);
    // With the default True, Motif would centre the dialog over its parent and ignore the x and y
    // above.
    XtSetArg(args[5], XmNdefaultPosition, False);
    XtSetArg(args[6], XmNresizePolicy, XmRESIZE_NONE);
    b.dialog = XmCreateFormDialog(top, const_cast<char *>("Benchmark"), args, 7);
    XmString text = XmStringCreateLocalized(const_cast<char *>("Benchmark Name"));
    b.label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, b.dialog, XmNlabelString, text, XmNwidth, 150,
                                      XmNheight, 30, XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_BEGINNING,
                                      XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 10, XmNleftAttachment,
                                      XmATTACH_FORM, XmNleftOffset, 10, nullptr);
    XmStringFree(text);
    Widget pulldown = XmCreatePulldownMenu(b.dialog, const_cast<char *>("TypePDNmenu"), nullptr, 0);
    bmarkFillMenu(pulldown);
    Arg option[1];
    XtSetArg(option[0], XmNsubMenuId, pulldown);
    b.option = XmCreateOptionMenu(b.dialog, const_cast<char *>("Text"), option, 1);
    XtVaSetValues(b.option, XmNwidth, 110, XmNheight, 36, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 7,
                  XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, b.label, nullptr);
    if (bmarkwidgets[0]) XtVaSetValues(b.option, XmNmenuHistory, bmarkwidgets[0], nullptr);
    XtManageChild(b.option);
    Widget separator =
        XtVaCreateManagedWidget("Separator", xmSeparatorWidgetClass, b.dialog, XmNtopAttachment, XmATTACH_WIDGET,
                                XmNtopWidget, b.label, XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM,
                                XmNrightAttachment, XmATTACH_FORM, nullptr);
    (void)separator;
    b.ok = bmark_button(b.dialog, "OK", 10, BenchmarkOkCb, nullptr);
    b.cancel = bmark_button(b.dialog, "Cancel", 115, BenchmarkCancelCb, nullptr);
    b.help = bmark_button(b.dialog, "Help", 220, MxHelpWindowCb, bmark_data(2));
}

// Whether the menu's buttons are the first benchmarks of the list, in its
// order.
bool bmark_menu_current() {
    const BenchmarkEntry *e = benchmark;
    for (Widget button : bmarkwidgets) {
        // List and slots must end together. With three entries and two buttons, the third slot is
        // null while e is not, so the menu counts as outdated.
        if (!e || !button) return !e && !button;
        if (std::strcmp(XtName(button), e->name ? e->name : "") != 0) return false;
        e = e->next;
    }
    // Reached when every slot matched. Entries after the last slot are not compared, in step with
    // the limit in bmarkFillMenu.
    return true;
}

}  // namespace

// Only remembers the choice; current_benchmark stays as it is until OK, which is what lets Cancel
// simply hide the dialog.
void bmarkSetValuesCb(Widget, XtPointer code, XtPointer) { benchmark_value = static_cast<int>(reinterpret_cast<long>(code)); }

Widget bmarkCreateWidget(Widget menu, const char *name, int index) {
    Widget button = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, menu, XmNuserData, bmark_data(index),
                                            nullptr);
    return button;
}

Widget bmarkFillMenu(Widget menu) {
    XtVaSetValues(menu, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 4, nullptr);
    // Emptying the slots first matters when the list has become shorter: handles of destroyed
    // buttons would otherwise remain behind the new last one.
    bmarkwidgets.fill(nullptr);
    int index = 0;
    for (const BenchmarkEntry *b = benchmark; b && index < BMARK_BUTTONS; b = b->next, ++index) {
        bmarkwidgets[static_cast<std::size_t>(index)] = bmarkCreateWidget(menu, b->name ? b->name : "", index);
        // The client data is the entry's code and not its menu index, so benchmark_value can be
        // compared directly with current_benchmark.
        XtAddCallback(bmarkwidgets[static_cast<std::size_t>(index)], XmNactivateCallback, bmarkSetValuesCb,
                      bmark_data(b->code));
    }
    return menu;
}

void MtfDefBenchmark(Widget w) {
    Widget top = MxFindTopLevelWidget(w);
    if (!top) return;
    MxStartWatchCursor(top);
    BmarkWidgets &b = mtf_bmark_widgets;
    if (!b.dialog) {
        bmark_build(top);
    } else if (!bmark_menu_current()) {
        // Benchmarks named since the menu was made (a file read meanwhile):
        // the menu offers the list as it is now.
        Widget pulldown = nullptr;
        XtVaGetValues(b.option, XmNsubMenuId, &pulldown, nullptr);
        if (pulldown) {
            // The old buttons must go before the refill, because bmarkFillMenu clears the slots
            // that are the only handles to them here.
            for (Widget button : bmarkwidgets)
                if (button) XtDestroyWidget(button);
            bmarkFillMenu(pulldown);
            // The option menu's history may still name a destroyed button, so it is pointed at a
            // new one straight away.
            if (bmarkwidgets[0]) XtVaSetValues(b.option, XmNmenuHistory, bmarkwidgets[0], nullptr);
        }
    }
    // The dialog starts from the benchmark in use: OK without a choice
    // keeps it.
    benchmark_value = current_benchmark;
    int index = 0;
    // The walk stops at the last slot. If the current benchmark has no button, the menu keeps its
    // earlier display while benchmark_value still holds the current code.
    for (const BenchmarkEntry *e = benchmark; e && index < BMARK_BUTTONS; e = e->next, ++index)
        if (e->code == current_benchmark && bmarkwidgets[static_cast<std::size_t>(index)])
            XtVaSetValues(b.option, XmNmenuHistory, bmarkwidgets[static_cast<std::size_t>(index)], nullptr);
    if (!XtIsManaged(b.dialog)) XtManageChild(b.dialog);
    XtVaSetValues(XtParent(b.dialog), XmNtitle, "Supported Benchmark Information", nullptr);
    MxRaiseWin(XtParent(b.dialog));
    MxStopWatchCursor(top);
}

void BenchmarkOkCb(Widget, XtPointer, XtPointer) {
    // Codes of zero or less are not applied, and choosing the benchmark already in use costs no
    // update: with 3 current, OK on 3 only closes the dialog.
    if (benchmark_value > 0 && benchmark_value != current_benchmark) CsUpdateCurrentBenchmark(benchmark_value);
    if (mtf_bmark_widgets.dialog) XtUnmanageChild(mtf_bmark_widgets.dialog);
}

// benchmark_value may keep an abandoned choice here; MtfDefBenchmark overwrites it before the
// dialog is shown again.
void BenchmarkCancelCb(Widget, XtPointer, XtPointer) {
    if (mtf_bmark_widgets.dialog) XtUnmanageChild(mtf_bmark_widgets.dialog);
}

// Returns 1 on both paths, also when no top-level widget is found, so the result does not tell
// whether the window appeared.
int BringUpSaturationParamsWindow(Widget w) {
    Widget top = MxFindTopLevelWidget(w);
    if (!top) return 1;
    MxStartWatchCursor(top);
    SaturationParamWidgets &p = mdl_param_widgets;
    if (!p.form) {
        Arg args[3];
        XtSetArg(args[0], XmNwidth, 450);
        XtSetArg(args[1], XmNheight, 250);
        XtSetArg(args[2], XmNautoUnmanage, False);
        p.form = XmCreateFormDialog(top, const_cast<char *>("Saturation Parameters"), args, 3);
        // XmCreateFormDialog returns the form, while the title and the raising belong to the
        // dialog shell that is its parent.
        p.shell = XtParent(p.form);
        XtVaSetValues(p.shell, XmNtitle, "Saturation Parameters", nullptr);
        XmString header = XmStringCreateLocalized(const_cast<char *>("Saturation Parameters"));
        Widget label = XtVaCreateManagedWidget("header", xmLabelGadgetClass, p.form, XmNlabelString, header,
                                               XmNwidth, 450, XmNheight, 30, XmNrecomputeSize, False,
                                               XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                               nullptr);
        XmStringFree(header);
        XtVaCreateManagedWidget("Scrol", xmScrolledWindowWidgetClass, p.form, XmNwidth, 400, XmNheight, 150,
                                XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, label, XmNleftAttachment,
                                XmATTACH_FORM, XmNleftOffset, 25, nullptr);
        // Nothing here is edited yet: OK and Cancel put the window away,
        // Apply does nothing, Help shows the window's topic.
        const auto hide = [](Widget, XtPointer form, XtPointer) { XtUnmanageChild(static_cast<Widget>(form)); };
        // The form travels as client data because the lambda captures nothing, which is what
        // allows it to convert to a plain callback pointer.
        bmark_button(p.form, "OK", 10, hide, p.form);
        bmark_button(p.form, "Apply", 120, nullptr, nullptr);
        bmark_button(p.form, "Cancel", 230, hide, p.form);
        bmark_button(p.form, "Help", 340, MxHelpWindowCb, nullptr);
    }
    // Managing the child of a dialog shell is what pops the shell up, so this runs on each call
    // and not just after building.
    XtManageChild(p.form);
    MxRaiseWin(p.shell);
    MxStopWatchCursor(top);
    return 1;
}
