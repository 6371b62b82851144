// The Parameters window: one group of the planner's settings in a form, a
// True/False pair per boolean and a text field per integer or text. OK
// checks every field and, when all pass, stores them into the settings
// (in memory; writing the settings file is the Customize menu's business)
// and closes the window; Cancel closes it and stores nothing. One window
// is up at a time; it is built anew each time it opens.
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib_message.h"
#include "lib_text.h"
#include "pl_dialogs.h"
#include "pl_shell.h"

namespace {

// What a window type number stands for: the dialog's title and the name of the settings table
// whose entries the form lists. The group pointer is passed on to ParamWindowList and kept there,
// not copied, so it has to outlive the window; the string literals in params_section do.
struct ParamsSection {
    const char *title;
    const char *group;   // null: the window shows no setting
};

// A type without a case of its own still gets a window, not an error: its null group makes
// params_entries answer 0, so the form comes up with its buttons and no rows. Types 4 and 10 lead
// to the same group, so either window edits the same settings.
ParamsSection params_section(int type) {
    switch (type) {
    case 1:
        return {"General Parameters", "main"};
    case 2:
        return {"Statistics Parameters", nullptr};
    case 3:
        return {"Characterization Parameters", "workloadanalyzer"};
    case 4:
    case 10:
        return {"Model Parameters", "saturate"};
    default:
        return {"Default Header", nullptr};
    }
}

// The widgets of the window that is up, all null when there is none. This and params_list have to
// live and end together: the list's items hold widgets of this dialog, and the dialog's callbacks
// hold addresses of those items. ParamsCloseCb clears both for that reason.
ParamsWindowParts params_parts{};
std::unique_ptr<ParamWindowList> params_list;

constexpr Dimension kParamsLabelWidth = 160;
constexpr Dimension kParamsLabelHeight = 36;
constexpr short kParamsTextColumns = 10;

// The entries of the list's group (count 0 when it has none).
int params_entries(const ParamWindowList *list, LibResourceEntry **entries) {
    *entries = nullptr;
    return list && list->group ? LibGetResourceTable(list->group, entries) : 0;
}

// An item remembers its setting by index, not by pointer, and the entry is looked up afresh in the
// group's table at each use. An index outside the table, or a list without a group, gives null, so
// callers test the result before they use the entry.
LibResourceEntry *params_entry_of(const ParamWindowList *list, const ParamWindowItem &item) {
    LibResourceEntry *entries = nullptr;
    const int count = params_entries(list, &entries);
    return item.entry_index >= 0 && item.entry_index < count ? &entries[item.entry_index] : nullptr;
}

// Entries that fail this test get no row, and so are neither checked nor stored by OK. A list
// setting is shown and edited as plain text, like a text setting.
bool params_shown(const LibResourceEntry &e) {
    return !e.hidden && (e.kind == LIB_RES_BOOLEAN || e.kind == LIB_RES_INTEGER || e.kind == LIB_RES_TEXT ||
                         e.kind == LIB_RES_LIST);
}

// The pointers are nulled as well as the widgets destroyed, because params_manage and
// ParamsApplyCb take a non-null pointer for a live widget. Only a boolean uses the second one, for
// its False toggle; for other items it is null and skipped.
void params_destroy_item_widgets(ParamWindowItem &item) {
    for (Widget *w : {&item.first, &item.second}) {
        if (!*w) continue;
        // A scrolled text goes with its scrolled window.
        Widget parent = XtParent(*w);
        XtDestroyWidget(parent && XmIsScrolledWindow(parent) ? parent : *w);
        *w = nullptr;
    }
}

// The item's widget and its scrolled window, when it has one.
void params_manage(Widget w, bool manage) {
    if (!w) return;
    Widget parent = XtParent(w);
    if (manage) {
        MxManageChild(w);
        if (parent && XmIsScrolledWindow(parent)) MxManageChild(parent);
    } else {
        MxUnmanageWidget(w);
    }
}

// The whole number of a checked text: empty is 0, and a value beyond the
// integer range is held at its end.
int params_whole(const char *text) {
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    // Where long has 64 bits, "3000000000" is cut to 2147483647 here, where the cast alone would
    // give a different number. With a 32-bit long, strtol itself already stops at the ends of the
    // range.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

// A null widget reads as an empty text. XmTextGetString returns a copy that the caller must
// release with XtFree, which accepts null. The characters move to a buffer of their own because
// LibTrim edits them in place, and the added terminator keeps the buffer a valid string even when
// nothing was typed.
std::string params_field_text(Widget text) {
    char *raw = text ? XmTextGetString(text) : nullptr;
    std::vector<char> buffer;
    if (raw) buffer.assign(raw, raw + std::strlen(raw));
    buffer.push_back('\0');
    XtFree(raw);
    LibTrim(buffer.data());
    return buffer.data();
}

void params_window_closed(Widget w, XtPointer, XtPointer) { ParamsCloseCb(w, nullptr, nullptr); }

void params_build_dialog(Widget top, const char *title) {
    XmString title_string = XmStringCreateLocalized(const_cast<char *>(title));
    Widget dialog = XmCreateFormDialog(top, const_cast<char *>("Parameters"), nullptr, 0);
    // With XmNautoUnmanage left on, a Motif form dialog may unmanage itself when a button is
    // pressed, even for an OK whose check failed. Turned off, taking the window down is left to
    // ParamsCloseCb.
    XtVaSetValues(dialog, XmNdialogTitle, title_string, XmNautoUnmanage, False, nullptr);
    XmStringFree(title_string);
    // The window manager's close is Cancel: the window never stays hidden.
    Widget shell = XtParent(dialog);
    // XmDO_NOTHING keeps Motif from taking the dialog down itself when the window manager asks for
    // it, so the protocol callback added next is alone in handling the close.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XmAddWMProtocolCallback(shell, XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False),
                            params_window_closed, nullptr);

    // The form, the scrolled window and the list form are created unmanaged. BringUpParamsWindow
    // manages them from the inside out once the rows exist, so the layout is worked out with the
    // rows in place.
    Widget form = XtVaCreateWidget("form", xmFormWidgetClass, dialog, XmNtopAttachment, XmATTACH_FORM,
                                   XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                   XmNrightAttachment, XmATTACH_FORM, nullptr);
    // The bottom offset of 65 leaves room for what hangs below the list: 5 above the separator and
    // 60 for the row of buttons. Changing either of those heights means changing this offset too.
    Widget scrolled = XtVaCreateWidget(
        "Scrol", xmScrolledWindowWidgetClass, form, XmNwidth, 620, XmNheight, 300, XmNscrollingPolicy, XmAUTOMATIC,
        XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5,
        XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 5, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 65,
        nullptr);
    Widget list_form = XtVaCreateWidget("Paramlistform", xmFormWidgetClass, scrolled, nullptr);
    Widget separator = XtVaCreateManagedWidget(
        "Seperator", xmSeparatorWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, scrolled,
        XmNtopOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget(
        "cmdrc", xmRowColumnWidgetClass, form, XmNorientation, XmHORIZONTAL, XmNheight, 60, XmNspacing, 230,
        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator, XmNleftAttachment, XmATTACH_FORM, nullptr);
    const struct {
        const char *label;
        XtCallbackProc callback;
    } presses[] = {{"OK", ParamsAcceptCb}, {"Cancel", ParamsCloseCb}, {"Help", MxHelpWindowCb}};
    for (const auto &p : presses) {
        Widget b = XtVaCreateManagedWidget(p.label, xmPushButtonWidgetClass, buttons, nullptr);
        // Help gets the dialog as its client data. OK and Cancel get null, since their procedures
        // find the window and its items in params_parts and params_list.
        XtAddCallback(b, XmNactivateCallback, p.callback, p.callback == MxHelpWindowCb ? dialog : nullptr);
    }
    params_parts = ParamsWindowParts{dialog, scrolled, list_form, separator, buttons};
}

}  // namespace

// Returns a copy of the pointers. The copy goes stale when the window closes, so callers should
// ask again and not keep it.
ParamsWindowParts ParamsWindow() { return params_parts; }

// Null while no window is up. The list stays owned by params_list, so a caller must not delete it
// or hold the pointer past ParamsCloseCb.
ParamWindowList *ParamsWindowList() { return params_list.get(); }

// Finds the item with this order number or inserts an empty one at its sorted place. With items 0,
// 1 and 4 present, a request for 2 stops at 4 and inserts before it, and a second request for 2
// returns that same item. The sorting is what lets CreateParamItemWidget meet each label before
// its value.
ParamWindowItem *CreateParamsItem(ParamWindowList *list, int order) {
    if (!list) return nullptr;
    auto at = list->items.begin();
    while (at != list->items.end() && at->order < order) ++at;
    if (at != list->items.end() && at->order == order) return &*at;
    ParamWindowItem &item = *list->items.insert(at, ParamWindowItem{});
    item.order = order;
    return &item;
}

// Removes the items marked -1, widgets first, so that no widget is left without its item. The loop
// advances by itself only for items that stay; after an erase it goes on from the element that
// erase returns. Without a dialog nothing is removed.
void UpdateParamsList(ParamWindowList *list) {
    if (!list || !params_parts.dialog) return;
    for (auto at = list->items.begin(); at != list->items.end();) {
        if (at->mark != -1) {
            ++at;
            continue;
        }
        params_destroy_item_widgets(*at);
        at = list->items.erase(at);
    }
}

// Makes two items per shown setting, the label at an even order and the value right after it. Rows
// are counted by shown, not by i, so skipped entries leave no gap: if entry 1 is hidden, entry 2
// gets orders 2 and 3, while its entry_index remains 2 for the lookup in the table.
void CreateParamsList(const char *group, ParamWindowList *list) {
    if (!list) return;
    list->group = group;
    LibResourceEntry *entries = nullptr;
    const int count = params_entries(list, &entries);
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        if (!params_shown(entries[i])) continue;
        ParamWindowItem *label = CreateParamsItem(list, 2 * shown);
        label->kind = PARAM_LABEL;
        // A label's target is the table entry itself, while a value's target is the variable
        // behind the setting. The casts elsewhere depend on this: a boolean or integer target is
        // read as an int, a text or list target as a char pointer.
        label->target = &entries[i];
        label->mark = 1;
        label->entry_index = i;
        ParamWindowItem *value = CreateParamsItem(list, 2 * shown + 1);
        value->kind = entries[i].kind == LIB_RES_BOOLEAN ? PARAM_BOOLEAN : PARAM_TEXT;
        value->target = entries[i].variable;
        value->mark = 1;
        value->entry_index = i;
        ++shown;
    }
}

