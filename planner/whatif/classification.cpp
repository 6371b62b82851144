// The Define Classification and Define Subclasses windows: the class and
// subclass definitions of the current scenario listed, added, renamed,
// deleted, reordered, filled with built-in sets, saved to and imported from
// a memory file. Once measured files are read the definitions are frozen.
#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "di_shared.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mx_lib.h"
#include "pl_dialogs.h"
#include "pl_view.h"
#include "pl_definitions.h"
#include "pl_whatif.h"
#include "wc_windows.h"

namespace {

// Selects which of the two windows, and which of the scenario's two definition chains, a helper
// works on. Nearly every helper below takes one, so the class and subclass paths share their code
// and branch on it where they differ.
enum class Defs { Classes, Subclasses };

// The three pointers stay null until cls_build fills them. Closing a window merely unmanages its
// dialog, so afterwards they keep naming the same widgets and the next opening reuses them.
struct ClassWindowWidgets {
    Widget dialog = nullptr;
    Widget menu = nullptr;
    Widget box = nullptr;
};
ClassWindowWidgets class_widgets, sub_class_widgets;

// The memory-file records (save, import) and their one selector.
MxFileSelectData cls_save_data{}, cls_import_data{};
// Set to 1 for a save and 0 for an import when the file dialog is opened. Both records point at
// it, and classMemoryFileCb reads it back through the record to choose the action.
int cls_memory_selector = 0;

// One paired list box serves both kinds of reordering, so cls_open_reorder closes the previous
// dialog before it fills this again.
MxPairedListBox wc_reorder_select{};
Widget cls_reorder_dialog = nullptr;

ClassWindowWidgets &cls_window(Defs d) { return d == Defs::Classes ? class_widgets : sub_class_widgets; }
// The inverse of cls_client. An action code travels in the callback's pointer argument as a plain
// number, by way of intptr_t so that the integer and pointer sizes agree. It must not be
// dereferenced.
int cls_code_of(XtPointer client_data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(client_data)); }
XtPointer cls_client(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }

// Asks the host count afresh at each call, because measured files can be read while the windows
// are open.
bool cls_frozen() { return nhosts > 0; }

// Blank-only text gives an empty string. The second search cannot fail, since a non-blank
// character is known to exist by then: for " ab " the first is at 1, the last at 2, and the length
// is 2 - 1 + 1 = 2.
std::string cls_trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Null until the window is built. The callers test for that, which lets them run before the window
// exists.
Widget cls_list(Defs d) {
    Widget box = cls_window(d).box;
    return box ? XmSelectionBoxGetChild(box, XmDIALOG_LIST) : nullptr;
}
Widget cls_field(Defs d) {
    Widget box = cls_window(d).box;
    return box ? XmSelectionBoxGetChild(box, XmDIALOG_TEXT) : nullptr;
}

std::string cls_field_text(Defs d) {
    Widget field = cls_field(d);
    if (!field) return {};
    char *text = XmTextFieldGetString(field);
    std::string out = text ? text : "";
    // The text field hands out a copy that the caller owns. XtFree accepts null, so no test is
    // needed here.
    XtFree(text);
    return cls_trim(out);
}
void cls_set_field(Defs d, const std::string &text) {
    if (Widget field = cls_field(d)) XmTextFieldSetString(field, const_cast<char *>(text.c_str()));
}

XmString cls_string(const std::string &text) { return XmStringCreateLocalized(const_cast<char *>(text.c_str())); }

// Looks in the displayed list, not in the definition records. The name is turned into a compound
// string the same way as the entries were, so that the two compare equal. An empty name counts as
// absent.
bool cls_list_has(Defs d, const std::string &name) {
    Widget list = cls_list(d);
    if (!list || name.empty()) return false;
    XmString item = cls_string(name);
    const bool found = XmListItemExists(list, item);
    XmStringFree(item);
    return found;
}

// The list position (from 1) of the selected entry, 0 when none is.
int cls_selected_pos(Defs d) {
    Widget list = cls_list(d);
    int *positions = nullptr, count = 0;
    if (!list || !XmListGetSelectedPos(list, &positions, &count) || count < 1) return 0;
    const int pos = positions[0];
    // Motif allocates the position array when it reports a selection, and the caller has to free
    // it. The first position is copied out before that.
    XtFree(reinterpret_cast<char *>(positions));
    return pos;
}
// Motif positions start at 1 and the vector at 0, so position 3 reads items[2]. Position 0,
// meaning no selection, and positions past the end give an empty string.
std::string cls_item_at(Defs d, int pos) {
    const std::vector<std::string> items = MxListItemTexts(cls_list(d));
    return pos >= 1 && pos <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(pos - 1)] : std::string();
}

