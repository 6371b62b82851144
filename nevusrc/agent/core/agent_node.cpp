// Node questions and orders, and the system configuration report.
#include "agent_node.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "agent_control.h"
#include "agent_files.h"
#include "agent_log.h"
#include "agent_run.h"
#include "agent_state.h"
#include "agent_summary.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "sol_kstat.h"
#include "sol_platform.h"

namespace {

constexpr int kNodeField = 64;

bool node_exists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// 32 bytes of text, zero-padded.
void node_send_text(int sock, const char *text) {
    char reply[32] = {};
    std::strncpy(reply, text, sizeof reply);
    Socket_writen(sock, reply, sizeof reply);
}

int node_answer_fixed(AgentRequest &r, const char *code, const char *text) {
    node_send_text(r.sock, text);
    agent_log(code, "Returning:  %s", text);
    return 1;
}

// A payload field; false (with the W-PACKET line) when it is not allowed.
bool node_field(const AgentRequest &r, int index, char (&out)[kNodeField + 1], bool host, const char *what) {
    Packet_CheckString(reinterpret_cast<const unsigned char *>(r.payload) + index * kNodeField, out, kNodeField);
    if (!host || agent_host_text_ok(out)) return true;
    agent_log("W-PACKET", "Failed to read %s from packet", what);
    return false;
}

bool node_own_host(const char *host) { return std::strcmp(host, nevu_cmd.hostname) == 0; }

std::string node_lockfile(const char *host) {
    if (node_own_host(host)) return nevu_cmd.dc_lockfile;
    return std::string(nevu_cmd.install_dir) + "/tmp/" + host + "_ruzidoz.lock";
}

std::string node_esx_settings() { return std::string(nevu_cmd.install_dir) + "/settings/tezo_esx.config"; }

void node_send_status(AgentRequest &r, int status) {
    unsigned char reply[8] = {};
    const auto value = static_cast<std::int32_t>(status);
    std::memcpy(reply, &value, sizeof value);
    Socket_writen(r.sock, reply, sizeof reply);
}

std::string node_report_path(const char *host) {
    return std::string(nevu_cmd.tmp_dir) + "/nevu_sysconf_" + host + ".dat";
}

// The collector's and the real-time agent's settings read afresh.
void node_reload_settings() {
    rta_init_command_line(&rta_cmd);
    if (nevu_cmd.root_given) rta_adjust_path_settings(&rta_cmd, nevu_cmd.install_dir);
    rta_parse_startup_file(&rta_cmd);
    dc_init_command_line(&dc_cmd);
    if (nevu_cmd.root_given) dc_adjust_path_settings(&dc_cmd, nevu_cmd.install_dir);
    dc_parse_startup_file(&dc_cmd);
}

// Range rules of the start request (opcode 3).
int node_dump(int seconds) { return seconds < 0 || seconds > 60000 ? 120 : seconds; }
int node_peak(int seconds) {
    const long ms = static_cast<long>(seconds) * 1000;
    return ms < 0 || ms > 60000 ? 0 : static_cast<int>(ms);
}

// A program the agent runs that may be installed with it: the install
// root's bin first, then the system path below the platform root.
std::string node_program(const char *name, const char *system_path) {
    const std::string own = std::string(nevu_cmd.install_dir) + "/bin/" + name;
    return node_exists(own) ? own : agent_system_path(system_path);
}

}  // namespace

// ---- Simple questions ------------------------------------------------------------------

int process_getversion_request(AgentRequest &r) { return node_answer_fixed(r, "I-GET_RELEASE", DAEMON_VERSION); }
int process_getrelease_request(AgentRequest &r) { return node_answer_fixed(r, "I-GET_RELEASE", "910"); }
int process_getos_request(AgentRequest &r) { return node_answer_fixed(r, "I-GET_OS", "Sun Solaris X86"); }

int get_diskspace_free_kb(const char *path, long *kilobytes) {
    struct statvfs info {};
    if (!path[0] || ::statvfs(path, &info) != 0) {
        agent_log("E-REQ-DISKSPACE", "statvfs(%s) error: %s", path, std::strerror(errno));
        return 0;
    }
    *kilobytes = static_cast<long>(static_cast<float>(info.f_bavail) * static_cast<float>(info.f_frsize) / 1024.0f);
    return 1;
}

