// tezo_ruzidoz: settings, -write_config, -status, -stop and the start-up
// checks. The sampling loop joins the start path later; until then a
// started collector holds its lock file until it is stopped.
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "daemon_rules.h"
#include "findproc.h"
#include "lib_message.h"
#include "zkdu_kernel.h"
#include "zkdu_start.h"

namespace {

dc_cmdline dc_cmd;

int collector_start(dc_cmdline &cmd) {
    if (getuid() != 0 && !tezo_am_i_vantrel(cmd.user)) {
        LibMessage("DAEMON_NOTALLOWED", "tezo_ruzidoz", cmd.user);
        return 1;
    }
    int pid = -1;
    if (is_dc_running(&cmd, &pid) == 1) {
        dc_status(cmd.install_dir, cmd.lockfile, 1, cmd.verbose, 0, cmd.kb);
        return 0;
    }
    if (cmd.fork && !daemon_detach()) {
        LibMessage("DAEMON_NOFORK", "tezo_ruzidoz");
        return 1;
    }
    if (cmd.lock && dc_write_lockfile(&cmd, time(nullptr)) != 1) return 1;
    daemon_wait_for_stop();
    if (cmd.lock) delete_file(cmd.lockfile);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    FindprocSetHooks({priv_on, priv_off, nullptr});
    if (!dc_init_command_line(&dc_cmd)) return 1;
    dc_parse_cmdline_for_rootdir(argv, argc, &dc_cmd);
    dc_parse_startup_file(&dc_cmd);
    if (dc_parse_command_line(argv, argc, &dc_cmd) < 1) return 1;

    if (dc_cmd.help) {
        dc_print_usage();
        return 0;
    }
    if (dc_cmd.version) return 0;
    if (dc_cmd.write_config) return dc_write_settings_file(&dc_cmd) ? 0 : 1;
    if (dc_cmd.status) {
        dc_status(dc_cmd.install_dir, dc_cmd.lockfile, 1, dc_cmd.verbose, 0, dc_cmd.kb);
        return 0;
    }
    if (dc_cmd.stop) {
        if (getuid() != 0 && !tezo_am_i_vantrel(dc_cmd.user)) {
            LibMessage("DAEMON_NOTALLOWED", "tezo_ruzidoz", dc_cmd.user);
            return 1;
        }
        return dc_stop(dc_cmd.lockfile, 1) ? 0 : 1;
    }
    return collector_start(dc_cmd);
}
