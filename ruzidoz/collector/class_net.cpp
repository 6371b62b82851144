// The network protocol class: the IP, ICMP, TCP and UDP statistics of the
// system, counters as their growth over the interval, settings and gauges
// as they are.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_kernel.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"

namespace {

// Group buffers laid out as the kernel's structures (32-bit words).
struct NetGroups {
    // The buffers span more words than the sample uses: net_build_sample copies 51 of these 53, 32
    // of the 39 IP words and five of the six UDP words. The full sizes are what GetKData is asked
    // to read, so shrinking one would change that request.
    std::uint32_t tcp[53];
    std::uint32_t ip[39];
    std::uint32_t udp[6];
    // Filled on the /dev/kmem path only; with kstat these words stay zero.
    std::uint32_t icmp[33];
};

// Absolute values of the latest call, already in sample layout. They become net_last at the end of
// the call and are never written out directly.
NetSample_SUN net_current{};
NetSample_SUN net_last{};

// Contains finds the name at any position in the statistic's name, while Begins compares only its
// leading characters.
enum class NetTest { Contains, Begins };

// The first row that fits wins, so a name that begins with another row's name has to stand before
// it.
struct NetName {
    NetTest test;
    const char *name;
    int word;        // word of the group buffer
    // A shorter length accepts variants of a name: 14 for "inUnknownProtos" leaves out the final
    // s, so "inUnknownProto" fits too.
    int length = 0;  // characters compared by a begins-with test; 0: the whole name
};

// TCP words are fields 801 on, IP words fields 852 on; UDP words as the
// kernel's structure lays them out.
constexpr int T(int field) { return field - 801; }
// For example, field 854 gives word 2, so "inReceives" goes to the third word of the IP buffer.
constexpr int I(int field) { return field - 852; }

// The order matters for "outAckDelayed" and "outAck": with the shorter one first, the delayed
// count would match it and overwrite word 17 instead of reaching word 18.
const NetName kNetTcpNames[] = {
    {NetTest::Contains, "connTableSize", T(813)}, {NetTest::Contains, "maxConn", T(804)},
    {NetTest::Contains, "rtoAlgorithm", T(801)},  {NetTest::Contains, "rtoMax", T(803)},
    {NetTest::Contains, "rtoMin", T(802)},        {NetTest::Begins, "currEstab", T(809)},
    {NetTest::Begins, "activeOpens", T(805)},     {NetTest::Begins, "passiveOpens", T(806)},
    {NetTest::Begins, "attemptFails", T(807)},    {NetTest::Begins, "estabResets", T(808)},
    {NetTest::Begins, "inAckBytes", T(826)},      {NetTest::Begins, "inAckSegs", T(825)},
    {NetTest::Begins, "inAckUnsent", T(828)},     {NetTest::Begins, "inClosed", T(841)},
    {NetTest::Begins, "inDataDupBytes", T(834)},  {NetTest::Begins, "inDataDupSegs", T(833)},
    {NetTest::Begins, "inDataInorderBytes", T(830)}, {NetTest::Begins, "inDataInorderSegs", T(829)},
    {NetTest::Begins, "inDataPartDupBytes", T(836)}, {NetTest::Begins, "inDataPartDupSegs", T(835)},
    {NetTest::Begins, "inDataPastWinBytes", T(838)}, {NetTest::Begins, "inDataPastWinSegs", T(837)},
    {NetTest::Begins, "inDataUnorderBytes", T(832)}, {NetTest::Begins, "inDataUnorderSegs", T(831)},
    {NetTest::Begins, "inDupAck", T(827)},        {NetTest::Begins, "inSegs", T(810)},
    {NetTest::Begins, "inWinProbe", T(839)},      {NetTest::Begins, "inWinUpdate", T(840)},
    {NetTest::Begins, "listenDrop", T(849)},      {NetTest::Begins, "outAckDelayed", T(819)},
    {NetTest::Begins, "outAck", T(818)},          {NetTest::Begins, "outControl", T(823)},
    {NetTest::Begins, "outDataBytes", T(816)},    {NetTest::Begins, "outDataSegs", T(815)},
    {NetTest::Begins, "outFastRetrans", T(824)},  {NetTest::Begins, "outRsts", T(814)},
    {NetTest::Begins, "outSegs", T(811)},         {NetTest::Begins, "outUrg", T(820)},
    {NetTest::Begins, "outWinProbe", T(822)},     {NetTest::Begins, "outWinUpdate", T(821)},
    {NetTest::Begins, "retransBytes", T(817)},    {NetTest::Begins, "retransSegs", T(812)},
    {NetTest::Begins, "rttNoUpdate", T(842)},     {NetTest::Begins, "rttUpdate", T(843)},
};

// Three rows compare one character less than their full name, so that the last letter may be
// missing or differ.
const NetName kNetIpNames[] = {
    {NetTest::Contains, "addrEntrySize", I(871)},  {NetTest::Contains, "routeEntrySize", I(872)},
    {NetTest::Contains, "netToMediaEntrySize", I(873)}, {NetTest::Begins, "defaultTTL", I(853)},
    {NetTest::Begins, "forwarding", I(852)},        {NetTest::Begins, "inReceives", I(854)},
    {NetTest::Contains, "outRequests", I(861)},     {NetTest::Contains, "outDiscards", I(862)},
    {NetTest::Begins, "inHdrErrors", I(855)},       {NetTest::Begins, "inAddrErrors", I(856)},
    {NetTest::Begins, "forwDatagrams", I(857)},     {NetTest::Begins, "inUnknownProtos", I(858), 14},
    {NetTest::Begins, "inDiscards", I(859)},        {NetTest::Begins, "inDelivers", I(860)},
    {NetTest::Begins, "outNoRoutes", I(863)},       {NetTest::Begins, "reasmTimeout", I(864), 11},
    {NetTest::Begins, "reasmReqds", I(865)},        {NetTest::Begins, "reasmOKs", I(866)},
    {NetTest::Begins, "reasmFails", I(867), 9},     {NetTest::Begins, "fragOKs", I(868)},
    {NetTest::Begins, "fragFails", I(869)},         {NetTest::Begins, "fragCreates", I(870)},
    {NetTest::Begins, "routingDiscards", I(874)},   {NetTest::Begins, "inErrs", I(875)},
    {NetTest::Begins, "noPorts", I(876)},           {NetTest::Begins, "inCksumErrs", I(877)},
    {NetTest::Begins, "reasmDuplicates", I(878)},   {NetTest::Begins, "reasmPartDups", I(879)},
    {NetTest::Begins, "forwProhibits", I(880)},     {NetTest::Begins, "udpInCksumErrs", I(881)},
    {NetTest::Begins, "udpInOverflows", I(882)},    {NetTest::Begins, "rawipInOverflows", I(883)},
};

// The words follow the buffer and not the record. Word 4 has no name here and net_build_sample
// does not copy it, while word 5 goes into the sample ahead of word 3.
const NetName kNetUdpNames[] = {
    {NetTest::Contains, "entrySize", 3},   {NetTest::Contains, "inDatagrams", 0},
    {NetTest::Contains, "inErrors", 1},    {NetTest::Contains, "outDatagrams", 2},
    {NetTest::Contains, "outErrors", 5},
};

// Fields recorded as they are; all others are differences.
bool net_level(int field) {
    // These are settings, sizes and gauges, whose difference would mislead. If "currEstab", field
    // 809, falls from 40 to 35, the record should say 35 open connections and not -5.
    return (field >= 801 && field <= 804) || field == 809 || field == 813 || field == 852 || field == 853 ||
           field == 864 || (field >= 871 && field <= 873) || field == 887;
}

// One group of the statistics: its word, its table of names, its buffer
// and its messages.
struct NetGroup {
    const char *word;
    std::size_t word_length;
    // Also tells the groups apart: net_read_group compares this pointer with the three tables, so
    // it must point at one of them and not at a copy.
    const NetName *names;
    std::size_t name_count;
    std::uint32_t *buffer;
    // The length of the buffer in words, the bound checked before a value is stored.
    std::size_t words;
    // Printed as plain text, whereas the three messages after it are format strings. The read
    // message takes the error text; the other two take a statistic's name and a number.
    const char *raw_message;
    const char *read_message;
    const char *unknown_message;
    const char *unset_message;
};

// Sets found to the first fitting row and returns true; on a miss found is left as it was. The
// array reference carries the table's size, so a count that is too large cannot run past the end.
template <std::size_t N>
bool net_match(const char *stat, const NetName (&names)[N], std::size_t count, const NetName *&found) {
    for (std::size_t i = 0; i < count && i < N; ++i) {
        const NetName &n = names[i];
        const bool hit = n.test == NetTest::Contains
                             ? std::strstr(stat, n.name) != nullptr
                             : std::strncmp(stat, n.name, n.length ? static_cast<std::size_t>(n.length) : std::strlen(n.name)) == 0;
        if (hit) {
            found = &n;
            return true;
        }
    }
    return false;
}

void net_read_group(kstat_ctl_t *kc, kstat_t *ks, const NetGroup &g) {
    // Raw data has no named entries to look up, so the group is skipped with a message. Other
    // types that are not named are passed over silently.
    if (ks->ks_type == KSTAT_TYPE_RAW) {
        ZkduLog(1, "%s", g.raw_message);
        return;
    }
    if (ks->ks_type != KSTAT_TYPE_NAMED) return;
    // With no buffer given, the data goes to ks_data of the entry itself, which is where the loop
    // below reads it.
    if (kstat_read(kc, ks, nullptr) == -1) {
        ZkduLog(1, g.read_message, std::strerror(errno));
        return;
    }
    const auto *stats = static_cast<const kstat_named_t *>(ks->ks_data);
    std::int64_t value = 0;   // an unknown type takes the value before it
    for (unsigned i = 0; i < ks->ks_ndata; ++i) {
        const kstat_named_t &stat = stats[i];
        switch (stat.data_type) {
        case KSTAT_DATA_INT32: value = stat.value.i32; break;
        case KSTAT_DATA_UINT32: value = stat.value.ui32; break;
        case KSTAT_DATA_INT64: value = stat.value.i64; break;
        case KSTAT_DATA_UINT64: value = static_cast<std::int64_t>(stat.value.ui64); break;
        default: ZkduLog(1, g.unknown_message, stat.name, stat.data_type); break;
        }
        const NetName *found = nullptr;
        bool matched = false;
        // The tables differ in length and so in type, which is why the pointer has to be turned
        // back into the matching array before net_match can be called.
        if (g.names == kNetTcpNames) matched = net_match(stat.name, kNetTcpNames, g.name_count, found);
        else if (g.names == kNetIpNames) matched = net_match(stat.name, kNetIpNames, g.name_count, found);
        else matched = net_match(stat.name, kNetUdpNames, g.name_count, found);
        // Values are cut to 32 bits to fit the buffer, so a 64-bit statistic keeps its low half.
        // The differences taken later still come out right modulo 2^32. Statistics without a row
        // are normal and are mentioned only in verbose mode.
        if (matched && static_cast<std::size_t>(found->word) < g.words)
            g.buffer[found->word] = static_cast<std::uint32_t>(value);
        else if (verbose_flag)
            ZkduLog(1, g.unset_message, stat.name, static_cast<int>(value));
    }
}

// Lays the groups end to end: IP in words 0 to 31, ICMP in 32 to 64, TCP in 65 to 115, UDP in 116
// to 120, and a zero in 121. The positions have to agree with ZkdNetSunWord, through which the
// record is later filled.
void net_build_sample(const NetGroups &g, NetSample_SUN &sample) {
    for (int i = 0; i < 32; ++i) sample.words[i] = static_cast<std::int32_t>(g.ip[i]);
    for (int i = 0; i < 33; ++i) sample.words[32 + i] = static_cast<std::int32_t>(g.icmp[i]);
    for (int i = 0; i < 51; ++i) sample.words[65 + i] = static_cast<std::int32_t>(g.tcp[i]);
    sample.words[116] = static_cast<std::int32_t>(g.udp[0]);
    sample.words[117] = static_cast<std::int32_t>(g.udp[1]);
    sample.words[118] = static_cast<std::int32_t>(g.udp[2]);
    sample.words[119] = static_cast<std::int32_t>(g.udp[5]);
    sample.words[120] = static_cast<std::int32_t>(g.udp[3]);
    sample.words[121] = 0;
}

}  // namespace

