// The AIX logical partition of a slot: record 7032 (the partition's
// configuration and figures) and 7033 (logical and physical processor shares).
#include <cstdint>
#include <string>

#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// The processor shares of record 7033.
struct LparShares {
    double user = 0, system = 0, idle = 0, wait = 0;                       // logical, percent
    double phys_user = 0, phys_system = 0, phys_idle = 0, phys_wait = 0;   // physical, percent
    double consumed = 0;                                                   // physical processors
    double entitlement_used = 0;                                           // percent
};

LparShares lpar_shares(const ZkdCtxLPAR &l) {
    LparShares r;
    const double f34 = l.lparField34, f35 = l.lparField35, f36 = l.lparField36;
    const double f37 = l.lparField37, f38 = l.lparField38, f39 = l.lparField39, f40 = l.lparField40;
    const double f41 = l.lparField41, f42 = l.lparField42, f43 = l.lparField43, f44 = l.lparField44;
    const double f31 = l.lparField31;

    const double t = f37 + f38 + f39 + f40;
    r.user = PerfDiv(f37 * 100, t);
    r.system = PerfDiv(f38 * 100, t);
    r.idle = PerfDiv(f39 * 100, t);
    r.wait = PerfDiv(f40 * 100, t);

    const double p = f41 + f42 + f43 + f44;
    if (!(p > 0)) return r;
    // Shares of the idle and wait ticks among the processor's unused time.
    const double w = PerfDiv(f40, f39 + f40);
    const double i = PerfDiv(f39, f39 + f40);
    double pu = f41, ps = f42, pi = f43, pw = f44, consumed = p;
    if (l.lparField4 != 0) {
        pu = f41 + w * f34;
        ps = f35 + f42 + f36;
        pi = i * f34 + f43;
        consumed = p + f36 + f34 + f35;
    }
    double base = p;
    double tb = static_cast<double>(static_cast<std::uint64_t>(l.lparField50));
    if (tb == 0) tb = 1;
    if (l.lparField3 != 0) {
        const double capacity = tb * f31;
        base = capacity > p ? capacity : p;
        pw = f44 + w * (base - p);
        pi = f43 + i * (base - p);
    }
    r.consumed = consumed / tb;
    r.entitlement_used = f31 > 0 ? consumed / tb / f31 * 100 : 0.0;
    r.phys_user = pu * 100 / base;
    r.phys_system = ps * 100 / base;
    r.phys_idle = pi * 100 / base;
    r.phys_wait = pw * 100 / base;
    return r;
}

// Truncated to an integer; a value beyond the 64-bit range (or not a number)
// from a damaged record gives 0 rather than an undefined conversion.
long long lpar_int(double v) { return v > -9.2e18 && v < 9.2e18 ? static_cast<long long>(v) : 0; }

}  // namespace

int saveLparRecord(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !data->lparList || !ctx || s < 0 || static_cast<std::size_t>(s) >= ctx->aix_lpar_slots.size())
        return 0;
    const ZkdCtxLPAR &l = *data->lparList;
    PerfLparSlot &slot = ctx->aix_lpar_slots[s];
    slot.name = l.lparName ? l.lparName : "";
    slot.record = l;
    slot.record.next = nullptr;
    slot.record.lparName = nullptr;   // the name is kept above; the reader reuses its buffer
    slot.mode = l.lparField3Copy;
    return 1;
}

// Fields 15, 23 and 24 are hundredths that the reader has already divided
// by 100: they are written as it keeps them.
int writeLparRecord(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || s < 0 || static_cast<std::size_t>(s) >= ctx->aix_lpar_slots.size()) return 0;
    const PerfLparSlot &slot = ctx->aix_lpar_slots[s];
    if (slot.mode == -1) return 0;
    const ZkdCtxLPAR &l = slot.record;
    std::fprintf(file,
                 "%d~%s~%lld~%d~%d~%d~%lld~%lld~%lld~%0.1f~%0.1f~%0.1f~%0.1f~%lld~%lld~%lld~%lld~%lld~%lld~%0.1f\n",
                 7032, slot.name.c_str(), lpar_int(l.lparField8), l.lparField4, l.lparField5, l.lparField3,
                 lpar_int(l.lparField16), lpar_int(l.lparField18), lpar_int(l.lparField17),
                 static_cast<double>(l.lparField19), static_cast<double>(l.lparField21),
                 static_cast<double>(l.lparField20), static_cast<double>(l.lparField15), lpar_int(l.lparField22),
                 lpar_int(l.lparField24), lpar_int(l.lparField23), lpar_int(l.lparField27),
                 lpar_int(l.lparField28), lpar_int(l.lparField29), static_cast<double>(l.lparField31));
    const LparShares r = lpar_shares(l);
    PerfWriteList(file, 7033, "~%0.2f",
                  {r.wait, r.system, r.user, r.idle, r.phys_wait, r.phys_system, r.phys_user, r.phys_idle, r.consumed,
                   r.entitlement_used, PerfDiv(l.lparField19 * 100.0, l.lparField20), l.lparRate48, l.lparRate47,
                   l.lparRate49});
    return 1;
}
