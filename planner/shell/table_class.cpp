// The Table widget class: its record, resources, actions and translations,
// the class methods and the creation functions.
#include <Mrm/MrmPublic.h>
#include <Xm/DrawingA.h>
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "table_private.h"

namespace {

// Xt stores each resource at an offset from the start of the whole widget record, so the macro
// names the Table's own part inside TableRec. Fields that belong to the core or manager part are
// given with XtOffsetOf directly.
#define TABLE_OFFSET(field) XtOffsetOf(TableRec, table.field)

// The defaults of type XmRImmediate are held in the pointer itself: an application that gives no
// width gets 200 without any conversion. The font default is a string instead, and Xt stores only
// the pointer to it, which is why TableInitialize replaces the field with a copy that TableDestroy
// can free.
XtResource table_resources[] = {
    {const_cast<char *>(XmNactivateCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), TABLE_OFFSET(activate_callback), const_cast<char *>(XmRCallback), nullptr},
    // The help list takes the place of the manager's own (same field).
    {const_cast<char *>(XmNhelpCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), XtOffsetOf(TableRec, manager.help_callback), const_cast<char *>(XmRCallback), nullptr},
    {const_cast<char *>(XmNwidth), const_cast<char *>(XmCWidth), const_cast<char *>(XmRDimension), sizeof(Dimension),
     XtOffsetOf(TableRec, core.width), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(200)},
    {const_cast<char *>(XmNheight), const_cast<char *>(XmCHeight), const_cast<char *>(XmRDimension),
     sizeof(Dimension), XtOffsetOf(TableRec, core.height), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(200)},
    {const_cast<char *>(XmNfont), const_cast<char *>(XmCFont), const_cast<char *>(XmRString), sizeof(String),
     TABLE_OFFSET(font_name), const_cast<char *>(XmRString), const_cast<char *>(TABLE_DEFAULT_FONT)},
    {const_cast<char *>(TableNhorizontalScrollBar), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(horizontal_scroll_bar), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(TableNverticalScrollBar), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(vertical_scroll_bar), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(TableNtableGridlines), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(table_gridlines), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(TableNtableHeaders), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(table_headers), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(TableNselection), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(selection), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(TableNhotColHeaders), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(hot_col_headers), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(TableNhotRowHeaders), const_cast<char *>(XmCBoolean), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), TABLE_OFFSET(hot_row_headers), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(True)},
};

#undef TABLE_OFFSET

// The six button actions share one handler and the translations pass them no parameters, so the
// handler has to tell the button and the direction from the event. The names must match those in
// table_translations exactly, since Xt binds them by string.
XtActionsRec table_actions[] = {
    {const_cast<char *>("TABLEMB1DRAG"), TableProcessMB1Motion},
    {const_cast<char *>("TABLEMOTION"), TableProcessMotion},
    {const_cast<char *>("TABLEMB1DOWN"), TableProcessButtonEvent},
    {const_cast<char *>("TABLEMB1UP"), TableProcessButtonEvent},
    {const_cast<char *>("TABLEMB2DOWN"), TableProcessButtonEvent},
    {const_cast<char *>("TABLEMB2UP"), TableProcessButtonEvent},
    {const_cast<char *>("TABLEMB3DOWN"), TableProcessButtonEvent},
    {const_cast<char *>("TABLEMB3UP"), TableProcessButtonEvent},
    {const_cast<char *>("TABLEKEYPRESSED"), TableProcessKeyEvent},
};

// The translation manager takes the first entry that matches an event. Button1<Motion> therefore
// stands before <PtrMoved>; in the other order a move with button 1 held would reach TABLEMOTION
// and the drag would never start.
char table_translations[] =
    "Button1<Motion>: TABLEMB1DRAG()\n"
    "<PtrMoved>: TABLEMOTION()\n"
    "<Btn1Down>: TABLEMB1DOWN()\n"
    "<Btn1Up>: TABLEMB1UP()\n"
    "<Btn2Down>: TABLEMB2DOWN()\n"
    "<Btn2Up>: TABLEMB2UP()\n"
    "<Btn3Down>: TABLEMB3DOWN()\n"
    "Any<KeyDown>: TABLEKEYPRESSED()\n"
    "<Btn3Up>: TABLEMB3UP()";

