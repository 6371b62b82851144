// The report kinds: each kind's name, its section list and the setting that
// holds its section mask (bit i set leaves section i out; 0 writes all).
#include <array>

#include "cs_session.h"
#include "lib_settings.h"

// The closing empty string ends the list, as in the other section lists here, so no real section
// may have an empty title. A title's position is its bit number in the mask: inserting or
// reordering entries changes what an already stored mask leaves out.
const char *const user_summary[] = {
    "Table1 (Avg response, avg. think,working set,etc.)",
    "Table2 (Avg. hard/soft fault,proc info)",
    "",
};

const char *const class_summary[] = {
    "Cluster Configuration",
    "Global System Statistics",
    "Global Population Distribution",
    "Global Response Time Information",
    "Global CPU Utilization Information",
    "Global System Throughputs Information",
    "Disk Configuration Information",
    "Diskset Configuration Information",
    "Disk Statistics",
    "True Disk I/O Rate",
    "Page Fault Disk I/O Rate",
    "System Configuration",
    "System Statistics",
    "Class Information",
    "User Class Information",
    "",
};

// Thirty sections take bits 0 to 29, so a 32-bit mask has room for two more.
const char *const model_summary[] = {
    "Cluster Configuration",
    "Global System Statistics",
    "Top Device Utilization",
    "Response Time",
    "CPU Utilization",
    "System Throughputs",
    "Disk Statistics",
    "Channel Utilization",
    "Adapter Statistics",
    "Interconnect Statistics",
    "Bridge/Router Statistics",
    "Disk Configuration Information",
    "Diskset Configuration Information",
    "Disk Utilization",
    "Disk Throughput",
    "Disk Wait Time/Trans",
    "Server Utilization",
    "Server Throughput",
    "Server Wait Time/Trans",
    "Response/Wait Time Breakdown",
    "Software Server Statistics",
    "User Class Information",
    "Population Distribution",
    "CPU Queue Lengths",
    "MPL",
    "System Configuration",
    "System Statistics",
    "Class Information",
    "Model Input Information",
    "True & Fault Disk Visits",
    "",
};

// For example, a mask of 5 has bits 0 and 2 set and leaves out "System Statistics" and "Global CPU
// Utilization Information".
const char *const model_validation[] = {
    "System Statistics",
    "Response Time",
    "Global CPU Utilization Information",
    "System Throughputs",
    "Disk Statistics",
    "Error Percentages",
    "",
};

const char *const saturation_analysis[] = {""};

// Indexed by kind. An empty name still holds its kind's place, so it can't be dropped without
// renumbering the kinds after it.
const char *const ReportNames[9] = {
    "User Report...", "Measured Report...", "", "Model Report...", "", "", "Validation...", "", nullptr,
};

// The non-empty names alone, so an index here is not a kind: "Model Report..." is 2 here but kind
// 3 in ReportNames.
const char *const backupReportNames[5] = {
    "User Report...", "Measured Report...", "Model Report...", "Validation...", nullptr,
};

// Head of the list RptAlloc links; null until it has run.
ReportSpec *reports = nullptr;

namespace {

struct SpecRow {
    const char *const *sections;
    // Points at the setting itself, so kinds that name the same one (1 and 2, or 3 to 5) share a
    // single mask.
    int *mask;
};

// Kinds 0 to 7, in the order of ReportNames.
const std::array<SpecRow, 8> spec_rows{{
    {user_summary, &CpVuserSummary},
    {class_summary, &CpVclassSummary},
    {class_summary, &CpVclassSummary},
    {model_summary, &CpVmodelSummary},
    {model_summary, &CpVmodelSummary},
    {model_summary, &CpVmodelSummary},
    {model_validation, &CpVmodelValidation},
    {saturation_analysis, &CpVmodelSaturation},
}};

// The records live for the whole program.
std::array<ReportSpec, 8> spec_records{};

}  // namespace

// Links the static records in kind order and allocates nothing. A repeat call resets and relinks
// the same records, so pointers to them stay valid but changes made to their fields are lost.
int RptAlloc() {
    reports = nullptr;
    ReportSpec *last = nullptr;
    for (std::size_t kind = 0; kind < spec_records.size(); ++kind) {
        ReportSpec &spec = spec_records[kind];
        spec = ReportSpec{};
        // The cast only drops const: the name is still a string literal and must not be written
        // to.
        spec.name = const_cast<char *>(ReportNames[kind]);
        spec.number = static_cast<int>(kind);
        spec.sections = spec_rows[kind].sections;
        spec.mask = spec_rows[kind].mask;
        spec.prev = last;
        if (last)
            last->next = &spec;
        else
            reports = &spec;
        last = &spec;
    }
    return 1;
}

// Null for a kind not in the list, and for every kind before RptAlloc has run.
ReportSpec *CsReportSpecOf(int kind) {
    for (LibStorageRecord *record = reports; record; record = record->next)
        if (record->number == kind) return static_cast<ReportSpec *>(record);
    return nullptr;
}
