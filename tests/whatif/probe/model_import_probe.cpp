// A fresh planner that imports base model files through the model pane's
// Import Model (the shared file selection, the files selected in its list)
// and runs the model with Run Model. It prints what the test compares:
//
//   said <KEY>: <text>      every message
//   scenario <name> nodes <n>
//   sensitive <0|1>         the pane's model buttons after the import
//   read-data <0|1>         the workload pane's "Read Data" after it
//   cpu <value>, disk:<name> <value>   saturn's figures after Run Model
//
// Usage: model_import_probe <folder> <file>...
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "lib_message.h"
#include "mx_fixture.h"
#include "model_panel_shared.h"
#include "pl_shell.h"
#include "pl_whatif.h"
#include "planner_fixture.h"

namespace {

int ProbeSay(void *, char *text, const char *key, LibMessageSeverity) {
    std::printf("said %s: %s\n", key ? key : "", text ? text : "");
    std::fflush(stdout);
    return 1;
}

void Press(const char *name, int tag) {
    MdlPushbActivateCb(pltest::Find(name), &tag, nullptr);
    mxtest::PumpPending();
}

}  // namespace

int main(int argc, char **argv) {
    ::alarm(90);  // a window that never shows must not hang the test
    if (argc < 3) return 2;
    std::string error;
    if (!pltest::OpenPlanner(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    LibSetMessageRouter(ProbeSay);
    // Before the import the model buttons are off, as before any model.
    mdlSetPanelSensitive(0);
    Press("model_import_button", MDL_IMPORT);
    Widget dialog = MxFileSelectDialog();
    if (!dialog) {
        std::fprintf(stderr, "no file selection\n");
        return 3;
    }
    const std::string folder = argv[1];
    pltest::SelectFiles(dialog, folder, std::vector<std::string>(argv + 2, argv + argc), folder + "/" + argv[2]);
    std::printf("scenario %s nodes %d\n", cur_list && cur_list->name ? cur_list->name : "-",
                cur_list ? LibCount(cur_list->nodes) : 0);
    std::printf("sensitive %d\n", XtIsSensitive(pltest::Find("model_run_button")) ? 1 : 0);
    std::printf("read-data %d\n", XtIsSensitive(pltest::Find("workload_read_button")) ? 1 : 0);
    std::fflush(stdout);
    Press("model_run_button", MDL_RUN_MODEL);
    std::printf("%s", pltest::SaturnFigures().c_str());
    std::fflush(stdout);
    return 0;
}
