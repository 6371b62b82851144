// Online help: topics of the help text file shown in the help window,
// chosen by context, window, subject or message key; the version box.
#include <X11/cursorfont.h>
#include <Xm/BulletinB.h>
#include <Xm/DialogS.h>
#include <Xm/DrawnB.h>
#include <Xm/Form.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib_labels.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_text.h"
#include "mx_lib.h"
#include "xrt_tools.h"

namespace {

constexpr std::size_t kHelpLine = 1024;
constexpr int kHelpLogoSize = 50;

Widget help_shell;
Widget help_text;

std::string help_file_path() {
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    return std::string(root) + "db/" + (sw_prefix ? sw_prefix : "vantrel_") + "text.hlp";
}

std::string help_trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The title of the window that asks: a dialog's own title, else its shell's.
std::string help_window_title(Widget w) {
    if (!w) return {};
    if (XmIsBulletinBoard(w)) {
        XmString title = nullptr;
        XtVaGetValues(w, XmNdialogTitle, &title, nullptr);
        if (title) {
            char *text = MxCvtXmStringToChar(title);
            XmStringFree(title);
            std::string out = text ? text : "";
            XtFree(text);
            if (!out.empty()) return out;
        }
    }
    Widget shell = w;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    // Menu panes live in menu shells: the window is further up.
    while (shell && XtParent(shell) && !XtIsWMShell(shell)) {
        shell = XtParent(shell);
        while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    }
    if (!shell) return {};
    char *title = nullptr;
    XtVaGetValues(shell, XmNtitle, &title, nullptr);
    return title ? title : "";
}

std::string help_window_name_of(Widget w) {
    char name[kHelpLine];
    MxHelpWindowNameOf(w, name, sizeof name);
    return name;
}

// Looks the subject up as a window line and shows its topic.
void help_subject(Widget w, const char *subject, bool watch) {
    if (help_window_name_of(w).empty()) return;
    if (watch) MxStartWatchCursor(w);
    char key[kHelpLine];
    if (MxLabelConstant(subject, "", key, sizeof key)) MxShowHelpTopic(key, w);
    if (watch) MxStopWatchCursor(w);
}

MxHelpPicker help_picker = nullptr;

// The widget the user points at, or null.
Widget help_pick(Widget w) {
    Widget window = MxFindTopLevelWidgetorForm(w);
    if (!window) return nullptr;
    if (help_picker) return help_picker(window);
    Cursor cursor = XCreateFontCursor(XtDisplay(window), XC_question_arrow);
    Widget picked = XmTrackingLocate(window, cursor, True);
    XFreeCursor(XtDisplay(window), cursor);
    return picked;
}

bool help_has_label(Widget w, std::string *label) {
    if (!w) return false;
    // Widgets without the resource leave it null.
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    if (!s) return false;
    char *text = MxCvtXmStringToChar(s);
    XmStringFree(s);
    if (label) *label = help_trim(text ? text : "");
    XtFree(text);
    return true;
}

void help_exit_cb(Widget, XtPointer, XtPointer) {
    if (help_shell) MxUnmapWidget(nullptr, help_shell, nullptr);
}

void help_version_close_cb(Widget, XtPointer form, XtPointer) {
    Widget f = static_cast<Widget>(form);
    MxUnmanageWidget(f);
    MxStopWatchCursor(f);
}

// The logo's bits live as long as the installed image.
const std::vector<unsigned char> &help_logo_bits() {
    static std::vector<unsigned char> bits;
    if (!bits.empty()) return bits;
    const int row = (kHelpLogoSize + 7) / 8;
    bits.assign(static_cast<std::size_t>(row * kHelpLogoSize), 0);
    auto set = [&](int x, int y) { bits[y * row + x / 8] |= static_cast<unsigned char>(1u << (x % 8)); };
    // A rising curve over two axes.
    for (int i = 4; i < kHelpLogoSize - 3; ++i) {
        set(4, i);
        set(i, kHelpLogoSize - 5);
    }
    for (int x = 6; x < kHelpLogoSize - 4; ++x) {
        const int y = kHelpLogoSize - 8 - (x - 6) * (x - 6) / 45;
        if (y > 3) {
            set(x, y);
            set(x, y - 1);
        }
    }
    return bits;
}

}  // namespace