// The head of the chain, or null when there is no current scenario. cls_refill then simply leaves
// the list empty.
LibStorageRecord *cls_defs(Defs d) {
    if (!cur_list) return nullptr;
    return d == Defs::Classes ? static_cast<LibStorageRecord *>(cur_list->class_defs)
                              : static_cast<LibStorageRecord *>(cur_list->subclass_defs);
}

// Rebuilds the displayed list from the records, in chain order. Deleting the items also drops the
// selection, so a caller that needs the selected position must take it first. Records without a
// name are passed over.
void cls_refill(Defs d) {
    Widget list = cls_list(d);
    if (!list) return;
    XmListDeleteAllItems(list);
    for (const LibStorageRecord *r = cls_defs(d); r; r = r->next) {
        if (!r->name || !*r->name) continue;
        XmString item = XmStringCreateLocalized(r->name);
        // Position 0 appends at the end, which keeps the list in the order of the chain.
        XmListAddItemUnselected(list, item, 0);
        XmStringFree(item);
    }
}

// The definitions renumbered 1 to n, with their counters.
void cls_renumber(Defs d) {
    if (!cur_list) return;
    if (d == Defs::Classes) {
        nclass = LibRenumber(cur_list->class_defs);
        cur_list->class_count = nclass;
    } else {
        nworkload = LibRenumber(cur_list->subclass_defs);
        cur_list->subclass_count = nworkload;
    }
}

// The shared name prompt: answers the trimmed name, empty after Cancel.
struct ClsPrompt {
    int answered = 0;
    std::string name;
};
void cls_prompt_ok(Widget, XtPointer client_data, XtPointer) {
    auto *prompt = static_cast<ClsPrompt *>(client_data);
    prompt->name = diPromptAnswer();
    prompt->answered = 1;
}
void cls_prompt_done(Widget, XtPointer client_data, XtPointer) { static_cast<ClsPrompt *>(client_data)->answered = 1; }

std::string cls_ask_name(Defs d) {
    // Static because the prompt dialog outlives this call and its callbacks keep this address. It
    // is cleared at each use, so that an earlier answer neither ends the new wait at once nor
    // comes back as the name after Cancel.
    static ClsPrompt prompt;
    prompt = ClsPrompt{};
    Widget dialog = MxCreatePromptDialog(cls_window(d).dialog,
                                         d == Defs::Classes ? "Enter Class Name: " : "Enter Subclass Name: ",
                                         &prompt, cls_prompt_ok, cls_prompt_done, MxHelpWindowCb);
    if (!dialog) return {};
    // A prompt that goes away unanswered ends the wait too (the prompt is
    // kept and reused: its callbacks are added once, and again for a new
    // prompt, whose address may be a gone one's).
    static Widget watched = nullptr;
    // Without this test each use of the kept dialog would add the destroy callbacks once more.
    if (watched != dialog) {
        XtAddCallback(dialog, XmNdestroyCallback, cls_prompt_done, &prompt);
        XtAddCallback(
            dialog, XmNdestroyCallback, [](Widget gone, XtPointer, XtPointer) {
                // The pointer is cleared only if it still names the widget being destroyed. A new
                // prompt that happens to get the same address is then seen as new and receives its
                // own callbacks.
                if (watched == gone) watched = nullptr;
            },
            nullptr);
        watched = dialog;
    }
    diWaitForAnswer(&prompt.answered);
    return cls_trim(prompt.name);
}

// The name codes 2, 4, 16 and 17 work on; false (after its message) when
// there is none to work on.
bool cls_resolve_name(Defs d, std::string &name) {
    name = cls_field_text(d);
    // Once frozen, only a name already in the list may pass, which still lets an existing
    // definition be opened. An empty field is refused here too, even with an entry selected,
    // because cls_list_has answers false for it.
    if (cls_frozen() && !cls_list_has(d, name)) {
        LibMessage("NO_DEFINITIONS_CHANGE");
        return false;
    }
    if (name.empty()) {
        if (const int pos = cls_selected_pos(d)) {
            name = cls_item_at(d, pos);
            cls_set_field(d, name);
        }
    }
    if (name.empty()) {
        name = cls_ask_name(d);
        if (name.empty()) {
            LibMessage("ENTER_NAME");
            return false;
        }
    }
    return true;
}

Widget cls_top(Widget w) { return MxFindTopLevelWidget(w ? w : cls_window(Defs::Classes).dialog); }

