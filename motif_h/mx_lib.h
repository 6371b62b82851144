// The Motif support library: the widget, text, menu, timer, help, dialog,
// file-selection, console, message-routing, date-time and list functions
// that the programs with windows are built from.
#pragma once

#include <Mrm/MrmPublic.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "lib_records.h"
#include "lib_settings.h"

// ------------------------------------------------ globals set at start-up

// One top-level window of the program.
struct MxComponent {
    const char *name;   // the window's UID name
    Widget shell;       // its shell
    Widget main_window; // entry 0: the main window
    Widget widget;      // the widget fetched from the UID hierarchy
};
inline constexpr int MX_COMPONENTS = 24;

extern XtAppContext app_context;
extern Display *display;
extern MrmHierarchy s_MrmHierarchy;
extern Cursor watch_cursor;
extern XmFontList label_fontlist;
extern Pixel blackpixel, whitepixel;
extern int font_dpi;
extern MxComponent component[MX_COMPONENTS];

// The program's leave-taking (saving its state) that an error dialog's Exit
// runs before MxQuit ends the program with the status through LibFatalExit.
// The hook must not exit itself.
using MxQuitHook = void (*)(int status);
MxQuitHook MxSetQuitHook(MxQuitHook hook);
[[noreturn]] void MxQuit(int status);

// Registers the library's callbacks by name for the UID files.
void MxRegisterNames();

// --------------------------------------------- widgets, placement, colours

struct MxDrawArea {
    GC gc;
    Display *display;
    Screen *screen;
    Window window;
    Pixel foreground;
    Pixel background;
};

Widget MxSetSomething(Widget w, const char *resource, XtArgVal value);
Widget MxGetSomething(Widget w, const char *resource, XtPointer address);
int MxIsManaged(Widget w);
void MxManageChild(Widget w);
Widget MxUnmanageWidget(Widget w);
Widget MxDestroyWidget(Widget ignored, XtPointer widget, XtPointer call_data);
int MxRemoveNameToDialog(Widget w, const char *pattern);
void MxCloseWindow(Widget ignored, XtPointer window, XtPointer call_data);
void MxCloseShell(Widget ignored, XtPointer shell, XtPointer call_data);
void MxUnmapWidget(Widget ignored, XtPointer widget, XtPointer call_data);
void MxRaiseWin(Widget w);
int MxAddTabGroupChildren(Widget w);
XtPointer MxPopMessage(XtPointer value);
XtPointer MxTypeSelectCb(XtPointer value);

int MxFetchWidgetWithParent(const char *name, Widget *widget, Widget parent);
int MxFetchWidget(const char *name, Widget *widget);
int MxFetchTopLevelWidget(const char *name, Widget *widget, Widget *shell, int manage);
void MxCopyGeometry(Widget from, Widget shell);
MxComponent *MxSetupFunction(MxComponent *entry, const char *name, const char *title);
int MxLoadWindow(MxComponent *entry, const char *name);
Widget MxMapMainCloseCb(Widget shell, XtCallbackProc callback);
int MxWindowIsManaged(Widget w, const char *pattern, int warn, int raise);

Widget MxFindTopLevelWidget(Widget w);
Widget MxFindTopLevelWidgetorForm(Widget w);
Widget MxTraceParent(Widget w);

int MxPlaceWidgetCenter(Widget reference, Widget w);
int MxPlaceTopLevelWidget(Widget w, int width_divisor, int height_divisor);

MxDrawArea *MxSetupDrawArea(MxDrawArea *area, XtPointer ignored, Widget *drawing);
Widget MxToggleBackground(Widget w);
Widget MxSetColor(Widget w, Pixel background);
Pixel MxCreatePixel(Display *dpy, const char *colour, int foreground);
int MxGetFontDpi(Display *dpy);
int MxGetPixelWidth(const char *pattern, Display *dpy);

// ------------------------------------------------------- texts and labels

