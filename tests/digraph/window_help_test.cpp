// Help in the analyzer's windows: Help > On Window of the main window, the
// report viewer and the graph window, the Help buttons of the Report
// Options dialog, of the graph window's save dialogs and of a message box
// each show a page of text over the window that asked; the print dialog
// stands over its graph.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>

#include <string>

#include "di_export.h"
#include "di_graph_window.h"
#include "graph_fixture.h"
#include "mx_lib.h"
#include "test_support.h"
#include "window_fixture.h"
#include "xvfb_display.h"

namespace {

using digraphtest::Choose;
using digraphtest::FindLabelled;
using digraphtest::GraphWindow;
using digraphtest::MenuItem;

std::string HelpText() {
    char *all = MxTextGetString(MxCreateHelpWindow(nullptr));
    std::string out = all ? all : "";
    XtFree(all);
    return out;
}

// The root rectangle of a widget's window.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
Box RootBox(Widget w) {
    Box b;
    Window child = 0;
    Display *d = XtDisplay(w);
    XTranslateCoordinates(d, XtWindow(w), DefaultRootWindow(d), 0, 0, &b.x, &b.y, &child);
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    b.width = width;
    b.height = height;
    return b;
}

Widget ShellOf(Widget w) {
    while (w && !XtIsShell(w)) w = XtParent(w);
    return w;
}

// The help window shows the topic under its heading, its centre over the
// window that asked.
void ExpectHelpOver(Widget asking, const std::string &heading, const std::string &picture = {}) {
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(MxCreateHelpWindow(nullptr)); }));
    const std::string text = HelpText();
    EXPECT_EQ(text.rfind(" " + heading + "\n", 0), 0u) << text;
    EXPECT_GT(text.size(), heading.size() + 40) << text;
    EXPECT_FALSE(ditest::SaidKey("NO_LABEL_NO"));
    const Box over = RootBox(ShellOf(asking)), help = RootBox(ShellOf(MxCreateHelpWindow(nullptr)));
    const int cx = help.x + help.width / 2, cy = help.y + help.height / 2;
    EXPECT_TRUE(cx >= over.x && cx < over.x + over.width && cy >= over.y && cy < over.y + over.height)
        << "help at " << help.x << "," << help.y << " " << help.width << "x" << help.height << ", window at "
        << over.x << "," << over.y << " " << over.width << "x" << over.height;
    if (!picture.empty()) {
        XSync(XtDisplay(asking), False);
        mxtest::PumpPending();
        vtest::SharedDisplay().Screenshot(picture);
    }
    MxUnmapWidget(nullptr, ShellOf(MxCreateHelpWindow(nullptr)), nullptr);
    mxtest::PumpPending();
    ditest::ClearSaid();
}

// The widget with that label among the children (popups included) of w.
Widget Button(Widget w, const char *label) { return FindLabelled(w, label, xmPushButtonWidgetClass); }

TEST_F(GraphWindow, HelpOnTheMainWindowAndItsDialogs) {
    Widget main = component[0].main_window;
    ASSERT_NE(main, nullptr);
    Widget on_window = Button(XtParent(main), "On Window");
    ASSERT_NE(on_window, nullptr);
    XtCallCallbacks(on_window, XmNactivateCallback, nullptr);
    ExpectHelpOver(main, "The analyzer's main window", "help_on_the_main_window");

    // Report Options: its Help button.
    ditest::Activate(138);
    ASSERT_TRUE(mxtest::PumpUntil([] { return di_win_widgets[134] && mxtest::IsShown(di_win_widgets[134]); }));
    ditest::Activate(145);
    ExpectHelpOver(di_win_widgets[134], "Report Options");
    ditest::Activate(137);

    // The report viewer's Help > On Window.
    vtest::TempDir dir;
    const std::string report = dir.file("r.rpt");
    vtest::WriteFile(report, "a report\n");
    ASSERT_EQ(diDisplayTabRpt(nullptr, report.c_str(), &di_opt.start_time, &di_opt.end_time), 1);
    ASSERT_TRUE(mxtest::PumpUntil([] { return di_win_widgets[90] && mxtest::IsShown(di_win_widgets[90]); }));
    Widget viewer_help = Button(ShellOf(di_win_widgets[90]), "On Window");
    ASSERT_NE(viewer_help, nullptr);
    XtCallCallbacks(viewer_help, XmNactivateCallback, nullptr);
    ExpectHelpOver(di_win_widgets[90], "The report viewer");
    ditest::Activate(94);
}

