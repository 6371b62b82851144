// The planner's windows opened as the program opens them, with unsaved work
// in its working folder; then Quit and an answer to the save question,
// pressed with the pointer. What the planner says is printed as
// "said <KEY>: <text>"; the test reads that, the exit status and the files.
//
//   no           No: the memory file, status 0.
//   yes-config   Yes on a changed scenario without a model: "current.cfg";
//                saturn's icon in the network view is moved first and
//                its place printed as "moved saturn to X,Y".
//   yes-locked   Yes where "current.cfg" cannot be made (the folder is
//                read-only to the probe); prints "still up" and ends with
//                status 3 while the question is still there.
//   yes-full     Yes while files can hold only a few bytes; as yes-locked.
//   yes-model    Yes with a built base model: the model pane's import/export dialog,
//                an Apply that fails (a folder that is not there), then an
//                Apply that writes "exported.base"; status 0 after it.
//   yes-close    As yes-model, left with the dialog's Close instead.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cs_model.h"
#include "cs_session.h"
#include "lib_message.h"
#include "pl_dialogs.h"
#include "pl_view.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

std::string probe_mode;
std::unique_ptr<vtest::FileSizeLimit> probe_limit;
int probe_said_failure = 0;

int ProbeSay(void *, char *text, const char *key, LibMessageSeverity) {
    const std::string k = key ? key : "";
    std::printf("said %s: %s\n", k.c_str(), text ? text : "");
    std::fflush(stdout);
    if (k == "NOOPEN" || k == "NOWRITE") ++probe_said_failure;
    return 1;
}

Widget Question() { return XtNameToWidget(component[0].main_window, "*MsgDialogBox"); }

Widget Pressable(Widget dialog, unsigned char child) { return XmMessageBoxGetChild(dialog, child); }

void Press(Widget w) {
    Widget shell = w;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    if (shell && XtWindow(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    mxtest::Click(w);
}

bool ImpexpShown() { return impexp_widgets[IMPEXP_DIALOG] && mxtest::IsShown(XtParent(impexp_widgets[IMPEXP_DIALOG])); }

void ApplyWith(const std::string &path) {
    Widget box = impexp_widgets[IMPEXP_BOX];
    XmTextSetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT), const_cast<char *>(path.c_str()));
    Press(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
}

// After the question's Yes with the model: the dialog is up in the mode
// the loaded hosts call for; then one failed Apply, and the way out.
void ProbeImpexp() {
    Widget list = XmFileSelectionBoxGetChild(impexp_widgets[IMPEXP_BOX], XmDIALOG_LIST);
    unsigned char policy = 0;
    XtVaGetValues(list, XmNselectionPolicy, &policy, nullptr);
    std::printf("impexp title=%s code=%d single=%d\n", mxtest::ShellTitle(impexp_widgets[IMPEXP_DIALOG]).c_str(),
                impexp_code, policy == XmBROWSE_SELECT ? 1 : 0);
    std::fflush(stdout);
    mxtest::Snap(impexp_widgets[IMPEXP_DIALOG], "planner_impexp_on_exit");
    ApplyWith("no-such-folder/exported.base");
    mxtest::WhenReady([] { return probe_said_failure > 0; },
                      [] {
                          std::printf("after the failed apply: up=%d\n", ImpexpShown() ? 1 : 0);
                          std::fflush(stdout);
                          if (probe_mode == "yes-close") {
                              std::printf("closing\n");
                              std::fflush(stdout);
                              Press(XmFileSelectionBoxGetChild(impexp_widgets[IMPEXP_BOX], XmDIALOG_CANCEL_BUTTON));
                          } else {
                              std::printf("writing\n");
                              std::fflush(stdout);
                              ApplyWith("exported.base");
                          }
                      });
}

// The superuser writes anywhere: the probe puts its file-permission
// overrides out of force while it answers, so the read-only folder holds
// for it as for anyone (its own files, the stage's catalogue among them,
// stay readable wherever the checkout lies).
void ProbeFilePermissionOverrides(bool on) { vtest::SetFilePermissionOverrides(on); }

// Yes that could not save: the question is still there, the planner runs.
void ProbeStillUp() {
    mxtest::WhenReady([] { return probe_said_failure > 0; },
                      [] {
                          probe_limit.reset();
                          ProbeFilePermissionOverrides(true);
                          mxtest::PumpPending();
                          std::printf("still up=%d\n", Question() && XtIsManaged(Question()) ? 1 : 0);
                          std::fflush(stdout);
                          std::exit(3);
                      });
}

// Moves the node's icon of the network view as a drag leaves it: the
// widget and the object's corners.
void ProbeMoveNode(const char *name, int x, int y) {
    const VwRowTable *table = DrawLib[VW_NETWORK_VIEW].rows.get();
    for (int r = 1; table && r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            if (!o->Node() || std::strcmp(o->Name(), name) != 0) continue;
            if (o->icon) XtMoveWidget(o->icon, static_cast<Position>(x), static_cast<Position>(y));
            o->x = x;
            o->y = y;
            o->x2 = x + o->width;
            o->y2 = y + o->height;
            std::printf("moved %s to %d,%d\n", name, x, y);
            std::fflush(stdout);
            return;
        }
}

void ProbeAnswer() {
    Widget q = Question();
    std::printf("asked title=%s flag=%d\n", mxtest::ShellTitle(q).c_str(), save_config_flag);
    std::fflush(stdout);
    if (probe_mode == "no") {
        Press(Pressable(q, XmDIALOG_CANCEL_BUTTON));
        return;
    }
    if (probe_mode == "yes-locked") ProbeFilePermissionOverrides(false);
    if (probe_mode == "yes-full") probe_limit = std::make_unique<vtest::FileSizeLimit>(16);
    Press(Pressable(q, XmDIALOG_OK_BUTTON));
    if (probe_mode == "yes-locked" || probe_mode == "yes-full") ProbeStillUp();
    if (probe_mode == "yes-model" || probe_mode == "yes-close") mxtest::WhenReady(ImpexpShown, ProbeImpexp);
}

}  // namespace

int main(int argc, char **argv) {
    ::alarm(90);  // a window that never shows must not hang the test
    probe_mode = argc > 1 ? argv[1] : "";
    VwRegisterUidProcs();   // the views, as the program has them
    std::string error;
    if (!pltest::OpenPlanner(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    LibSetMessageRouter(ProbeSay);
    const bool model = probe_mode == "yes-model" || probe_mode == "yes-close";
    if (probe_mode != "no" && !pltest::LoadSample(model)) {
        std::fprintf(stderr, "the sample could not be loaded\n");
        return 2;
    }
    // As the workload panel leaves it after building the base model.
    if (model) model_built = 1;
    if (probe_mode == "yes-config") ProbeMoveNode("saturn", 412, 236);
    SetConfigModified(1);
    mxtest::WhenReady([] { return Question() && mxtest::IsShown(XtParent(Question())); }, ProbeAnswer);
    CpQuit(0);
    XtAppMainLoop(app_context);
    return 4;
}
