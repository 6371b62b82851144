// Running outside programs from the agent: fork and exec with separate
// arguments, never a shell (the administrator's compression command aside).
#pragma once

#include <string>
#include <vector>

// Starts the program with its standard output and error into a pipe, keeps
// the first 1024 bytes of that output, reads the rest to its end and waits
// for the program. 1 started; 0 it could not be started (output empty).
int RunCommand(const std::vector<std::string> &argv, std::string &output);
// The same with the output thrown away.
int agent_run_quiet(const std::vector<std::string> &argv);
// RunCommand that answers the program's exit status (128 + signal when a
// signal ended it), or -1 when it could not be started.
int agent_run_checked(const std::vector<std::string> &argv, std::string &output);
// agent_run_quiet that waits for the program `seconds` at most: its exit
// status; -1 it could not be started; -2 it had not ended in time (it is
// then killed).
int agent_run_bounded(const std::vector<std::string> &argv, int seconds);
// argv joined by blanks, for log lines.
std::string agent_command_text(const std::vector<std::string> &argv);