MxHelpPicker MxSetHelpPicker(MxHelpPicker picker) {
    MxHelpPicker old = help_picker;
    help_picker = picker;
    return old;
}

int MxLabelConstant(const char *window, const char *label, char *key, std::size_t room) {
    if (!window || !key || !room) return 0;
    return LibGetLabelConstant(window, key, label ? label : "", room);
}

// The help page named beside the label's line. The key only names the
// caller's entry: the catalogue finds the line by its text.
int MxLabelHTML(const char *key, const char *label, char *page, std::size_t room) {
    if (!key || !label || !page || !room) return 0;
    return LibGetLabelHTML(label, page, "", room);
}

void MxHelpWindowName(const char *title, char *name, std::size_t room) {
    if (!name || !room) return;
    name[0] = '\0';
    if (!title) return;
    std::string n(title);
    if (const auto lt = n.find('<'); lt != std::string::npos) n.resize(lt);
    const auto first = n.find_first_not_of(" \t");
    n = first == std::string::npos ? std::string() : n.substr(first, n.find_last_not_of(" \t") - first + 1);
    if (sw_full_name && n == sw_full_name) {
        if (MxIsManaged(component[20].widget))
            n = "Main Window";
        else if (MxIsManaged(component[21].widget))
            n = "Model Menu";
        else if (MxIsManaged(component[22].widget))
            n = "Workload Analysis Menu";
    }
    if (n.compare(0, 16, std::string("I/O Configuration").substr(0, 16)) == 0 && n.size() > 17) n.resize(17);
    // The second I/O view is named after its node too.
    static const std::string secondary = "Secondary I/O Configuration";
    if (n.compare(0, secondary.size(), secondary) == 0) n.resize(secondary.size());
    // A disk set's members and the unknown devices of a node are named
    // after the set and the node.
    for (const char *named : {"Logical device", "Device type selection"})
        if (n.rfind(named, 0) == 0) n = named;
    // The planner's system view is titled after the object zoomed into, the
    // client-server view after what it shows; their help is that of their
    // windows.
    static const std::string system_view = "System Configuration";
    if (n == system_view || n.rfind(system_view + " - ", 0) == 0) n = "SystemWindow";
    if (n == "Client Server") n = "ClientServer";
    // The analyzer's main window carries the version in its title; its help
    // does not depend on it. A file selection is named after what it
    // selects: its help is that of every file selection.
    if (di_full_name && di_long_name && n == di_full_name) n = di_long_name;
    // Model Data's import mode is a window of its own under that name.
    if (n == "File Selection: Model Data Import")
        n = "Model Data Import";
    else if (n.rfind("File Selection:", 0) == 0)
        n = "File Selection";
    std::snprintf(name, room, "%s", n.c_str());
}

void MxHelpWindowNameOf(Widget w, char *name, std::size_t room) {
    MxHelpWindowName(help_window_title(w).c_str(), name, room);
}

namespace {

// The topic of a key as the help window shows it: its heading line, then its
// lines; empty when the file holds no such topic. False when the file
// cannot be opened.
bool help_read_topic(const char *key, std::string *topic) {
    const std::string path = help_file_path();
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    std::string &text = *topic;
    text.clear();
    bool reached = false;
    char line[kHelpLine];
    while (std::fgets(line, sizeof line, f)) {
        char copy[kHelpLine];
        std::memcpy(copy, line, sizeof copy);
        char word[kHelpLine];
        char *cursor = copy;
        LibGetToken(&cursor, word, ' ');
        if (std::strcmp(word, "CP_HELP") == 0) {
            char topic_key[kHelpLine];
            LibGetToken(&cursor, topic_key, ' ');
            if (std::strcmp(topic_key, key) == 0) {
                reached = true;
                // The heading: the rest of the line from the blank after the key.
                const char *at = std::strstr(line, "CP_HELP") + 7;
                at += std::strspn(at, " \t");
                at += std::strlen(topic_key);
                std::string heading(at);
                while (!heading.empty() && (heading.back() == '\n' || heading.back() == '\r')) heading.pop_back();
                text += heading + "\n";
                continue;
            }
            if (reached) break;
            continue;
        }
        if (reached) text += line;
    }
    std::fclose(f);
    return true;
}

}  // namespace

