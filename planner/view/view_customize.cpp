// The views' Customize menu: the Parameters window's sections, the settings
// files, the CPU Models, benchmark, Find Disk and Hot Devices windows, and
// per device group the dialog that chooses which attributes a view shows.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleBG.h>

#include <array>
#include <string>

#include "di_refdb.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_dialogs.h"
#include "pl_shell.h"
#include "view_private.h"

// Serves the views' customize commands and the dialog that picks which attributes a view shows for
// one device group. VwInitCustomizeMask seeds the offered and the shown masks of a view from one
// table, and posting the menu records the view in netlibindex and greys the groups with nothing to
// offer. VwCreateNodeMenuCb then builds the dialog for that view. While it is open the toggles
// change a working mask, and OK writes that mask through customize_mask_ptr into the shown masks.
// The settings file commands either act on a fixed file at once or ask for a name and finish in
// customizeFileCb.
VwCustomizeButton customize_button[VW_VIEWS + 1][VW_MASK_GROUPS] = {};
int netlibindex = 0;
// Null while no dialog is open. This is the form; the dialog shell around it is its parent.
Widget selection_form = nullptr;
// The working bits of the open dialog, one word per column (device, input, output), and what this
// view and a merged next view offer.
VwMask customize_mask{}, applicable_mask1{}, applicable_mask2{};
// Where OK stores the result: slot 0 for the view itself, slot 1 for the next view. A null slot is
// skipped.
std::array<VwMask *, 2> customize_mask_ptr{};

namespace {

VwBenchmarkDialogHook benchmark_hook = nullptr;
MxFileSelectData customize_requests[2] = {};
// 2 asks customizeFileCb to write the settings, 1 to read them; the callback gets at it through
// request->selector.
int customize_code = 0;

// The view's shown mask of a group (the Device Statistics window reads it).
VwMask &shown_mask(int view, int group) {
    return DrawLib[static_cast<std::size_t>(view)].customize_masks[static_cast<std::size_t>(group)];
}

bool empty(const VwMask &m) { return m == VwMask{}; }

VwMask operator&(const VwMask &a, const VwMask &b) {
    return {a[0] & b[0], a[1] & b[1], a[2] & b[2]};
}
VwMask &operator|=(VwMask &a, const VwMask &b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] |= b[i];
    return a;
}

// The tag points at an int and is not a number packed into the pointer. A null tag gives -1, which
// matches no menu item and no group.
int tag_of(XtPointer tag) { return tag ? *static_cast<const int *>(tag) : -1; }

// Whether the view also shows the next view's devices.
bool merges_next(int view) {
    // The last view is refused here, so a caller that gets true may index view + 1 without a check
    // of its own.
    if (view < 1 || view >= VW_VIEWS) return false;
    const int scope = DrawLib[static_cast<std::size_t>(view)].scope;
    return (view == VW_NETWORK_VIEW && (scope & VW_SCOPE_SYSTEMS)) || (view == VW_SYSTEM_VIEW && (scope & VW_SCOPE_IO));
}

void customize_params(Widget w, int section) { BringUpParamsWindow(w, section); }

void customize_request(Widget w, int which, const char *pattern, int code) {
    MxFileSelectData &request = customize_requests[which];
    MxFileSelectDataFree(&request);
    MxFileSelectDataInit(&request);
    request.selector = &customize_code;
    request.pattern = XtNewString(pattern);
    request.title = MxSelectFileTitle(w);
    request.function = customizeFileCb;
    customize_code = code;
    MxSelectFile(MxTraceParent(w), &request);
}

// Destroying the shell takes the form and its toggles along. The target pointers are cleared too,
// so whoever still needs them or the working mask must read them before this call.
void selection_close() {
    if (selection_form) XtDestroyWidget(XtParent(selection_form));
    selection_form = nullptr;
    customize_mask = {};
    customize_mask_ptr = {};
}

}  // namespace

