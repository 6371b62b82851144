// The network class: the TCP, UDP and IP traffic of the last sampling
// interval from the kernel's MIB-II protocol statistics.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"

// Turns the cumulative TCP, UDP and IP counters into amounts per sampling interval, held in the
// slots of rtn. GetNetClassInfo walks the mib2 statistics, uses kNetNames to sort the named values
// into a fresh NetMibRecord, and on a data pass has PerfNet subtract net_previous and fill rtn.
// The rows of NetCounters address those slots by position. Each pass that opens kstat, header
// passes included, then makes the protocols it read the base of the next one.
uint64_t rtn[31];

namespace {

// These index kNetPrefix, both message tables and the valid flags, so the order must be the same
// in all of them.
constexpr int kNetTcp = 0, kNetIp = 1, kNetUdp = 2, kNetProtocols = 3;

// A named value the class keeps: its protocol, name and place in the record.
struct NetName {
    int protocol;
    const char *name;
    // A member pointer lets one loop store or copy any counter; it also means each listed field
    // has to be a uint32_t.
    uint32_t NetMibRecord::*field;
};

// Names are compared in full with those in the kstat, and one that is not found leaves its field
// at 0. A new row is read and carried into net_previous without more code, but PerfNet must still
// give it a slot.
const NetName kNetNames[] = {
    {kNetTcp, "currEstab", &NetMibRecord::tcpCurrEstab},
    {kNetTcp, "activeOpens", &NetMibRecord::tcpActiveOpens},
    {kNetTcp, "passiveOpens", &NetMibRecord::tcpPassiveOpens},
    {kNetTcp, "attemptFails", &NetMibRecord::tcpAttemptFails},
    {kNetTcp, "estabResets", &NetMibRecord::tcpEstabResets},
    {kNetTcp, "outDataSegs", &NetMibRecord::tcpOutDataSegs},
    {kNetTcp, "outDataBytes", &NetMibRecord::tcpOutDataBytes},
    {kNetTcp, "retransSegs", &NetMibRecord::tcpRetransSegs},
    {kNetTcp, "outAck", &NetMibRecord::tcpOutAck},
    {kNetTcp, "outUrg", &NetMibRecord::tcpOutUrg},
    {kNetTcp, "inAckSegs", &NetMibRecord::tcpInAckSegs},
    {kNetTcp, "inDupAck", &NetMibRecord::tcpInDupAck},
    {kNetTcp, "inDataInorderSegs", &NetMibRecord::tcpInInorderSegs},
    {kNetTcp, "inDataInorderBytes", &NetMibRecord::tcpInInorderBytes},
    {kNetTcp, "inDataUnorderSegs", &NetMibRecord::tcpInUnorderSegs},
    {kNetTcp, "inDataUnorderBytes", &NetMibRecord::tcpInUnorderBytes},
    {kNetTcp, "inDataDupSegs", &NetMibRecord::tcpInDupSegs},
    {kNetTcp, "inDataDupBytes", &NetMibRecord::tcpInDupBytes},
    {kNetTcp, "inDataPartDupBytes", &NetMibRecord::tcpInPartDupBytes},
    {kNetTcp, "inDataPastWinBytes", &NetMibRecord::tcpInPastWinBytes},
    {kNetIp, "inReceives", &NetMibRecord::ipInReceives},
    {kNetIp, "inHdrErrors", &NetMibRecord::ipInHdrErrors},
    {kNetIp, "inAddrErrors", &NetMibRecord::ipInAddrErrors},
    {kNetIp, "forwDatagrams", &NetMibRecord::ipForwDatagrams},
    {kNetIp, "inUnknownProtos", &NetMibRecord::ipInUnknownProtos},
    {kNetIp, "inDiscards", &NetMibRecord::ipInDiscards},
    {kNetIp, "inDelivers", &NetMibRecord::ipInDelivers},
    {kNetIp, "outRequests", &NetMibRecord::ipOutRequests},
    {kNetIp, "outDiscards", &NetMibRecord::ipOutDiscards},
    {kNetUdp, "inDatagrams", &NetMibRecord::udpInDatagrams},
    {kNetUdp, "outDatagrams", &NetMibRecord::udpOutDatagrams},
};

const char *const kNetPrefix[kNetProtocols] = {"tcp", "ip", "udp"};
const char *const kNetRawText[kNetProtocols] = {"NetStats: TCP,  data returned in raw format, skipping...\n",
                                                "NetStats: IP, data returned in raw format, skipping...\n",
                                                "GetNetStats: udp data returned in raw format, skipping...\n"};
// Each text is used as the format itself and must hold exactly one %s, for the error string.
const char *const kNetReadText[kNetProtocols] = {"NetStats: TCP,  kstat_read failed: %s\n",
                                                 "NetStats: IP,  kstat_read failed: %s\n",
                                                 "NetStats: UDP, kstat_read failed: %s\n"};

// Its valid flags start false, so a protocol yields zero differences until one pass has read it.
NetMibRecord net_previous{};

// Row numbers count from 1 and the slots from 0: row 14 gets byte offset 13 * 8 = 104, which is
// values[13] in PerfNet.
#define NET_ROW(n, path, type, desc) {1, static_cast<int>((n - 1) * sizeof(uint64_t)), path, type, desc, 0, "/Sec", 1}

}  // namespace