char table_key_translation[] = "Any<KeyDown>: TABLEKEYPRESSED()";

// The work area is a plain DrawingArea and does not see the actions of the Table class. This
// one-entry table is added to the application context so that the key translation set on the work
// area can be bound.
XtActionsRec table_key_action[] = {{const_cast<char *>("TABLEKEYPRESSED"), TableProcessKeyEvent}};

// Turns the callback signature into the one that the scroll bar help routine takes. The call data
// may be null, in which case the routine gets a null event.
void table_help_cb(Widget bar, XtPointer, XtPointer call) {
    auto *cbs = static_cast<XmAnyCallbackStruct *>(call);
    TableProcessScrollBarHelp(bar, cbs ? cbs->event : nullptr, nullptr, nullptr);
}

// Every way of moving the bar ends in TableScrollBarCb. The client data is null, so that callback
// has only the bar and the call data from which to learn what happened.
void table_scroll_callbacks(Widget bar) {
    for (const char *list : {XmNincrementCallback, XmNdecrementCallback, XmNpageIncrementCallback,
                             XmNpageDecrementCallback, XmNtoTopCallback, XmNtoBottomCallback, XmNdragCallback,
                             XmNvalueChangedCallback})
        XtAddCallback(bar, list, TableScrollBarCb, nullptr);
    XtAddCallback(bar, XmNhelpCallback, table_help_cb, nullptr);
}

void table_create_vert_bar(Widget w, Widget *bar) {
    *bar = XtVaCreateWidget("Vertical Scroll Bar", xmScrollBarWidgetClass, w, nullptr);
    table_scroll_callbacks(*bar);
}

void table_create_horiz_bar(Widget w, Widget *bar) {
    *bar = XtVaCreateWidget("Horizontal Scroll Bar", xmScrollBarWidgetClass, w, XmNorientation, XmHORIZONTAL,
                            nullptr);
    table_scroll_callbacks(*bar);
}

// The index window is created but left unmanaged, and TableInitialize keeps it out of its managed
// list, so it does not appear together with its bar. Its size here is only a starting value.
Widget table_index_window(Widget w, const char *name) {
    return XtVaCreateWidget(name, xmDrawingAreaWidgetClass, w, XmNborderWidth, 3, XmNx, 0, XmNy, 0, XmNwidth, 10,
                            XmNheight, 10, nullptr);
}

// A bar's full thickness or length with both borders, since the core size excludes them. The flag
// picks the axis measured, not the kind of bar: true gives the height, false the width. A height
// of 15 with a border of 2 gives 19.
int table_full(Widget bar, bool horizontal) {
    return horizontal ? bar->core.height + 2 * bar->core.border_width
                      : bar->core.width + 2 * bar->core.border_width;
}

