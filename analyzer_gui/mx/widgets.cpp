// Program-wide Motif globals, one-resource access, managing, fetching from
// the UID hierarchy, placement, colours and font measurements.
#include <X11/IntrinsicP.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <Xm/DialogS.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_message.h"
#include "mx_lib.h"

// Holds the Motif state that the program shares and wraps the toolkit calls made on it. Windows
// come from the UID hierarchy: a top-level fetch makes an application shell, fetches the named
// widget into it, and moves the widget's geometry to the shell. MxSetupFunction and MxLoadWindow
// do this once per component entry and afterwards just show the existing shell. The main window in
// component[0] is the default parent for fetches and the second place for name searches, so it has
// to be set before those are used. Most of the wrappers accept a null widget and then do nothing.
XtAppContext app_context;
Display *display;
MrmHierarchy s_MrmHierarchy;
Cursor watch_cursor;
XmFontList label_fontlist;
Pixel blackpixel, whitepixel;
int font_dpi = 100;
MxComponent component[MX_COMPONENTS];

namespace {

MxQuitHook widgets_quit_hook = nullptr;

// The 50 by 50 window icon: a framed bar chart.
constexpr int kIconSize = 50;
// The bits are laid out as XCreateBitmapFromData expects them: rows padded to whole bytes, the
// lowest bit leftmost. A row of 50 pixels takes (50 + 7) / 8 = 7 bytes, so the icon takes 350, and
// pixel x = 49 is bit 1 of the row's byte 6.
std::vector<unsigned char> widgets_icon_bits() {
    std::vector<unsigned char> bits(((kIconSize + 7) / 8) * kIconSize, 0);
    auto set = [&](int x, int y) { bits[y * ((kIconSize + 7) / 8) + x / 8] |= static_cast<unsigned char>(1u << (x % 8)); };
    for (int i = 0; i < kIconSize; ++i) {
        set(i, 0);
        set(i, kIconSize - 1);
        set(0, i);
        set(kIconSize - 1, i);
    }
    const int heights[] = {12, 22, 30, 18, 38};
    // Each bar is 5 pixels wide with a gap of 3: the first covers x 6 to 10, the last 38 to 42.
    // All stand on row 44, and the tallest, 38 high, starts at row 7, inside the frame.
    for (int b = 0; b < 5; ++b)
        for (int x = 6 + b * 8; x < 11 + b * 8; ++x)
            for (int y = kIconSize - 5 - heights[b]; y < kIconSize - 5; ++y) set(x, y);
    return bits;
}

Widget widgets_main_window() { return component[0].main_window; }

// Splits an X font name at '-' (empty fields skipped) and answers field n
// (from 1) as a number, or -1.
int widgets_font_field(const char *name, int n) {
    int field = 0;
    const char *p = name;
    while (*p) {
        while (*p == '-') ++p;
        if (!*p) break;
        const char *start = p;
        while (*p && *p != '-') ++p;
        // Text that is not a number gives 0 here, while a missing field gives -1; callers treat
        // both as no answer.
        if (++field == n) return std::atoi(std::string(start, p).c_str());
    }
    return -1;
}

}  // namespace

MxQuitHook MxSetQuitHook(MxQuitHook hook) {
    MxQuitHook old = widgets_quit_hook;
    widgets_quit_hook = hook;
    return old;
}

// The hook runs first, while the help system and the widgets still exist.
void MxQuit(int status) {
    if (widgets_quit_hook) widgets_quit_hook(status);
    MxCloseHelpSystem(0);
    LibFatalExit(status);
}

Widget MxSetSomething(Widget w, const char *resource, XtArgVal value) {
    if (w) XtVaSetValues(w, resource, value, nullptr);
    return w;
}

Widget MxGetSomething(Widget w, const char *resource, XtPointer address) {
    if (w) XtVaGetValues(w, resource, address, nullptr);
    return w;
}

int MxIsManaged(Widget w) { return w && XtIsManaged(w) ? 1 : 0; }

void MxManageChild(Widget w) {
    if (w && !XtIsManaged(w)) XtManageChild(w);
}

Widget MxUnmanageWidget(Widget w) {
    if (w && XtIsManaged(w)) XtUnmanageChild(w);
    return w;
}

// Has the shape of an Xt callback: the widget to destroy is the client data, and the first
// argument is just handed back. Unmanaging first takes it off the screen at once, since Xt may put
// off the destruction until the current event is done.
Widget MxDestroyWidget(Widget ignored, XtPointer widget, XtPointer) {
    Widget w = static_cast<Widget>(widget);
    if (w) {
        MxUnmanageWidget(w);
        XtDestroyWidget(w);
    }
    return ignored;
}