// Each row number is tied to the index PerfNet writes, so moving a value means changing both
// places. The zeroed last row ends the table.
CounterEntry NetCounters[] = {
    NET_ROW(1, "TCP->Packet Rate->Sent", RT_LONGLONG, "TCP Segments sent"),
    NET_ROW(2, "TCP->Packet Rate->Received", RT_LONGLONG, "TCP Segments received"),
    NET_ROW(3, "TCP->Data Rate->Sent", RT_LONGLONG, "TCP Data Sent"),
    NET_ROW(4, "TCP->Data Rate->Received", RT_LONGLONG, "TCP Data Received"),
    NET_ROW(5, "TCP->Sent Packets Breakdown->Data", RT_LONGLONG, "TCP DataSegments Sent"),
    NET_ROW(6, "TCP->Sent Packets Breakdown->Acknowledgment", RT_LONGLONG, "TCP Ack Segments Sent"),
    NET_ROW(7, "TCP->Sent Packets Breakdown->Urg", RT_LONGLONG, "TCP URG Segments Sent"),
    NET_ROW(8, "TCP->Sent Packets Breakdown->Retrans", RT_LONGLONG, "TCP Retrans Segments Sent"),
    NET_ROW(9, "TCP->Received Packets Breakdown->In Order", RT_LONGLONG, "TCP InOrder Segments Received"),
    NET_ROW(10, "TCP->Received Packets Breakdown->Out of Order", RT_LONGLONG, "TCP Out of Order Segments Received"),
    NET_ROW(11, "TCP->Received Packets Breakdown->Duplicate", RT_LONGLONG, "TCP Duplicate Segments Received"),
    NET_ROW(12, "TCP->Received Packets Breakdown->Acknowledgment", RT_LONGLONG, "TCP Ack Segments Received"),
    NET_ROW(13, "TCP->Received Packets Breakdown->Duplicate Ack ", RT_LONGLONG, "TCP Duplicate ACK Segments Received"),
    NET_ROW(14, "TCP->Connection Establish Rate->Number of Connections", RT_LONG, "TCP Number of connections"),
    NET_ROW(15, "TCP->Connections Opened->Active", RT_LONG, "TCP Active Open Connections"),
    NET_ROW(16, "TCP->Connections Opened->Passive", RT_LONG, "TCP Passive Open Connections"),
    NET_ROW(17, "TCP->Connections Aborted->Attempt Fail", RT_LONG, "TCP Connection Attempt Failures"),
    NET_ROW(18, "TCP->Connections Aborted->Established Reset", RT_LONG, "TCP Connection Establishment resets"),
    NET_ROW(19, "UDP->Packet Rate->Sent", RT_LONGLONG, "UDP Packets Sent"),
    NET_ROW(20, "UDP->Packet Rate->Received", RT_LONGLONG, "UDP Packets Received"),
    NET_ROW(21, "IP->Packet Rate->Sent", RT_LONGLONG, "IP Packets Sent"),
    NET_ROW(22, "IP->Packet Rate->Received", RT_LONGLONG, "IP Packets Received"),
    NET_ROW(23, "IP->Sent Packets Breakdown->Out Requests", RT_LONGLONG, "IP Sent Out Requests"),
    NET_ROW(24, "IP->Sent Packets Breakdown->Discard", RT_LONGLONG, "IP Sent Discard"),
    NET_ROW(25, "IP->Received Packets Breakdown->Datagram Delivery", RT_LONGLONG, "IP Received Datagram Deliveries"),
    NET_ROW(26, "IP->Received Packets Breakdown->Discard", RT_LONGLONG, "IP Discard datagrams Received"),
    NET_ROW(27, "IP->Received Packets Breakdown->Unknown Protocol Dg", RT_LONGLONG,
            "IP Unknown Protocol dgs received & discarded"),
    NET_ROW(28, "IP->Received Packets Breakdown->Forwarded", RT_LONGLONG, "IP Received Forwarding Packets"),
    NET_ROW(29, "IP->Received Packets Breakdown->Address Error", RT_LONGLONG, "IP Address error packets received"),
    NET_ROW(30, "IP->Received Packets Breakdown->Header Error", RT_LONGLONG, "IP Header error packets received"),
    NET_ROW(31, "IP->Received Packets Breakdown->Other", RT_LONGLONG, "IP Other packets received"),
    {0, 0, "", 0, "", 0, "", 0},
};