int GetNetClassInfo() {
    // With neither source there is nothing to read, and the earlier sample is left as it was.
    if (have_kmem == 0 && have_kstat_net == 0) {
        ZkduVerbose(1, "GetNet, no access to /dev/kmem, returning...\n");
        return 0;
    }
    // Starts from zero, so a statistic that no source delivers reads 0 in sample after sample and
    // its difference is 0 as well.
    NetGroups groups{};
    if (have_kmem == 1) {
        ZkduVerbose(1, "GetNet, calling /dev/kmem for tcp, ip and udp...\n");
        // The order of nl is fixed here: TCP, IP, UDP, ICMP. A change in that table has to be
        // matched in these calls.
        GetKData(nl[0].n_value, groups.tcp, sizeof groups.tcp);
        GetKData(nl[1].n_value, groups.ip, sizeof groups.ip);
        GetKData(nl[2].n_value, groups.udp, sizeof groups.udp);
        GetKData(nl[3].n_value, groups.icmp, sizeof groups.icmp);
    } else {
        ZkduVerbose(1, "GetNet, calling kstat for tcp, ip and udp...\n");
        kstat_ctl_t *kc = kstat_open();
        if (!kc) {
            ZkduLog(1, "GetNetworkMetric: unable to open /dev/kstat: %s\n", std::strerror(errno));
            // Returns before net_last moves, so the next record covers the failed interval too and
            // no growth is lost.
            return 0;
        }
        const NetGroup tcp{"tcp", 3, kNetTcpNames, std::size(kNetTcpNames), groups.tcp, 53,
                           "GetNet, TCP,  data returned in raw format, skipping...\n", "GetNet, TCP,  kstat_read failed: %s\n",
                           "GetNet, TCP, named variable unknown type  %s,  %d\n", "GetNet, TCP, variable not set   %s,  %d\n"};
        const NetGroup ip{"ip", 2, kNetIpNames, std::size(kNetIpNames), groups.ip, 39,
                          "GetNet, IP, data returned in raw format, skipping...\n", "GetNet, IP,  kstat_read failed: %s\n",
                          "GetNet, IP, named variable unknown type  %s,  %d\n", "GetNet, IP, variable not set, %s  %d\n"};
        const NetGroup udp{"udp", 3, kNetUdpNames, std::size(kNetUdpNames), groups.udp, 6,
                           "GetNet, UDP, data returned in raw format, skipping...\n", "GetNet, UDP, kstat_read failed: %s\n",
                           "GetNet, UDP, named variable unknown type  %s,  %d\n", "GetNet, UDP variable not set, %s  %d\n"};
        for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
            if (std::strncmp(ks->ks_class, "mib2", 4) != 0) continue;
            // None of the three words begins another, so an entry feeds at most one group. An
            // "icmp" entry does not pass for "ip", because the second letter differs.
            for (const NetGroup *g : {&tcp, &ip, &udp})
                if (std::strncmp(ks->ks_name, g->word, g->word_length) == 0) net_read_group(kc, ks, *g);
        }
        kstat_close(kc);
    }
    net_build_sample(groups, net_current);
    if (!FirstPass) {
        NetSample_SUN record{};
        for (int field = 801; field <= 920; ++field) {
            const int w = ZkdNetSunWord(field);
            // Not every field number in the range need have a word in the sample; a negative
            // answer marks one without.
            if (w < 0) continue;
            // Subtracting as unsigned lets a wrapped counter come out right: 4294967290, stored as
            // -6, followed by 4 gives 10. Signed subtraction could overflow, which the language
            // leaves undefined.
            record.words[w] = net_level(field) ? net_current.words[w]
                                               : static_cast<std::int32_t>(static_cast<std::uint32_t>(net_current.words[w]) -
                                                                           static_cast<std::uint32_t>(net_last.words[w]));
        }
        // The fields named in these messages are used as indexes without the test made above, so
        // they must have a word in the sample.
        ZkduVerbose(1, "GetNet, Write IP,  receives %d,  delivers %d  outrequests %d \n", record.words[ZkdNetSunWord(854)],
                    record.words[ZkdNetSunWord(860)], record.words[ZkdNetSunWord(861)]);
        ZkduVerbose(1, "GetNet, Write IP,  inDiscards  %d,  outDiscards  %d\n", record.words[ZkdNetSunWord(859)],
                    record.words[ZkdNetSunWord(862)]);
        ZkduVerbose(1, "GetNet, Write TCP,  inSegs  %d,  outDataSegs %d, outDataBytes %d\n", record.words[ZkdNetSunWord(810)],
                    record.words[ZkdNetSunWord(815)], record.words[ZkdNetSunWord(816)]);
        ZkduWriteDataRecord(8, &record, NetClass_SUN);
    }
    // Done on the first pass too, since that call exists to provide the baseline for the first
    // record.
    net_last = net_current;
    return 1;
}

int WriteNetHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, NetClass_SUN); }

int WriteNetScaleRecord(int id) { return ZkduWriteScaleRecord(id, NetClass_SUN); }

// After this the next difference is taken against zero, so the call that follows should be a first
// pass, which writes no record.
void ZkduResetNetClass() {
    net_current = NetSample_SUN{};
    net_last = NetSample_SUN{};
}