int process_getdiskspace_request(AgentRequest &r) {
    long kilobytes = 0;
    char text[32] = "Unknown";
    if (get_diskspace_free_kb(r.payload, &kilobytes)) std::snprintf(text, sizeof text, "%ld", kilobytes / 1000);
    agent_log("I-DISKSPACE", "Returning:  %s (MB)", text);
    node_send_text(r.sock, text);
    return 1;
}

// ---- Configuration report --------------------------------------------------------------

int process_config_request(AgentRequest &r) {
    // Written into a file of this request's own, so that requests at the
    // same time never send or remove each other's report.
    const std::string published = node_report_path(nevu_cmd.hostname);
    std::string work;
    if (!agent_work_file(published, work)) {
        agent_log("E-OPEN", "Unable to create a file beside %s : %s", published.c_str(), std::strerror(errno));
        return AGENT_ERR_WRITE;
    }
    node_reload_settings();
    // A report that cannot be written (a full disk) is answered with the
    // error alone, never with an empty file before it.
    if (nevu_getconfig(r.cmd, nevu_cmd.hostname, &dc_cmd, &rta_cmd, work.c_str()) <= 0) {
        agent_log("E-WRITE", "Unable to write the configuration report %s : %s", work.c_str(), std::strerror(errno));
        agent_work_file_done(work, published, false);
        return AGENT_ERR_WRITE;
    }
    const int result = send_ascii_file(r.sock, r.cmd, work.c_str(), r.out, AGENT_BUFFER_SIZE);
    agent_work_file_done(work, published, std::getenv("NEVU_KEEP_CONFIG") != nullptr);
    return result;
}

int process_config_node_request(AgentRequest &r) {
    char host[128] = {};
    Packet_CheckString(reinterpret_cast<const unsigned char *>(r.payload), host, 127);
    agent_log("I-REQ_SYSSTAT_NODE", "SYSTAT NODE request from %s for system %s ", r.peer, host);
    if (!agent_host_text_ok(host)) {
        agent_log("W-PACKET", "Failed to read hostname from packet");
        return AGENT_ERR_BADPACKET;
    }
    if (r.cmd->verbose) agent_log("I-PERF_VAL", "Get config file for : %s", host);
    const std::string path = node_report_path(host);
    if (node_own_host(host)) {
        if (nevu_getconfig(r.cmd, host, &dc_cmd, &rta_cmd, path.c_str()) <= 0)
            agent_log("W-GET_CONFIG", "Unable to generate config file for %s...", host);
    } else {
        agent_log("I-GET_CONFIG", "Use existing config file for %s...", host);
    }
    return send_ascii_file(r.sock, r.cmd, path.c_str(), r.out, AGENT_BUFFER_SIZE);
}

void GetSN(std::string &out) {
    std::string output;
    out.clear();
    if (!RunCommand({node_program("hostid", "/usr/bin/hostid")}, output)) return;
    out = output.substr(0, output.find('\n'));
}

void get_mwa_version(std::string &out) {
    out = "not found";
    const std::string mwa = agent_system_path("/opt/perf/bin/mwa");
    std::string output;
    if (!node_exists(mwa) || !RunCommand({mwa, "version"}, output)) return;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("scopeux");
        if (at != std::string::npos && at + 8 <= line.size()) out = line.substr(at + 8);
    }
}

int check_free_total(const char *path, float *free_kb, float *percent_free, float *used) {
    *free_kb = *percent_free = *used = 0;
    struct statvfs info {};
    if (::statvfs(path, &info) != 0) return 0;
    const float avail = static_cast<float>(info.f_bavail);
    *free_kb = avail / 1024.0f * static_cast<float>(info.f_frsize);
    const float in_use = static_cast<float>(info.f_blocks) - static_cast<float>(info.f_bfree);
    *percent_free = avail + in_use > 0 ? 100.0f * avail / (avail + in_use) : 0.0f;
    *used = in_use;
    return 1;
}