bool MxHasHelpTopic(const char *key) {
    std::string topic;
    return key && help_read_topic(key, &topic) && !topic.empty();
}

int CsWriteHelp(const char *key, Widget text) {
    std::string topic;
    if (!help_read_topic(key ? key : "", &topic)) {
        LibMessage("NOOPEN", help_file_path().c_str());
        return 0;
    }
    if (!topic.empty()) InsertInBuffer(text, topic.c_str());
    return 1;
}

int InsertInBuffer(Widget text, const char *insert) {
    if (!text) return 0;
    if (!insert) return 1;
    XmTextSetEditable(text, True);
    XmTextInsert(text, XmTextGetLastPosition(text), const_cast<char *>(insert));
    XmTextSetEditable(text, False);
    XFlush(XtDisplay(text));
    return 1;
}

int MxShowHelpTopic(const char *key, Widget near) {
    Widget text = MxCreateHelpWindow(nullptr);
    if (!text) return 0;
    MxClearTextBuffer(text);
    if (!CsWriteHelp(key, text)) return 0;
    if (!XtWindow(help_shell)) XtRealizeWidget(help_shell);
    // The topic from its first line, over the window that asked and in front
    // of it (placed over it, it would otherwise stay hidden behind it).
    XmTextSetInsertionPosition(text, 0);
    XmTextSetTopCharacter(text, 0);
    // Over the window that asked, centred on it.
    if (near) XrtPlaceOver(help_shell, near);
    XtMapWidget(help_shell);
    if (near) XRaiseWindow(XtDisplay(help_shell), XtWindow(help_shell));
    return 1;
}

Widget MxCreateHelpWindow(const char *) {
    if (help_text) return help_text;
    if (!display) return nullptr;
    // The window manager's close hides it as Exit of its File menu does
    // (Motif's default for an application shell would end the program).
    help_shell = XtVaAppCreateShell("Help Widget", nullptr, applicationShellWidgetClass, display, XmNx, 0, XmNy, 0,
                                    XmNwidth, 400, XmNheight, 500, XmNallowShellResize, True, XmNtitle,
                                    "Help Widget", XmNdeleteResponse, XmUNMAP, nullptr);
    Widget main = XtVaCreateWidget("Help Widget", xmMainWindowWidgetClass, help_shell, XmNx, 0, XmNy, 0, XmNwidth,
                                   400, XmNheight, 500, nullptr);
    Widget bar = MxCreateHelpMenuBar(main);
    Widget form = XtVaCreateWidget("MainForm", xmFormWidgetClass, main, XmNmarginWidth, 0, nullptr);
    Arg args[11];
    Cardinal n = 0;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT); ++n;
    XtSetArg(args[n], XmNeditable, False); ++n;
    XtSetArg(args[n], XmNwordWrap, True); ++n;
    XtSetArg(args[n], XmNscrollHorizontal, False); ++n;
    XtSetArg(args[n], XmNmarginWidth, 1); ++n;
    XtSetArg(args[n], XmNhighlightThickness, 0); ++n;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM); ++n;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_FORM); ++n;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM); ++n;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM); ++n;
    help_text = XmCreateScrolledText(form, const_cast<char *>("MainBuffer"), args, n);
    XtVaSetValues(XtParent(help_text), XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    XmMainWindowSetAreas(main, bar, nullptr, nullptr, nullptr, form);
    XtManageChild(bar);
    XtManageChild(form);
    XtManageChild(help_text);
    XtManageChild(main);
    return help_text;
}