// Installs what menu item 9 calls and returns the hook it replaces, so that a caller can put the
// old one back.
VwBenchmarkDialogHook VwSetBenchmarkDialogHook(VwBenchmarkDialogHook hook) {
    const VwBenchmarkDialogHook old = benchmark_hook;
    benchmark_hook = hook;
    return old;
}

int VwWriteSettingsFile(const char *name) {
    if (!LibWriteResources(name)) return 0;
    LibMessage("WRITING", name);
    return 1;
}

int VwReadSettingsFile(const char *name) {
    LibReadResources(name);
    LibMessage("READ_RESOURCE", name);
    return 1;
}

// The item number doubles as the section number for the Parameters window: items 1, 3, 4 and 10
// open the sections of the same number.
void CustomizeCb(Widget w, XtPointer tag, XtPointer) {
    if (w) LibSetWindow(MxTraceParent(w));
    switch (tag_of(tag)) {
    case 1: customize_params(w, 1); break;
    case 2: VwOptionCb(w, tag, nullptr); break;
    case 3: customize_params(w, 3); break;
    case 4: customize_params(w, 4); break;
    case 5: VwWriteSettingsFile(".cprc"); break;
    case 6: VwReadSettingsFile(".cprc"); break;
    case 7: customize_request(w, 0, "*.dat", 2); break;
    case 8: customize_request(w, 1, ".cprc", 1); break;
    case 9:
        if (!benchmark) {
            LibMessage("NO_MERG_READ");
        } else if (benchmark_hook) {
            benchmark_hook(w);
        } else {
            LibMessage("UNDEFINED", "MtfDefBenchmark");
        }
        break;
    case 10: customize_params(w, 10); break;
    case 11: {
        Widget top = w ? MxTraceParent(w) : nullptr;
        if (top) MxStartWatchCursor(top);
        BringUpCpuModelWindow(top, 1, nullptr);
        if (top) MxStopWatchCursor(top);
        break;
    }
    case 12: BringUpFindDiskWindow(w ? MxTraceParent(w) : nullptr); break;
    case 13: BringUpHotDevicesWindow(w); break;
    default: break;
    }
}

void customizeFileCb(Widget dialog, MxFileSelectData *request, XtPointer) {
    // A failed or empty choice returns here without closing the dialog.
    if (!request || request->status != 0 || !request->selection || !*request->selection || !request->selector)
        return;
    if (dialog) LibSetWindow(MxTraceParent(dialog));
    const std::string file = request->selection;
    if (*request->selector == 2)
        VwWriteSettingsFile(file.c_str());
    else if (*request->selector == 1)
        VwReadSettingsFile(file.c_str());
    MxSelectFileClose(dialog);
}

void VwInitCustomizeMask(int view) {
    if (view < 1 || view > VW_VIEWS) return;
    for (int g = 0; g < VW_MASK_GROUPS; ++g) {
        // Views count from 1 but the table's rows from 0, so view 2 reads row 1. Offered and shown
        // start out equal, so a view first shows each attribute it offers.
        const VwMask &offered = buttonmask_table[static_cast<std::size_t>(view - 1)][static_cast<std::size_t>(g)];
        customize_button[view][g].mask = offered;
        shown_mask(view, g) = offered;
    }
    // The open dialog took its working mask before this reset, so its toggles could no longer
    // match.
    if (view == VW_NETWORK_VIEW && selection_form) selection_close();
}

void VwCreateCustomizeButtonCb(Widget w, XtPointer tag, XtPointer) {
    const int view = VwReturnNetLibId(w);
    const int group = tag_of(tag);
    if (view < 1 || group < 0 || group >= VW_MASK_GROUPS) return;
    customize_button[view][group].widget = w;
    customize_button[view][group].disabled = 0;
}