// The closing row is counted too, so this is 32 for 31 values.
int NET_FIELDS() { return static_cast<int>(sizeof NetCounters / sizeof NetCounters[0]); }

// The values are cleared in place because the tree and the output buffers are given the address of
// rtn. With the base gone, the next data pass can only set a new one.
void RtaResetNetClass() {
    net_previous = {};
    std::memset(rtn, 0, sizeof rtn);
}

// Needs room for 31 values and writes all of them, using 0 wherever a protocol cannot be compared,
// so nothing is left over from an earlier interval.
int PerfNet(const NetMibRecord &now, const NetMibRecord &before, uint64_t *values) {
    // Modulo 2^32, so a wrapped counter still gives its true growth: from 4294967000 to 704 is
    // 1000.
    auto d = [&](uint32_t NetMibRecord::*f) { return static_cast<uint32_t>(now.*f - before.*f); };
    // Both readings must be valid. With no earlier one, the count since boot would pass for the
    // traffic of one interval.
    const bool tcp = now.valid[kNetTcp] && before.valid[kNetTcp];
    const bool ip = now.valid[kNetIp] && before.valid[kNetIp];
    const bool udp = now.valid[kNetUdp] && before.valid[kNetUdp];
    using R = NetMibRecord;
    const uint32_t zero = 0;
    auto tcp_d = [&](uint32_t R::*f) { return tcp ? d(f) : zero; };
    auto ip_d = [&](uint32_t R::*f) { return ip ? d(f) : zero; };
    auto udp_d = [&](uint32_t R::*f) { return udp ? d(f) : zero; };
    // The total of the four kinds that are listed singly in values[4] to values[7].
    values[0] = static_cast<uint32_t>(tcp_d(&R::tcpRetransSegs) + tcp_d(&R::tcpOutUrg) + tcp_d(&R::tcpOutDataSegs) +
                                      tcp_d(&R::tcpOutAck));
    // The total of the five kinds that are listed singly in values[8] to values[12].
    values[1] = static_cast<uint32_t>(tcp_d(&R::tcpInDupAck) + tcp_d(&R::tcpInAckSegs) + tcp_d(&R::tcpInDupSegs) +
                                      tcp_d(&R::tcpInInorderSegs) + tcp_d(&R::tcpInUnorderSegs));
    // Whole thousands of bytes, with the rest cut off: 2345678 becomes 2345, and 999 becomes 0.
    values[2] = tcp_d(&R::tcpOutDataBytes) / 1000;
    // Duplicate and past-window bytes count as received data too. The parts are added before the
    // division, so 600 and 600 give 1, where dividing each first would give 0.
    values[3] = static_cast<uint32_t>(tcp_d(&R::tcpInInorderBytes) + tcp_d(&R::tcpInUnorderBytes) +
                                      tcp_d(&R::tcpInDupBytes) + tcp_d(&R::tcpInPartDupBytes) +
                                      tcp_d(&R::tcpInPastWinBytes)) /
                1000;
    values[4] = tcp_d(&R::tcpOutDataSegs);
    values[5] = tcp_d(&R::tcpOutAck);
    values[6] = tcp_d(&R::tcpOutUrg);
    values[7] = tcp_d(&R::tcpRetransSegs);
    values[8] = tcp_d(&R::tcpInInorderSegs);
    values[9] = tcp_d(&R::tcpInUnorderSegs);
    values[10] = tcp_d(&R::tcpInDupSegs);
    values[11] = tcp_d(&R::tcpInAckSegs);
    values[12] = tcp_d(&R::tcpInDupAck);
    // A level and not a growing count, so it is passed on undivided and without a difference; it
    // needs only the current reading.
    values[13] = now.valid[kNetTcp] ? now.tcpCurrEstab : 0;
    values[14] = tcp_d(&R::tcpActiveOpens);
    values[15] = tcp_d(&R::tcpPassiveOpens);
    values[16] = tcp_d(&R::tcpAttemptFails);
    values[17] = tcp_d(&R::tcpEstabResets);
    values[18] = udp_d(&R::udpOutDatagrams);
    values[19] = udp_d(&R::udpInDatagrams);
    // Discarded datagrams are added to the requests here, while the next slots for sent packets
    // show the two apart.
    values[20] = static_cast<uint32_t>(ip_d(&R::ipOutRequests) + ip_d(&R::ipOutDiscards));
    values[21] = ip_d(&R::ipInReceives);
    values[22] = ip_d(&R::ipOutRequests);
    values[23] = ip_d(&R::ipOutDiscards);
    values[24] = ip_d(&R::ipInDelivers);
    values[25] = ip_d(&R::ipInDiscards);
    values[26] = ip_d(&R::ipInUnknownProtos);
    values[27] = ip_d(&R::ipForwDatagrams);
    values[28] = ip_d(&R::ipInAddrErrors);
    values[29] = ip_d(&R::ipInHdrErrors);
    // What is left of the received packets once the breakdown is taken off;
    // never below 0.
    const int64_t other = static_cast<int64_t>(values[21]) -
                          static_cast<int64_t>(values[29] + values[28] + values[27] + values[26] + values[25] +
                                               values[24]);
    // The subtraction is signed so that a breakdown larger than the total shows as negative: 1000
    // received less 760 accounted for gives 240, but less 1010 gives -10 and is stored as 0.
    values[30] = other > 0 ? static_cast<uint64_t>(other) : 0;
    return 1;
}

