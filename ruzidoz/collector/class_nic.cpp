// The network interface class: per interface the growth of its packet,
// byte and error counters over the interval.
#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "sol_platform.h"
#include "lib_text.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"

namespace {

// Writes one record per network interface with the growth of six counters since the last dump.
// GetNICdata walks the kstat chain twice, through GetNICCount and then GetNICCounters, subtracts
// nic_last from nic_current and finally copies the one over the other. Both walks accept entries
// through nic_interface, so the count and the filled rows agree. Rows are paired by position and
// not by name, so the growth is meaningful only while interfaces keep their order in the chain.
constexpr int kNicMax = 128;

struct NicCounters {
    // Holds up to 23 characters and the terminator; longer names are cut.
    char name[24];
    std::int64_t rbytes64, ipackets, ierrors, obytes64, opackets, oerrors;
};

NicCounters nic_current[kNicMax];
NicCounters nic_last[kNicMax];
std::int32_t nic_count = 0;

// The statistics named in the order of NicCounters' counters.
constexpr const char *kNicNames[6] = {"rbytes64", "ipackets", "ierrors", "obytes64", "opackets", "oerrors"};

// The index must be 0 to 5 and follows kNicNames, so a change of order in one list has to be made
// in the other.
std::int64_t *nic_counter(NicCounters &c, int i) {
    std::int64_t *counters[6] = {&c.rbytes64, &c.ipackets, &c.ierrors, &c.obytes64, &c.opackets, &c.oerrors};
    return counters[i];
}

// An entry of the chain that is a network interface; logs a failed read.
bool nic_interface(kstat_ctl_t *kc, kstat_t *ks, const char *read_failure) {
    if (std::strcmp(ks->ks_class, "net") != 0) return false;
    // The read fills the entry's data, which kstat_data_lookup needs afterwards. It comes before
    // the module test, so a failure is logged for loopback entries too.
    if (kstat_read(kc, ks, nullptr) == -1) {
        ZkduLog(1, read_failure, std::strerror(errno));
        return false;
    }
    if (std::strcmp(ks->ks_module, "lo") == 0 || std::strcmp(ks->ks_module, "streams") == 0) return false;
    const std::size_t n = std::strlen(ks->ks_name);
    // Only names that end in a digit count as an interface: "hme0" passes and "mac" does not. The
    // length test keeps an empty name from being indexed at -1.
    return n > 0 && ks->ks_name[n - 1] >= '0' && ks->ks_name[n - 1] <= '9';
}

}  // namespace

// A null pointer or an unknown type gives 0. Unsigned 64-bit values are returned as signed, so one
// above the signed maximum comes out negative.
std::int64_t GetNamedValue64(const kstat_named_t *named) {
    if (!named) return 0;
    switch (named->data_type) {
    case KSTAT_DATA_UINT32: return named->value.ui32;
    case KSTAT_DATA_INT32: return named->value.i32;
    case KSTAT_DATA_INT64: return named->value.i64;
    case KSTAT_DATA_UINT64: return static_cast<std::int64_t>(named->value.ui64);
    default:
        ZkduLog(1, "getNIC, named variable, unknown type  %s,  %d\n", named->name, named->data_type);
        return 0;
    }
}

// The number is not limited here; GetNICdata cuts it to the size of the arrays.
int GetNICCount() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetNIC, get count failed to open kstat:  %s\n", std::strerror(errno));
        return 0;
    }
    int count = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next)
        if (nic_interface(kc, ks, "GetNIC, get count failed to read kstat net:  %s\n")) ++count;
    kstat_close(kc);
    return count;
}

int GetNICCounters() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetNIC, failed to open kstat:  %s\n", std::strerror(errno));
        return 0;
    }
    int p = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        if (!nic_interface(kc, ks, "GetNIC, failed to read kstat net:  %s\n")) continue;
        // Checked before the row is taken, so index 128 is never written. The message names the
        // first interface left out.
        if (p == kNicMax) {
            ZkduLog(1, "GetNIC, more than %d interfaces, %s and later ones not recorded\n", kNicMax, ks->ks_name);
            break;
        }
        NicCounters &entry = nic_current[p++];
        std::snprintf(entry.name, sizeof entry.name, "%.*s", static_cast<int>(sizeof entry.name - 1), ks->ks_name);
        for (int i = 0; i < 6; ++i)
            if (const auto *named = static_cast<const kstat_named_t *>(kstat_data_lookup(ks, kNicNames[i])))
                *nic_counter(entry, i) = GetNamedValue64(named);
    }
    kstat_close(kc);
    return 1;
}

int GetNICdata() {
    if (FirstPass) {
        std::memset(nic_current, 0, sizeof nic_current);
        std::memset(nic_last, 0, sizeof nic_last);
    }
    // If the count cannot be taken it is 0 and no record is written. If only the second walk fails
    // to open, the rows are unchanged and the growth is 0.
    nic_count = std::min(GetNICCount(), kNicMax);
    ZkduVerbose(1, "GetNIC, collect nic statistics:  %d nics...\n", nic_count);
    GetNICCounters();
    for (int p = 0; p < nic_count; ++p) {
        const NicCounters &cur = nic_current[p];
        const NicCounters &last = nic_last[p];
        NICSample_UNIX sample{};
        LibCopyText(sample.name, sizeof sample.name, cur.name);
        // The record has its own order, packets before bytes, unlike NicCounters, so the two
        // cannot be copied across in a loop by index.
        sample.values[0] = cur.ipackets - last.ipackets;
        sample.values[1] = cur.rbytes64 - last.rbytes64;
        sample.values[2] = cur.ierrors - last.ierrors;
        sample.values[3] = cur.opackets - last.opackets;
        sample.values[4] = cur.obytes64 - last.obytes64;
        sample.values[5] = cur.oerrors - last.oerrors;
        if (FirstPass) continue;
        ZkduWriteDataRecord(15, &sample, NICClass_UNIX);
        // Negative input growth means the counter went back: from 5000 to 200 gives -4800. It is
        // logged without verbose mode, and the raw values in the second message show which reading
        // caused it.
        if (cmdline.verbose || sample.values[1] < 0) {
            ZkduLog(1, "GetNIC,  nic %s  in %lld  out %lld  in_bytes %lld  out_bytes %lld\n", sample.name,
                    static_cast<long long>(sample.values[0]), static_cast<long long>(sample.values[3]),
                    static_cast<long long>(sample.values[1]), static_cast<long long>(sample.values[4]));
            ZkduLog(1, "GetNIC,  nic %s  in_cur_raw %lld  in_last_raw %lld  out_cur_raw %lld  out_last_raw %lld\n",
                    sample.name, static_cast<long long>(cur.rbytes64), static_cast<long long>(last.rbytes64),
                    static_cast<long long>(cur.obytes64), static_cast<long long>(last.obytes64));
        }
    }
    // Copies all 128 rows, on the first pass as well, so an interface has a baseline before its
    // first record.
    std::memcpy(nic_last, nic_current, sizeof nic_last);
    return 1;
}

int WriteNicHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, NICClass_UNIX); }

int WriteNicScaleRecord(int id) { return ZkduWriteScaleRecord(id, NICClass_UNIX); }

void ZkduResetNicClass() {
    std::memset(nic_current, 0, sizeof nic_current);
    std::memset(nic_last, 0, sizeof nic_last);
    nic_count = 0;
}