// Xt runs the superclass initialize methods first, so the core size and the resources are already
// in place. No window exists yet; what needs one waits for TableDisplayInitialize, and the fields
// for it are only cleared here.
void TableInitialize(Widget, Widget w, ArgList, Cardinal *) {
    TablePart &t = table_part(w);
    // These fields are cleared before the resource flags are looked at, because the rest of the
    // code takes a null bar to mean that the bar was not asked for.
    t.vertical_bar = t.vertical_index = nullptr;
    t.horizontal_bar = t.horizontal_index = nullptr;
    if (t.vertical_scroll_bar) {
        table_create_vert_bar(w, &t.vertical_bar);
        t.vertical_index = table_index_window(w, "Vertical Scroll Bar Index");
    }
    if (t.horizontal_scroll_bar) {
        table_create_horiz_bar(w, &t.horizontal_bar);
        t.horizontal_index = table_index_window(w, "Horizontal Scroll Bar Index");
    }

    t.work_area = XtVaCreateWidget("Table Work Area", xmDrawingAreaWidgetClass, w, XmNx, 0, XmNy, 0, XmNwidth, 1,
                                   XmNheight, 1, XmNborderWidth, 0, nullptr);
    // GraphicsExpose cannot be selected with an event mask, hence NoEventMask with the nonmaskable
    // flag True. The widget travels as client data, which is where the handler reads it from.
    XtAddEventHandler(w, NoEventMask, True, TableProcessGraphicsExpose, w);
    XtAppAddActions(XtWidgetToApplicationContext(w), table_key_action, XtNumber(table_key_action));
    // Parsed once: the toolkit keeps translation tables for the process.
    static XtTranslations key = XtParseTranslationTable(table_key_translation);
    XtVaSetValues(t.work_area, XmNtranslations, key, nullptr);

    // Bars that were not created must stay out of the list, as XtManageChildren expects real
    // widgets. The work area is there in any case, so the list is never empty.
    std::vector<Widget> managed;
    if (t.vertical_bar) managed.push_back(t.vertical_bar);
    if (t.horizontal_bar) managed.push_back(t.horizontal_bar);
    managed.push_back(t.work_area);
    XtManageChildren(managed.data(), static_cast<Cardinal>(managed.size()));
    // The work area may have taken a larger size of its own while it was created or managed. It is
    // put back to 1 by 1, and TableResize gives it its real place once there is a window.
    if (t.work_area->core.width > 1 || t.work_area->core.height > 1) XtResizeWidget(t.work_area, 1, 1, 0);

    // Each list begins with one default node, so that code such as display_last_right can follow
    // the next links without testing for an empty list. XtNew returns raw memory, so the
    // assignment after it is what gives the fields their values.
    t.columns = XtNew(TableColumn);
    *t.columns = TableColumn{};
    t.rows = XtNew(TableRow);
    *t.rows = TableRow{};
    t.cells = nullptr;
    t.last_row = t.last_column = -1;
    t.extent_row = t.extent_column = -1;
    t.extent_quadrant = 0;
    t.active_row = t.active_column = -1;
    t.active_width = t.active_height = 0;
    t.active_cell = nullptr;
    // The anchor and current positions start at 1, while the last, extent and active positions
    // start at -1, which is no valid index. The node and cell pointers that go with them start as
    // null.
    t.anchor_row = t.anchor_column = t.current_row = t.current_column = 1;
    t.extent_column_node = t.current_column_node = t.drag_column = nullptr;
    t.extent_row_node = t.current_row_node = t.drag_row = nullptr;
    t.extent_cell = t.current_cell = nullptr;
    t.scroll_timer = 0;
    t.scroll_interval = 0;

    t.drag_flags = TableDragFlags{};
    t.state = TableStateFlags{};
    // Drawing is held back until the first TableRefresh, which overwrites this flag with the
    // global setting. The pending flag lets TableProcessGraphicsExpose answer one GraphicsExpose.
    t.state.drawing_suspended = 1;
    t.state.expose_pending = 1;

    t.display = XtDisplay(w);
    t.window = 0;
    t.pixmap = 0;
    t.text_gc = t.grid_gc = t.background_gc = t.invert_gc = t.cell_gc = t.drag_gc = nullptr;
    t.column_cursor = t.row_cursor = 0;
    const int height = w->core.height, width = w->core.width;
    // The cell region is what the bar leaves, less 2 pixels, and not below zero: a width of 200
    // with a bar of 15 gives 183. The free room starts equal to it because no column or row takes
    // any space yet.
    t.work_height = static_cast<unsigned short>(
        std::max(0, t.horizontal_bar ? height - t.horizontal_bar->core.height - 2 : height));
    t.work_width = static_cast<unsigned short>(
        std::max(0, t.vertical_bar ? width - t.vertical_bar->core.width - 2 : width));
    t.free_width = static_cast<short>(t.work_width);
    t.free_height = static_cast<short>(t.work_height);

    // The widget keeps its own copy of the font name.
    t.font_name = XtNewString(t.font_name ? t.font_name : TABLE_DEFAULT_FONT);
    t.font = t.bold_font = nullptr;
    TableSetupFont(w);

    const int c = DefaultVisual(t.display, DefaultScreen(t.display))->c_class;
    t.state.colour_display = (c == PseudoColor || c == DirectColor) ? 1 : 0;
}

void TableResize(Widget w);

// TableResize returns at once without a window, so the window has to be created before it is
// called. TableController runs last, when the children have been placed.
void TableRealize(Widget w, XtValueMask *mask, XSetWindowAttributes *attrs) {
    if (XtWindow(w)) return;
    XtCreateWindow(w, InputOutput, CopyFromParent, *mask, attrs);
    TableResize(w);
    TableController(w);
}

