// The session's globals, start-up in its order, and the one way out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cs_classify.h"
#include "cs_session.h"
#include "cs_solver.h"
#include "di_cmdline.h"
#include "di_driver.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"

// Holds the planner's process-wide settings and takes a run from start-up to exit. CpMain resets
// the globals through CpPreInit and CpInit, reads the command line for a batch run, then applies
// settings, loads the database and restores the memory file before any work starts. A batch run
// then goes to the runner for its mode, while any other run goes to the window hook through
// DoMotif. CpQuit ends the process, and CsSessionReset puts the globals back to their starting
// values.
TavmiCmdLine tavmi_cmdline{};
int is_interactive = 1, restor = 1, force_class = 0, model_built = 0, report_model_ok = 0, update_diskload = 0;
int nglobal_lists = 0;
short basemodel_modified = 0, TERMINAL = 0;
float hrth = 2.5f;
double sub_coef[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
// satur_fname is the model store's (the DTR file is named after it).
std::string home_dir, restor_fname, script_rep_fname, log_fname, usr_rep_fname, mdsum_rep_fname,
    mddet_rep_fname, clsum_rep_fname, cldet_rep_fname, base_fname, valid_rep_fname, clcfg_rep_fname;
std::vector<std::string> base_list, rep_nodename;
char HOR_LINE[1024] = {};
// The integrator options the planner hands the analyser's services: the
// collector file is its data source; nothing else is set.
DiOptions di_initapp{};

namespace {

CsDoMotifHook state_do_motif = nullptr;
const CsMotifQuitCalls *state_quit_calls = nullptr;

void state_reset_command_line() { tavmi_cmdline = TavmiCmdLine{}; }

// The constructor of this static object registers the reset during static initialisation, so the
// hook is in place before CpMain runs.
struct StateRegistration {
    StateRegistration() { CsSetCommandLineReset(state_reset_command_line); }
} state_registration;

}  // namespace

// Hands back the previous hook so that a caller can restore it later; null removes the window
// interface, and DoMotif then reports that and returns 0.
CsDoMotifHook CsSetDoMotifHook(CsDoMotifHook hook) {
    CsDoMotifHook old = state_do_motif;
    state_do_motif = hook;
    return old;
}

const CsMotifQuitCalls *CsSetMotifQuitCalls(const CsMotifQuitCalls *calls) {
    const CsMotifQuitCalls *old = state_quit_calls;
    state_quit_calls = calls;
    return old;
}

int DoMotif(const char *display, int argc, char **argv) {
    if (state_do_motif) {
        LibSetUI(LIB_UI_MOTIF);
        return state_do_motif(display, argc, argv);
    }
    LibMessage("PLAN_NO_WINDOWS");
    return 0;
}

// Returns 0 on success and 1 on failure; a refused batch command line exits with 2 instead.
int CpMain(int argc, char **argv) {
    LibSetMessageRouter(CsBatchMessageRouter);
    CpPreInit();
    // Two arguments after the program name make a batch run: argc 3 is batch, argc 2 still opens
    // the windows.
    const bool batch = argc >= 3;
    if (!batch) LibMessage("PLAN_STARTED", sw_full_name);
    LibSetUI(LIB_UI_TERMINAL);
    const char *display = std::getenv("DISPLAY");
    CpInit(2);

    if (batch) {
        if (!LibProcessUnixcommandLine(argc, argv) || !CsBatchRequestReady()) {
            // Nothing run, nothing written: not even the memory file.
            CsCloseBatchLog();
            std::fflush(stdout);
            std::exit(2);
        }
        // Must follow CpPreInit, which sets is_interactive to 1. The start message also waits
        // until here in batch, so a refused request never prints it.
        is_interactive = 0;
        view_report = 0;
        LibMessage("PLAN_STARTED", sw_full_name);
    }
    CsSetDataIntegratorDefaults();
    CsInitWand(LibReadResources(".cprc"));
    CsApplyCommandLineSettings();
    if (CsReadDB() != 1) return 1;
    if (restor) CsRestoreMemoryFile(restor_fname, 0);

    if (batch) {
        // The runners return nonzero for success, so the result is turned round into an exit
        // status. A mode not listed ends with 0 after start-up alone.
        switch (tavmi_cmdline.mode) {
        case CS_MODE_ANALYSE:
        case CS_MODE_CLASSIFY: return CsRunRivovav() ? 0 : 1;
        case CS_MODE_MODEL:
        case CS_MODE_SATURATE:
        case CS_MODE_RUN: return CsRunModel(tavmi_cmdline.mode) ? 0 : 1;
        case CS_MODE_SCRIPT: return CsRunScript(script_rep_fname) ? 0 : 1;
        default: return 0;
        }
    }
    if (!DoMotif(display ? display : "", argc, argv)) {
        LibSetUI(LIB_UI_TERMINAL);
        return 1;
    }
    return 0;
}

int CpPreInit() {
    CpInitVersion();
    LibSetUI(LIB_UI_TERMINAL);
    CsInitCommandLine();
    restor = 1;
    is_interactive = 1;
    char cwd[4096];
    // A directory name of exactly CS_NAME_MAX characters is still accepted; a longer or unreadable
    // one leaves home_dir empty and gives 0.
    if (!getcwd(cwd, sizeof cwd) || std::strlen(cwd) > CS_NAME_MAX) {
        home_dir.clear();
        LibMessage("INVLD_DIR", ".");
        return 0;
    }
    home_dir = cwd;
    return 1;
}

int CpInit(int terminal) {
    cur_node = 0;
    TERMINAL = 0;
    // Each name list starts with one blank entry at index 0, so a list without names has size 1,
    // not 0.
    node_list.assign(1, std::string());
    merg_list.assign(1, std::string());
    clas_list.assign(1, std::string());
    rep_nodename.assign(1, std::string());
    base_list.assign(1, std::string());

    static_classes = 0;
    basemodel_modified = 0;
    model_last_centers = model_last_classes = last_nmodelclass = 0;
    omax_clu_server = 0;
    report_model_ok = 0;
    mapnode = nullptr;
    mapdisk = nullptr;
    mapserver = nullptr;
    nglobal_lists = 0;
    update_diskload = 0;
    update_graphic = 0;

    current_benchmark = 8;
    register_benchmark("SPECint2000");
    init_dc();
    InitIntegratorAppl();

    int created = 0;
    measlist = static_cast<CsScenarioList *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, &created));
    // Only a newly created record takes a number; the counter was zeroed above, so it gets 1.
    if (measlist && created) measlist->number = ++nglobal_lists;
    // Taken after LibAdd, which receives the address of global_list and may change it.
    cur_list = global_list;
    maplist = measlist;
    model_built = 0;
    RptAlloc();
    return terminal;
}

