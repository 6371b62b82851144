// List boxes and the paired selection lists that move entries between a
// left and a right list.
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "mx_lib.h"

// Fills list boxes, reads and edits their rows, and runs a dialog whose entries move between a
// left and a right list. CreateSelectionCb allocates a widget table, publishes it here and fetches
// the dialog, while MxCreatePSWCB files the dialog's widgets in that table by place number. The
// move callbacks receive the table as client data and pass its two lists to MoveItemsBetweenLists.
// MxRegisterNames has to run before a fetch, since Mrm looks callbacks up by name.
MxPairedSelection *selection_widgets;

namespace {

constexpr int kListRemoveLimit = 64;

// Indexes into the widgets table and the numbers MxCreatePSWCB receives, so they must agree with
// the dialog description and stay below MX_PAIRED_PLACES.
enum ListPlace : int {
    kPlaceWhole = 0,
    kPlaceTitle = 1,
    kPlaceLeftLabel = 2,
    kPlaceRightLabel = 3,
    kPlaceLeftList = 4,
    kPlaceRightList = 5,
    kPlaceToLeft = 6,
    kPlaceToRight = 7,
    kPlaceInput = 9,
    kPlaceAllToRight = 10,
    kPlaceAllToLeft = 11,
};

Widget list_place(MxPairedSelection *s, int place) { return s && s->widgets ? s->widgets[place] : nullptr; }

XmString list_string(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text)); }

}  // namespace

// Rebuilds the list from a chain of records. Nameless records are skipped, and the first record of
// a repeated name decides its row.
Widget LoadWidgetList(Widget list, LibStorageRecord *first) {
    if (!list) return list;
    XmListDeleteAllItems(list);
    for (LibStorageRecord *r = first; r; r = r->next) {
        if (!r->name || !*r->name) continue;
        XmString s = list_string(r->name);
        if (!XmListItemExists(list, s)) {
            // The count is read afresh because the list grows in this loop. With 3 rows present,
            // number 2 inserts at row 2, while 0 or 4 becomes position 0, Motif's end of list.
            int count = 0;
            XtVaGetValues(list, XmNitemCount, &count, nullptr);
            // A position past the end appends.
            const int position = r->number >= 1 && r->number <= count ? r->number : 0;
            XmListAddItemUnselected(list, s, position);
        }
        XmStringFree(s);
    }
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    if (count > 0) {
        XmListSetPos(list, 1);
        // True makes the list run its selection callbacks, as if the user had picked the first
        // row.
        XmListSelectPos(list, 1, True);
    }
    return list;
}

// The item table belongs to the widget and is not freed here, unlike the converted texts. An item
// that converts to null becomes an empty string, which keeps the indexes in step.
std::vector<std::string> MxListItemTexts(Widget list, bool selected_only) {
    std::vector<std::string> texts;
    if (!list) return texts;
    XmStringTable items = nullptr;
    int count = 0;
    if (selected_only)
        XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
    else
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    for (int i = 0; i < count; ++i) {
        char *text = MxCvtXmStringToChar(items[i]);
        texts.emplace_back(text ? text : "");
        XtFree(text);
    }
    return texts;
}

Widget AddListboxEntry(Widget list, const char *text, int position) {
    if (!list || !text) return list;
    XmString s = list_string(text);
    if (!XmListItemExists(list, s)) XmListAddItemUnselected(list, s, position);
    XmStringFree(s);
    int visible = 0;
    XtVaGetValues(list, XmNvisibleItemCount, &visible, nullptr);
    if (position > visible) {
        // Makes the given row the bottom visible one: with 10 visible rows and position 12, top is
        // 3 and rows 3 to 12 show.
        const int top = position - visible + 1;
        XmListSetPos(list, top);
        XmListSelectPos(list, top, True);
    }
    return list;
}

// Deletes the row equal to the first length characters of text, at most 63. With "alpha beta" and
// 5 it removes "alpha", but a row "alphabet" stays because whole rows are compared.
Widget RemoveListboxEntry(Widget list, const char *text, int length) {
    if (!list || !text || length < 0) return list;
    if (length >= kListRemoveLimit) length = kListRemoveLimit - 1;
    const std::string part(text, strnlen(text, static_cast<std::size_t>(length)));
    XmString s = list_string(part.c_str());
    if (XmListItemExists(list, s)) XmListDeleteItem(list, s);
    XmStringFree(s);
    return list;
}

