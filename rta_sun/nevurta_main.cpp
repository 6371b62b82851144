// nevurta: settings, -update, -write_config, -status, -stop and the
// start-up checks. The sampling and request threads join the start path
// later; until then a started real-time agent holds its lock file until it
// is stopped.
#include <cstdio>
#include <cstring>

#include "daemon_main.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "lib_message.h"
#include "rta_start.h"
#include "sol_platform.h"

namespace {

rta_cmdline rta_cmd;

int rta_priv(priv_op_t op) {
    return priv_set(op, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_SETID, nullptr);
}
int rta_priv_on() { return rta_priv(PRIV_ON); }
int rta_priv_off() { return rta_priv(PRIV_OFF); }

int rta_start_instance(rta_cmdline &cmd) {
    if (!daemon_user_allowed("nevurta", cmd.user)) return 1;
    int pid = -1;
    if (is_rta_running(&cmd, &pid) == 1) {
        rta_status(cmd.lockfile, 1, 0, 0);
        return 0;
    }
    if (cmd.fork && !daemon_detach()) {
        LibMessage("DAEMON_NOFORK", "nevurta");
        return 1;
    }
    if (cmd.lock && rta_write_lockfile(&cmd) != 1) return 1;
    daemon_wait_for_stop();
    if (cmd.lock) delete_file(cmd.lockfile);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    FindprocSetHooks({rta_priv_on, rta_priv_off, nullptr});
    if (!daemon_load_settings(argv, argc, rta_cmd,
                              {rta_init_command_line, rta_parse_cmdline_for_rootdir, rta_parse_startup_file,
                               rta_parse_command_line, rta_print_usage}))
        return 1;
    if (rta_cmd.update) {
        char root[RTA_TEXT_SIZE];
        std::memcpy(root, rta_cmd.install_dir, sizeof root);
        if (!rta_update_paths(&rta_cmd, root)) {
            std::fprintf(stderr, "error updating paths for new root %s \n", root);
            return 1;
        }
        return rta_write_settings_file(&rta_cmd) ? 0 : 1;
    }
    if (rta_cmd.write_config) {
        std::fputs("Writing config file...\n", stdout);
        return rta_write_settings_file(&rta_cmd) ? 0 : 1;
    }
    if (rta_cmd.version) return 1;
    if (rta_cmd.status) {
        rta_status(rta_cmd.lockfile, 1, 0, rta_cmd.lock);
        return 0;
    }
    if (rta_cmd.stop) {
        if (!daemon_user_allowed("nevurta", rta_cmd.user)) return 1;
        return rta_stop(rta_cmd.lockfile, 0) ? 0 : 1;
    }
    return rta_start_instance(rta_cmd);
}