void VwPostCustomizeMenuCb(Widget w, XtPointer, XtPointer) {
    const int view = VwReturnNetLibId(w);
    // With no row table for the view, netlibindex and the buttons keep their earlier state.
    if (view < 1 || !DrawLib[static_cast<std::size_t>(view)].rows) return;
    // VwCreateNodeMenuCb is told only the group, so the view is remembered here.
    netlibindex = view;
    for (int g = 0; g < VW_MASK_GROUPS; ++g) {
        VwCustomizeButton &b = customize_button[view][g];
        bool none = empty(b.mask);
        // A group with nothing of its own stays usable if the merged next view offers something
        // for it.
        if (none && merges_next(view)) none = empty(customize_button[view + 1][g].mask);
        b.disabled = none ? 1 : 0;
        if (b.widget) XtSetSensitive(b.widget, none ? False : True);
    }
}

// The Device Statistics window's "Attributes...": the attribute selection
// dialog, for the view the window was opened from, of the device group of
// the object shown (adapters when none is).
void VwUpdateCustomizeOptionCb(Widget w, XtPointer, XtPointer) {
    static int group = 5;
    group = !current_object                       ? 5
            : current_object->kind == VW_PC_GROUP ? 6
                                                  : VwMaskGroupOfKind(current_object->kind);
    // When the statistics window has no view, the last one recorded stands.
    if (const int view = VwStatsView(); view >= 1) netlibindex = view;
    VwCreateNodeMenuCb(w, &group, nullptr);
}

