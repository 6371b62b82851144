// nevuagent: settings, -write_config, -status, -stop and the start-up
// checks. The request server joins the start path later; until then a
// started agent holds its lock file until it is stopped.
#include <cstdio>

#include "daemon_main.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "lib_message.h"
#include "nevu_start.h"
#include "sol_platform.h"

namespace {

nevu_cmdline nevu_cmd;

int agent_priv(priv_op_t op) {
    return priv_set(op, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_OWNER, PRIV_PROC_ZONE,
                    PRIV_SYS_DEVICES, PRIV_PROC_SETID, nullptr);
}
int nevu_priv_on() { return agent_priv(PRIV_ON); }
int nevu_priv_off() { return agent_priv(PRIV_OFF); }

int agent_start(nevu_cmdline &cmd) {
    if (!daemon_user_allowed("nevuagent", cmd.user)) return 1;
    int pid = -1;
    if (is_nevu_running(&cmd, &pid) == 1) {
        nevu_status(cmd.install_dir, cmd.nevu_lockfile, 1, 0, 0);
        std::fputs("\nnevuagent      already running\n", stdout);
        return 0;
    }
    if (cmd.lock) nevu_delete_existing_lockfile(cmd.nevu_lockfile, cmd.verbose);
    if (cmd.fork && !daemon_detach()) {
        LibMessage("DAEMON_NOFORK", "nevuagent");
        return 1;
    }
    if (cmd.lock) {
        const int made = nevu_write_lockfile(&cmd);
        if (made == -1) {
            std::fputs("\nnevuagent      already running\n", stdout);
            return 0;
        }
        if (made != 1) return 1;
    }
    daemon_wait_for_stop();
    if (cmd.lock) delete_file(cmd.nevu_lockfile);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    FindprocSetHooks({nevu_priv_on, nevu_priv_off, nullptr});
    if (!daemon_load_settings(argv, argc, nevu_cmd,
                              {nevu_init_command_line, nevu_parse_cmdline_for_rootdir, nevu_parse_startup_file,
                               nevu_parse_command_line, nevu_print_usage}))
        return 1;
    if (nevu_cmd.write_config) return nevu_write_settings_file(&nevu_cmd) ? 0 : 1;
    if (nevu_cmd.version) return 1;
    if (nevu_cmd.status) {
        nevu_status(nevu_cmd.install_dir, nevu_cmd.nevu_lockfile, 1, 0, nevu_cmd.lock);
        return 0;
    }
    if (nevu_cmd.stop) {
        if (!daemon_user_allowed("nevuagent", nevu_cmd.user)) return 1;
        return nevu_stop(nevu_cmd.nevu_lockfile, 1) ? 0 : 1;
    }
    return agent_start(nevu_cmd);
}