Widget MxCreateHelpMenuBar(Widget main_window) {
    if (!main_window) return nullptr;
    Arg args[2];
    XtSetArg(args[0], XmNorientation, XmHORIZONTAL);
    XtSetArg(args[1], XmNspacing, 15);
    Widget bar = XmCreateMenuBar(main_window, const_cast<char *>("MainMenuBar"), args, 2);

    static MxMenuItem file_items[1];
    static MxMenuItem help_items[6];
    static MxMenuItem bar_items[2];
    MxSetMenu(&file_items[0], "Exit", help_exit_cb, nullptr, 'E', nullptr, 0, nullptr);
    MxSetMenu(&help_items[0], "On Context", MxHelpContextCb, const_cast<char *>("Context"), 'C', nullptr, 0, nullptr);
    MxSetMenu(&help_items[1], "On Window", MxHelpWindowCb, const_cast<char *>("Window"), 'W', nullptr, 0, nullptr);
    MxSetMenu(&help_items[2], "On Help", MxHelpHelpCb, const_cast<char *>("Help"), 'H', nullptr, 0, nullptr);
    MxSetMenu(&help_items[3], "On Version", MxHelpVersionCb, const_cast<char *>("Version"), 'V', nullptr, 0, nullptr);
    MxSetMenu(&help_items[4], "On Overview", MxHelpOverviewCb, const_cast<char *>("Overview"), 'O', nullptr, 0,
              nullptr);
    MxSetMenu(&help_items[5], "Glossary", MxHelpGlossaryCb, const_cast<char *>("Glossary"), 'O', nullptr, 0, nullptr);
    MxSetMenu(&bar_items[0], "File", nullptr, nullptr, 'F', file_items, 1, nullptr);
    MxSetMenu(&bar_items[1], "Help", nullptr, nullptr, 'H', help_items, 6, nullptr);
    Widget help_cascade = MxCreateMenu(nullptr, bar, bar_items, 2);
    XtVaSetValues(bar, XmNmenuHelpWidget, help_cascade, nullptr);
    return bar;
}

void MxHelpContextCb(Widget w, XtPointer, XtPointer) {
    Widget window = MxFindTopLevelWidgetorForm(w);
    Widget picked = help_pick(w);
    std::string label;
    if (!picked || !help_has_label(picked, &label)) {
        LibMessage("NO_CONTEXT_HELP");
        return;
    }
    const std::string name = help_window_name_of(window);
    if (name.empty()) return;
    char key[kHelpLine];
    if (!MxLabelConstant(name.c_str(), label.c_str(), key, sizeof key)) return;
    MxShowHelpTopic(key, window);
}

void MxHelpWindowCb(Widget w, XtPointer, XtPointer) {
    if (!w) return;
    MxStartWatchCursor(w);
    const std::string name = help_window_name_of(w);
    char key[kHelpLine];
    if (!name.empty() && MxLabelConstant(name.c_str(), "", key, sizeof key)) MxShowHelpTopic(key, w);
    MxStopWatchCursor(w);
}

void MxHelpHelpCb(Widget w, XtPointer, XtPointer) { help_subject(w, "On Help", false); }
void MxHelpOverviewCb(Widget w, XtPointer, XtPointer) { help_subject(w, "On Overview", true); }
void MxHelpGlossaryCb(Widget w, XtPointer, XtPointer) { help_subject(w, "Glossary", true); }

void MxHelpOnMessageCb(Widget w, XtPointer key, XtPointer) {
    Widget picked = help_pick(w);
    if (!picked || !help_has_label(picked, nullptr)) {
        LibMessage("NO_CONTEXT_HELP");
        return;
    }
    const char *k = static_cast<const char *>(key);
    if (!k || !*k) return;
    Widget shell = MxFindTopLevelWidget(w);
    MxStartWatchCursor(shell);
    // A message without a topic of its own gets the page on messages, under
    // its key.
    const std::string topic = help_trim(k);
    if (MxHasHelpTopic(topic.c_str())) {
        MxShowHelpTopic(topic.c_str(), w);
    } else if (MxShowHelpTopic("MX_MESSAGE", w)) {
        Widget text = MxCreateHelpWindow(nullptr);
        XmTextSetEditable(text, True);
        XmTextInsert(text, 0, const_cast<char *>(("Message " + topic + "\n").c_str()));
        XmTextSetEditable(text, False);
    }
    MxStopWatchCursor(shell);
}