// New and Define: the definition is added unless it exists; Define then
// opens its form.
void cls_new_or_define(Defs d, Widget w, int code) {
    std::string name;
    // The menu's New for classes is refused outright when frozen, even for an existing name. The
    // other codes leave the decision to cls_resolve_name.
    if (d == Defs::Classes && code == 2 && cls_frozen()) {
        LibMessage("NO_DEFINITIONS_CHANGE");
        return;
    }
    if (!cls_resolve_name(d, name)) return;
    Widget top = cls_top(w);
    MxStartWatchCursor(top);
    const int kind = d == Defs::Classes ? CLASSDEF_RECORD : SUBCLASSDEF_RECORD;
    // The lookup goes to the records rather than the displayed list, so a name that already has a
    // definition is not added twice.
    if (!LibFindRecord(cls_defs(d), LIB_FIND_NAME, name.c_str())) {
        int created = 0;
        LibStorageRecord *record = LibAdd(&cur_list, nullptr, nullptr, nullptr, kind, name.c_str(), 0, 0, &created);
        // The starting values go in only when LibAdd reports a new record, and only for classes:
        // the cast to CsClassDef would be wrong for a subclass record.
        if (created && record && d == Defs::Classes) {
            auto *def = static_cast<CsClassDef *>(record);
            def->class_type = 7;
            def->model_type = 16;
        }
        if (Widget list = cls_list(d)) {
            XmString item = cls_string(name);
            XmListAddItemUnselected(list, item, 0);
            XmStringFree(item);
        }
        cls_renumber(d);
    } else if (code == 16) {
        LibMessage("NAME_DEV_EXISTS", d == Defs::Classes ? "Class" : "SubClass", name.c_str());
    }
    if (code == 4) {
        if (d == Defs::Classes)
            MtfDefClsCreate("defineClass", cls_field(d));
        else
            MtfSubClsCreate("defineSubClass", cls_field(d));
    }
    MxStopWatchCursor(top);
}

// The deleted name's entry leaves the list; the entry above it, when there
// is one, becomes the selection.
void classListRemoveName(Defs d, const std::string &name) {
    // The field is emptied first, so it stays empty when the first entry is removed or the name is
    // not in the list.
    cls_set_field(d, "");
    Widget list = cls_list(d);
    if (!list) return;
    XmString item = cls_string(name);
    const int pos = XmListItemPos(list, item);
    XmStringFree(item);
    if (pos < 1) return;
    XmListDeletePos(list, pos);
    // Positions below the removed one do not shift, so pos - 1 still names the entry above:
    // removing entry 3 selects entry 2. The field is then set to that entry's name.
    if (pos > 1) {
        XmListSelectPos(list, pos - 1, True);
        cls_set_field(d, cls_item_at(d, pos - 1));
    }
}

// Works on the name in the text field and asks for one when that is empty. Unlike New, Define and
// Rename it does not fall back on the selected list entry.
void cls_delete(Defs d, Widget w) {
    if (cls_frozen()) {
        LibMessage("NO_DEFINITIONS_CHANGE");
        return;
    }
    std::string name = cls_field_text(d);
    if (name.empty()) {
        name = cls_ask_name(d);
        if (name.empty()) {
            LibMessage("ENTER_NAME");
            return;
        }
    }
    // Shows the trimmed or prompted name in the field before the lookup, so a "cannot find"
    // message matches what the window displays.
    cls_set_field(d, name);
    Widget top = d == Defs::Classes ? cls_top(w) : nullptr;
    MxStartWatchCursor(top);
    if (!LibFindRecord(cls_defs(d), LIB_FIND_NAME, name.c_str())) {
        LibMessage(d == Defs::Classes ? "CANT_FIND_CLS_DEF" : "CANT_FIND_SUBCLS", name.c_str());
    } else {
        if (d == Defs::Classes) ResetDefClsValues(nullptr);
        if (cls_list_has(d, name)) {
            // The two kinds copy their counter in opposite directions. For classes the scenario's
            // class_count is the source and nclass follows; for subclasses nworkload is the source
            // and subclass_count follows.
            if (d == Defs::Classes) {
                LibDeleteClass(cur_list, name.c_str());
                nclass = cur_list->class_count;
            } else {
                LibDeleteSubClass(cur_list, name.c_str());
                cur_list->subclass_count = nworkload;
            }
        }
        classListRemoveName(d, name);
    }
    MxStopWatchCursor(top);
}