// Returns 0 only when kstat cannot be opened. A protocol that is missing or cannot be read just
// stays invalid, and the others are still reported.
int GetNetClassInfo(RtdcBuffers &buffers, int header_pass, int verbose) {
    if (verbose) RTDCAppendLog("NetStats: calling kstat for tcp, ip and udp...\n");
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        RTDCAppendLog("GetNetworkMetric: unable to open /dev/kstat: %s\n", std::strerror(errno));
        return 0;
    }
    NetMibRecord now{};
    for (kstat_t *ksp = kc->kc_chain; ksp; ksp = ksp->ks_next) {
        if (std::strncmp(ksp->ks_class, "mib2", 4) != 0) continue;
        for (int p = 0; p < kNetProtocols; ++p) {
            // Only the prefix is compared, so longer names that begin with it match as well. No
            // prefix begins another, so a kstat matches one protocol at most.
            if (std::strncmp(ksp->ks_name, kNetPrefix[p], std::strlen(kNetPrefix[p])) != 0) continue;
            if (ksp->ks_type == KSTAT_TYPE_RAW) {
                RTDCAppendLog("%s", kNetRawText[p]);
                continue;
            }
            // The cast to kstat_named_t below holds only for named statistics.
            if (ksp->ks_type != KSTAT_TYPE_NAMED) continue;
            // With a null buffer the values land in ks_data, which belongs to the kstat chain, so
            // they must be copied out before kstat_close.
            if (kstat_read(kc, ksp, nullptr) == -1) {
                RTDCAppendLog(kNetReadText[p], std::strerror(errno));
                continue;
            }
            const auto *named = static_cast<const kstat_named_t *>(ksp->ks_data);
            for (unsigned i = 0; i < ksp->ks_ndata; ++i) {
                uint32_t value = 0;
                switch (named[i].data_type) {
                case KSTAT_DATA_INT32: value = static_cast<uint32_t>(named[i].value.i32); break;
                case KSTAT_DATA_UINT32: value = named[i].value.ui32; break;
                // Keeping the low 32 bits is enough, because differences are taken modulo 2^32;
                // the result is exact while a counter grows by less than 2^32 in one interval.
                case KSTAT_DATA_INT64: value = static_cast<uint32_t>(named[i].value.i64); break;
                case KSTAT_DATA_UINT64: value = static_cast<uint32_t>(named[i].value.ui64); break;
                // This continues the loop over the named values, so entries of other types, such
                // as text, are passed over.
                default: continue;
                }
                for (const NetName &n : kNetNames)
                    if (n.protocol == p && std::string_view(n.name) == named[i].name) now.*n.field = value;
            }
            // Set once the kstat has been read, even if some listed names were not in it.
            now.valid[p] = true;
        }
    }
    kstat_close(kc);
    if (header_pass) {
        if (start_rtdc) rtdc_buffer_headers(buffers, rtn, NetCounters, "Net");
        if (!counter_added) AddCounter("Net", NetCounters, rtn, Metric_Tree);
    } else {
        // Must come before net_previous is updated below, or each difference would be 0.
        PerfNet(now, net_previous, rtn);
        if (start_rtdc) rtdc_buffer_data(buffers, rtn, NetCounters);
    }
    // A protocol that could not be read keeps its previous record as the base.
    for (const NetName &n : kNetNames)
        if (now.valid[n.protocol]) net_previous.*n.field = now.*n.field;
    // Once valid, a base stays valid. If a protocol is read at 100, missed, then read at 160, the
    // missed pass reports 0 and the following one reports 60 for both intervals.
    for (int p = 0; p < kNetProtocols; ++p) net_previous.valid[p] = net_previous.valid[p] || now.valid[p];
    return 1;
}
