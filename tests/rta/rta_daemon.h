// A real nevurta started in the foreground on a free port under its own
// install root, talked to with vtest::RtaClient and stopped with -stop.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../control/unit/control_fixture.h"
#include "rta_client.h"
#include "test_support.h"

namespace rtatest {

using ctest_support::HostName;

// Polls a condition with a bounded wait.
template <typename Condition>
bool WaitUntil(Condition condition, int timeout_ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct RtaOptions {
    int scan = 1;
    int alerts = 1;
    std::string servers;                 // NEVUSERVER~ of the agent's settings; "" none
    std::string solaris_root;            // VANTREL_SOLARIS_ROOT; "" the running system
    std::vector<std::string> args;       // more options
    std::string program;                 // "" the built nevurta
    int port = 0;                        // 0: a free port
    std::string settings;                // more lines of its settings file
};

class RtaDaemon {
  public:
    explicit RtaDaemon(RtaOptions options = {}) : options_(std::move(options)) {
        for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
            std::filesystem::create_directories(root_.path() + "/" + sub);
        if (!options_.servers.empty())
            vtest::WriteFile(root_.file("settings/nevu_" + HostName() + ".config"),
                             "NEVUSERVER~" + options_.servers + "\n");
    }
    ~RtaDaemon() { Stop(); }

    // Starts on a free port; true once it says it started.
    bool Start() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = options_.port ? options_.port : vtest::FreeLoopbackPort();
            vtest::WriteFile(root_.file("settings/rta_" + HostName() + ".config"),
                             "RTA_PORT~" + std::to_string(port_) + "\nSCAN_RATE~" + std::to_string(options_.scan) +
                                 "\nALERTS~" + std::to_string(options_.alerts) + "\n" + options_.settings);
            const std::string program = options_.program.empty() ? vtest::BuiltProgram("nevurta") : options_.program;
            std::vector<std::string> argv = {program, "-nofork", "-rootdir", root_.path()};
            argv.insert(argv.end(), options_.args.begin(), options_.args.end());
            process_ = std::make_unique<vtest::Background>(argv, Env());
            const bool started = WaitUntil([&] {
                return process_->out().find("nevurta started (pid") != std::string::npos ||
                       process_->err().find("FATAL") != std::string::npos || Exited();
            });
            if (started && process_->out().find("nevurta started (pid") != std::string::npos) return true;
            if (options_.port || process_->err().find("FATAL: error creating server socket") == std::string::npos) {
                std::fprintf(stderr, "nevurta did not start:\n%s\n%s\n", process_->out().c_str(), process_->err().c_str());
                return false;
            }
            process_->Wait(5000);   // the port was taken meanwhile: another one
        }
        return false;
    }
    // Runs nevurta -stop for this root and waits for the agent to end: its
    // exit status, or -1.
    int Stop() {
        if (!process_ || stopped_) return status_;
        // Another build of the program has another process name, which -stop
        // does not take for nevurta: it gets the signal -stop sends.
        if (options_.program.empty())
            Run({"-stop"}, false);
        else
            kill(process_->pid(), SIGINT);
        status_ = process_->Wait(15000);
        stopped_ = true;
        return status_;
    }
    // Runs nevurta with this root; the process lookups of -stop and -status
    // read the running system unless `fixture` is set.
    vtest::RunResult Run(std::vector<std::string> args, bool fixture = false) const {
        args.insert(args.begin(), {vtest::BuiltProgram("nevurta"), "-rootdir", root_.path()});
        return vtest::Run(args, {}, fixture ? Env() : std::vector<std::string>{"VANTREL_LIBRARY=" + root_.path()});
    }
    bool Exited() { return process_->Wait(0) != -1; }

    int port() const { return port_; }
    int pid() const { return process_ ? process_->pid() : -1; }
    vtest::Background &process() { return *process_; }
    const std::string &root() const { return root_.path(); }
    std::string lock_file() const { return root_.file("tmp/" + HostName() + "_rtdc.lock"); }
    std::string log() const {
        std::string all;
        for (const auto &e : std::filesystem::directory_iterator(root_.path() + "/logs"))
            all += vtest::ReadFile(e.path().string());
        return all;
    }

  private:
    std::vector<std::string> Env() const {
        std::vector<std::string> env = {"VANTREL_LIBRARY=" + root_.path()};
        if (!options_.solaris_root.empty()) env.push_back("VANTREL_SOLARIS_ROOT=" + options_.solaris_root);
        return env;
    }
    RtaOptions options_;
    vtest::TempDir root_;
    std::unique_ptr<vtest::Background> process_;
    int port_ = -1;
    bool stopped_ = false;
    int status_ = -1;
};

}  // namespace rtatest