// The new name comes from the text field and the old one from the selected list entry, so the user
// selects an entry, edits the field and then renames. With nothing selected, nothing is changed.
void cls_rename(Defs d, Widget w) {
    Widget top = cls_top(w);
    if (d == Defs::Classes) MxStartWatchCursor(top);
    std::string name;
    const bool named = cls_resolve_name(d, name);
    if (d == Defs::Subclasses) MxStartWatchCursor(top);
    // The position is read after the name is resolved, because the prompt may run in between. An
    // unresolved name gives 0 and skips the change, yet control still reaches the end, where the
    // watch cursor started above is stopped.
    const int pos = named ? cls_selected_pos(d) : 0;
    if (pos > 0) {
        const std::string old = cls_item_at(d, pos);
        // Three cases leave the record alone: the name is unchanged, another entry already bears
        // it, or it is too long. The size test is strict because the copy below also writes the
        // terminating zero: with room for n bytes, the longest name is n - 1 characters.
        if (old != name && !cls_list_has(d, name) && name.size() < static_cast<std::size_t>(CS_LIST_NAME_ROOM)) {
            // The definition's name is shared by the class records that
            // stand for it (the TOTAL_NODE's among them): it changes in place.
            if (LibStorageRecord *def = LibFindRecord(cls_defs(d), LIB_FIND_NAME, old.c_str())) {
                std::memcpy(def->name, name.c_str(), name.size() + 1);
                XmString item = cls_string(name);
                XmListReplaceItemsPos(cls_list(d), &item, 1, pos);
                XmStringFree(item);
            }
        }
        XmListSelectPos(cls_list(d), pos, True);
        cls_set_field(d, name);
    }
    MxStopWatchCursor(top);
}

// The os_code matters for classes only: the callback passes 3 for Use Defaults and Add UNIX
// Defaults, and 1 for Add OpenVMS Defaults. The subclass loader takes no such code.
void cls_defaults(Defs d, Widget w, int os_code) {
    if (cls_frozen()) {
        LibMessage("NO_DEFINITIONS_CHANGE");
        return;
    }
    Widget top = cls_top(w);
    MxStartWatchCursor(top);
    if (Widget list = cls_list(d)) XmListDeleteAllItems(list);
    if (d == Defs::Classes)
        loadClassFromFile(cur_list, os_code);
    else
        loadSubclsFromFile(cur_list);
    // The loaders work on the records, so the numbers and counters are brought up to date before
    // the displayed list is rebuilt from them.
    cls_renumber(d);
    cls_refill(d);
    MxStopWatchCursor(top);
}

// Destroys the parent shell, which takes the form with it, and clears the pointer so that a second
// call does nothing. That allows cls_open_reorder to call it with no dialog open.
void cls_reorder_done(Widget, XtPointer, XtPointer) {
    if (cls_reorder_dialog) XtDestroyWidget(XtParent(cls_reorder_dialog));
    cls_reorder_dialog = nullptr;
}

void cls_open_reorder(Defs d) {
    LibMessage("REORDER_LIST", d == Defs::Classes ? "classes" : "subclasses");
    cls_reorder_done(nullptr, nullptr, nullptr);
    Widget form = MxPairedListBoxCreate(cls_window(d).dialog, &wc_reorder_select, "Reorder List",
                                        d == Defs::Classes ? "Reorder Classes" : "Reorder Subclasses", "Selected",
                                        "Unselected", 0, 1, 1);
    MxPairedListBoxWidgets *parts = wc_reorder_select.Widgets();
    if (!form || !parts) return;
    cls_reorder_dialog = form;
    XtVaSetValues(parts->left_list, XmNvisibleItemCount, 16, nullptr);
    XtVaSetValues(parts->right_list, XmNvisibleItemCount, 16, nullptr);
    // All definitions start in the right-hand list, the unselected side. The user moves them to
    // the left in the wanted order; pressing OK without moving any keeps the present order.
    for (const LibStorageRecord *r = cls_defs(d); r; r = r->next) {
        if (!r->name) continue;
        XmString item = XmStringCreateLocalized(r->name);
        XmListAddItemUnselected(parts->right_list, item, 0);
        XmStringFree(item);
    }
    const XtCallbackProc callback = d == Defs::Classes ? classReorderCb : subclassReorderCb;
    // Code 12 applies the new order and 14 just closes. These codes belong to the reorder
    // callbacks: in ClassActivateCb the number 14 means something else.
    XtAddCallback(parts->ok, XmNactivateCallback, callback, cls_client(12));
    XtAddCallback(parts->close, XmNactivateCallback, callback, cls_client(14));
    XtManageChild(form);
}

