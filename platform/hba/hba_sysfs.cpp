// The host bus adapter calls over Linux /sys/class/fc_host.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hba_api.h"
#include "sol_platform.h"

namespace {

// Answers the adapter calls from one process-wide table of fc_host names, read from the directory
// at load and kept until the next load or free. A handle is a position in that table plus one, so
// 0 can mean "none", and an open flag beside each name decides whether the handle is accepted.
// Callers load, open an adapter by name, then query it; attributes and counters are read afresh
// from sysfs at each query.
struct HbaState {
    bool loaded = false;
    std::vector<std::string> hosts;   // "host3", in a stable order
    std::vector<bool> open;
};
HbaState hba_state;

std::string hba_dir(const std::string &host) { return SolPath(("/sys/class/fc_host/" + host).c_str()); }

// Reads the first line without its newline; false for a file that is missing, unreadable or empty.
bool hba_read(const std::string &path, std::string &value) {
    std::ifstream in(path);
    return static_cast<bool>(std::getline(in, value));
}

// A counter of the statistics folder: "0x1a2b" or decimal; -1 when the
// port does not keep it (missing, unreadable, or all ones).
HBA_INT64 hba_counter(const std::string &host, const char *name) {
    std::string text;
    if (!hba_read(hba_dir(host) + "/statistics/" + name, text)) return -1;
    errno = 0;
    char *end = nullptr;
    // Base 0 lets the prefix choose the radix: "0x1a2b" gives 6699, "42" gives 42.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // errno catches overflow and the end pointer text without digits; sixteen f digits parse
    // without an error, so all ones needs its own test.
    if (errno != 0 || end == text.c_str() || value == ~0ULL) return -1;
    // Clearing the top bit keeps a real count from turning negative and being taken for the -1 of
    // a missing one.
    return static_cast<HBA_INT64>(value & 0x7fffffffffffffffULL);
}

// Stores the most significant byte first: "0x10000000c9a1b2c3" gives wwn[0] = 0x10 and wwn[7] =
// 0xc3.
void hba_wwn(const std::string &text, HBA_WWN &wwn) {
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 16);
    for (int i = 0; i < 8; ++i) wwn.wwn[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

// The range tests must come before the flag is looked up: handle 0 would otherwise wrap to a huge
// index.
bool hba_valid(HBA_HANDLE handle) {
    return hba_state.loaded && handle >= 1 && handle <= hba_state.hosts.size() && hba_state.open[handle - 1];
}

// Shorter names go first, so host3 sorts before host10, which plain text order would reverse.
bool hba_host_less(const std::string &a, const std::string &b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

const char *HBA_ConfigurationPath() {
    static std::string path;
    path = SolPath("/sys/class/fc_host");
    return path.c_str();
}

HBA_STATUS HBA_LoadLibrary() {
    // Loading again starts over: the list is read anew and every open flag is dropped.
    hba_state = HbaState{};
    hba_state.loaded = true;
    if (DIR *dir = opendir(SolPath("/sys/class/fc_host").c_str())) {
        while (const dirent *entry = readdir(dir))
            if (std::strncmp(entry->d_name, "host", 4) == 0) hba_state.hosts.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order, and both adapter indexes and handles are positions in this list,
    // so it is sorted before any are given out.
    std::sort(hba_state.hosts.begin(), hba_state.hosts.end(), hba_host_less);
    hba_state.open.assign(hba_state.hosts.size(), false);
    return HBA_STATUS_OK;
}

HBA_STATUS HBA_FreeLibrary() {
    if (!hba_state.loaded) return HBA_STATUS_ERROR;
    hba_state = HbaState{};
    return HBA_STATUS_OK;
}

HBA_UINT32 HBA_GetVersion() { return 2; }

HBA_UINT32 HBA_GetNumberOfAdapters() {
    return hba_state.loaded ? static_cast<HBA_UINT32>(hba_state.hosts.size()) : 0;
}

HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, char *name) {
    if (!name) return HBA_STATUS_ERROR_ARG;
    // Emptied before the index is checked, so a refused index still leaves a terminated string.
    name[0] = '\0';
    if (!hba_state.loaded || index >= hba_state.hosts.size()) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    std::snprintf(name, 256, "%s", hba_state.hosts[index].c_str());
    return HBA_STATUS_OK;
}

HBA_HANDLE HBA_OpenAdapter(const char *name) {
    if (!hba_state.loaded || !name) return 0;
    const auto found = std::find(hba_state.hosts.begin(), hba_state.hosts.end(), name);
    if (found == hba_state.hosts.end()) return 0;
    const auto index = static_cast<std::size_t>(found - hba_state.hosts.begin());
    // A flag, not a count: opening the same name twice gives the same handle, and one close ends
    // both.
    hba_state.open[index] = true;
    return static_cast<HBA_HANDLE>(index + 1);
}

void HBA_CloseAdapter(HBA_HANDLE handle) {
    if (hba_valid(handle)) hba_state.open[handle - 1] = false;
}

HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *attributes) {
    if (!attributes) return HBA_STATUS_ERROR_ARG;
    if (!hba_valid(handle)) return HBA_STATUS_ERROR_INVALID_HANDLE;
    const std::string &host = hba_state.hosts[handle - 1];
    // Starts zeroed, so a file that cannot be read leaves its field zero or empty and the call
    // still succeeds.
    HBA_ADAPTERATTRIBUTES answer{};
    std::string text;
    if (hba_read(hba_dir(host) + "/node_name", text)) hba_wwn(text, answer.NodeWWN);
    if (hba_read(hba_dir(host) + "/symbolic_name", text))
        std::snprintf(answer.ModelDescription, sizeof answer.ModelDescription, "%s", text.c_str());
    answer.NumberOfPorts = 1;
    *attributes = answer;
    return HBA_STATUS_OK;
}

HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTATTRIBUTES *attributes) {
    if (!attributes) return HBA_STATUS_ERROR_ARG;
    if (!hba_valid(handle)) return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (port != 0) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    const std::string &host = hba_state.hosts[handle - 1];
    HBA_PORTATTRIBUTES answer{};
    std::string text;
    if (hba_read(hba_dir(host) + "/node_name", text)) hba_wwn(text, answer.NodeWWN);
    if (hba_read(hba_dir(host) + "/port_name", text)) hba_wwn(text, answer.PortWWN);
    if (hba_read(hba_dir(host) + "/port_id", text)) answer.PortFcId = static_cast<HBA_UINT32>(std::strtoul(text.c_str(), nullptr, 16));
    answer.PortState = 1;
    // Only the exact text "Online" gives 2; any other readable state counts as offline, and 1
    // stays when the file cannot be read.
    if (hba_read(hba_dir(host) + "/port_state", text)) answer.PortState = text == "Online" ? 2 : 3;
    // atoi stops at the unit: "16 Gbit" gives 16, and text without leading digits gives 0.
    if (hba_read(hba_dir(host) + "/speed", text)) answer.PortSpeed = static_cast<HBA_UINT32>(std::atoi(text.c_str()));
    std::snprintf(answer.OSDeviceName, sizeof answer.OSDeviceName, "/sys/class/fc_host/%s", host.c_str());
    *attributes = answer;
    return HBA_STATUS_OK;
}

HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTSTATISTICS *statistics) {
    if (!statistics) return HBA_STATUS_ERROR_ARG;
    if (!hba_valid(handle)) return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (port != 0) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    const std::string &host = hba_state.hosts[handle - 1];
    std::string probe;
    // Either file is enough to show the host is still there. Without this test a vanished host
    // would answer OK with every counter at -1.
    if (!hba_read(hba_dir(host) + "/port_name", probe) && !hba_read(hba_dir(host) + "/statistics/tx_frames", probe))
        return HBA_STATUS_ERROR;   // the host went away
    HBA_PORTSTATISTICS s{};
    s.SecondsSinceLastReset = hba_counter(host, "seconds_since_last_reset");
    s.TxFrames = hba_counter(host, "tx_frames");
    s.TxWords = hba_counter(host, "tx_words");
    s.RxFrames = hba_counter(host, "rx_frames");
    s.RxWords = hba_counter(host, "rx_words");
    s.LIPCount = hba_counter(host, "lip_count");
    s.NOSCount = hba_counter(host, "nos_count");
    s.ErrorFrames = hba_counter(host, "error_frames");
    s.DumpedFrames = hba_counter(host, "dumped_frames");
    s.LinkFailureCount = hba_counter(host, "link_failure_count");
    s.LossOfSyncCount = hba_counter(host, "loss_of_sync_count");
    s.LossOfSignalCount = hba_counter(host, "loss_of_signal_count");
    s.PrimitiveSeqProtocolErrCount = hba_counter(host, "prim_seq_protocol_err_count");
    s.InvalidTxWordCount = hba_counter(host, "invalid_tx_word_count");
    s.InvalidCRCCount = hba_counter(host, "invalid_crc_count");
    *statistics = s;
    return HBA_STATUS_OK;
}
