// Shows an error message and answers its dialog with Exit: the program
// must end with status 1. Prints the dialog's title and which buttons
// could be pressed before it goes.
#include <gtest/gtest.h>

#include <Xm/MessageB.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "lib_message.h"
#include "mx_fixture.h"

int main() {
    ::alarm(60);  // a dialog that never shows must not hang the test
    std::string error;
    if (!mxtest::StartMotif(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    Widget main = component[0].main_window;
    mxtest::WhenReady(
        [main] {
            Widget d = XtNameToWidget(main, "*MessageDialog");
            return d && mxtest::IsShown(XtParent(d));
        },
        [main] {
            Widget d = XtNameToWidget(main, "*MessageDialog");
            std::printf("title=%s ok=%d exit=%d\n", mxtest::ShellTitle(d).c_str(),
                        XtIsSensitive(XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON)) ? 1 : 0,
                        XtIsSensitive(XmMessageBoxGetChild(d, XmDIALOG_CANCEL_BUTTON)) ? 1 : 0);
            std::fflush(stdout);
            mxtest::Snap(d, "error_dialog");
            XtCallCallbacks(d, XmNcancelCallback, nullptr);
        });
    LibMessage("NOOPEN", "/no/such/file");
    std::printf("returned\n");
    return 0;
}