// The Reorder List dialog's OK: the selected definitions first, in the
// order chosen, then the others in their order.
template <typename Def>
void cls_reorder(Def **head, int kind) {
    // Builds a second chain by moving records one at a time, so no definition is copied. With A,
    // B, C, D in the chain and D, B chosen, the result is D, B, A, C.
    MxPairedListBoxWidgets *parts = wc_reorder_select.Widgets();
    if (!parts || !head) return;
    LibStorageRecord *ordered = nullptr;
    for (const std::string &item : MxListItemTexts(parts->left_list)) {
        const std::string name = cls_trim(item);
        LibStorageRecord *def = LibFindRecord(*head, LIB_FIND_NAME, name.c_str());
        // A name with no record left in the old chain is skipped. This also covers a name listed
        // twice, since its record has moved to the new chain after the first.
        if (!def) continue;
        LibDeleteItem(CsHead(head), def, kind, 0);
        LibInsertItem(&ordered, nullptr, def);
    }
    // Takes the head until the chain is empty. The loop ends because each removal advances the
    // head; the record itself must survive the removal, as it is inserted in the new chain right
    // after.
    while (LibStorageRecord *def = *head) {
        LibDeleteItem(CsHead(head), def, kind, 0);
        LibInsertItem(&ordered, nullptr, def);
    }
    *head = static_cast<Def *>(ordered);
}

// The definitions are put in order and renumbered first, because the chains hanging off the nodes
// are then sorted to follow them. The displayed list is rebuilt last, from the new order.
void cls_apply_reorder(Defs d) {
    if (!cur_list) return;
    if (d == Defs::Classes) {
        cls_reorder(&cur_list->class_defs, CLASSDEF_RECORD);
        cls_renumber(d);
        const LibStorageRecord *order = cur_list->class_defs;
        if (CsNode *total = cur_list->total_node_record) LibReorderGenericList(order, CsHead(&total->classes));
        for (CsNode *node = cur_list->nodes; node; node = node->Next())
            LibReorderGenericList(order, CsHead(&node->classes));
    } else {
        cls_reorder(&cur_list->subclass_defs, SUBCLASSDEF_RECORD);
        cls_renumber(d);
        // Every class record of every node keeps its subclasses in the
        // definitions' order, found by name.
        const LibStorageRecord *order = cur_list->subclass_defs;
        // Subclasses hang one level deeper than classes, so each node's class records are walked,
        // and then its total_class, which is held apart from that chain.
        auto follow = [order](CsNode *node) {
            for (CsClass *cls = node->classes; cls; cls = cls->Next())
                LibReorderGenericList(order, CsHead(&cls->subclasses));
            if (node->total_class) LibReorderGenericList(order, CsHead(&node->total_class->subclasses));
        };
        if (cur_list->total_node_record) follow(cur_list->total_node_record);
        for (CsNode *node = cur_list->nodes; node; node = node->Next()) follow(node);
    }
    cls_refill(d);
}

// Selector 1 opens the save record, any other value the import record. Each record is set up on
// first use and kept while it holds a selection, so a later opening starts from the file chosen
// before.
void cls_open_memory_file(Widget w, int selector) {
    MxFileSelectData &record = selector == 1 ? cls_save_data : cls_import_data;
    if (!record.selection || !*record.selection) {
        MxFileSelectDataFree(&record);
        for (char **buffer : {&record.directory, &record.selection, &record.pattern}) {
            *buffer = static_cast<char *>(LibValloc(1024));
        }
        std::strcpy(record.pattern, "*.memory");
        record.title = MxSelectFileTitle(w);
        record.function = classMemoryFileCb;
    }
    record.selector = &cls_memory_selector;
    cls_memory_selector = selector;
    MxSelectFile(class_widgets.dialog ? class_widgets.dialog : w, &record);
}

// Run when the class window is built and when it is closed. The next use then finds no selection
// and sets its record up again.
void cls_free_memory_records() {
    MxFileSelectDataFree(&cls_save_data);
    MxFileSelectDataFree(&cls_import_data);
}

// Imports the definitions of a memory file: the current ones are put
// aside, and come back when the file cannot be read.
int cls_import(const std::string &path) {
    if (!cur_list) return 0;
    LibMessage("READING_MEM", path.c_str());
    CsClassDef *old_classes = cur_list->class_defs;
    CsSubclassDef *old_subclasses = cur_list->subclass_defs;
    // These globals are saved with the chains because they belong to the old definitions, and a
    // failed read has to put them back along with the records.
    CsClassDef *old_meas = measclass, *old_map = mapclass;
    const int old_nclass = nclass, old_nworkload = nworkload, old_count = cur_list->class_count;
    cur_list->class_defs = nullptr;
    cur_list->subclass_defs = nullptr;
    nclass = nworkload = cur_list->class_count = 0;
    std::string name = path;
    if (CsRestoreMemoryFile(name, 0) == 1) {
        // The old definitions and the TOTAL_NODE's class records that
        // shared their names go.
        if (CsNode *total = cur_list->total_node_record) LibFreeStorage(CsHead(&total->classes), CLASS_RECORD);
        LibFreeStorage(CsHead(&old_classes), CLASSDEF_RECORD);
        LibFreeStorage(CsHead(&old_subclasses), SUBCLASSDEF_RECORD);
        cur_list->class_count = LibCount(cur_list->class_defs);
        cls_refill(Defs::Classes);
        cls_refill(Defs::Subclasses);
        return 1;
    }
    // A failed read may have left some definitions behind. They are freed before the old heads are
    // put back, as they would be lost once the heads are overwritten. The displayed lists were not
    // touched and still match the old chains.
    LibFreeStorage(CsHead(&cur_list->class_defs), CLASSDEF_RECORD);
    LibFreeStorage(CsHead(&cur_list->subclass_defs), SUBCLASSDEF_RECORD);
    cur_list->class_defs = old_classes;
    cur_list->subclass_defs = old_subclasses;
    nclass = old_nclass;
    nworkload = old_nworkload;
    cur_list->class_count = old_count;
    measclass = old_meas;
    mapclass = old_map;
    LibMessage("NOREAD", path.c_str());
    return 0;
}