// X refuses windows of zero size, so width and height are raised to at least 1; a bar squeezed out
// by a tiny Table still gets a valid geometry. The child keeps its border.
void TableConfigureChild(Widget child, int x, int y, int width, int height) {
    XtConfigureWidget(child, static_cast<Position>(x), static_cast<Position>(y),
                      static_cast<Dimension>(std::max(1, width)), static_cast<Dimension>(std::max(1, height)),
                      child->core.border_width);
}

// Lays out the bars along the bottom and right edges, using at least 30 pixels each way. With a
// 200 by 200 Table and two borderless bars 15 thick, the horizontal bar is 185 long at y 185, and
// the vertical one is 185 long at x 185. Before the widget is realized nothing is done, as
// TableRealize calls this again.
void TableResize(Widget w) {
    if (!XtWindow(w)) return;
    TablePart &t = table_part(w);
    int width = std::max<int>(30, w->core.width);
    int height = std::max<int>(30, w->core.height);
    const bool vertical = t.vertical_bar && XtIsManaged(t.vertical_bar);
    const bool horizontal = t.horizontal_bar && XtIsManaged(t.horizontal_bar);
    // The vertical bar's thickness is taken off first so that the horizontal bar stops short of
    // it. The height is reduced in the same way before the vertical bar is placed, and the two
    // meet at a free corner.
    if (vertical) width -= table_full(t.vertical_bar, false);
    if (horizontal) {
        Widget bar = t.horizontal_bar;
        const int b = bar->core.border_width;
        TableConfigureChild(bar, 0, height - table_full(bar, true), width - 2 * b, bar->core.height);
        height -= table_full(bar, true);
    }
    if (vertical) {
        Widget bar = t.vertical_bar;
        TableConfigureChild(bar, width, 0, bar->core.width, height - 2 * bar->core.border_width);
    }
    // The work area fills the corner between the bars. Its position is read from the sizes the
    // bars have just been given, so this must follow both placements: with bars 185 long in a 200
    // by 200 Table it lies at (185, 185) and measures 15 by 15.
    if (vertical && horizontal && t.work_area && XtIsManaged(t.work_area)) {
        const int x = table_full(t.horizontal_bar, false);
        const int y = table_full(t.vertical_bar, true);
        TableConfigureChild(t.work_area, x, y, w->core.width - x, w->core.height - y);
    }
}

void TableExpose(Widget w, XEvent *event, Region) { TableRefresh(w, 0, event); }

