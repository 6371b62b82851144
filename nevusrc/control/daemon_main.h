// The settings steps the agent's and the real-time agent's mains share.
#pragma once

// A daemon's settings functions, in the order they run.
template <typename Cmd>
struct DaemonSettingsSteps {
    int (*init)(Cmd *cmd);                               // defaults
    int (*rootdir)(char **argv, int argc, Cmd *cmd);     // an early -rootdir
    int (*startup_file)(Cmd *cmd);                       // the settings file
    int (*command_line)(char **argv, int argc, Cmd *cmd);
    int (*usage)();
};

// Defaults, an early -rootdir, the settings file, then the command line;
// the usage when the command line asked for it. True to go on; false when
// the program is to exit 1.
template <typename Cmd>
bool daemon_load_settings(char **argv, int argc, Cmd &cmd, const DaemonSettingsSteps<Cmd> &steps) {
    if (!steps.init(&cmd)) return false;
    steps.rootdir(argv, argc, &cmd);
    steps.startup_file(&cmd);
    if (steps.command_line(argv, argc, &cmd) < 1) return false;
    if (cmd.usage) {
        steps.usage();
        return false;
    }
    return true;
}