// One of the two windows: form dialog, menu bar, selection box, buttons.
void cls_build(Defs d, Widget parent, Position x, Position y) {
    const bool classes = d == Defs::Classes;
    ClassWindowWidgets &win = cls_window(d);
    const char *name = classes ? "Define Classification" : "Define Subclasses";
    const Dimension height =
        MxGetPixelWidth("-*-helvetica-bold-r-*-*-*-100-*-*-*-*-iso8859-1", XtDisplay(parent)) == 10 ? 500 : 550;
    XmString title = XmStringCreateLocalized(const_cast<char *>(name));
    win.dialog = XmCreateFormDialog(parent, const_cast<char *>(name), nullptr, 0);
    // With autoUnmanage left on, Motif would take the dialog down at a button press. With
    // defaultPosition left on, it would centre the dialog and ignore x and y.
    XtVaSetValues(win.dialog, XmNautoUnmanage, False, XmNdialogTitle, title, XmNwidth, classes ? 510 : 470,
                  XmNheight, height, XmNdefaultPosition, False, XmNx, x, XmNy, y, nullptr);
    XmStringFree(title);
    const XtCallbackProc act = classes ? ClassActivateCb : SubClassActivateCb;
    if (classes) {
        static const WcMenuItem file_items[] = {
            {"Import Class Definitions...", 'I', nullptr, ClassActivateCb, cls_client(11)},
            {"Save Class Definitions...", 'S', nullptr, ClassActivateCb, cls_client(10)},
            {"Close", 'C', nullptr, ClassActivateCb, cls_client(1)}};
        static const WcMenuItem edit_items[] = {{"New", 'N', nullptr, ClassActivateCb, cls_client(2)},
                                                {"Delete...", 'D', nullptr, ClassActivateCb, cls_client(3)},
                                                {"Define...", 'f', nullptr, ClassActivateCb, cls_client(4)},
                                                {"Rename", 'R', nullptr, ClassActivateCb, cls_client(17)}};
        static const WcMenuItem control_items[] = {
            {"Use Defaults", 'U', nullptr, ClassActivateCb, cls_client(5)},
            {"Subclass...", 'S', nullptr, ClassActivateCb, cls_client(15)},
            {"Reorder List...", 'R', nullptr, ClassActivateCb, cls_client(9)},
            {"Add UNIX Defaults", 'U', nullptr, ClassActivateCb, cls_client(13)},
            {"Add OpenVMS Defaults", 'O', nullptr, ClassActivateCb, cls_client(14)}};
        const WcMenu menus[] = {{"File", 'F', file_items},
                                {"Edit", 'E', edit_items},
                                {"Control", 'C', control_items},
                                {"Help", 'H', WcHelpItems("CWHVOO")}};
        win.menu = WcMenuBar(win.dialog, "menu", menus, true);
    } else {
        static const WcMenuItem file_items[] = {{"Close", 'C', nullptr, SubClassActivateCb, cls_client(1)}};
        static const WcMenuItem edit_items[] = {{"Rename", 'R', nullptr, SubClassActivateCb, cls_client(17)}};
        static const WcMenuItem control_items[] = {
            {"Use Defaults", 'U', nullptr, SubClassActivateCb, cls_client(5)},
            {"Reorder List...", 'R', nullptr, SubClassActivateCb, cls_client(9)}};
        const WcMenu menus[] = {{"File", 'F', file_items},
                                {"Edit", 'e', edit_items},
                                {"Control", 'C', control_items},
                                {"Help", 'h', WcHelpItems("CWHVOO")}};
        win.menu = WcMenuBar(win.dialog, "menu", menus, true);
    }

    Widget btns = XtVaCreateManagedWidget("btns", xmRowColumnWidgetClass, win.dialog, XmNorientation, XmHORIZONTAL,
                                          XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, XmNleftAttachment,
                                          XmATTACH_FORM, XmNleftOffset, 10, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, btns, XmNwidth, 120, XmNrecomputeSize,
                                           False, nullptr);
    XtAddCallback(close, XmNactivateCallback, act, cls_client(1));
    Widget sep = XtVaCreateManagedWidget("defcls_sep", xmSeparatorWidgetClass, win.dialog, XmNbottomAttachment,
                                         XmATTACH_WIDGET, XmNbottomWidget, btns, XmNbottomOffset, 5,
                                         XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget btnrc = XtVaCreateManagedWidget("btnrc", xmRowColumnWidgetClass, win.dialog, XmNorientation,
                                           XmHORIZONTAL, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, sep,
                                           XmNbottomOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5,
                                           nullptr);
    // New carries code 16 here, while the class window's Edit menu uses 2, so the button reports
    // an existing name and the menu item does not.
    static const std::pair<const char *, int> buttons[] = {
        {"New", 16}, {"Modify...", 4}, {"Delete", 3}, {"Rename", 17}, {"Reorder...", 9}};
    for (const auto &[label, code] : buttons) {
        // Narrow enough that the five fit the window's width.
        Widget b = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, btnrc, XmNwidth, classes ? 95 : 86,
                                           XmNrecomputeSize, False, nullptr);
        XtAddCallback(b, XmNactivateCallback, act, cls_client(code));
    }

    XmString labels[4] = {cls_string(classes ? "Class List" : "Subclass List"),
                          cls_string(classes ? "Current Class" : "Current Subclass"), cls_string("Define..."),
                          cls_string("Close")};
    Arg args[4];
    Cardinal n = 0;
    XtSetArg(args[n], XmNlistLabelString, labels[0]); ++n;
    XtSetArg(args[n], XmNselectionLabelString, labels[1]); ++n;
    XtSetArg(args[n], XmNokLabelString, labels[2]); ++n;
    XtSetArg(args[n], XmNcancelLabelString, labels[3]); ++n;
    win.box = XmCreateSelectionBox(win.dialog, const_cast<char *>("listbox"), args, n);
    // The box keeps its own copies of the labels, so these are freed once it has been created.
    for (XmString s : labels) XmStringFree(s);
    XtVaSetValues(win.box, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, win.menu, XmNleftAttachment,
                  XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, btnrc, XmNbottomOffset, 5, nullptr);
    // The button rows above take the place of the box's built-in buttons. Its OK callback is still
    // used, as the list's double click arrives through it.
    for (unsigned char child : {XmDIALOG_OK_BUTTON, XmDIALOG_CANCEL_BUTTON, XmDIALOG_HELP_BUTTON, XmDIALOG_APPLY_BUTTON})
        MxUnmanageWidget(XmSelectionBoxGetChild(win.box, child));
    // A double click in the list (the box's default action) defines.
    XtAddCallback(win.box, XmNokCallback, act, cls_client(4));
    // The tag tells keyProcessClassCb which window the key came from. The handler sits on the
    // list, so Delete pressed in the text field does not reach it.
    XtAddEventHandler(cls_list(d), KeyPressMask | KeyReleaseMask, False, keyProcessClassCb,
                      const_cast<char *>(classes ? "CLS" : "SUB"));
    XtManageChild(win.box);
    cls_refill(d);
}

}  // namespace