// Two null names count as equal, and a null name differs from any string; strcmp must not see a
// null.
bool table_same_name(const char *a, const char *b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// The old widget is a copy of the record from before the change, so comparing the two shows what
// was set. If no font was given the name pointers are still equal, and nothing is copied or freed.
Boolean TableSetValues(Widget old_widget, Widget, Widget w, ArgList, Cardinal *) {
    TablePart &o = table_part(old_widget);
    TablePart &t = table_part(w);
    // Callback lists set through XtSetValues are replaced by the toolkit.
    if (!table_same_name(o.font_name, t.font_name)) {
        // The new name belongs to the caller, so the widget takes a copy. The old name is freed
        // only after TableChangeFont, which is handed both records and may still look at it.
        t.font_name = XtNewString(t.font_name ? t.font_name : TABLE_DEFAULT_FONT);
        // Cells may hold the old fonts also before the first display, so the
        // fonts are always exchanged cell by cell.
        TableChangeFont(old_widget, w);
        XtFree(o.font_name);
    }
    // The work area has its own translation table. Without this step, keys that arrive there would
    // go on using the old one.
    if (old_widget->core.tm.translations != w->core.tm.translations && t.work_area)
        XtVaSetValues(t.work_area, XmNtranslations, w->core.tm.translations, nullptr);
    // Before the first display there is nothing to repaint. Afterwards True makes Xt clear the
    // window and send an Expose, which TableRefresh answers from the pixmap that was repainted
    // above.
    if (!t.state.displayed) return False;
    if (o.table_headers != t.table_headers)
        TableRepaintWork(w, TABLE_ALL);
    else if (o.table_gridlines != t.table_gridlines)
        TableRepaintWork(w, t.table_headers ? TABLE_BUT_HEADER_ROW : TABLE_ALL);
    return True;
}

// Frees what the record owns. Xt destroys the child widgets and the window itself, so they are not
// touched here.
void TableDestroy(Widget w) {
    TablePart &t = table_part(w);
    XtRemoveAllCallbacks(w, XmNactivateCallback);
    XtRemoveAllCallbacks(w, XmNhelpCallback);
    // A timer left running would fire after the record is gone. The armed flag says whether the
    // stored id is still valid, since an id that has already fired must not be removed.
    if (t.drag_flags.timer_armed) {
        XtRemoveTimeOut(t.scroll_timer);
        t.drag_flags.timer_armed = 0;
    }
    // Cells row by row: along the right links, rows along the down links.
    for (TableCell *row = t.cells; row;) {
        TableCell *down = row->down;
        for (TableCell *c = row; c;) {
            TableCell *right = c->right;
            XtFree(c->text);
            XtFree(reinterpret_cast<char *>(c));
            c = right;
        }
        row = down;
    }
    t.cells = nullptr;
    for (TableColumn *c = t.columns; c;) {
        TableColumn *next = c->next;
        XtFree(reinterpret_cast<char *>(c));
        c = next;
    }
    for (TableRow *r = t.rows; r;) {
        TableRow *next = r->next;
        XtFree(reinterpret_cast<char *>(r));
        r = next;
    }
    t.columns = nullptr;
    t.rows = nullptr;
    // The bold font may be the same structure as the normal one, and freeing it twice would be an
    // error. The comparison must come before either pointer is cleared.
    if (t.bold_font && t.bold_font != t.font) XFreeFont(t.display, t.bold_font);
    if (t.font) XFreeFont(t.display, t.font);
    t.font = t.bold_font = nullptr;
    // The cursors, graphics contexts and pixmap are made by TableDisplayInitialize, which also
    // sets this flag. A Table destroyed before its first exposure has none of them to free.
    if (t.state.displayed) {
        XFreeCursor(t.display, t.column_cursor);
        XFreeCursor(t.display, t.row_cursor);
        for (GC gc : {t.text_gc, t.grid_gc, t.background_gc, t.invert_gc, t.cell_gc, t.drag_gc})
            XFreeGC(t.display, gc);
        XFreePixmap(t.display, t.pixmap);
        t.state.displayed = 0;
    }
    XtFree(t.font_name);
    t.font_name = nullptr;
}

// Keyboard focus is passed on to the work area, because that is the child whose translations lead
// to TableProcessKeyEvent.
Boolean TableAcceptFocus(Widget w, Time *) {
    TablePart &t = table_part(w);
    if (t.work_area) XmProcessTraversal(t.work_area, XmTRAVERSE_CURRENT);
    return False;
}

// Children's requests for a new size or place are refused. Their geometry comes from TableResize,
// which configures them directly and does not pass through this method.
XtGeometryResult TableGeometryManager(Widget, XtWidgetGeometry *, XtWidgetGeometry *) { return XtGeometryNo; }

// Managing or unmanaging a child causes no new layout by itself; the bars are placed anew only
// when TableResize runs.
void TableChangeManaged(Widget) {}

// Calls the Composite method directly and so passes over the one of the Motif manager class
// between them.
void TableInsertChild(Widget child) { compositeClassRec.composite_class.insert_child(child); }

// A child destroyed while the Table lives leaves the children list, so no
// later walk of the list meets it.
void TableDeleteChild(Widget child) { compositeClassRec.composite_class.delete_child(child); }

// The True tells Xt that the Table accepts children that are not widgets, such as gadgets. Without
// the extension record Xt would reject them.
CompositeClassExtensionRec table_composite_extension = {
    nullptr, NULLQUARK, XtCompositeExtensionVersion, sizeof(CompositeClassExtensionRec), True, False,
};

}  // namespace