TEST_F(GraphWindow, HelpOnTheGraphWindowItsSaveDialogsAndItsPrintDialog) {
    ASSERT_TRUE(Open());
    for (const auto &[item, heading] : {std::pair{"On Window", "The graph window"}, std::pair{"On Help", "Using help"},
                                        std::pair{"On Overview", "Overview of the suite"}}) {
        Widget entry = MenuItem(di_graph_win.shell, {"Help", item});
        ASSERT_NE(entry, nullptr) << item;
        XtCallCallbacks(entry, XmNactivateCallback, nullptr);
        ExpectHelpOver(di_graph_win.shell, heading, std::string(item) == "On Window" ? "help_on_the_graph_window" : "");
    }
    Widget version = MenuItem(di_graph_win.shell, {"Help", "On Version"});
    ASSERT_NE(version, nullptr);
    XtCallCallbacks(version, XmNactivateCallback, nullptr);
    EXPECT_NE(XtNameToWidget(di_graph_win.shell, "*Version"), nullptr);

    // File > Save > ASCII...: the selector's Help.
    Widget ascii = MenuItem(di_graph_win.shell, {"File", "Save", "ASCII..."});
    ASSERT_NE(ascii, nullptr);
    XtCallCallbacks(ascii, XmNactivateCallback, nullptr);
    Widget selector = diCurrentFileSelector();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(selector); }));
    Dimension width = 0;
    XtVaGetValues(selector, XmNwidth, &width, nullptr);
    EXPECT_GE(width, 400);
    XtCallCallbacks(selector, XmNhelpCallback, nullptr);
    ExpectHelpOver(selector, "Saving a graph");
    XtCallCallbacks(selector, XmNcancelCallback, nullptr);
    mxtest::PumpPending();

    // File > Print...: the dialog over the graph window.
    Widget print = MenuItem(di_graph_win.shell, {"File", "Print..."});
    ASSERT_NE(print, nullptr);
    XtCallCallbacks(print, XmNactivateCallback, nullptr);
    Widget dialog = XtNameToWidget(di_graph_win.shell, "*XrtPrintDialog_shell");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(dialog); }));
    const Box graph = RootBox(di_graph_win.shell), box = RootBox(dialog);
    const int cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    EXPECT_TRUE(cx >= graph.x && cx < graph.x + graph.width && cy >= graph.y && cy < graph.y + graph.height)
        << box.x << "," << box.y;
    XtDestroyWidget(dialog);
    mxtest::PumpPending();
}

// The Help button of a message box: the message's own page where it has one,
// else the page on messages under its key; over the box either way.
Widget message_pick = nullptr;
Widget MessagePicker(Widget) { return message_pick; }

// A warning box as the support library shows it.
void PopWarning(const char *key) {
    MxPopMsgDialog(component[0].main_window, "A message", XmDIALOG_WARNING, const_cast<char *>(key));
}

// The error box of the program's own messages, raised as a user meets it:
// a file chosen in a folder that is not there.
void ChooseInAMissingFolder(const char *) {
    const LibMessageRouter recording = LibSetMessageRouter(ditest::ProgramRouter());
    ditest::Activate(71);
    if (mxtest::PumpUntil([] { return MxFileSelectDialog() && mxtest::IsShown(MxFileSelectDialog()); }))
        mxtest::ConfirmFileSelection(MxFileSelectDialog(), "/no such folder/wqhsx_saturn_2026Dec01.zkd-1");
    // The box waits for its answer.
    mxtest::PumpUntil([] { return XtNameToWidget(component[0].main_window, "*MessageDialog") == nullptr; });
    LibSetMessageRouter(recording);
    // Cancel takes the selection down.
    if (Widget selector = MxFileSelectDialog()) {
        XRaiseWindow(XtDisplay(selector), XtWindow(ShellOf(selector)));
        mxtest::Click(XmFileSelectionBoxGetChild(selector, XmDIALOG_CANCEL_BUTTON));
        mxtest::PumpUntil([] { return MxFileSelectDialog() == nullptr; });
    }
}

TEST_F(GraphWindow, HelpOfAMessageBox) {
    const MxHelpPicker old = MxSetHelpPicker(MessagePicker);
    struct Case {
        const char *key, *heading;
        void (*raise)(const char *key);
    };
    for (const Case &c : {Case{"NO_DATA_IN_INTERVAL", "No data for the period", PopWarning},
                          Case{"WRITING_DATA", "Messages", PopWarning},
                          Case{"INVLD_DIR", "Unusable directory", ChooseInAMissingFolder}}) {
        const std::string heading = c.heading;
        SCOPED_TRACE(c.key);
        bool helped = false;
        mxtest::WhenReady([] { return XtNameToWidget(component[0].main_window, "*MessageDialog") != nullptr; },
                          [&] {
                              Widget box = XtNameToWidget(component[0].main_window, "*MessageDialog");
                              message_pick = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
                              XtCallCallbacks(box, XmNhelpCallback, nullptr);
                              helped = mxtest::IsShown(MxCreateHelpWindow(nullptr));
                              const std::string text = HelpText();
                              EXPECT_NE(text.find(heading), std::string::npos) << text;
                              EXPECT_GT(text.size(), 60u) << text;
                              const Box over = RootBox(ShellOf(box)),
                                        help = RootBox(ShellOf(MxCreateHelpWindow(nullptr)));
                              const int cx = help.x + help.width / 2, cy = help.y + help.height / 2;
                              EXPECT_TRUE(cx >= over.x && cx < over.x + over.width && cy >= over.y &&
                                          cy < over.y + over.height);
                              // OK pressed with the pointer: the box may go with it.
                              MxUnmapWidget(nullptr, ShellOf(MxCreateHelpWindow(nullptr)), nullptr);
                              mxtest::PumpUntil([box] { return mxtest::IsShown(box); });
                              XRaiseWindow(XtDisplay(box), XtWindow(ShellOf(box)));
                              mxtest::Click(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
                          });
        c.raise(c.key);
        EXPECT_TRUE(mxtest::PumpUntil([&] { return helped; }));
        MxUnmapWidget(nullptr, ShellOf(MxCreateHelpWindow(nullptr)), nullptr);
        mxtest::PumpPending();
    }
    MxSetHelpPicker(old);
}

}  // namespace