XmStringCharSet MxGetCharSet();
XmString MxStringConcat(XmString a, XmString b);
XmString MxStringSegmentsCreate(const char *text, const char *delimiters, XmStringCharSet charset);
char *MxCvtXmStringToChar(XmString s);
int MxSetLabelText(Widget w, const char *text);
char *MxGetLabelText(Widget w);
char *MxWindowTitle(Widget w, const char *text, int text_first);
char *MxTextGetString(Widget w);
int MxTextSetString(Widget w, const char *text);
Widget MxClearText(Widget w);
Widget MxClearTextBuffer(Widget w);
// Appends report text at the end of a text widget; a page break (form feed),
// which the text widget would draw as a box, is shown as a blank line (none
// before the first page).
void MxTextAppendReport(Widget w, const char *text);
int MxFileToWidget(const char *path, Widget w);
int MxReadToBuffer(const char *path, Widget w);
int MxReadIntoBuffer(const char *path, Widget w);
int MxWriteFromBuffer(const char *path, Widget w);
Widget MxTextScroll(Widget w, XmTextPosition position, XmTextPosition end, int highlight);
int MxTextFindString(Widget w, XmTextPosition start, const char *text, int backward, XmTextPosition *found);
int MxTextSearch(Widget w, const char *text, XmTextPosition *position, XmTextPosition *last, int highlight);
Widget MxTextSetHighlight(Widget w, XmTextPosition from, XmTextPosition to, XmHighlightMode mode);

// ------------------------------------------------------------------ menus

struct MxMenuItem {
    const char *label;          // widget name; null: a separator
    XtCallbackProc function;    // activate function
    XtPointer client_data;
    char mnemonic;              // 0: none
    MxMenuItem *submenu;
    int submenu_count;
    const char *submenu_name;   // null: "Pulldown", no title
};

struct MxLabelTextData {
    int alignment;
    unsigned short spacing;
    char prefix[102];
    unsigned short label_height, label_width;
    unsigned short bottom_margin;
    unsigned char recompute_size;
    unsigned char push_button;
    unsigned char scrolled;
    int columns;
    Widget rc, label, text;     // filled
};

MxMenuItem *MxSetMenu(MxMenuItem *item, const char *label, XtCallbackProc function, XtPointer client_data,
                      char mnemonic, MxMenuItem *submenu, int submenu_count, const char *submenu_name);
Widget MxCreateMenu(const char *title, Widget pane, MxMenuItem *items, int count);
Widget MxCreateWidget(Widget pane, const char *name, int value);
Widget MxCreateWidgetNoFont(Widget pane, const char *name, int value);
Widget MxCreateOptWidget(Widget pane, const char *name, XtCallbackProc function, XtPointer client_data);
Widget MxCreateOptWidgetNoFont(Widget pane, const char *name, XtCallbackProc function, XtPointer client_data);
Widget MxGetOptMenuItem(Widget option_menu, const char *text);
int MxOptMenuItemExists(Widget option_menu, const char *text);
int MxSetOptionMenuLabel(Widget option_menu, const char *text);
int MxCreateLabelTextRC(Widget parent, MxLabelTextData *request);

// ------------------------------------------------ timers, cursors, events

struct MxTimerData {
    XtIntervalId id;
    XtAppContext context;
    Widget widget;
    unsigned long interval;
    void (*function)();
};

void MxStartWatchCursor(Widget w);
void MxStopWatchCursor(Widget w);
// A program with windows of its own that must show the watch cursor too
// (the planner's configuration views) registers them here: the watch
// cursor functions call the hook with 1 on start and 0 on stop.
using MxWatchCursorHook = void (*)(int busy);
MxWatchCursorHook MxSetWatchCursorHook(MxWatchCursorHook hook);
Cursor ConsoleStartWatchCursor(Cursor cursor);
void ConsoleStopWatchCursor();
Widget GetSessionShellWidget();
int MxForceUpdate(Widget w);
void CheckEventsMsgDialogBox(Widget w);
Widget MxTimerSet(Widget w, unsigned long interval, void (*function)());
void MxTimerExec(XtPointer timer, XtIntervalId *id);
MxTimerData **MxTimerRemove(MxTimerData **timer);
KeySym MxGetKeyEvent(Widget w, XKeyEvent *event);
int MxProcessKeyEvent(Widget w, XEvent *event, void (*action)());
const char *timer(const char *label, time_t *start);

// ------------------------------------------------------------------- help

