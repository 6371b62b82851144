// The agent's work registered in the dispatcher's table and the start-up
// steps.
#include "agent_appdata.h"
#include "agent_control.h"
#include "agent_dispatch.h"
#include "agent_log.h"
#include "agent_node.h"
#include "agent_purge.h"
#include "agent_server.h"
#include "agent_state.h"
#include "agent_summary.h"
#include "agent_update.h"
#include "lib_root.h"

namespace {

// The buffer starts zeroed, so StartGRUBEL_UNIX gets an empty root if get_grubel_root writes
// nothing. The root is looked up again at each request rather than kept between calls.
int services_grubel_root_start(AgentRequest &) {
    char root[LIB_ROOT_SIZE] = {};
    get_grubel_root(root);
    return StartGRUBEL_UNIX(root);
}

int services_grubel_root_stop(AgentRequest &) {
    char root[LIB_ROOT_SIZE] = {};
    get_grubel_root(root);
    return StopGRUBEL_UNIX(root);
}

}  // namespace

// Until this has run, the start-up steps keep their do-nothing defaults. The lambdas capture
// nothing: they name nevu_cmd, dc_cmd and agent directly and so read them when an entry is called.
// Registering therefore does not need the settings to be loaded, and later changes to them are
// seen.
void agent_register_services() {
    AgentServices &s = agent_services;
    s.perf_request = process_perf_request;
    // Peer, dump and peak interval come from the request, but the retention comes from the
    // collector's settings record.
    s.start_dc = [](AgentRequest &r) { return StartDC_UNIX(r.peer, r.dump, r.peak_ms, dc_cmd.retain, r.cmd); };
    s.stop_dc = [](AgentRequest &r) { return StopDC_UNIX(r.cmd); };
    s.check_dc = [](AgentRequest &) { return CheckDC_UNIX(); };
    s.rawdata = process_rawdata_request;
    s.start_rta = [](AgentRequest &r) {
        return StartRTA_UNIX(r.peer, r.rta_process, r.rta_port, r.rta_scan, r.cmd);
    };
    s.stop_rta = [](AgentRequest &r) { return StopRTA_UNIX(r.cmd->install_dir); };
    s.check_rta = [](AgentRequest &) { return CheckRTA_UNIX(); };
    s.start_grubel = services_grubel_root_start;
    s.stop_grubel = services_grubel_root_stop;
    s.check_grubel = [](AgentRequest &) { return CheckGRUBEL_UNIX(); };
    s.merg = process_merg_request;
    s.appdata = process_appdata_request;
    s.perf_node = process_perf_node_request;
    s.config_request = process_config_request;
    s.config_node = process_config_node_request;
    s.getversion = process_getversion_request;
    s.getrelease = process_getrelease_request;
    s.getos = process_getos_request;
    s.diskspace = process_getdiskspace_request;
    s.update = process_update_request;
    s.dcstatus_node = process_dcstatus_node_request;
    s.dcstop_node = process_dcstop_node_request;
    s.dcstart_node = process_dcstart_node_request;
    // agent.zkdAge holds the retention that the PERF handlers stored from the packet, or the start
    // value 14 when none did. The entry answers 0 whatever the purge returns.
    s.purge_after_summary = [](AgentRequest &) {
        agent_purge_host_data(agent.zkdAge, false);
        return 0;
    };

    AgentStartup &start = agent_startup;
    start.read_formats = [] { appdata_read_formats(nevu_cmd.install_dir); };
    start.determine_dc_version = nevu_determine_dc_version;
    start.write_config_report = [] { nevu_getconfig(&nevu_cmd, nevu_cmd.hostname, &dc_cmd, &rta_cmd, nullptr); };
    start.protect_settings = agent_update_protect_settings;
    start.delete_growth_tempfile = nevu_delete_existing_filesize_tempfile;
    // The purge's true becomes exit status 0 and its false becomes 1.
    start.purge_only = [](int days) { return agent_purge_host_data(days, true) ? 0 : 1; };
    start.purge_logs = [](const char *log_dir, const char *host) {
        purge_log_file(log_dir, host, ".log", 5, nevu_cmd.verbose);
    };
}