// Builds the window on the first call only. Later calls refill the list from the current scenario,
// which may have changed meanwhile, and ignore the parent. The first component's shell is
// preferred as parent when there is one.
Widget CreateClassificationWindow(Widget parent) {
    if (!class_widgets.dialog) {
        cls_free_memory_records();
        if (component[0].shell)
            cls_build(Defs::Classes, component[0].shell, 10, 10);
        else
            cls_build(Defs::Classes, parent, 50, 20);
        WcSetIcon(class_widgets.dialog);
    } else {
        cls_refill(Defs::Classes);
    }
    if (!XtIsManaged(class_widgets.dialog)) XtManageChild(class_widgets.dialog);
    MxRaiseWin(class_widgets.dialog);
    return class_widgets.dialog;
}

Widget CreateSubclassWindow(Widget parent) {
    if (!sub_class_widgets.dialog) {
        cls_build(Defs::Subclasses, parent ? parent : class_widgets.dialog, 150, 150);
    } else {
        cls_refill(Defs::Subclasses);
    }
    if (!XtIsManaged(sub_class_widgets.dialog)) XtManageChild(sub_class_widgets.dialog);
    MxRaiseWin(sub_class_widgets.dialog);
    return sub_class_widgets.dialog;
}

// Menu items, buttons, the list's double click and the Delete key all arrive here with their code
// in client_data. Codes without a case are ignored.
void ClassActivateCb(Widget w, XtPointer client_data, XtPointer) {
    const int code = cls_code_of(client_data);
    switch (code) {
    case 1:
        cls_free_memory_records();
        VwCreateWorkloadOptionMenu(w);
        MxUnmanageWidget(class_widgets.dialog);
        break;
    case 2:
    case 4:
    case 16: cls_new_or_define(Defs::Classes, w, code); break;
    case 3: cls_delete(Defs::Classes, w); break;
    case 17: cls_rename(Defs::Classes, w); break;
    case 5:
    case 13: cls_defaults(Defs::Classes, w, 3); break;
    case 14: cls_defaults(Defs::Classes, w, 1); break;
    case 9:
        // The freeze is tested here because cls_open_reorder does not test it itself.
        if (cls_frozen()) {
            LibMessage("NO_DEFINITIONS_CHANGE");
            break;
        }
        cls_open_reorder(Defs::Classes);
        break;
    case 10: cls_open_memory_file(w, 1); break;
    case 11:
        if (cls_frozen()) {
            LibMessage("NO_DEFINITIONS_CHANGE");
            break;
        }
        cls_open_memory_file(w, 0);
        break;
    case 15: {
        Widget top = cls_top(w);
        MxStartWatchCursor(top);
        CreateSubclassWindow(class_widgets.dialog);
        MxStopWatchCursor(top);
        break;
    }
    default: break;
    }
}