void MxHelpVersionCb(Widget w, XtPointer, XtPointer) {
    if (!w) return;
    MxStartWatchCursor(w);
    const std::string name = help_window_name_of(w);
    char key[kHelpLine];
    if (name.empty() || !MxLabelConstant("On Version", "", key, sizeof key)) {
        MxStopWatchCursor(w);
        return;
    }
    // A gadget menu entry cannot hold the box's shell: the pane it lies in does.
    Widget text = MxCreateVersionBox(name.c_str(), XtIsWidget(w) ? w : XtParent(w));
    const std::string lines = std::string("\n") + "   Tezo Performance Suite\n" + "\n" + "    Version           : " +
                              (sw_version ? sw_version : "") + "\n" + "    Build Date       : " +
                              (sw_build_date ? sw_build_date : "") + "\n" + "\n";
    InsertInBuffer(text, lines.c_str());
    MxStopWatchCursor(w);
}

int MxOpenHelpSystem(int value) {
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    // The chart kit's dialogs get their Help buttons.
    XrtSetDialogHelp(MxHelpWindowCb);
    return value;
}

int MxCloseHelpSystem(int value) { return value; }

Widget MxCreateVersionBox(const char *, Widget parent) {
    if (!parent) return nullptr;
    const bool hi = font_dpi == 100;
    Widget shell = XtVaCreatePopupShell("Version", xmDialogShellWidgetClass, parent, XmNtitle, "Version",
                                        XmNallowShellResize, True, nullptr);
    Widget form = XtVaCreateWidget("Form", xmFormWidgetClass, shell, XmNwidth, hi ? 500 : 380, XmNheight,
                                   hi ? 180 : 165, XmNresizePolicy, XmRESIZE_NONE, nullptr);
    const Pixel gray = MxCreatePixel(XtDisplay(parent), "gray", 0);
    static XImage *image = nullptr;
    if (!image) {
        image = MxCreateBitmapImage(help_logo_bits().data(), kHelpLogoSize, kHelpLogoSize);
        XmInstallImage(image, const_cast<char *>("cplogo_image"));
    }
    Pixmap logo = XmGetPixmap(XtScreen(parent), const_cast<char *>("cplogo_image"), blackpixel, gray);
    XtVaCreateManagedWidget("logo", xmDrawnButtonWidgetClass, form, XmNwidth, kHelpLogoSize, XmNheight,
                            kHelpLogoSize, XmNbackground, gray, XmNsensitive, False, XmNlabelType, XmPIXMAP,
                            XmNlabelPixmap, logo, XmNlabelInsensitivePixmap, logo, XmNleftAttachment,
                            XmATTACH_FORM, XmNleftOffset, hi ? 10 : 5, XmNtopAttachment, XmATTACH_FORM,
                            XmNtopOffset, 25, XmNrecomputeSize, False, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, form, XmNbottomAttachment,
                                           XmATTACH_FORM, XmNbottomOffset, 20, XmNleftAttachment, XmATTACH_FORM,
                                           XmNleftOffset, hi ? 10 : 5, nullptr);
    XtAddCallback(close, XmNactivateCallback, help_version_close_cb, form);
    Widget text = XtVaCreateManagedWidget(
        "buffer", xmTextWidgetClass, form, XmNeditMode, XmMULTI_LINE_EDIT, XmNeditable, False, XmNmarginWidth, 1,
        XmNhighlightThickness, 0, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, hi ? 70 : 60, nullptr);
    XtRealizeWidget(shell);
    XtManageChild(form);
    MxRaiseWin(form);
    return text;
}

XImage *MxCreateBitmapImage(const unsigned char *bits, int width, int height) {
    auto *image = static_cast<XImage *>(LibValloc(sizeof(XImage)));
    image->width = width;
    image->height = height;
    image->xoffset = 0;
    image->format = XYBitmap;
    image->data = reinterpret_cast<char *>(const_cast<unsigned char *>(bits));
    image->byte_order = LSBFirst;
    image->bitmap_unit = 8;
    image->bitmap_bit_order = LSBFirst;
    image->bitmap_pad = 8;
    image->depth = 1;
    image->bytes_per_line = (width + 7) / 8;
    return image;
}
