// The planner's windows opened as the program opens them; then an error is
// said and its dialog answered with Exit: the program must leave through
// the session's way out (the memory file written in the working folder)
// with status 1. Prints the dialog's title and which of OK, Exit and Help
// could be pressed before it goes.
#include <gtest/gtest.h>

#include <Xm/MessageB.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "lib_message.h"
#include "planner_fixture.h"

int main() {
    ::alarm(60);  // a dialog that never shows must not hang the test
    std::string error;
    if (!pltest::OpenPlanner(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    Widget top = component[0].main_window;
    mxtest::WhenReady(
        [top] {
            Widget d = XtNameToWidget(top, "*MessageDialog");
            return d && mxtest::IsShown(XtParent(d));
        },
        [top] {
            Widget d = XtNameToWidget(top, "*MessageDialog");
            auto sensitive = [d](unsigned char child) {
                Widget b = XmMessageBoxGetChild(d, child);
                return b && XtIsManaged(b) && XtIsSensitive(b) ? 1 : 0;
            };
            std::printf("title=%s ok=%d exit=%d help=%d\n", mxtest::ShellTitle(d).c_str(),
                        sensitive(XmDIALOG_OK_BUTTON), sensitive(XmDIALOG_CANCEL_BUTTON),
                        sensitive(XmDIALOG_HELP_BUTTON));
            std::fflush(stdout);
            mxtest::Snap(d, "planner_error_dialog_exit");
            XtCallCallbacks(d, XmNcancelCallback, nullptr);
        });
    LibMessage("NOOPEN", "/no/such/file");
    std::printf("returned\n");
    return 0;
}