void MxHelpContextCb(Widget w, XtPointer client_data, XtPointer call_data);
void MxHelpWindowCb(Widget w, XtPointer client_data, XtPointer call_data);
void MxHelpHelpCb(Widget w, XtPointer client_data, XtPointer call_data);
void MxHelpVersionCb(Widget w, XtPointer client_data, XtPointer call_data);
void MxHelpOverviewCb(Widget w, XtPointer client_data, XtPointer call_data);
void MxHelpGlossaryCb(Widget w, XtPointer client_data, XtPointer call_data);
void MxHelpOnMessageCb(Widget w, XtPointer key, XtPointer call_data);
int MxOpenHelpSystem(int value);
int MxCloseHelpSystem(int value);
int CsWriteHelp(const char *key, Widget text);
int InsertInBuffer(Widget text, const char *insert);
Widget MxCreateHelpWindow(const char *title);
Widget MxCreateHelpMenuBar(Widget main_window);
Widget MxCreateVersionBox(const char *window_name, Widget parent);
XImage *MxCreateBitmapImage(const unsigned char *bits, int width, int height);
// The window name help looks up for a window title.
void MxHelpWindowName(const char *title, char *name, std::size_t room);
// The window name help looks up for the window that holds `w`: a dialog's
// title, else its shell's.
void MxHelpWindowNameOf(Widget w, char *name, std::size_t room);
// How context and message help let the user pick a widget in a window:
// by default the question-arrow pointer (XmTrackingLocate). Tests put a
// picker of their own in place.
using MxHelpPicker = Widget (*)(Widget window);
MxHelpPicker MxSetHelpPicker(MxHelpPicker picker);
// Shows one topic in the help window (1 when shown), over the window `near`
// when one is given.
int MxShowHelpTopic(const char *key, Widget near = nullptr);
// True when the help text file holds a topic of that key.
bool MxHasHelpTopic(const char *key);
// The label catalogue as help reads it: the key of `label` in the section
// of window `window` (the window line's own key for an empty label), and
// the help page named beside a label. 1 when found.
int MxLabelConstant(const char *window, const char *label, char *key, std::size_t room);
int MxLabelHTML(const char *key, const char *label, char *page, std::size_t room);

// ----------------------------------------------------------------- dialogs

struct MxMsgDialogData {
    unsigned char kind;
    char title[513];
    char message[1026];
    char ok_label[132];
    XtCallbackProc ok_function;
    XtPointer ok_data;
    char cancel_label[132];
    XtCallbackProc cancel_function;
    XtPointer cancel_data;
    char help_label[132];
    XtCallbackProc help_function;
    XtPointer help_data;
};

extern Widget prompt_dialog_box;

// The program name that message dialogs' titles begin with ("<name>:
// Error"): the analyzer's until a program sets its own.
const char *MxTitleName();
void MxSetTitleName(const char *name);
Widget MxPopMsgDialog(Widget parent, const char *text, int kind, const char *help_key);
Widget MxPopMsgGenDialog(Widget parent, MxMsgDialogData *request);
int MxRemoveMsgGenDialog(Widget dialog);
void MxRemoveMsgGenDialogCb(Widget w, XtPointer dialog, XtPointer call_data);
Widget MxPopMsgMonolog(Widget parent, const char *title, const char *text);
Widget MxPopMsgMonologTop(const char *title, const char *text);
Widget MxRemoveMsgMonolog(Widget parent);
XtPointer MxRemoveMsgMonologTop(XtPointer value);
int MxPopWorkDialog(Widget parent, const char *text, XtCallbackProc stop);
int MxUpdateWorkDialog(Widget parent, int percent, int refresh, int seconds);
int MxRemoveWorkDialog(Widget parent);
Widget MxCreatePromptDialog(Widget parent, const char *prompt, XtPointer client_data, XtCallbackProc ok,
                            XtCallbackProc cancel, XtCallbackProc help);
XtPointer MxHidePromptDialog(XtPointer value);
// Copies the typed text into the buffer (at most room - 1 characters).
int MxReturnPromptInput(char *buffer, std::size_t room = 1024);
Widget MxReturnDialogWidget();
Widget MxCreateInfoBox(Widget parent, const char *text);
int MxInfoBox(const char *text);
Widget MxCreateTabInfoBox(Widget parent);
int MxDisplayHTML(Widget w, const char *label_key, const char *label_text);

// --------------------------------------------------------- file selection

struct MxFileSelectData;
using MxFileSelectFunction = void (*)(Widget dialog, MxFileSelectData *request, XtPointer call_data);

struct MxFileSelectData {
    int *selector;        // the caller's selector code, may be null
    char *directory;
    char *selection;
    char *pattern;
    char *title;
    int status;           // 0 accepted, 1 rejected
    void *spare7;
    MxFileSelectFunction function;
    void *spare9;
    void *spare10;
};