int MxRemoveNameToDialog(Widget w, const char *pattern) {
    if (!pattern) return 0;
    Widget found = w ? XtNameToWidget(w, pattern) : nullptr;
    // The main window's tree is searched when w is null or has no match.
    if (!found && widgets_main_window()) found = XtNameToWidget(widgets_main_window(), pattern);
    // A widget that exists but is not managed is left alone and answers 0.
    if (!found || !XtIsManaged(found)) return 0;
    MxDestroyWidget(nullptr, found, nullptr);
    return 1;
}

void MxCloseWindow(Widget, XtPointer window, XtPointer) { MxUnmanageWidget(static_cast<Widget>(window)); }

// Unrealizing destroys the windows but keeps the widget tree, so widgets_show can realize the same
// shell again without a new fetch.
void MxCloseShell(Widget, XtPointer shell, XtPointer) {
    Widget s = static_cast<Widget>(shell);
    if (s && XtWindow(s)) XtUnrealizeWidget(s);
}

void MxUnmapWidget(Widget, XtPointer widget, XtPointer) {
    Widget w = static_cast<Widget>(widget);
    if (w && XtWindow(w)) XtUnmapWidget(w);
}

void MxRaiseWin(Widget w) {
    // The parent's window is raised because the shell around a dialog is what the window manager
    // stacks; raising w itself would only reorder it within that shell.
    if (MxIsManaged(w) && XtParent(w) && XtWindow(XtParent(w)))
        XRaiseWindow(XtDisplay(w), XtWindow(XtParent(w)));
}

int MxAddTabGroupChildren(Widget w) {
    if (!w) return 0;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) XmAddTabGroup(children[i]);
    return 1;
}

XtPointer MxPopMessage(XtPointer value) { return value; }
XtPointer MxTypeSelectCb(XtPointer value) { return value; }

int MxFetchWidgetWithParent(const char *name, Widget *widget, Widget parent) {
    // *widget must be null on entry. One that is already set counts as fetched: the answer is 0
    // without a message, so 0 alone does not mean failure.
    if (!name || !widget || *widget) return 0;
    MrmType cls = 0;
    if (!s_MrmHierarchy || !parent ||
        MrmFetchWidget(s_MrmHierarchy, const_cast<char *>(name), parent, widget, &cls) != MrmSUCCESS) {
        *widget = nullptr;
        const std::string text = std::string("Could no fetch widget ") + name;
        LibMessage("FATBUG", text.c_str());
        return 0;
    }
    return 1;
}

int MxFetchWidget(const char *name, Widget *widget) {
    return MxFetchWidgetWithParent(name, widget, widgets_main_window());
}

namespace {

// The position a UID file gives the window fetched into a new shell. A
// widget made as a shell's child loses its x and y while it is created, so
// they are taken from the arguments of its creation.
struct WidgetsUidPosition {
    Widget shell;
    bool x_given, y_given;
    Position x, y;
};

// Called for each object created on the display while a fetch runs. It takes the position from the
// first direct child of the new shell that was given an x or y; deeper widgets have other parents
// and are passed over.
void widgets_note_position(Widget, XtPointer client_data, XtPointer call_data) {
    auto *position = static_cast<WidgetsUidPosition *>(client_data);
    const auto *hook = static_cast<XtCreateHookDataRec *>(call_data);
    if (!hook || !hook->type || std::strcmp(hook->type, XtHcreate) != 0 || !hook->widget ||
        XtParent(hook->widget) != position->shell || position->x_given || position->y_given)
        return;
    for (Cardinal i = 0; i < hook->num_args; ++i) {
        if (!hook->args[i].name) continue;
        if (std::strcmp(hook->args[i].name, XmNx) == 0) {
            // An argument carries its value in an XtArgVal, so it is narrowed back to Position,
            // which keeps negative coordinates.
            position->x = static_cast<Position>(hook->args[i].value);
            position->x_given = true;
        } else if (std::strcmp(hook->args[i].name, XmNy) == 0) {
            position->y = static_cast<Position>(hook->args[i].value);
            position->y_given = true;
        }
    }
}

}  // namespace