// Returns 1 if entries moved, 0 for a null list or nothing to move. The position argument counts
// when all is set; otherwise it is replaced by the destination's first selected row, or by 0, the
// end. With row 3 selected there, the moved entries start at row 3 and the old row 3 follows them.
int MoveItemsBetweenLists(Widget source, Widget destination, int at_selection, int all, int position) {
    if (!source || !destination) return 0;
    XmStringTable items = nullptr;
    int count = 0;
    if (all) {
        XtVaGetValues(source, XmNitems, &items, XmNitemCount, &count, nullptr);
    } else {
        XtVaGetValues(source, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
        position = 0;
        int *selected = nullptr;
        int selected_count = 0;
        // XmListGetSelectedPos allocates the array when it returns True, so it is released inside
        // this branch.
        if (at_selection && XmListGetSelectedPos(destination, &selected, &selected_count)) {
            if (selected_count > 0) position = selected[0];
            XtFree(reinterpret_cast<char *>(selected));
        }
    }
    if (!items || count <= 0) return 0;
    // Copies: the source's tables change as soon as it is edited.
    std::vector<XmString> moved;
    for (int i = 0; i < count; ++i) moved.push_back(XmStringCopy(items[i]));
    XmListAddItems(destination, moved.data(), count, position);
    if (all)
        XmListDeleteAllItems(source);
    else
        XmListDeleteItems(source, moved.data(), count);
    for (XmString s : moved) XmStringFree(s);
    return 1;
}

// Records w in the table that selection_widgets points to at that moment. A place out of range, or
// a call before a table exists, is ignored.
Widget MxCreatePSWCB(Widget w, XtPointer place, XtPointer) {
    const int *p = static_cast<const int *>(place);
    if (p && selection_widgets && selection_widgets->widgets && *p >= 0 && *p < MX_PAIRED_PLACES)
        selection_widgets->widgets[*p] = w;
    return w;
}

// Serves both a double click in the left list and the button at kPlaceToRight. Rows land in front
// of the first row selected on the right, or at the end.
void ActivateListLeftToRightCB(Widget, XtPointer selection, XtPointer) {
    auto *s = static_cast<MxPairedSelection *>(selection);
    MoveItemsBetweenLists(list_place(s, kPlaceLeftList), list_place(s, kPlaceRightList), 1, 0, 0);
}

void ActivateListRightToLeftCB(Widget, XtPointer selection, XtPointer) {
    auto *s = static_cast<MxPairedSelection *>(selection);
    MoveItemsBetweenLists(list_place(s, kPlaceRightList), list_place(s, kPlaceLeftList), 1, 0, 0);
}

void ActivateListRightToLeftAllCB(Widget, XtPointer selection, XtPointer) {
    auto *s = static_cast<MxPairedSelection *>(selection);
    MoveItemsBetweenLists(list_place(s, kPlaceRightList), list_place(s, kPlaceLeftList), 0, 1, 0);
}

void ActivateListLeftToRightAllCB(Widget, XtPointer selection, XtPointer) {
    auto *s = static_cast<MxPairedSelection *>(selection);
    Widget left = list_place(s, kPlaceLeftList);
    Widget dialog = MxFindTopLevelWidget(left);
    Widget form = list_place(s, kPlaceWhole);
    // Keeps the form from resizing itself while rows leave one list and enter the other.
    if (form) XtVaSetValues(form, XmNresizePolicy, XmRESIZE_NONE, nullptr);
    MoveItemsBetweenLists(left, list_place(s, kPlaceRightList), 0, 1, 0);
    if (form) XtVaSetValues(form, XmNresizePolicy, XmRESIZE_ANY, nullptr);
    (void)dialog;
}

void CreateSelectionCb(Widget w, XtPointer, XtPointer) {
    if (!w) return;
    auto *s = static_cast<MxPairedSelection *>(LibValloc(sizeof(MxPairedSelection)));
    s->widgets = static_cast<Widget *>(LibValloc(sizeof(Widget) * MX_PAIRED_PLACES));
    // Has to be set before the fetch, because MxCreatePSWCB stores through it while the widgets
    // are created. Callbacks of an earlier dialog still carry their own table as client data.
    selection_widgets = s;
    Widget shell = w;
    if (!MxFetchTopLevelWidget("MxPairedSelectionWidget", &s->widgets[kPlaceWhole], &shell, 0)) return;
    MxSetLabelText(s->widgets[kPlaceTitle], "Node Selection");
    MxSetLabelText(s->widgets[kPlaceLeftLabel], "Selected Node(s)");
    MxSetLabelText(s->widgets[kPlaceRightLabel], "Unselected Node(s)");
    struct Binding {
        int place;
        const char *callback;
        XtCallbackProc function;
    } bindings[] = {
        {kPlaceLeftList, XmNdefaultActionCallback, ActivateListLeftToRightCB},
        {kPlaceRightList, XmNdefaultActionCallback, ActivateListRightToLeftCB},
        {kPlaceToLeft, XmNactivateCallback, ActivateListRightToLeftCB},
        {kPlaceToRight, XmNactivateCallback, ActivateListLeftToRightCB},
        {kPlaceInput, XmNactivateCallback, InsertInLeftListCB},
        {kPlaceAllToRight, XmNactivateCallback, ActivateListLeftToRightAllCB},
        {kPlaceAllToLeft, XmNactivateCallback, ActivateListRightToLeftAllCB},
    };
    for (const auto &b : bindings)
        if (s->widgets[b.place]) XtAddCallback(s->widgets[b.place], b.callback, b.function, s);
    XtManageChild(s->widgets[kPlaceWhole]);
}

int MxCountSelectionList(MxPairedSelection *selection) {
    Widget left = list_place(selection, kPlaceLeftList);
    if (!left) return 0;
    int count = 0;
    XtVaGetValues(left, XmNitemCount, &count, nullptr);
    return count;
}

void InsertInLeftListCB(Widget, XtPointer selection, XtPointer) {
    auto *s = static_cast<MxPairedSelection *>(selection);
    Widget input = list_place(s, kPlaceInput);
    Widget left = list_place(s, kPlaceLeftList);
    if (!input || !left) return;
    char *text = MxTextGetString(input);
    if (text && *text) {
        // One past the present count appends: with 4 rows the new one is row 5. Text already
        // listed adds no row, yet the field is cleared.
        AddListboxEntry(left, text, MxCountSelectionList(s) + 1);
        MxTextSetString(input, "");
    }
    XtFree(text);
}

// An empty field gives null, just like a missing one. Other text is the caller's to release with
// XtFree.
char *MxSelectionGetText(MxPairedSelection *selection) {
    Widget input = list_place(selection, kPlaceInput);
    char *text = MxTextGetString(input);
    if (text && !*text) {
        XtFree(text);
        return nullptr;
    }
    return text;
}

// Puts the frame at the top of the form in place of old_widget. *frame is fetched when null and
// reused on later calls. The name is returned even if the fetch fails, so the result is no sign of
// success.
const char *ReplaceSelectionFrame(const char *name, Widget *frame, Widget old_widget, Widget below) {
    if (!name || !frame || !old_widget) return name;
    MxUnmanageWidget(old_widget);
    if (!*frame) {
        if (!MxFetchWidgetWithParent(name, frame, XtParent(old_widget))) return name;
    }
    XtVaSetValues(*frame, XmNtopAttachment, XmATTACH_FORM, nullptr);
    if (below) XtVaSetValues(below, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, *frame, nullptr);
    XtManageChild(*frame);
    return name;
}

const char *InsertSelectionFrame(const char *name, Widget *frame, Widget above, Widget below) {
    if (!name || !frame || !above) return name;
    if (!*frame && !MxFetchWidgetWithParent(name, frame, XtParent(above))) return name;
    // The height is read before the frame is attached and managed, then set again, so the new
    // layout does not change it.
    Dimension height = 0;
    XtVaGetValues(*frame, XmNheight, &height, nullptr);
    XtVaSetValues(*frame, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
    if (below) XtVaSetValues(below, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, *frame, nullptr);
    XtManageChild(*frame);
    if (height) XtVaSetValues(*frame, XmNheight, height, nullptr);
    return name;
}

void MxRegisterNames() {
    static MrmRegisterArg names[] = {
        {const_cast<char *>("MxCreatePSWCB"), reinterpret_cast<XtPointer>(MxCreatePSWCB)},
        {const_cast<char *>("CreateSelectionCb"), reinterpret_cast<XtPointer>(CreateSelectionCb)},
        {const_cast<char *>("MxHelpContextCb"), reinterpret_cast<XtPointer>(MxHelpContextCb)},
        {const_cast<char *>("MxHelpWindowCb"), reinterpret_cast<XtPointer>(MxHelpWindowCb)},
        {const_cast<char *>("MxHelpHelpCb"), reinterpret_cast<XtPointer>(MxHelpHelpCb)},
        {const_cast<char *>("MxHelpVersionCb"), reinterpret_cast<XtPointer>(MxHelpVersionCb)},
        {const_cast<char *>("MxHelpOverviewCb"), reinterpret_cast<XtPointer>(MxHelpOverviewCb)},
        {const_cast<char *>("MxHelpGlossaryCb"), reinterpret_cast<XtPointer>(MxHelpGlossaryCb)},
    };
    MrmRegisterNames(names, sizeof names / sizeof names[0]);
}
