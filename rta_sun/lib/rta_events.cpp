// The collector's events: the event definition file the server sends with
// <EVENT_DEF>, the event lines the collector hands over with <EVENT>, and
// the <EVENT_GET_ALERTS> reply that empties the store.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib_wholefile.h"
#include "rta_agent.h"
#include "rta_requests.h"

namespace {

constexpr int kEventSlots = 512;
constexpr std::size_t kEventLine = 512;   // a line and its NUL

std::vector<std::string> eventlist;   // guarded by event_mutex; no_events is its size

}  // namespace

int RtaEventCount() {
    std::lock_guard lock(event_mutex);
    return static_cast<int>(eventlist.size());
}

void RtaResetEvents() {
    std::lock_guard lock(event_mutex);
    eventlist.clear();
}

std::string RtaEventDefPath() {
    if (!rta_settings) return {};
    return std::string(rta_settings->settings_dir) + "/eventdef_" + rta_settings->hostname + ".dat";
}

int handle_event_def_request(RtaLineReader &in, int, const std::string &tag_line, const char *client) {
    RTDCAppendLog("%-20s <EVENT_DEF> tag \n", "NEVURTA-I-TAG:");
    const std::string path = RtaEventDefPath();
    if (path.empty()) return 0;
    // Written whole under a temporary name and renamed over the file, so the
    // collector never reads half of it.
    LibWholeFile out;
    if (!out.Open(path, 0644)) return 0;
    bool ok = out.Write(tag_line);
    std::string line;
    while (ok && in.ReadLine(line, kEventLine)) ok = out.Write(line);
    if (in.error() == EMSGSIZE) {
        // The file the collector reads stays as it was.
        RTDCAppendLog("NEVURTA-E-EVENTDEF:  <EVENT_DEF> refused: longer than %zu bytes\n", RTA_REQUEST_BYTES);
        return 0;
    }
    if (in.error() != 0) {
        RtaLogCutShort(in, client, "<EVENT_DEF>");
        return 0;
    }
    return ok && out.Commit() ? 1 : 0;
}

int handle_event_request(RtaLineReader &in, int, const char *client) {
    if (verbose_flag) RTDCAppendLog("%-20s <EVENT> tag \n", "NEVURTA-I-TAG:");
    // The lines are read first and stored afterwards, so a slow sender
    // never holds the store.
    if (RtaEventCount() >= kEventSlots) return 0;
    std::vector<std::string> lines;
    std::string line;
    while (static_cast<int>(lines.size()) < kEventSlots && in.ReadLine(line, kEventLine)) lines.push_back(line);
    if (in.error() != 0) {
        // A request cut short stores nothing of it.
        RtaLogCutShort(in, client, "<EVENT>");
        return 0;
    }
    std::lock_guard lock(event_mutex);
    if (static_cast<int>(eventlist.size()) >= kEventSlots) return 0;
    for (const std::string &l : lines) {
        if (verbose_flag) RTDCAppendLog("%-20s %s \n", "NEVURTA-I-EVENTDEF:", l.c_str());
        eventlist.push_back(l);
        if (static_cast<int>(eventlist.size()) >= kEventSlots) {
            RTDCAppendLog("%-20s %s \n", "NEVURTA-E-EVENTDEF", "error too many events");
            break;
        }
    }
    return 0;
}

int rtal_event_getalert_action(int fd, const char *) {
    const char *open_tag = "<EVENT_ALERTS_GENERATED>\n";
    const char *close_tag = "</EVENT_ALERTS_GENERATED>\n";
    if (!RtaWriteAll(fd, open_tag)) {
        RTDCAppendLog("%-18s <EVENT_ALERTS_GENERATED> tag send failed: %s\n", "NEVURTA-I-TAGFAIL:",
                      std::strerror(errno));
        return -1;
    }
    if (verbose_flag) RTDCAppendLog("%-18s %s tag sent\n", "NEVURTA-I-TAG:", open_tag);
    {
        std::lock_guard lock(event_mutex);
        if (!eventlist.empty()) {
            if (verbose_flag) RTDCAppendLog("%-18s %zu event to be sent\n", "NEVURTA-I-TAG:", eventlist.size());
            for (std::size_t i = 0; i < eventlist.size(); ++i) {
                RTDCAppendLog("NEVU-I-EVENT: sending event[%zu],%s\n", i, eventlist[i].c_str());
                if (!RtaWriteAll(fd, eventlist[i])) {
                    RTDCAppendLog("NEVURTA-E-EVENT: failed to send event %zu, %s\n", i, std::strerror(errno));
                    return -1;
                }
            }
            eventlist.clear();
        }
    }
    if (!RtaWriteAll(fd, close_tag)) {
        RTDCAppendLog("NEVURTA-E-WRITE: write socket failed </EVENT_ALERTS_GENERATED>: %s\n", std::strerror(errno));
        return -1;
    }
    if (verbose_flag) RTDCAppendLog("%-18s %s tag sent\n", "NEVURTA-I-TAG:", close_tag);
    return 1;
}