void VwCreateNodeMenuCb(Widget w, XtPointer tag, XtPointer) {
    const int view = netlibindex;
    const int group = tag_of(tag);
    if (view < 1 || view > VW_VIEWS || group < 0 || group >= VW_MASK_GROUPS) return;
    // Has to come first: it clears the working mask and the target pointers that the next lines
    // fill.
    selection_close();
    customize_mask_ptr[0] = &shown_mask(view, group);
    VwMask start = shown_mask(view, group);
    applicable_mask1 = customize_button[view][group].mask;
    applicable_mask2 = {};
    VwMask offered = applicable_mask1;
    // A view that also shows the next view's devices offers their
    // attributes too and keeps the result for both.
    if (merges_next(view)) {
        applicable_mask2 = customize_button[view + 1][group].mask;
        offered |= applicable_mask2;
        if (view == VW_NETWORK_VIEW) {
            // A toggle starts on if either view shows the attribute: 0b01 here and 0b10 in the
            // next view start as 0b11.
            start |= shown_mask(view + 1, group);
            customize_mask_ptr[1] = &shown_mask(view + 1, group);
        }
    }
    customize_mask = start;

    Widget parent = view_widgets[5] ? view_widgets[5] : (w ? MxTraceParent(w) : nullptr);
    if (!parent) return;
    selection_form = XmCreateFormDialog(parent, const_cast<char *>("Selections"), nullptr, 0);
    XtVaSetValues(selection_form, XmNwidth, 650, XmNheight, 300, XmNautoUnmanage, False, nullptr);
    char *label = w ? MxGetLabelText(w) : nullptr;
    std::string title = label ? label : "";
    XtFree(label);
    // Cuts at the first dot, so a button named "Disks..." gives the title "Disks Selections".
    if (const std::size_t dot = title.find('.'); dot != std::string::npos) title.resize(dot);
    title += " Selections";
    XtVaSetValues(XtParent(selection_form), XmNtitle, title.c_str(), nullptr);
    static const char *const headings[] = {"DEVICE", "INPUT", "OUTPUT"};
    static const int xs[] = {20, 220, 420};
    for (int c = 0; c < 3; ++c)
        XtVaCreateManagedWidget(headings[c], xmLabelGadgetClass, selection_form, XmNx, xs[c], XmNy, 5, XmNwidth, 180,
                                XmNheight, 30, XmNrecomputeSize, False, nullptr);
    Widget scrolled = XtVaCreateManagedWidget(
        "selectionForm", xmScrolledWindowWidgetClass, selection_form, XmNscrollingPolicy, XmAUTOMATIC,
        XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10,
        XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 50, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 60,
        nullptr);
    Widget scroll_form = XtVaCreateManagedWidget("Scrollform", xmFormWidgetClass, scrolled, nullptr);
    for (int c = 0; c < 3; ++c) {
        const std::string name = std::string(headings[c]) + "rbox";
        Widget box = XmCreateSimpleCheckBox(scroll_form, const_cast<char *>(name.c_str()), nullptr, 0);
        XtVaSetValues(box, XmNx, xs[c] - 10, XmNwidth, 180, XmNheight, 200, XmNspacing, 0, nullptr);
        for (int i = 0; i < 32; ++i) {
            if (!(offered[static_cast<std::size_t>(c)] & (1U << i))) continue;
            // Numbers the attribute across the three words: output (column 2), bit 3 is 2 * 32 + 3
            // = 67. The caption table and nodeMenuToggleCb use the same number.
            const int row = c * 32 + i;
            const char *label = group == 6 && c == 1 ? "No of Clients" : attribute_table[static_cast<std::size_t>(row)].caption;
            Widget toggle = XtVaCreateManagedWidget(label && *label ? label : "-", xmToggleButtonGadgetClass, box,
                                                    nullptr);
            // False keeps the state change from calling back, and the callback is added only
            // afterwards. A call during set-up would flip the bit away from what the toggle shows.
            XmToggleButtonGadgetSetState(toggle, (customize_mask[static_cast<std::size_t>(c)] & (1U << i)) != 0, False);
            XtAddCallback(toggle, XmNvalueChangedCallback, nodeMenuToggleCb, reinterpret_cast<XtPointer>(static_cast<long>(row)));
        }
        XtManageChild(box);
    }
    // A non-negative x is the distance from the left edge; a negative one puts the button 20
    // pixels from the right edge.
    const auto button = [&](const char *label, long code, int x) {
        Widget b = XtVaCreateManagedWidget(label, xmPushButtonGadgetClass, selection_form, XmNwidth, 70, XmNheight, 40,
                                           XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
        if (x >= 0)
            XtVaSetValues(b, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, x, nullptr);
        else
            XtVaSetValues(b, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 20, nullptr);
        return b;
    };
    XtAddCallback(button("OK", 1, 20), XmNactivateCallback, nodeMenuButtonCb, reinterpret_cast<XtPointer>(1L));
    XtAddCallback(button("Cancel", 3, 290), XmNactivateCallback, nodeMenuButtonCb, reinterpret_cast<XtPointer>(3L));
    XtAddCallback(button("Help", 0, -1), XmNactivateCallback, MxHelpWindowCb, nullptr);
    XtManageChild(selection_form);
}

void nodeMenuToggleCb(Widget, XtPointer index, XtPointer) {
    const long row = reinterpret_cast<long>(index);
    if (row < 0 || row >= VW_ATTRIBUTES) return;
    // Flipping is enough because toggle and bit start equal and change together: row 67 flips bit
    // 3 of word 2.
    customize_mask[static_cast<std::size_t>(row / 32)] ^= 1U << (row % 32);
}

void nodeMenuButtonCb(Widget w, XtPointer code, XtPointer) {
    if (reinterpret_cast<long>(code) == 1) {
        // Each view keeps just the bits it offers: 0b111 chosen with 0b011 offered stores 0b011.
        if (customize_mask_ptr[0]) *customize_mask_ptr[0] = applicable_mask1 & customize_mask;
        if (customize_mask_ptr[1]) *customize_mask_ptr[1] = applicable_mask2 & customize_mask;
        // Shows the statistics again so that they follow the new mask, for the current object or
        // else for current_ostrel as an adapter.
        if (stats_obj.record) {
            if (current_object)
                VwDisplayObjectInfo(current_object->icon ? current_object->icon : w, current_object->model,
                                    current_object->kind);
            else if (current_ostrel)
                VwDisplayObjectInfo(w, current_ostrel, VW_ADAPTER);
        }
    }
    // Runs for Cancel as well. Buttons marked disabled when the menu was posted stay grey.
    if (netlibindex >= 1 && netlibindex <= VW_VIEWS)
        for (VwCustomizeButton &b : customize_button[netlibindex])
            if (b.widget && !b.disabled) XtSetSensitive(b.widget, True);
    selection_close();
}