void SubClassActivateCb(Widget w, XtPointer client_data, XtPointer) {
    const int code = cls_code_of(client_data);
    switch (code) {
    case 1: MxUnmanageWidget(sub_class_widgets.dialog); break;
    case 4:
    case 16: cls_new_or_define(Defs::Subclasses, w, code); break;
    case 3: cls_delete(Defs::Subclasses, w); break;
    case 5: cls_defaults(Defs::Subclasses, w, 0); break;
    case 9: cls_open_reorder(Defs::Subclasses); break;
    case 17: cls_rename(Defs::Subclasses, w); break;
    default: break;
    }
}

// Acts on the release alone, so one press and release of Delete runs one deletion. Index 0 reads
// the key's unshifted symbol, whatever modifiers are held. A tag other than "CLS", or none, goes
// to the subclass window.
void keyProcessClassCb(Widget w, XtPointer tag, XEvent *event, Boolean *) {
    if (!event || event->type != KeyRelease) return;
    const KeySym key = XLookupKeysym(&event->xkey, 0);
    if (key != XK_Delete && key != XK_KP_Delete) return;
    const char *text = static_cast<const char *>(tag);
    if (text && std::strncmp(text, "CLS", 3) == 0)
        ClassActivateCb(w, cls_client(3), nullptr);
    else
        SubClassActivateCb(w, cls_client(3), nullptr);
}

// OK and Close both end by destroying the dialog. The new order must be applied first, because it
// is read from the dialog's left-hand list.
void classReorderCb(Widget, XtPointer client_data, XtPointer) {
    if (cls_code_of(client_data) == 12) cls_apply_reorder(Defs::Classes);
    cls_reorder_done(nullptr, nullptr, nullptr);
}

void subclassReorderCb(Widget, XtPointer client_data, XtPointer) {
    if (cls_code_of(client_data) == 12) cls_apply_reorder(Defs::Subclasses);
    cls_reorder_done(nullptr, nullptr, nullptr);
}

// Called by the file dialog with the chosen path. The dialog closes only on a result of 1; after a
// failure or a refusal it stays open, so that another file can be picked.
void classMemoryFileCb(Widget box, MxFileSelectData *record, XtPointer) {
    if (!record || !record->selection || !record->selector) return;
    const std::string path = cls_trim(record->selection);
    int result = 0;
    if (*record->selector == 1) {
        LibMessage("WRITING_MEM", path.c_str());
        result = CsStore(path);
        if (result == 0) LibMessage("NOWRITE", path.c_str());
    } else if (cls_frozen()) {
        LibMessage("NO_DEFINITIONS_CHANGE");
    } else {
        result = cls_import(path);
    }
    if (result == 1) MxSelectFileClose(box);
}

// These accessors answer null before the window is first built. Afterwards they keep answering its
// widgets even while it is closed, so a caller that needs a visible window must also ask whether
// it is managed.
Widget ClassWindow() { return class_widgets.dialog; }
Widget ClassSelectionBox() { return class_widgets.box; }
Widget SubclassWindow() { return sub_class_widgets.dialog; }
Widget SubclassSelectionBox() { return sub_class_widgets.box; }
// Unlike the two windows, this dialog is destroyed at each close, so the answer is null whenever
// no reordering is under way.
Widget ClassReorderDialog() { return cls_reorder_dialog; }