int get_ave_data_file_size(const nevu_cmdline *cmd, int *average_mb) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(cmd->data_dir), closedir);
    if (!dir) return 0;
    long long total = 0, count = 0;
    while (const dirent *e = readdir(dir.get())) {
        struct stat info {};
        const char *dot = std::strrchr(e->d_name, '.');
        if (!dot || std::strncmp(dot, ".zkd", 4) != 0) continue;
        if (fstatat(dirfd(dir.get()), e->d_name, &info, 0) != 0) continue;
        total += static_cast<long long>(info.st_size / 1048576);
        ++count;
    }
    if (count) *average_mb = static_cast<int>(total / count);
    return 1;
}

int nevu_getconfig(nevu_cmdline *cmd, const char *host, dc_cmdline *dc, rta_cmdline *rta, const char *file) {
    const std::string path = file ? std::string(file) : node_report_path(host);
    // Host values.
    SolUtsname names{};
    sol_uname(&names);
    char platform[257] = {};
    sol_sysinfo(SI_PLATFORM, platform, sizeof platform);
    const long processors = sol_sysconf(_SC_NPROCESSORS_CONF);
    const double memory_mb = static_cast<double>(sol_sysconf(_SC_PHYS_PAGES)) *
                             static_cast<double>(sol_sysconf(_SC_PAGESIZE)) / 1048576.0;
    int disks = 0;
    if (kstat_ctl_t *kc = kstat_open()) {
        for (kstat_t *k = kc->kc_chain; k; k = k->ks_next)
            if (std::strcmp(k->ks_class, "disk") == 0) ++disks;
        kstat_close(kc);
    }
    std::string serial;
    GetSN(serial);
    // Component values.
    dc_lock_record lock{};
    std::string collector_version;
    if (nevu_read_dc_lockfile(cmd->dc_lockfile, &lock) == 1 && agent.dc_version == 5) collector_version = lock.VERSION;
    float free_kb = 0, percent = 0, used = 0;
    check_free_total(dc->data_dir, &free_kb, &percent, &used);
    int average = 0;
    get_ave_data_file_size(cmd, &average);
    const bool mwa = cmd->mwa_source == 1;
    if (mwa) get_mwa_version(collector_version);
    const bool realtime = node_exists(std::string(cmd->install_dir) + "/bin/nevurta");
    char version[64];
    std::snprintf(version, sizeof version, "%s:%s", DAEMON_VERSION, DAEMON_BUILD_DATE);

    std::string text = "<CONFIG>\nConfigVersion:1\n<SYSTEM>\n";
    auto line = [&text](const char *name, const std::string &value) { text += std::string(name) + ":" + value + "\n"; };
    auto number = [](long long v) { return std::to_string(v); };
    auto when = [](bool present, long long v) { return present ? std::to_string(v) : std::string(); };
    char buffer[64];
    line("SystemName", names.nodename);
    line("SystemSerialNumber", serial);
    line("SystemModel", platform);
    line("SystemVendor", "Sun");
    line("SystemProcessorCount", number(processors));
    line("SystemDiskCount", number(disks));
    std::snprintf(buffer, sizeof buffer, "%.0f:MB", memory_mb < 0 ? 0.0 : memory_mb);
    line("SystemMemoryTotalCapacity", buffer);
    line("SystemDiskTotalCapacity", "0");
    line("SystemOS", "SUN");
    line("SystemOSversion", names.release);
    text += "<ENDSYSTEM>\n<VANTREL>\n";
    line("CollectorName", mwa ? "Measureware" : "Tezo Ruzidoz");
    line("CollectorVersion", collector_version);
    line("CollectorVerbose", when(!mwa, dc->verbose));
    line("CollectorRetain", when(!mwa, dc->retain));
    line("CollectorScan", number(dc->scan_rate));
    line("CollectorWrite", number(dc->write_rate));
    line("CollectorBuffers", "0");
    line("CollectorDataPath", dc->data_dir);
    std::snprintf(buffer, sizeof buffer, "%.0f %s", used / 1024.0f, "MB");
    line("CollectorDataDiskSpaceTotal", buffer);
    std::snprintf(buffer, sizeof buffer, "%.0f %s", free_kb / 1024.0f, "MB");
    line("CollectorDataDiskSpaceFree", buffer);
    line("CollectorDataAveSize", std::to_string(average) + "~MB");
    line("AgentVersion", version);
    line("AgentVerbose", number(cmd->verbose));
    line("AgentPort", number(cmd->port));
    // The servers the agent admits: loopback alone unless a list was written.
    line("AgentNevuServer", cmd->nevuserver_given && cmd->nevuserver[0] ? cmd->nevuserver : "127.0.0.1");
    line("RealtimeInstalled", realtime ? "1" : "0");
    line("RealtimeVersion", version);
    line("RealtimeVerbose", when(realtime, rta->verbose));
    line("RealtimeProcesses", when(realtime, rta->processes));
    line("RealtimeAlerts", when(realtime, rta->alerts));
    line("RealtimeScan", when(realtime, rta->scan_rate));
    line("RealtimePort", when(realtime, rta->port));
    text += "<ENDVANTREL>\n<ENDCONFIG>\n";
    return daemon_write_whole(path.c_str(), text) ? 1 : 0;
}