// Makes the widgets for the items marked 1, relying on their order: a label opens a new row, and
// the value item that follows is put into that row. A value with no label before it gets no
// widget. Labels, toggles and texts stay unmanaged until BringUpParamsWindow has filled them.
void CreateParamItemWidget(Widget list_form, ParamWindowList *list) {
    if (!list_form || !list) return;
    bool any_boolean = false;
    for (const ParamWindowItem &item : list->items) any_boolean = any_boolean || item.kind == PARAM_BOOLEAN;
    Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, list_form, XmNorientation, XmHORIZONTAL,
                                        XmNmarginWidth, 5, XmNmarginHeight, 5, XmNspacing, 5, nullptr);
    auto column = [rc](const char *name) {
        return XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, rc, XmNorientation, XmVERTICAL, XmNmarginWidth,
                                       5, XmNmarginHeight, 5, XmNborderWidth, 2, nullptr);
    };
    Widget booleans = column("rc1");
    // Without booleans the fields take the first column.
    Widget fields = any_boolean ? column("rc2") : booleans;
    Widget row = nullptr;
    for (ParamWindowItem &item : list->items) {
        if (item.mark != 1) continue;
        switch (item.kind) {
        case PARAM_LABEL: {
            const auto *entry = static_cast<const LibResourceEntry *>(item.target);
            const bool boolean = entry && entry->kind == LIB_RES_BOOLEAN;
            row = XtVaCreateManagedWidget(boolean ? "rc11" : "rc21", xmRowColumnWidgetClass,
                                          boolean ? booleans : fields, XmNorientation, XmHORIZONTAL, nullptr);
            // The size is fixed because SetWidgetValues puts the setting's key into the label
            // later. A label that followed the length of its text would push the value widgets out
            // of line from one row to the next.
            item.first = XtVaCreateWidget("labelname", xmLabelGadgetClass, row, XmNwidth, kParamsLabelWidth,
                                          XmNheight, kParamsLabelHeight, XmNalignment, XmALIGNMENT_BEGINNING,
                                          XmNrecomputeSize, False, nullptr);
            break;
        }
        case PARAM_BOOLEAN: {
            if (!row) break;
            // In a radio box, setting one toggle by hand clears the other, which is why
            // ParamsApplyCb needs to read only the True toggle.
            Widget radio = XmCreateRadioBox(row, const_cast<char *>("rbox"), nullptr, 0);
            XtVaSetValues(radio, XmNorientation, XmHORIZONTAL, nullptr);
            item.first = XtVaCreateWidget("True", xmToggleButtonWidgetClass, radio, nullptr);
            item.second = XtVaCreateWidget("False", xmToggleButtonWidgetClass, radio, nullptr);
            XtManageChild(radio);
            break;
        }
        case PARAM_TEXT: {
            if (!row) break;
            Arg args[4];
            Cardinal n = 0;
            XtSetArg(args[n], XmNcolumns, kParamsTextColumns); ++n;
            XtSetArg(args[n], XmNeditMode, XmSINGLE_LINE_EDIT); ++n;
            XtSetArg(args[n], XmNscrollHorizontal, False); ++n;
            XtSetArg(args[n], XmNscrollVertical, False); ++n;
            // This is the text itself, not the scrolled window that Motif creates around it as its
            // parent. Code that manages or destroys the item therefore has to look at XtParent as
            // well.
            item.first = XmCreateScrolledText(row, const_cast<char *>("textname"), args, n);
            break;
        }
        default:
            break;
        }
    }
}

