// An agent started for real in a temporary install root: its own free port
// in its settings file, found through its lock file and stopped with -stop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent_client.h"
#include "test_support.h"

namespace atest {

std::string HostName();
// Today's date as the agent names its log ("%Y%b%d").
std::string LogDate();

// A temporary install root with the folders of an installation and the
// staged catalogues.
class AgentRoot {
  public:
    AgentRoot();
    const std::string &path() const { return dir_.path(); }
    std::string at(const std::string &relative) const { return dir_.path() + "/" + relative; }
    // Lines of the agent's settings file besides the port (written on start).
    std::string settings;
    int port = 0;
    std::string SettingsPath() const;
    std::string LockPath() const;
    std::string LogPath() const;
    std::string MemoryPath() const;
    std::string Log() const;
    // Waits (bounded) until the log holds the text.
    bool WaitForLog(const std::string &text, int timeout_ms = 20000) const;
    // A program of the build put into the root's bin (a symbolic link).
    void LinkProgram(const std::string &name) const;

  private:
    vtest::TempDir dir_;
};

// The agent: forking (a daemon found by its lock file) or inline (-nofork,
// a child of the test).
class RunningAgent {
  public:
    RunningAgent(AgentRoot &root, bool forking, const std::vector<std::string> &args = {},
                 const std::vector<std::string> &env = {});
    ~RunningAgent();
    RunningAgent(const RunningAgent &) = delete;
    RunningAgent &operator=(const RunningAgent &) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    int port() const { return root_.port; }
    const std::string &failure() const { return failure_; }
    // -stop, then waits until the process is gone. The exit status of an
    // inline agent; 0 for a daemon that went.
    int Stop();
    // Waits until the process is gone (after it was asked to end).
    bool WaitGone(int timeout_ms = 20000);

  private:
    AgentRoot &root_;
    bool forking_;
    int pid_ = -1;
    std::string failure_;
    std::unique_ptr<vtest::Background> inline_;
};

// Polls a condition until it holds or the time runs out: whether it held.
bool WaitFor(const std::function<bool()> &condition, int timeout_ms = 20000);

// Whether a process is alive (not gone, not a zombie).
bool ProcessAlive(int pid);
// The number of open descriptors of a process.
int DescriptorCount(int pid);
// The zombie children of a process, and those still running.
int ZombieChildren(int pid);
int LiveChildren(int pid);

}  // namespace atest