// ---- Collector of a node ----------------------------------------------------------------

int nevu_dc_status(const char *lockfile, const char *host, const char *os, int verbose) {
    const char *process = std::strstr(os, "ESX") ? "tezo_ruzidoz_es" : "tezo_ruzidoz";
    dc_lock_record rec{};
    int found = 0;
    if (dc_read_lockfile(lockfile, &rec) == 1 && rec.PID > 0) found = findproc(process, rec.PID, 0);
    if (verbose) agent_log("I-DCSTAT_READLOCK", "dc_read_lockfile returned %d, lockfile = %s\n", found, lockfile);
    if (found > 0 && findproc(process, rec.PID, verbose) > 0) {
        if (verbose == 1) agent_log("I-DC_STAT", "Data Collector UP, %s, %s, %d\n", host, process, rec.PID);
        return AGENT_RUNNING;
    }
    if (verbose == 1) agent_log("I-DC_STAT", "Data Collector DOWN, %s, %s\n", host, process);
    return node_exists(std::string(nevu_cmd.bin_dir) + "/tezo_ruzidoz") ? AGENT_NOT_RUNNING : AGENT_NOT_INSTALLED;
}

int nevu_dc_start(const std::string &program, int verbose) {
    if (verbose) agent_log("I-COMMAND", "run:  %s \n", program.c_str());
    std::string output;
    if (verbose == 1) RunCommand({program}, output);
    else agent_run_quiet({program});
    return 1;
}

int nevu_dc_stop(const char *lockfile, const char *process, int verbose) {
    dc_lock_record rec{};
    if (dc_read_lockfile(lockfile, &rec) == 1 && rec.PID > 0 && findproc(process, rec.PID, 0) > 0) {
        if (verbose) agent_log("I-STOPPING", "Stopping  %s  (pid %d)", process, rec.PID);
        if (::kill(rec.PID, SIGINT) != 0) {
            agent_log("E-STOP", "Unable to kill pid %d ", rec.PID);
            return 0;
        }
        return 1;
    }
    agent_log("E-NOT-RUN", "%s is not running", process);
    return 1;
}

int process_dcstatus_node_request(AgentRequest &r) {
    char host[kNodeField + 1], os[kNodeField + 1], dns[kNodeField + 1];
    if (!node_field(r, 0, host, true, "hostname") || !node_field(r, 1, os, false, "os") ||
        !node_field(r, 2, dns, false, "dns"))
        return AGENT_ERR_BADPACKET;
    agent_log("I-DC_STAT", "DC STATUS request from %s for system %s", r.peer, host);
    const std::string lock = node_lockfile(host);
    if (node_own_host(host)) agent_log("I-DCSTATUS", "DC Status for current host, %s", host);
    else agent_log("I-DC_REMOTE_STAT", "DC REMOTE Status : for host %s from lockfile %s ", host, lock.c_str());
    const int status = nevu_dc_status(lock.c_str(), host, os, r.cmd->verbose);
    dc_cmdline settings{};
    dc_init_command_line(&settings);
    dc_adjust_path_settings(&settings, nevu_cmd.install_dir);
    if (!node_own_host(host)) daemon_copy(settings.settings_file, sizeof settings.settings_file, node_esx_settings());
    dc_parse_startup_file(&settings);
    const int n = Packet_CreateDCSTAT(r.out, status, settings.write_rate, AGENT_NOT_INSTALLED, settings.peak_rate / 1000);
    Socket_writen(r.sock, r.out, n);
    return 1;
}

