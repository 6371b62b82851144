// Leaving the planner with unsaved work: the save question and its answer.
// Yes saves the configuration as "current.cfg", or lets the user save the
// model data through the import/export dialog; No leaves at once; both
// save the session memory file and end the program. Cancel stays.
#include <Xm/MessageB.h>
#include <Xm/PushB.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cs_measured.h"
#include "cs_model_files.h"
#include "cs_session.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_dialogs.h"
#include "pl_shell.h"

int save_config_flag;

namespace {

constexpr const char *kSaveExitConfigFile = "current.cfg";
// The model panel's tag that opens the import/export dialog.
constexpr int kSaveExitImpexpTag = 101;

// The way out after an answer: the help system closed, the memory file
// saved, status 0 (1 when the -LOG file could not be written).
[[noreturn]] void saveexit_leave() {
    MxCloseHelpSystem(0);
    if (nevu_fname.empty()) CsStore("");
    const int status = CsCloseBatchLog() ? 0 : 1;
    std::fflush(stdout);
    std::exit(status);
}

// The procedure the UID files bind to the model panel's buttons.
XtCallbackProc saveexit_model_panel() {
    if (!PlProcedureFilled("MdlPushbActivateCb")) return nullptr;
    for (const MrmRegisterArg &arg : PlRegisteredNames())
        if (arg.name && std::string_view(arg.name) == "MdlPushbActivateCb")
            return reinterpret_cast<XtCallbackProc>(arg.value);
    return nullptr;
}

// Yes for the model data: the import/export dialog, with the events
// dispatched here for as long as it is up; then the way out. A dialog that
// did not open leaves the planner running.
void saveexit_model_data(Widget button) {
    XtCallbackProc panel = saveexit_model_panel();
    if (!panel) {
        LibMessage("UNDEFINED", "MdlPushbActivateCb");
        return;
    }
    int tag = kSaveExitImpexpTag;
    panel(MxFindTopLevelWidget(button), &tag, nullptr);
    if (!impexp_widgets[IMPEXP_DIALOG] || !XtIsManaged(impexp_widgets[IMPEXP_DIALOG])) return;
    // The question is answered: it takes no second answer meanwhile.
    Widget question = XtParent(button);
    XtSetSensitive(question, False);
    XtAppContext context = XtWidgetToApplicationContext(button);
    while (impexp_widgets[IMPEXP_DIALOG] && XtIsManaged(impexp_widgets[IMPEXP_DIALOG])) {
        XEvent event;
        XtAppNextEvent(context, &event);
        XtDispatchEvent(&event);
    }
    saveexit_leave();
}

}  // namespace

void CreateMsgWindow(int flag) {
    save_config_flag = flag;
    Widget dialog = CreateMsgDialogBox(MsgWinCb, "Save configuration", "Save the configuration?", 0, 1);
    // Its Help button is Cancel: help has a button of its own.
    if (!dialog) return;
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, dialog, nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);
}

void MsgWinCb(Widget w, XtPointer answer, XtPointer) {
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(answer))) {
    case 0:
        saveexit_leave();
    case 1:
        if (!save_config_flag) {
            saveexit_model_data(w);
            return;
        }
        LibMessage("GENERAL_CONSOLE2", "Writing ", kSaveExitConfigFile);
        // The file keeps where the user put the objects of the open views.
        PlSaveViewCoordinates();
        // A configuration that cannot be written has been reported: the
        // question stays for another answer.
        if (CsWriteCfg(kSaveExitConfigFile) != 1) return;
        saveexit_leave();
    default:
        DestroyMsgDialogBox(w ? XtParent(w) : nullptr);
        return;
    }
}