MxFileSelectData *MxFileSelectDataInit(MxFileSelectData *request);
MxFileSelectData *MxFileSelectDataFree(MxFileSelectData *request);
char *MxSelectFileTitle(Widget button);
// The third argument is kept for callers that pass it; it is not used.
Widget MxSelectFile(Widget requester, MxFileSelectData *request, int unused = 0);
void MxSelectFileClose(Widget dialog, XtPointer client_data = nullptr, XtPointer call_data = nullptr);
void MxFileSelectUnmanage();
void fileSelectCb(Widget dialog, XtPointer request, XtPointer call_data);
int fileSelectIsSingle(Widget w);
int MxDirStatus(const char *path, int write_check, int file_required);
// The shared dialog, or null (tests and callers that close it).
Widget MxFileSelectDialog();

// ------------------------------------------------------------ the console

Widget MxActivateConsole(Widget w);
const char *MxConsoleMessage(const char *text, int severity, const char *key);
Widget MxCreateSessionConsole(Widget w);
// The console's text widget (null before it is built).
Widget MxConsoleText();
// The console's File menu operations.
void MxConsoleSave();
void MxConsoleRead();

// ------------------------------------------- message routing and reports

// Installs the Motif routing of messages and report output.
void MxInstallMessageRouting();
int MxMessageRouter(void *parent, char *text, const char *key, int severity);
// The report viewer's text widget that WriteOutBuffer fills while
// view_report is set.
void MxSetReportWidget(Widget w);
int MxWriteOutBuffer(FILE *file, Widget text, const char *piece);
Widget MxWriteLeftoutBuffer(Widget text);

// ---------------------------------------------------- the date-time chooser

int MxSetYearInterval(int years, int *first, int *last);
Widget MxCreateDateTime(Widget parent, const char *name, XtPointer ignored1, XtPointer ignored2,
                        XtCallbackProc activate);
Widget MxGetDateTime(Widget chooser, struct tm *time);
int MxSetDateTime(Widget chooser, struct tm *time);
// Adds a year (full, or since 1900) to the chooser's year menu in its place
// when the menu lacks it. 1 when the menu has it then; 0 for a year from
// before 1970 or past 9999, or a widget that is no chooser.
int MxDateTimeOfferYear(Widget chooser, int year);
Widget MxCreateDateTimeWithLabel(Widget parent, const char *label, int inner_spacing, int outer_spacing);
Widget MxCreateUserDataButton(Widget pane, const char *name, int value);

// ------------------------------------------------------------------ lists

struct MxPairedSelection {
    void *spare[4];
    Widget *widgets;   // 20 places
};
inline constexpr int MX_PAIRED_PLACES = 20;
extern MxPairedSelection *selection_widgets;

// Replaces the list's entries by the non-empty names of a record chain,
// each at its record number; then shows and selects the first entry.
Widget LoadWidgetList(Widget list, LibStorageRecord *first);

// The texts of a list's items (only of its selected items with
// `selected_only`) in list order; an item without text gives "".
std::vector<std::string> MxListItemTexts(Widget list, bool selected_only = false);

Widget AddListboxEntry(Widget list, const char *text, int position);
Widget RemoveListboxEntry(Widget list, const char *text, int length);
int MoveItemsBetweenLists(Widget source, Widget destination, int at_selection, int all, int position);
void CreateSelectionCb(Widget w, XtPointer client_data, XtPointer call_data);
Widget MxCreatePSWCB(Widget w, XtPointer place, XtPointer call_data);
void ActivateListLeftToRightCB(Widget w, XtPointer selection, XtPointer call_data);
void ActivateListRightToLeftCB(Widget w, XtPointer selection, XtPointer call_data);
void ActivateListLeftToRightAllCB(Widget w, XtPointer selection, XtPointer call_data);
void ActivateListRightToLeftAllCB(Widget w, XtPointer selection, XtPointer call_data);
int MxCountSelectionList(MxPairedSelection *selection);
void InsertInLeftListCB(Widget w, XtPointer selection, XtPointer call_data);
char *MxSelectionGetText(MxPairedSelection *selection);
const char *ReplaceSelectionFrame(const char *name, Widget *frame, Widget old_widget, Widget below);
const char *InsertSelectionFrame(const char *name, Widget *frame, Widget above, Widget below);
