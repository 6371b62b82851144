// nevurta: settings, -update, -write_config, -status, -stop and the start
// of the real-time agent.
#include <cstdio>
#include <cstring>

#include "daemon_main.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "lib_message.h"
#include "rta_agent.h"
#include "rta_start.h"
#include "sol_platform.h"

namespace {

// Gathers the settings from the command line and the startup file into rta_cmd, then carries out
// the one action its flags choose. The flags are tested in a fixed order, update, write_config,
// version, status and stop, with a start when none is set, so the first one set wins. Both
// stopping and starting need daemon_user_allowed to accept the configured user.
rta_cmdline rta_cmd;

// The user check comes before rta_relinquish_root, which runs only when the real user id is 0. A
// refusal by either ends the start with 1 before priv_init.
int rta_start_instance(rta_cmdline &cmd) {
    nevurta::priv_on();
    nevurta::priv_on_proc();
    verbose_flag = cmd.verbose;
    scan_intvl = cmd.scan_rate;
    start_rtal = cmd.alerts ? 1 : 0;
    if (!daemon_user_allowed("nevurta", cmd.user)) return 1;
    if (getuid() == 0 && !rta_relinquish_root(cmd.user)) return 1;
    nevurta::priv_init();
    nevurta::priv_off();
    StartRTAgent(&cmd);
}

}  // namespace

int main(int argc, char **argv) {
    FindprocSetHooks({nevurta::priv_on, nevurta::priv_off, nullptr});
    if (!daemon_load_settings(argv, argc, rta_cmd,
                              {rta_init_command_line, rta_parse_cmdline_for_rootdir, rta_parse_startup_file,
                               rta_parse_command_line, rta_print_usage}))
        return 1;
    if (rta_cmd.update) {
        char root[RTA_TEXT_SIZE];
        // A separate copy, so root keeps its text while rta_update_paths works on rta_cmd. It
        // takes sizeof root bytes whatever the text's length, so install_dir must be at least that
        // large.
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