// Exposures are compressed by series, so TableExpose runs once for a series with an event that
// holds the bounding box of the damage. TableRefresh relies on this when it copies the rectangle
// in the event. The superclass must stay first in line with the record layout, as TableRec extends
// the manager's record.
TableClassRec tablewidgetclassrec = {
    {
        /* superclass */ reinterpret_cast<WidgetClass>(&xmManagerClassRec),
        /* class_name */ const_cast<char *>("Table"),
        /* widget_size */ sizeof(TableRec),
        /* class_initialize */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ TableInitialize,
        /* initialize_hook */ nullptr,
        /* realize */ TableRealize,
        /* actions */ table_actions,
        /* num_actions */ XtNumber(table_actions),
        /* resources */ table_resources,
        /* num_resources */ XtNumber(table_resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressSeries,
        /* compress_enterleave */ True,
        /* visible_interest */ True,
        /* destroy */ TableDestroy,
        /* resize */ TableResize,
        /* expose */ TableExpose,
        /* set_values */ TableSetValues,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ nullptr,
        /* accept_focus */ TableAcceptFocus,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ table_translations,
        /* query_geometry */ nullptr,
        /* display_accelerator */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* geometry_manager */ TableGeometryManager,
        /* change_managed */ TableChangeManaged,
        /* insert_child */ TableInsertChild,
        /* delete_child */ TableDeleteChild,
        /* extension */ &table_composite_extension,
    },
    {
        /* resources */ nullptr,
        /* num_resources */ 0,
        /* constraint_size */ 0,
        /* initialize */ nullptr,
        /* destroy */ nullptr,
        /* set_values */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* translations */ nullptr,
        /* syn_resources */ nullptr,
        /* num_syn_resources */ 0,
        /* syn_constraint_resources */ nullptr,
        /* num_syn_constraint_resources */ 0,
        /* parent_process */ XmInheritParentProcess,
        /* extension */ nullptr,
    },
    {
        /* extension */ nullptr,
    },
};

WidgetClass tablewidgetclass = reinterpret_cast<WidgetClass>(&tablewidgetclassrec);

// Has the argument list that the Motif resource manager expects of a creation function. The widget
// is returned unmanaged, so the caller has to manage it.
Widget TableCreate(Widget parent, char *name, ArgList args, Cardinal count) {
    return XtCreateWidget(name, tablewidgetclass, parent, args, count);
}

Widget Table(Widget parent, const char *name, unsigned short width, unsigned short height, const char *font_name,
             Boolean gridlines, Boolean headers, Boolean vertical_bar, Boolean horizontal_bar, Boolean selection,
             Boolean hot_col_headers, Boolean hot_row_headers, XtCallbackList activate, XtCallbackList help) {
    std::vector<Arg> args;
    auto add = [&args](const char *n, XtArgVal v) { args.push_back(Arg{const_cast<char *>(n), v}); };
    // A zero width or height is left out of the list, so the resource default of 200 applies.
    if (width) add(XmNwidth, width);
    if (height) add(XmNheight, height);
    add(XmNfont, reinterpret_cast<XtArgVal>(font_name ? font_name : TABLE_DEFAULT_FONT));
    add(TableNtableGridlines, gridlines);
    add(TableNtableHeaders, headers);
    add(TableNverticalScrollBar, vertical_bar);
    add(TableNhorizontalScrollBar, horizontal_bar);
    add(TableNselection, selection);
    add(TableNhotColHeaders, hot_col_headers);
    add(TableNhotRowHeaders, hot_row_headers);
    add(XmNactivateCallback, reinterpret_cast<XtArgVal>(activate));
    add(XmNhelpCallback, reinterpret_cast<XtArgVal>(help));
    return TableCreate(parent, const_cast<char *>(name), args.data(), static_cast<Cardinal>(args.size()));
}

// Makes the class known to the Motif resource manager, so that interface definitions can name
// TableCreate as a creation function. The result is the Mrm status code as an int. The cast goes
// through a plain function type because the library declares the parameter without arguments.
int TableRegisterClass() {
    return static_cast<int>(MrmRegisterClass(MrmwcUnknown, const_cast<char *>("Table"),
                                             const_cast<char *>("TableCreate"),
                                             reinterpret_cast<Widget (*)()>(reinterpret_cast<void (*)()>(TableCreate)), tablewidgetclass));
}

// A null widget is ignored. The time needs a variable of its own because Xt takes its address.
void TableTakeFocus(Widget w) {
    Time now = CurrentTime;
    if (w) XtCallAcceptFocus(w, &now);
}
