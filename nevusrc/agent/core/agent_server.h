// The agent process: start-up, privileges, becoming a daemon, signals and
// the accept loop.
#pragma once

// Start-up work of the agent's control, report and application-data code;
// each entry has a default that does nothing.
struct AgentStartup {
    void (*read_formats)();               // application-data date layouts
    void (*determine_dc_version)();       // collector generation
    void (*write_config_report)();        // tmp/nevu_sysconf_<host>.dat
    void (*delete_growth_tempfile)();     // the growth watchdog's file
    int (*purge_only)(int days);          // -purge N: the exit status
    void (*purge_logs)(const char *log_dir, const char *host);
    void (*protect_settings)();           // a settings file holding secrets made 0600
};
extern AgentStartup agent_startup;

// Fills agent_services and agent_startup with the agent's real work.
void agent_register_services();

int priv_on();
int priv_off();
int priv_init(int verbose);

// Detaches the process. The original process waits until the daemon
// reports (agent_daemon_ready) and exits with the status it reports: 0
// when it serves, 1 when its start failed. 1 in the daemon; -1 when the
// first fork failed (the start goes on in this process).
int make_daemon(const char *directory, int nice_increment);
// Reports the daemon's start to the waiting process (once) and lets go of
// the terminal.
void agent_daemon_ready(int status);

// Closes the listening socket, removes the lock file when this process
// wrote it (never in a request child) and ends the process with status 0.
[[noreturn]] void TerminateAgent(int signal_number);

// The whole program.
int nevuagent_main(int argc, char **argv);