// Both pointers are in and out: what is already set is kept, and what is null is made. An
// application shell that the caller supplies keeps its own geometry.
int MxFetchTopLevelWidget(const char *name, Widget *widget, Widget *shell, int manage) {
    if (!name || !widget || !shell) return 0;
    if (!*widget || !*shell) {
        bool created = false;
        if (!*shell) {
            // The window manager's close hides the window: Motif's default
            // for an application shell would end the program.
            *shell = display ? XtVaAppCreateShell(name, nullptr, applicationShellWidgetClass, display,
                                                  XmNallowShellResize, True, XmNdeleteResponse, XmUNMAP, nullptr)
                             : nullptr;
            if (!*shell) {
                LibMessage("FATBUG", "Application shell could not be created!");
                return 0;
            }
            created = true;
        }
        WidgetsUidPosition position{*shell, false, false, 0, 0};
        // The hook object belongs to the display, not to one widget, so it is watched just for the
        // length of this fetch.
        Widget hooks = created ? XtHooksOfDisplay(XtDisplay(*shell)) : nullptr;
        if (hooks) XtAddCallback(hooks, XtNcreateHook, widgets_note_position, &position);
        const int fetched = MxFetchWidgetWithParent(name, widget, *shell);
        // position lives on this stack frame, so the callback has to go before any return, a
        // failed fetch included.
        if (hooks) XtRemoveCallback(hooks, XtNcreateHook, widgets_note_position, &position);
        if (!fetched) return 0;
        if (created) {
            // The order matters: the copy brings the size and whatever x and y the widget still
            // has, then the noted coordinates replace the ones lost in creation. An axis that the
            // UID file does not give keeps the copied value.
            MxCopyGeometry(*widget, *shell);
            if (position.x_given) XtVaSetValues(*shell, XmNx, position.x, nullptr);
            if (position.y_given) XtVaSetValues(*shell, XmNy, position.y, nullptr);
        }
    }
    if (manage) MxManageChild(*widget);
    return 1;
}

