// The agent test fixture.
#include "agent_fixture.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace atest {

namespace {

// Runs a real agent inside a temporary install root and watches it from outside. AgentRoot lays
// out the folders and derives file names from host and date; RunningAgent writes the settings,
// starts the program and ends it in its destructor. A daemon is known by the pid in its lock file,
// an inline agent by its Background object. Waiting goes through one polling helper, and process
// states are read from /proc, so the fixture needs Linux.
std::string fixture_status_field(int pid, const char *field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon and the match at the line's start keep Pid from also matching PPid.
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return {};
}

// A line PID~1234 gives 1234; a missing file or a file without such a line gives -1.
int fixture_lock_pid(const std::string &lock) {
    if (!vtest::FileExists(lock)) return -1;
    std::istringstream in(vtest::ReadFile(lock));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("PID~", 0) == 0) return std::atoi(line.c_str() + 4);
    return -1;
}

template <typename Condition>
bool fixture_wait(Condition condition, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check catches a condition that came true during the final sleep, and makes a
    // timeout of 0 test once.
    return condition();
}

}  // namespace

std::string HostName() {
    char name[256] = {};
    // One byte is held back from the zeroed buffer, so a name cut to fit still ends in NUL.
    gethostname(name, sizeof name - 1);
    if (char *dot = std::strchr(name, '.')) *dot = '\0';
    return name;
}

// Uses local time and is worked out anew on each call, so LogPath changes at midnight.
std::string LogDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%b%d", &local);
    return text;
}

AgentRoot::AgentRoot() {
    for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
        std::filesystem::create_directories(dir_.path() + "/" + sub);
    // The catalogues are linked, not copied, so writing through db would change the staged tree
    // shared with other roots.
    std::filesystem::create_directory_symlink(vtest::StageRoot() + "/db", dir_.path() + "/db");
}

std::string AgentRoot::SettingsPath() const { return at("settings/nevu_" + HostName() + ".config"); }
std::string AgentRoot::LockPath() const { return at("tmp/" + HostName() + "_nevu.lock"); }
std::string AgentRoot::LogPath() const { return at("logs/nevu_" + HostName() + "_" + LogDate() + ".log"); }
std::string AgentRoot::MemoryPath() const { return at("settings/nevu_" + HostName() + ".memory"); }

// A log not yet created reads as empty, which lets WaitForLog start polling before the agent has
// opened it.
std::string AgentRoot::Log() const { return vtest::FileExists(LogPath()) ? vtest::ReadFile(LogPath()) : std::string(); }

bool AgentRoot::WaitForLog(const std::string &text, int timeout_ms) const {
    return fixture_wait([&] { return Log().find(text) != std::string::npos; }, timeout_ms);
}

void AgentRoot::LinkProgram(const std::string &name) const {
    std::filesystem::create_symlink(vtest::BuiltProgram(name), at("bin/" + name));
}

// Makes up to three attempts, each with a fresh port and a rewritten settings file. After the last
// failure pid_ stays -1 and failure_ holds that attempt's output.
RunningAgent::RunningAgent(AgentRoot &root, bool forking, const std::vector<std::string> &args,
                           const std::vector<std::string> &env)
    : root_(root), forking_(forking) {
    std::vector<std::string> environment = env;
    environment.push_back("VANTREL_LIBRARY=" + root.path());
    // A port taken between the probe and the agent's bind gets another try.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        root.port = vtest::FreeLoopbackPort();
        vtest::WriteFile(root.SettingsPath(), "NEVUAGENT_PORT~" + std::to_string(root.port) + "\n" + root.settings);
        std::vector<std::string> argv = {vtest::BuiltProgram("nevuagent"), "-rootdir", root.path()};
        if (!forking) argv.push_back("-nofork");
        argv.insert(argv.end(), args.begin(), args.end());
        if (forking) {
            const vtest::RunResult r = vtest::Run(argv, {}, environment);
            failure_ = r.out + r.err;
            if (r.status != 0) continue;
            // Relies on the lock file being written by the time the starting process exits with 0;
            // without a pid in it the loop tries again.
            pid_ = fixture_lock_pid(root.LockPath());
        } else {
            inline_ = std::make_unique<vtest::Background>(argv, environment);
            // Also stops waiting once the process has ended, so a failed start does not use up the
            // full 20 seconds.
            const bool up = fixture_wait(
                [&] { return root.Log().find("Agent started") != std::string::npos || inline_->Wait(0) >= 0; },
                20000);
            // The poll ends for either reason, so the process is checked again before it counts as
            // started.
            if (up && inline_->Wait(0) < 0) {
                pid_ = inline_->pid();
            } else {
                failure_ = inline_->out() + inline_->err();
                inline_.reset();
            }
        }
    }
}

RunningAgent::~RunningAgent() {
    if (pid_ > 0 && ProcessAlive(pid_)) {
        // The second test reads pid_ again: Stop sets it to -1 once the agent is gone, and kill
        // with -1 would signal every process the user may reach.
        if (Stop() < 0 && ProcessAlive(pid_)) kill(pid_, SIGKILL);   // never leave a daemon behind
    }
}

// An inline agent is the test's own child and is waited for through its Background; a daemon can
// only be polled.
bool RunningAgent::WaitGone(int timeout_ms) {
    if (inline_) return inline_->Wait(timeout_ms) >= 0;
    return fixture_wait([&] { return !ProcessAlive(pid_); }, timeout_ms);
}

int RunningAgent::Stop() {
    if (pid_ <= 0) return -1;
    vtest::Run({vtest::BuiltProgram("nevuagent"), "-rootdir", root_.path(), "-stop"}, {},
               {"VANTREL_LIBRARY=" + root_.path()});
    if (inline_) {
        const int status = inline_->Wait(20000);
        pid_ = -1;
        return status;
    }
    const bool gone = WaitGone();
    // A daemon that did not go keeps its pid, so the destructor can still kill it.
    if (gone) pid_ = -1;
    return gone ? 0 : -1;
}

bool WaitFor(const std::function<bool()> &condition, int timeout_ms) { return fixture_wait(condition, timeout_ms); }

bool ProcessAlive(int pid) {
    // Signal 0 delivers nothing and only tests for existence. Zero and negative pids are turned
    // away because kill takes them as process groups.
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    const std::string state = fixture_status_field(pid, "State");
    // A zombie still passes the kill test, so its state decides; an empty state means the process
    // vanished in between.
    return state.find('Z') == std::string::npos && !state.empty();
}

int DescriptorCount(int pid) {
    int count = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    // The iterator throws if the process is gone, so the pid must belong to a live one.
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++count;
    }
    return count;
}

namespace {

// The children of a process that have ended (zombies) or still run.
int fixture_children(int pid, bool ended) {
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only names made wholly of digits are processes; /proc holds other entries as well.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int child = std::atoi(name.c_str());
        // A process that has just vanished gives an empty field, which reads as parent 0 and is
        // passed over.
        if (std::atoi(fixture_status_field(child, "PPid").c_str()) != pid) continue;
        const std::string state = fixture_status_field(child, "State");
        if (state.empty()) continue;   // gone meanwhile
        // Counts when both sides agree: a zombie for ended true, any other state for ended false.
        if ((state.find('Z') != std::string::npos) == ended) ++count;
    }
    return count;
}

}  // namespace

int ZombieChildren(int pid) { return fixture_children(pid, true); }

int LiveChildren(int pid) { return fixture_children(pid, false); }

}  // namespace atest