int CsSetDataIntegratorDefaults() {
    di_initapp = DiOptions{};
    di_initapp.data_source = 5;
    return 1;
}

// The collector settings record of the analyser is not read by the planner;
// there is nothing to prepare.
int init_dc() { return 1; }

// Returns its argument untouched. In CpMain that argument is the result of LibReadResources, so
// the resources are read before these resets run.
const char *CsInitWand(const char *resource_file) {
    max_user = max_disk = 0;
    nhosts = 0;
    nclass = 0;
    node_name.assign(1, std::string());
    for (int i = 1; i < 128; ++i) CsSetNodeInCluster(i, "");
    // Builds a rule 96 characters wide: a plus at 0, dashes at 1 to 94, a plus at 95 and the
    // terminator at 96.
    HOR_LINE[0] = '+';
    std::memset(HOR_LINE + 1, '-', 94);
    HOR_LINE[95] = '+';
    HOR_LINE[96] = '\0';
    dirty_model = 0;
    max_brouters = max_clu_net = max_clu_adapter = max_clu_server = max_clu_disk = max_clu_drives = 0;
    coef[0] = coef[1] = 1.0;
    coef[2] = coef[3] = coef[4] = coef[5] = 0.0;
    sub_coef[0] = sub_coef[1] = 1.0;
    sub_coef[2] = sub_coef[3] = sub_coef[4] = sub_coef[5] = 0.0;
    return resource_file;
}

// Does not always exit: when it opens the message window it returns status to the caller and the
// process carries on.
int CpQuit(int status) {
    if (LibGetUI() == LIB_UI_MOTIF && state_quit_calls) {
        if ((model_built || CsConfigModified()) && state_quit_calls->create_msg_window) {
            const bool modeled = cur_list && cur_list->name && std::strcmp(cur_list->name, "MODELED") == 0;
            // Passes 1 only when no model is built and the current list is not MODELED. A changed
            // configuration with MEASURED current gives 1; a built model gives 0.
            state_quit_calls->create_msg_window(!model_built && !modeled ? 1 : 0);
            return status;
        }
        if (state_quit_calls->close_help_system) state_quit_calls->close_help_system();
    }
    // A batch run that failed keeps the session memory of the last one
    // that did not: what it would write holds the failure's half-built
    // state. (Leaving the windows through an error dialog saves it.)
    if (nevu_fname.empty() && (status == 0 || LibGetUI() == LIB_UI_MOTIF)) CsStore("");
    // A log that fails to close turns status 0 into 1, but an earlier failure status is kept.
    if (!CsCloseBatchLog() && status == 0) status = 1;
    std::fflush(stdout);
    std::exit(status);
}

// Leaves the scenario lists and the registered window hooks alone; CpInit is what sets measlist,
// cur_list and maplist.
void CsSessionReset() {
    tavmi_cmdline = TavmiCmdLine{};
    is_interactive = 1;
    restor = 1;
    force_class = model_built = report_model_ok = update_diskload = nglobal_lists = 0;
    basemodel_modified = TERMINAL = 0;
    hrth = 2.5f;
    for (std::string *name : {&home_dir, &restor_fname, &satur_fname, &script_rep_fname, &log_fname, &usr_rep_fname,
                              &mdsum_rep_fname, &mddet_rep_fname, &clsum_rep_fname, &cldet_rep_fname, &base_fname,
                              &valid_rep_fname, &clcfg_rep_fname, &nevu_fname})
        name->clear();
    base_list.assign(1, std::string());
    rep_nodename.assign(1, std::string());
    node_list.assign(1, std::string());
    merg_list.assign(1, std::string());
    clas_list.assign(1, std::string());
    page_no = line_no = 0;
    pr_report_name.clear();
    rpt_save_fname.clear();
    parent_widget = nullptr;
    view_report = 0;
    mapnode = nullptr;
    mapdisk = nullptr;
    mapserver = nullptr;
    mapclass = nullptr;
    CsForgetMemoryGrowth();
    // Null because no resource file is read here; the call is made for its resets of the counts,
    // coefficients and cluster names.
    CsInitWand(nullptr);
}