void MxCopyGeometry(Widget from, Widget shell) {
    if (!from || !shell) return;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(from, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaSetValues(shell, XmNx, x, XmNy, y, nullptr);
    // A size is passed on only when both parts are known, since Xt refuses to realize a shell with
    // zero width or height.
    if (width && height) XtVaSetValues(shell, XmNwidth, width, XmNheight, height, nullptr);
}

namespace {

void widgets_show(MxComponent *entry) {
    // A shell closed by MxCloseShell has no window and is realized anew; one that was only
    // unmapped just needs the mapping below.
    if (!XtWindow(entry->shell)) XtRealizeWidget(entry->shell);
    XtMapWidget(entry->shell);
}

}  // namespace

// Title and icon are set only on the call that creates the shell. A later call with another title
// shows the window with its old one.
MxComponent *MxSetupFunction(MxComponent *entry, const char *name, const char *title) {
    if (!entry || !name) return entry;
    if (!entry->shell) {
        if (!MxFetchTopLevelWidget(name, &entry->widget, &entry->shell, 1)) return entry;
        if (title) XtVaSetValues(entry->shell, XmNtitle, title, nullptr);
        const std::vector<unsigned char> bits = widgets_icon_bits();
        Display *dpy = XtDisplay(entry->shell);
        Pixmap icon = XCreateBitmapFromData(dpy, RootWindowOfScreen(XtScreen(entry->shell)),
                                            reinterpret_cast<const char *>(bits.data()), kIconSize, kIconSize);
        XtVaSetValues(entry->shell, XmNiconPixmap, icon, nullptr);
    }
    widgets_show(entry);
    return entry;
}

// The answer is 1 only when this call fetched the window, so a caller can do its first-time setup
// then. An entry that was already loaded is shown and answers 0, as a failed fetch does.
int MxLoadWindow(MxComponent *entry, const char *name) {
    if (!entry || !name) return 0;
    int fetched = 0;
    if (!entry->shell) {
        if (!MxFetchTopLevelWidget(name, &entry->widget, &entry->shell, 1)) return 0;
        fetched = 1;
    }
    widgets_show(entry);
    return fetched;
}

Widget MxMapMainCloseCb(Widget shell, XtCallbackProc callback) {
    if (!shell || !callback) return shell;
    Display *dpy = XtDisplay(shell);
    // False has the atom created if no client has named it yet, so the result is usable even
    // without a window manager.
    Atom delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    // Motif adds the callback to the shell's own delete response and does not replace it.
    XmAddProtocolCallback(shell, protocols, delete_window, callback, nullptr);
    return shell;
}

int MxWindowIsManaged(Widget w, const char *pattern, int warn, int raise) {
    if (!w || !pattern) return 0;
    Widget found = XtNameToWidget(w, pattern);
    if (!found || !XtIsManaged(found)) return 0;
    if (raise) {
        Widget shell = MxFindTopLevelWidget(found);
        if (shell && XtWindow(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    }
    // The message names the widget without the first character of the pattern, which is taken to
    // be the binding: "*helpBox" is reported as "helpBox".
    if (warn) LibMessage("WINDOW_IS_DISPLAYED", *pattern ? pattern + 1 : pattern);
    return 1;
}

// Climbs to the nearest dialog or transient shell, w itself included. Without one it answers the
// outermost ancestor, which need not be a shell.
Widget MxFindTopLevelWidget(Widget w) {
    if (!w) return nullptr;
    Widget top = w;
    for (Widget p = w; p; p = XtParent(p)) {
        // The class names are compared exactly, so a shell of a derived class does not end the
        // climb.
        const char *cls = XtClass(p)->core_class.class_name;
        if (std::strcmp(cls, "XmDialogShell") == 0 || std::strcmp(cls, "TransientShell") == 0) return p;
        top = p;
    }
    return top;
}

// The same climb as MxFindTopLevelWidget, but a shell of class VendorShell ends it too.
Widget MxFindTopLevelWidgetorForm(Widget w) {
    if (!w) return nullptr;
    Widget top = w;
    for (Widget p = w; p; p = XtParent(p)) {
        const char *cls = XtClass(p)->core_class.class_name;
        if (std::strcmp(cls, "XmDialogShell") == 0 || std::strcmp(cls, "TransientShell") == 0 ||
            std::strcmp(cls, "VendorShell") == 0)
            return p;
        top = p;
    }
    return top;
}

Widget MxTraceParent(Widget w) {
    if (!w) return nullptr;
    // At most 29 steps are taken, so in a deeper tree the answer is an ancestor below the root.
    for (int i = 0; i < 29 && XtParent(w); ++i) w = XtParent(w);
    return w;
}

// Centres w on the reference, or on the default screen without one. With a reference at x 100 that
// is 800 wide and a w of 300, the offset is (800 - 300) / 2 = 250 and w goes to x 350.
int MxPlaceWidgetCenter(Widget reference, Widget w) {
    if (!w) return 0;
    Position rx = 0, ry = 0;
    Dimension rw = 0, rh = 0, ww = 0, wh = 0;
    if (reference) {
        // The position is relative to the reference's parent and is used unchanged for w, so both
        // need the same origin, as two shells on the screen have.
        XtVaGetValues(reference, XmNx, &rx, XmNy, &ry, XmNwidth, &rw, XmNheight, &rh, nullptr);
    } else {
        Screen *screen = DefaultScreenOfDisplay(XtDisplay(w));
        rw = static_cast<Dimension>(WidthOfScreen(screen));
        rh = static_cast<Dimension>(HeightOfScreen(screen));
    }
    XtVaGetValues(w, XmNwidth, &ww, XmNheight, &wh, nullptr);
    const int dx = std::abs(static_cast<int>(rw) - static_cast<int>(ww)) / 2;
    const int dy = std::abs(static_cast<int>(rh) - static_cast<int>(wh)) / 2;
    XtVaSetValues(w, XmNx, static_cast<Position>(rx + dx), XmNy, static_cast<Position>(ry + dy), nullptr);
    return 1;
}

// Puts the window at a fraction of the free screen space. On a screen 1280 wide with a widget of
// 480, 800 pixels are free: divisor 2 gives x 400, which is centred, and 4 gives x 200.
int MxPlaceTopLevelWidget(Widget w, int width_divisor, int height_divisor) {
    if (!w || !width_divisor || !height_divisor) return 0;
    Screen *screen = DefaultScreenOfDisplay(XtDisplay(w));
    Dimension ww = 0, wh = 0;
    XtVaGetValues(w, XmNwidth, &ww, XmNheight, &wh, nullptr);
    const int free_width = WidthOfScreen(screen) - static_cast<int>(ww);
    const int free_height = HeightOfScreen(screen) - static_cast<int>(wh);
    // The size is measured on w, but the move is made on the shell found above it, because a
    // child's x and y only place it inside its parent.
    XtVaSetValues(MxFindTopLevelWidget(w), XmNx, static_cast<Position>(free_width / width_divisor), XmNy,
                  static_cast<Position>(free_height / height_divisor), nullptr);
    return 1;
}

MxDrawArea *MxSetupDrawArea(MxDrawArea *area, XtPointer, Widget *drawing) {
    if (!area || !drawing || !*drawing) return area;
    Widget w = *drawing;
    area->display = XtDisplay(w);
    area->screen = XtScreen(w);
    // This is 0 until the widget is realized, and the stored value does not follow a later
    // realization.
    area->window = XtWindow(w);
    area->foreground = blackpixel;
    area->background = whitepixel;
    XGCValues values{};
    values.foreground = blackpixel;
    values.background = whitepixel;
    values.function = GXcopy;
    values.plane_mask = AllPlanes;
    // A graphics context needs an existing drawable. The root window stands in for an unrealized
    // widget, and the context then fits drawables of the root's depth.
    Drawable d = area->window ? area->window : RootWindowOfScreen(area->screen);
    area->gc = XCreateGC(area->display, d, GCForeground | GCBackground | GCFunction | GCPlaneMask, &values);
    return area;
}

// A second call restores the first colours, which makes this usable for highlighting on and off.
Widget MxToggleBackground(Widget w) {
    if (!w) return w;
    Pixel fg = 0, bg = 0;
    XtVaGetValues(w, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    XtVaSetValues(w, XmNforeground, bg, XmNbackground, fg, nullptr);
    return w;
}

Widget MxSetColor(Widget w, Pixel background) {
    if (!w) return w;
    Pixel fg = 0, top = 0, bottom = 0, select = 0;
    Screen *screen = XtScreen(w);
    // Motif derives a foreground and shadows that contrast with the given background, so the set
    // stays readable for dark and light colours alike.
    XmGetColors(screen, DefaultColormapOfScreen(screen), background, &fg, &top, &bottom, &select);
    XtVaSetValues(w, XmNbackground, background, XmNforeground, fg, XmNtopShadowColor, top, XmNbottomShadowColor,
                  bottom, XmNhighlightColor, select, nullptr);
    return w;
}

// A writable cell is tried first, which succeeds only on visuals with a changeable colormap; the
// cell then belongs to this client alone.
Pixel MxCreatePixel(Display *dpy, const char *colour, int foreground) {
    if (!dpy || !colour) return 0;
    const int scr = DefaultScreen(dpy);
    Colormap cmap = DefaultColormap(dpy, scr);
    unsigned long plane = 0, pixel = 0;
    if (XAllocColorCells(dpy, cmap, False, &plane, 1, &pixel, 1)) {
        XColor c{};
        if (XParseColor(dpy, cmap, colour, &c)) {
            c.pixel = pixel;
            c.flags = DoRed | DoGreen | DoBlue;
            XStoreColor(dpy, cmap, &c);
        }
        return pixel;
    }
    // No writable cell (every TrueColor screen): a shared colour of that
    // name, else black or white.
    XColor exact{}, shown{};
    // shown is the closest colour the screen can display, and its pixel is the one to draw with;
    // exact is the definition by name.
    if (XAllocNamedColor(dpy, cmap, colour, &shown, &exact)) return shown.pixel;
    return foreground == 1 ? BlackPixel(dpy, scr) : WhitePixel(dpy, scr);
}

int MxGetFontDpi(Display *dpy) {
    if (!dpy) return 100;
    int count = 0;
    // The double dash leaves the add-style field empty. widgets_font_field skips empty fields, so
    // pixel size is field 6, point size 7, and the two resolutions are 8 and 9.
    char **names = XListFonts(dpy, "-ADOBE-*-medium-r-normal--14-*-*-*-P-*-ISO8859-1", 5, &count);
    if (!names || count == 0) {
        if (names) XFreeFontNames(names);
        return 100;
    }
    // Only the first match is asked. In a name such as
    // "-adobe-helvetica-medium-r-normal--14-100-100-100-p-76-iso8859-1", field 9 is the vertical
    // resolution, 100.
    const int dpi = widgets_font_field(names[0], 9);
    XFreeFontNames(names);
    return dpi > 0 ? dpi : 100;
}

// The answer is the pixel size in the name of the first matching font, not a measured character
// width. It is field 6 only while the add-style field of that name is empty.
int MxGetPixelWidth(const char *pattern, Display *dpy) {
    if (!dpy || !pattern) return 8;
    int count = 0;
    char **names = XListFonts(dpy, pattern, 1, &count);
    if (!names || count == 0) {
        if (names) XFreeFontNames(names);
        return 8;
    }
    const int size = widgets_font_field(names[0], 6);
    XFreeFontNames(names);
    // A scalable font can be listed with size 0, which falls back to 8 like a missing font.
    return size >= 1 ? size : 8;
}