int process_dcstop_node_request(AgentRequest &r) {
    char host[kNodeField + 1], os[kNodeField + 1];
    if (!node_field(r, 0, host, true, "hostname") || !node_field(r, 1, os, false, "os")) return AGENT_ERR_BADPACKET;
    agent_log("I-DC_STOP", "DC STOP request from %s for system %s", r.peer, host);
    const std::string lock = node_lockfile(host);
    if (node_own_host(host)) {
        StopDC_UNIX(r.cmd);
        agent_log("I-STOPDC", "STOP DC  : current host, %s", host);
    } else {
        agent_log("I-STOPDC", "STOP DC_ESX  : for %s from lockfile %s ", host, lock.c_str());
        nevu_dc_stop(lock.c_str(), "tezo_ruzidoz_es", r.cmd->verbose);
    }
    node_send_status(r, nevu_dc_status(lock.c_str(), host, os, r.cmd->verbose));
    return 1;
}

int process_dcstart_node_request(AgentRequest &r) {
    char host[kNodeField + 1], os[kNodeField + 1], address[kNodeField + 1], dump_text[kNodeField + 1],
        peak_text[kNodeField + 1];
    if (!node_field(r, 0, host, true, "hostname") || !node_field(r, 1, os, false, "os") ||
        !node_field(r, 2, address, false, "host_ip") || !node_field(r, 3, dump_text, false, "dump") ||
        !node_field(r, 4, peak_text, false, "peak"))
        return AGENT_ERR_BADPACKET;
    agent_log("I-DC_START", "DC START request from %s for system %s  %s, %s,  Dump  %s   Peak   %s", r.peer, host,
              address, os, dump_text, peak_text);
    const int dump = node_dump(std::atoi(dump_text));
    const int peak = node_peak(std::atoi(peak_text));
    const bool may_change = agent_peer_settings(r.peer);
    const std::string lock = node_lockfile(host);
    if (!node_own_host(host)) {
        dc_esx_cmdline esx{};
        daemon_copy(esx.install_dir, sizeof esx.install_dir, nevu_cmd.install_dir);
        daemon_copy(esx.settings_file, sizeof esx.settings_file, node_esx_settings());
        dc_parse_startup_file_esx(&esx);
        if (may_change && compare_dc_settings_esx(&esx, dump, peak, agent.zkdAge) == 1)
            agent_log("I-DC_SAVE", "Data collector settings saved.");
        const std::string program = std::string(nevu_cmd.install_dir) + "/bin/tezo_ruzidoz_esx";
        agent_log("I-STARTDC", "Start DC_ESX  : for %s on %s ", host, os);
        agent_log("I-STARTDC", "Start DC_ESX  : command %s", program.c_str());
        nevu_dc_start(program, r.cmd->verbose);
    } else {
        dc_adjust_path_settings(&dc_cmd, nevu_cmd.install_dir);
        dc_parse_startup_file(&dc_cmd);
        if (may_change && compare_dc_settings(&dc_cmd, dump, peak, agent.zkdAge) == 1)
            agent_log("I-DC_SAVE", "Data collector settings saved.");
        StartDC_UNIX(r.peer, dc_cmd.write_rate, dc_cmd.peak_rate, dc_cmd.retain, r.cmd);
        agent_log("I-STARTDC", "Start DC_ESX  : for %s on %s ", host, os);
    }
    node_send_status(r, nevu_dc_status(lock.c_str(), host, os, r.cmd->verbose));
    return 1;
}
