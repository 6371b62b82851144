// The sampling thread: one pass per scan period over the enabled classes,
// the header pass that starts a data connection, and the alert timer.
#include <pthread.h>
#include <time.h>

#include <cstdio>

#include "rta_agent.h"
#include "rta_classes.h"
#include "rta_requests.h"

namespace {

using ClassInfo = int (*)(RtdcBuffers &, int, int);

// One row per metric class. The same function serves both passes: its second argument is 1 in the
// header pass and 0 in a data pass. The member pointer lets one loop test any class's switch.
struct SamplingClass {
    const char *header_name;   // in the header pass's verbose text
    const char *data_name;     // in the data pass's verbose text; null: none
    bool RtaClassFlags::*flag;
    ClassInfo info;
};


// Both passes walk this table, so classes are gathered in the same order each time. A null data
// name only drops the log line of the data pass; the class is still sampled.
const SamplingClass kSamplingClasses[] = {
    {"GetCPUCLassInfo", "GetCPUClassInfo", &RtaClassFlags::cpu, GetCPUClassInfo},
    {"GetMachineClassInfo", nullptr, &RtaClassFlags::machine, GetMachineClassInfo},
    {"GetMetricClassInfo", nullptr, &RtaClassFlags::metric, GetMetricClassInfo},
    {"GetDiskClassInfo", "GetDiskClassInfo", &RtaClassFlags::disk, GetDiskClassInfo},
    {"GetNetClassInfo", nullptr, &RtaClassFlags::net, GetNetClassInfo},
    {"GetFsClassInfo", nullptr, &RtaClassFlags::fs, GetFsStatClassInfo},
    {"GetProcessClassInfo", "GetProcessClassInfo", &RtaClassFlags::process, GetProcessClassInfo},
};

int sampling_verbose() { return rta_settings ? rta_settings->verbose : verbose_flag.load(); }

}  // namespace

RtaClassFlags RtaEnabledClasses(const rta_cmdline &cmd) {
    const bool all = cmd.collect_all != 0;
    // Filled by position, so the order must match the fields of RtaClassFlags. Collecting all does
    // not include processes: with collect_all 1 and process 0, the first six are on and the last
    // is off.
    return {all || cmd.cpu, all || cmd.processor, all || cmd.memory, all || cmd.disk,
            all || cmd.network, all || cmd.filesys, cmd.process != 0};
}

int SnapshotHeader(rta_cmdline *cmd, RtdcBuffers &buffers) {
    const RtaClassFlags flags = RtaEnabledClasses(*cmd);
    for (const SamplingClass &c : kSamplingClasses) {
        if (!(flags.*c.flag)) continue;
        if (verbose_flag)
            RTDCAppendLog("SnapshotHeader: Call  %s ..(Headers %zu, Databufs %zu)\n", c.header_name,
                          buffers.headers.size(), buffers.data.size());
        c.info(buffers, 1, cmd->verbose);
    }
    if (verbose_flag)
        RTDCAppendLog("SnapshotHeader: building packet ..(Headers %zu, Databufs %zu)  (Header Len %ld, DataLen %ld)\n",
                      buffers.headers.size(), buffers.data.size(), buffers.header_len, buffers.data_len);
    std::string packet;
    if (!rtdc_packetize_data(&buffers.headers, buffers.data, packet,
                             static_cast<std::size_t>(buffers.header_len + buffers.data_len + 8192)))
        return 1;
    // Without a stream there is nothing to send, and that counts as success; only a failed send
    // may give 0.
    int sent = 1;
    if (start_rtdc && ctrl_sock > 0) sent = rtdc_send_packet(ctrl_sock, packet);
    counter_added = 1;
    return sent;
}

// Gathers one data pass and sends it without header lines. A packet that could not be built also
// returns 1, so that pass is lost but the sampler goes on; Scanner stops it on 0.
int Snapshot(rta_cmdline *cmd, RtdcBuffers &buffers, int send) {
    const RtaClassFlags flags = RtaEnabledClasses(*cmd);
    for (const SamplingClass &c : kSamplingClasses) {
        if (!(flags.*c.flag)) continue;
        if (verbose_flag && c.data_name)
            RTDCAppendLog("Snapshot: Call  %s ..(Headers %zu, Databufs %zu)\n", c.data_name, buffers.headers.size(),
                          buffers.data.size());
        c.info(buffers, 0, cmd->verbose);
    }
    if (verbose_flag)
        RTDCAppendLog("Snapshot: building packet ..(Headers %zu, Databufs %zu)  (Header Len %ld, DataLen %ld)\n",
                      buffers.headers.size(), buffers.data.size(), buffers.header_len, buffers.data_len);
    std::string packet;
    const std::size_t size = static_cast<std::size_t>(buffers.data_len + 8192);
    if (!rtdc_packetize_data(nullptr, buffers.data, packet, size)) {
        RTDCAppendLog("nevurta: malloc failed on packet_buffer (len = %zu)...\n", size);
        return 1;
    }
    int sent = 1;
    if (send && start_rtdc && ctrl_sock > 0) sent = rtdc_send_packet(ctrl_sock, packet);
    if (verbose_flag) RTDCAppendLog("Snapshot:  returning...\n");
    return sent;
}

