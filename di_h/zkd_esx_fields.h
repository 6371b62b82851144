// What the ESX collector's guest, host and metric fields mean: one table for
// every program that reads them (the reduction, the summary builder, and
// the exporter and graphs after them). The ESX reader hands its values over
// under the collector's field numbers (value<n>, hostValue<n>,
// esxMetric<n>); a figure is read only through these tables.
#pragma once

#include <optional>

#include <cmath>

#include "zkd_context.h"

// A figure of an ESX record: one field, the sum of two, or none when the
// layout does not carry it (then 0). The collector writes -1 for a value it
// could not measure; such a value, like any negative or non-finite one,
// counts as 0.
template <typename R>
struct ZkdEsxFigure {
    float R::*a = nullptr;
    float R::*b = nullptr;

    double of(const R &record) const { return part(record, a) + part(record, b); }
    bool carried() const { return a != nullptr; }

    static double part(const R &record, float R::*member) {
        if (!member) return 0;
        const double v = record.*member;
        return std::isfinite(v) && v > 0 ? v : 0;
    }
};

// The guest figures.
struct ZkdEsxGuestFields {
    ZkdEsxFigure<ZkdCtxGuest> elapsed;         // seconds of the interval the guest was seen
    ZkdEsxFigure<ZkdCtxGuest> user_weight;     // the two parts of the guest's processor time;
    ZkdEsxFigure<ZkdCtxGuest> system_weight;   //   only their ratio is used
    ZkdEsxFigure<ZkdCtxGuest> cpu;             // the guest's processor use in the interval
    ZkdEsxFigure<ZkdCtxGuest> reads;           // disk reads per second
    ZkdEsxFigure<ZkdCtxGuest> writes;          // disk writes per second
    ZkdEsxFigure<ZkdCtxGuest> resident_kb;     // memory the guest holds, kilobytes
    ZkdEsxFigure<ZkdCtxGuest> virtual_kb;      // memory the guest has been given, kilobytes
    ZkdEsxFigure<ZkdCtxGuest> page_ins_kb;     // memory paged in for the guest, kilobytes
    ZkdEsxFigure<ZkdCtxGuest> page_outs_kb;    // memory paged out of the guest, kilobytes
    ZkdEsxFigure<ZkdCtxGuest> vcpus;           // virtual processors (ZkdEsxGuestVcpus)
    ZkdEsxFigure<ZkdCtxGuest> cpu_mhz;         // processor use in MHz
    ZkdEsxFigure<ZkdCtxGuest> cpu_ready;       // time ready to run but waiting
    ZkdEsxFigure<ZkdCtxGuest> swap_wait;       // time waiting for swapped memory
    ZkdEsxFigure<ZkdCtxGuest> balloon_kb;      // memory taken back by the balloon driver, kilobytes
};

// The table of a guest record's layout: collector versions P910 and later,
// or the older P730 and P820 layout.
const ZkdEsxGuestFields &ZkdEsxGuestFieldsOf(const ZkdCtxGuest &guest);
// The guest's virtual processors, at least 1.
double ZkdEsxGuestVcpus(const ZkdCtxGuest &guest);

// The node's memory figures of an interval, in thousands of bytes.
struct ZkdEsxMemory {
    double free_kb, active_kb, wired_kb, swap_kb;
};
// From the host record (P910 and later) or, for an interval without one,
// from the metric record; none when the interval has neither.
std::optional<ZkdEsxMemory> ZkdEsxMemoryOf(const ZkdCtxVMwareHost *host, const ZkdCtxMet *metric);