// Puts the current settings into the widgets and only then adds the change callbacks.
// XmTextSetString calls the value-changed callbacks and the toggles are set without notification,
// so with this order filling the form does not count as an edit. Run it once per set of widgets,
// since a second run would add the callbacks again.
void SetWidgetValues(ParamWindowList *list) {
    if (!list) return;
    for (ParamWindowItem &item : list->items) {
        if (item.mark != 1 || !item.first) continue;
        switch (item.kind) {
        case PARAM_LABEL: {
            const auto *entry = static_cast<const LibResourceEntry *>(item.target);
            XmString s = XmStringCreateLocalized(const_cast<char *>(entry && entry->key ? entry->key : ""));
            XtVaSetValues(item.first, XmNlabelString, s, nullptr);
            XmStringFree(s);
            break;
        }
        case PARAM_BOOLEAN: {
            const int value = item.target ? *static_cast<const int *>(item.target) : 0;
            XmToggleButtonSetState(item.first, value ? True : False, False);
            XmToggleButtonSetState(item.second, value ? False : True, False);
            // The item's address is the client data, so the item must stay where it is for as long
            // as the widget can call back. Insertions and removals in the list have to be finished
            // before this point.
            XtAddCallback(item.first, XmNvalueChangedCallback, ParamValueChangeCb, &item);
            XtAddCallback(item.second, XmNvalueChangedCallback, ParamValueChangeCb, &item);
            break;
        }
        case PARAM_TEXT: {
            const LibResourceEntry *entry = params_entry_of(list, item);
            std::string shown;
            if (entry && entry->kind == LIB_RES_INTEGER && item.target) {
                shown = std::to_string(*static_cast<const int *>(item.target));
            } else if (item.target) {
                // The target of a text or list setting is the address of a char pointer, hence the
                // two steps. A null pointer there is shown as an empty field.
                const char *text = *static_cast<char *const *>(item.target);
                shown = text ? text : "";
            }
            XmTextSetString(item.first, const_cast<char *>(shown.c_str()));
            XtAddCallback(item.first, XmNvalueChangedCallback, ParamValueChangeCb, &item);
            break;
        }
        default:
            break;
        }
    }
}

