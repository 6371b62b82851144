/*
 * Runs Table widgets on a real X server: it opens one display for the process, builds a shell and
 * table for a test, answers the table's requests for room, and fakes input through XTest. The
 * callbacks append what the table reports to a TableApp, so a test sends input, pumps events and
 * then reads the calls. OpenDisplay must have succeeded before the other display helpers are used.
 * The input helpers do not dispatch events themselves.
 */
#include "table_fixture.h"

#include <X11/Shell.h>
#include <X11/extensions/XTest.h>

#include <string>

#include "xvfb_display.h"

namespace pltest {

namespace {

// Remembers that the one attempt was made, whether or not it worked; an empty fixture_error then
// means success.
bool fixture_opened = false;
std::string fixture_error;

// A report without an event gets type 0 and synthetic false.
Call fixture_call(const TableCallbackStruct *cb) {
    return Call{cb->reason,
                cb->column,
                cb->row,
                cb->x,
                cb->y,
                cb->event ? cb->event->type : 0,
                cb->event ? static_cast<bool>(cb->event->xany.send_event) : false};
}

// Fills a new column (or row) with the application's texts: headers
// centred, data right-aligned.
void fixture_fill(Widget w, int column, int row) {
    const int code = column == 0 || row == 0 ? TABLE_ALIGN_CENTRE : TABLE_ALIGN_RIGHT;
    TablePutCell(w, column, row, CellText(column, row).c_str(), code, TABLE_RUN_ON, False, 0, nullptr,
                 TABLE_FOREGROUND, TABLE_BACKGROUND);
}

// The keycode of a modifier bit (ShiftMask ... Mod5Mask).
KeyCode fixture_modifier_key(unsigned mask) {
    XModifierKeymap *map = XGetModifierMapping(display);
    // The map has eight rows of max_keypermod keycodes, one row per modifier bit. ControlMask is
    // bit 2, so with four keys per modifier its entries are 8 to 11.
    int index = 0;
    while (index < 8 && !(mask & (1u << index))) ++index;
    KeyCode code = 0;
    // Unused entries are 0, so the first nonzero one is taken. The result stays 0 when no key is
    // bound to the modifier.
    for (int k = 0; k < map->max_keypermod && !code && index < 8; ++k)
        code = map->modifiermap[index * map->max_keypermod + k];
    XFreeModifiermap(map);
    return code;
}

void fixture_tap(KeyCode code) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// Presses the keys of the modifier masks (Lock left out); answers them.
std::vector<KeyCode> fixture_hold(unsigned modifiers) {
    std::vector<KeyCode> held;
    for (unsigned bit = 0; bit < 8; ++bit) {
        const unsigned mask = 1u << bit;
        // Lock is a toggle rather than a held key, so Click taps it separately.
        if (!(modifiers & mask) || mask == LockMask) continue;
        const KeyCode code = fixture_modifier_key(mask);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        held.push_back(code);
    }
    return held;
}

void fixture_let_go(const std::vector<KeyCode> &held) {
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
}

}  // namespace

std::vector<Call> TableApp::Of(int reason) const {
    std::vector<Call> out;
    for (const Call &c : calls)
        if (c.reason == reason) out.push_back(c);
    return out;
}

// The row comes first: column 2 of row 3 gives "3.2".
std::string CellText(int column, int row) {
    if (column == 0 && row == 0) return "";
    if (row == 0) return "C" + std::to_string(column);
    if (column == 0) return "R" + std::to_string(row);
    return std::to_string(row) + "." + std::to_string(column);
}

void TableAppActivate(Widget w, XtPointer client, XtPointer call) {
    auto *app = static_cast<TableApp *>(client);
    auto *cb = static_cast<TableCallbackStruct *>(call);
    app->calls.push_back(fixture_call(cb));
    if (cb->reason == TABLE_WANT_COLUMNS && cb->column + 1 < app->max_columns) {
        const int column = cb->column + 1;
        if (TableInsertColumn(w, column, static_cast<unsigned short>(column == 0 ? app->first_column_width
                                                                                  : app->column_width)) &&
            app->fill_texts) {
            // The new column gets texts in the rows that exist by now; a row added later fills its
            // own cells across the columns.
            int columns = 0, rows = 0;
            TableGetSize(w, &columns, &rows);
            for (int r = 0; r < rows; ++r) fixture_fill(w, column, r);
        }
    } else if (cb->reason == TABLE_WANT_ROWS && cb->column + 1 < app->max_rows) {
        const int row = cb->column + 1;
        if (TableInsertRow(w, row, static_cast<unsigned short>(app->row_height)) && app->fill_texts) {
            int columns = 0, rows = 0;
            TableGetSize(w, &columns, &rows);
            for (int c = 0; c < columns; ++c) fixture_fill(w, c, row);
        }
    }
    if (app->also) app->also(w, cb);
}

void TableAppHelp(Widget, XtPointer client, XtPointer call) {
    static_cast<TableApp *>(client)->help.push_back(fixture_call(static_cast<TableCallbackStruct *>(call)));
}

bool OpenDisplay(std::string *error) {
    if (fixture_opened) {
        if (error) *error = fixture_error;
        return fixture_error.empty();
    }
    // Set before the attempt, so a failure is kept and reported again to later callers instead of
    // being retried.
    fixture_opened = true;
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    if (!x.ok()) {
        fixture_error = "no X server: " + x.error();
    } else {
        XtToolkitInitialize();
        app_context = XtCreateApplicationContext();
        int argc = 0;
        display = XtOpenDisplay(app_context, x.name().c_str(), "pltable_test", "PlTableTest", nullptr, 0, &argc,
                                nullptr);
        if (!display) fixture_error = "cannot open display " + x.name();
    }
    if (error) *error = fixture_error;
    return fixture_error.empty();
}

void TableWindowTest::SetUp() {
    std::string error;
    // GoogleTest still runs TearDown after a skip here, hence its checks of shell and display.
    if (!OpenDisplay(&error)) GTEST_SKIP() << error;
}

void TableWindowTest::TearDown() {
    // Destroying the shell takes the table with it. The sync and the pump below then use up
    // leftover events before the next test.
    if (shell) XtDestroyWidget(shell);
    shell = table = nullptr;
    if (display) {
        XSync(display, False);
        mxtest::PumpPending();
    }
}

Widget TableWindowTest::Create(int width, int height, std::vector<Arg> args) {
    shell = XtVaAppCreateShell("pltable", "PlTable", applicationShellWidgetClass, display, XtNx, 0, XtNy, 0,
                               nullptr);
    std::vector<Arg> all = {{const_cast<char *>(XmNwidth), width}, {const_cast<char *>(XmNheight), height}};
    all.insert(all.end(), args.begin(), args.end());
    table = TableCreate(shell, const_cast<char *>("table"), all.data(), static_cast<Cardinal>(all.size()));
    // The address of `app` stays with the table as client data, so the table must go before the
    // fixture object does; TearDown sees to that.
    XtAddCallback(table, XmNactivateCallback, TableAppActivate, &app);
    XtAddCallback(table, XmNhelpCallback, TableAppHelp, &app);
    XtManageChild(table);
    return table;
}

void TableWindowTest::Realize() {
    XtRealizeWidget(shell);
    Widget t = table;
    EXPECT_TRUE(mxtest::PumpUntil([t] { return Part(t).state.displayed && mxtest::IsShown(t); }));
    XSync(display, False);
    mxtest::PumpPending();
}

Widget TableWindowTest::Show(int width, int height, std::vector<Arg> args) {
    Create(width, height, std::move(args));
    Realize();
    return table;
}

void CellMiddle(Widget table, int column, int row, int *x, int *y) {
    const TablePart &t = table_part(table);
    // The middle lies halfway between a line's two edges: 60 and 120 give 90.
    const TableColumn *c = TableColumnNode(t, column);
    const TableRow *r = TableRowNode(t, row);
    *x = (TableLeftOf(c) + c->right) / 2;
    *y = (TableTopOf(r) + r->bottom) / 2;
}

void PointerAt(Widget w, int x, int y) {
    Window child = 0;
    int rx = 0, ry = 0;
    // XTest motion takes root window coordinates, and the widget must be realized to have a window
    // to translate from.
    XTranslateCoordinates(display, XtWindow(w), DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XSync(display, False);
}

void ButtonDown(unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XFlush(display);
}

void ButtonUp(unsigned button) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

void ButtonDownWith(unsigned button, unsigned modifiers) {
    const std::vector<KeyCode> held = fixture_hold(modifiers);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    // The press already carries the modifier state, so the keys can come up at once; the later
    // button release arrives without them.
    fixture_let_go(held);
    XSync(display, False);
}

void Click(unsigned button, unsigned modifiers) {
    const std::vector<KeyCode> held = fixture_hold(modifiers);
    // Stays 0 when Lock is not asked for or has no key, and then both taps are left out.
    const KeyCode lock = modifiers & LockMask ? fixture_modifier_key(LockMask) : 0;
    if (lock) fixture_tap(lock);   // locks
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    if (lock) fixture_tap(lock);   // unlocks
    fixture_let_go(held);
    XSync(display, False);
}

void TapKey(const char *keysym_name) {
    fixture_tap(XKeysymToKeycode(display, XStringToKeysym(keysym_name)));
    XSync(display, False);
}

// Goes row by row: pixel (i, j) is at index j * width + i, so (3, 2) in a rectangle 10 wide is at
// 23. The result is empty when no image comes back.
std::vector<unsigned long> Pixels(Display *d, Window window, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    XImage *image = XGetImage(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!image) return out;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) out.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return out;
}

}  // namespace pltest