// Opens a stream with a header pass followed by a data pass. Callers hold pass_mutex, since this
// clears and refills the shared buffers.
int setup_snapshot(int send) {
    rtdc_buffers.Clear();
    if (verbose_flag) {
        RTDCAppendLog("CollectAndTransmit \n");
        RTDCAppendLog("CollectAndTrans: Call Snapshot (thread: %ld) \n", static_cast<long>(pthread_self()));
    }
    if (!SnapshotHeader(rta_settings, rtdc_buffers)) return 0;
    if (rtdc_buffers.headers.size() >= static_cast<std::size_t>(RTDC_MAX_LINES)) {
        RTDCAppendLog("FATAL: Too many metrics! %zu \n", rtdc_buffers.headers.size());
        std::printf("FATAL: Too many metrics! %zu \n", rtdc_buffers.headers.size());
    }
    // The buffers stay filled: the next regular pass sends this pass's data
    // lines ahead of its own.
    rtdc_buffers.headers.clear();
    rtdc_buffers.header_len = 0;
    return Snapshot(rta_settings, rtdc_buffers, send);
}

// Without this, the next pass would send the same data lines again.
void RtaEndPass() { rtdc_buffers.Clear(); }

bool Scanner() {
    std::lock_guard pass(pass_mutex);
    // Handled before sampling: the shutdown closes the stream and clears start_rtdc, so this pass
    // sends nothing, returns success and keeps the thread alive for alerts.
    if (exit_recieved) handle_rtmonitor_shutdown();
    TotalCpuTime = 0;
    const bool sent = Snapshot(rta_settings, rtdc_buffers, 1) != 0;
    if (sampling_verbose() > 1)
        std::printf("scanner , start = %d counter = %d , scan_intvl = %d \n", start_rtal.load(), rtal_counter.load(),
                    scan_intvl.load());
    if (start_rtal == 1) {
        // A rate of 0 (a <DATA> without a number) is reported as such, but
        // the alert timer then steps by the settings' scan rate so checks
        // still come.
        const int step = scan_intvl > 0 ? scan_intvl.load() : (rta_settings ? rta_settings->scan_rate : 1);
        // With an interval of 120 and a step of 50 the counter goes 70, 20, -30, so the check
        // comes on the third pass. Reloading from rtal_intvl then picks up a changed interval.
        rtal_counter -= step;
        if (rtal_counter < 1) {
            if (verbose_flag) RTDCAppendLog("%-20s Alert Timer, Checking for Alerts...\n", "NEVURTA-I-CHECK:");
            rtal_checkexp();
            rtal_counter = rtal_intvl.load();
        }
    }
    RtaEndPass();
    if (!sent) {
        // Cleared while pass_mutex is still held, so a later request finds no sampler running and
        // starts a new thread instead of relying on this one, which is about to end.
        RtaSamplerStopLocked();
        return false;
    }
    collect_started = 1;
    return true;
}

void *CollectAndTransmit(void *) {
    // Fixed for the life of the thread. Rates from later requests change scan_intvl, which Scanner
    // uses as its alert step, not this sleep period.
    const int scan = rta_settings ? rta_settings->scan_rate : 2;
    scan_intvl = scan;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        if (!Scanner()) break;
        next.tv_sec += scan;
        timespec now{};
        // If a pass was due to be followed at 102 s but ends at 105 s, the next starts at once and
        // the schedule continues from 105, without a burst of missed passes.
        clock_gettime(CLOCK_MONOTONIC, &now);
        // A pass that overran its period starts the next one from now.
        if (now.tv_sec > next.tv_sec) next = now;
        // The wake-up time is absolute, so the time a pass takes does not add to the period, and a
        // wait interrupted by a signal resumes towards the same moment.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    }
    return nullptr;
}