// Fits the scrolled window to its list. A list 600 wide first gives a window of 605. If the
// vertical bar then leaves a clip of 580, the first round sets 605 + 600 - 580 = 625. The second
// round measures again and corrects what is still missing, and the loop ends early once the clip
// is as wide as the list.
void AdjustScrollWinSize(Widget scrolled_window) {
    if (!scrolled_window) return;
    Widget work = nullptr, clip = nullptr;
    XtVaGetValues(scrolled_window, XmNworkWindow, &work, XmNclipWindow, &clip, nullptr);
    if (!work) return;
    Dimension width = 0, height = 0, window_width = 0, clip_width = 0, clip_height = 0;
    XtVaGetValues(work, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaGetValues(scrolled_window, XmNwidth, &window_width, nullptr);
    if (clip) XtVaGetValues(clip, XmNwidth, &clip_width, XmNheight, &clip_height, nullptr);
    XtVaSetValues(scrolled_window, XmNwidth, static_cast<Dimension>(width + 5), nullptr);
    // A list taller than the window has the vertical bar beside it: the
    // window widens by what the bar takes, so the list keeps its whole
    // width all the same.
    if (!clip || height <= clip_height) return;
    for (int round = 0; round < 2; ++round) {
        XtVaGetValues(scrolled_window, XmNwidth, &window_width, nullptr);
        XtVaGetValues(clip, XmNwidth, &clip_width, nullptr);
        if (clip_width >= width) return;
        XtVaSetValues(scrolled_window, XmNwidth, static_cast<Dimension>(window_width + width - clip_width), nullptr);
    }
}

// Marks the setting as touched since the window came up. Typing a value and then restoring the old
// one still leaves the mark at 1; BringUpParamsWindow sets it back to 0 at the next opening.
void ParamValueChangeCb(Widget, XtPointer item, XtPointer) {
    const auto *it = static_cast<const ParamWindowItem *>(item);
    if (LibResourceEntry *entry = it ? params_entry_of(params_list.get(), *it) : nullptr) entry->spare = 1;
}

// Returns 1 when the values are stored and 0 when there is no list or a check failed.
// ParamsAcceptCb closes the window only on 1, so after a failure the user keeps what was typed.
// The first failing field ends the pass, so one message appears at a time.
int ParamsApplyCb(Widget, XtPointer, XtPointer) {
    ParamWindowList *list = params_list.get();
    if (!list) return 0;
    // Every field is checked before any is stored: one that fails leaves
    // all the settings as they were.
    struct Pending {
        const ParamWindowItem *item;
        const LibResourceEntry *entry;
        int number;
        std::string text;
    };
    std::vector<Pending> pending;
    for (const ParamWindowItem &item : list->items) {
        if (item.kind != PARAM_BOOLEAN && item.kind != PARAM_TEXT) continue;
        const LibResourceEntry *entry = params_entry_of(list, item);
        if (!entry || !item.first || !item.target) continue;
        if (item.kind == PARAM_BOOLEAN) {
            pending.push_back({&item, entry, XmToggleButtonGetState(item.first) ? 1 : 0, {}});
            continue;
        }
        std::string text = params_field_text(item.first);
        if (entry->kind == LIB_RES_INTEGER) {
            // StepSize is the one key checked by LibValidNumberGen; other integers go to
            // LibValidNumber. The check works on a writable copy, so whatever it does to the
            // characters, the text passed to params_whole is the one read from the field.
            const bool signed_number = std::strcmp(entry->key, "StepSize") == 0;
            std::vector<char> check(text.begin(), text.end());
            check.push_back('\0');
            if (!(signed_number ? LibValidNumberGen(check.data()) : LibValidNumber(check.data()))) {
                LibMessage("INVDINP", entry->key, signed_number ? "integer" : "positive integer");
                return 0;
            }
            pending.push_back({&item, entry, params_whole(text.c_str()), {}});
        } else {
            if (text.empty()) {
                LibMessage("INVDSTRING", entry->key);
                return 0;
            }
            pending.push_back({&item, entry, 0, std::move(text)});
        }
    }
    for (const Pending &p : pending) {
        // Texts and lists are stored by group and key through LibPutResource, because their
        // variable is only a pointer to characters this window does not manage. Booleans and
        // integers are plain ints and are written straight through the target.
        if (p.entry->kind == LIB_RES_TEXT || p.entry->kind == LIB_RES_LIST)
            LibPutResource(list->group, p.entry->key, p.text.c_str());
        else
            *static_cast<int *>(p.item->target) = p.number;
    }
    return 1;
}

void ParamsAcceptCb(Widget w, XtPointer client_data, XtPointer call_data) {
    if (ParamsApplyCb(w, client_data, call_data) == 1) ParamsCloseCb(w, client_data, call_data);
}

// Serves Cancel, the window manager's close and a successful OK. The statics are emptied first, so
// a repeated call finds no dialog and returns, and the next opening builds everything anew. Xt
// defers a destroy made inside a callback until the event has been dispatched, so the pressed
// button is not freed under its own callback.
void ParamsCloseCb(Widget, XtPointer, XtPointer) {
    Widget dialog = params_parts.dialog;
    params_parts = ParamsWindowParts{};
    params_list.reset();
    if (!dialog) return;
    MxUnmanageWidget(dialog);
    Widget shell = XtParent(dialog);
    // The shell is destroyed as it is: unrealizing it first would leave
    // Motif's drop-site records of its text fields behind.
    if (shell && XtIsShell(shell)) {
        XtDestroyWidget(shell);
    } else {
        XtDestroyWidget(dialog);
    }
}

// The steps build on each other: items first, then their widgets, then the values, and managing
// last. AdjustScrollWinSize follows because it reads the sizes that managing has produced. The
// answer is 1 on each path, so it does not tell whether a new window came up.
int BringUpParamsWindow(Widget w, int type) {
    // 1. One window at a time: the one up is raised, nothing else changes.
    if (params_parts.dialog && XtIsManaged(params_parts.dialog)) {
        Widget shell = XtParent(params_parts.dialog);
        if (shell && XtWindow(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
        LibMessage("WINDOW_IS_DISPLAYED", "Parameters");
        return 1;
    }
    Widget top = MxFindTopLevelWidget(w ? w : component[0].main_window);
    if (!top) return 1;
    // 2, 3.
    const ParamsSection section = params_section(type);
    MxStartWatchCursor(top);
    if (!params_parts.dialog) params_build_dialog(top, section.title);
    // 4, 5.
    if (!params_list) params_list = std::make_unique<ParamWindowList>();
    for (ParamWindowItem &item : params_list->items) item.mark = -1;
    UpdateParamsList(params_list.get());
    CreateParamsList(section.group, params_list.get());
    // 6.
    for (ParamWindowItem &item : params_list->items) {
        params_manage(item.first, false);
        params_manage(item.second, false);
    }
    CreateParamItemWidget(params_parts.list_form, params_list.get());
    SetWidgetValues(params_list.get());
    for (ParamWindowItem &item : params_list->items) {
        params_manage(item.first, true);
        params_manage(item.second, true);
        if (LibResourceEntry *entry = item.kind == PARAM_LABEL ? params_entry_of(params_list.get(), item) : nullptr)
            entry->spare = 0;
    }
    XtManageChild(params_parts.list_form);
    XtManageChild(params_parts.scrolled_window);
    XtManageChild(XtParent(params_parts.scrolled_window));
    XtManageChild(params_parts.dialog);
    AdjustScrollWinSize(params_parts.scrolled_window);
    MxStopWatchCursor(top);
    return 1;
}
