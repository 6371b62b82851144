// The CSV files of the -csv_ options and the OpenVMS-style tabular report
// file. No data reaches them: the files are created empty, and each is
// reported as created without content.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_reports.h"
#include "di_tabinterval.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"

namespace {

bool csv_is_kind(std::int64_t code) {
    return code == DI_CSV_UTILIZATION || code == DI_CSV_IO || code == DI_CSV_PAGE_FAULT ||
           code == DI_CSV_PER_PROCESSOR || code == DI_CSV_MEMORY_MODE || code == DI_CSV_MEMORY_UTILIZATION;
}

constexpr std::int64_t csv_vms_report_code = 0x1000;
constexpr const char *csv_unknown_dataset = "Vantrel/Rivovav: Can not process, unknown dataset!";

// Two tables as the CSV and OpenVMS runs keep them: the accumulator, given
// the run's file list, and one interval's table.
struct CsvTables {
    DiTabInterval *total = diTabAlloc(0);
    DiTabInterval *interval = diTabAlloc(0);
    CsvTables() {
        total->mask = interval->mask = DI_TAB_ALL;
        total->intervals = 0;
    }
    ~CsvTables() {
        diTabFree(total);
        diTabFree(interval);
    }
    CsvTables(const CsvTables &) = delete;
    CsvTables &operator=(const CsvTables &) = delete;
};

}   // namespace

int diCSV(DiOptions *options, DiCmdLine *request) {
    if (!options) return 0;
    CsvTables tables;
    // Each file is written whole, and only by a run that succeeded.
    std::vector<std::unique_ptr<LibWholeFile>> outputs;
    DiTabCsvFile **tail = &tables.total->csv_files;
    int result = 1;
    for (const flElement *e = options->file_list; e; e = e->next) {
        if (!csv_is_kind(e->value) || !e->name) continue;
        auto *entry = static_cast<DiTabCsvFile *>(LibValloc(sizeof(DiTabCsvFile)));
        entry->element = e;
        // The stream stays with its LibWholeFile alone (the entry's is
        // null): a run ended by an exception closes it once.
        auto output = std::make_unique<LibWholeFile>();
        if (output->Open(e->name)) {
            outputs.push_back(std::move(output));
        } else {
            LibMessage("NOOPEN", e->name);
            result = 0;
        }
        *tail = entry;
        tail = &entry->next;
    }
    switch (options->data_source) {
    case 2:
    case 6:
        break;
    case 5:
        // The reduction reads the input: one that fails fails the run.
        if (di_hooks.reduce_unix && request && di_hooks.reduce_unix(request) != 1) result = 0;
        break;
    default:
        LibMessage("UNDEFINED", csv_unknown_dataset);
        result = 0;
        break;
    }
    // No data reaches the files: each is committed as created, without
    // content; after a failure they go with `outputs`.
    if (result != 1) return result;
    std::size_t at = 0;
    for (const DiTabCsvFile *c = tables.total->csv_files; c; c = c->next) {
        LibWholeFile &output = *outputs[at++];
        if (!output.Commit()) {
            LibMessage("DI_WRITE_FAILED", c->element->name, output.error_text());
            result = 0;
            continue;
        }
        LibMessage("DI_CSV_NO_DATA", "CSV", c->element->name);
    }
    return result;
}

int diTabularReportForVMS(DiOptions *options) {
    if (!options) return 0;
    std::string name = "cp_rivovav.rpt";
    for (const flElement *e = options->file_list; e; e = e->next)
        if (e->value == csv_vms_report_code && e->name) name = e->name;
    LibWholeFile output;
    if (!output.Open(name)) {
        LibMessage("NOOPEN", name.c_str());
        return 0;
    }
    if (options->data_source != 6) {
        LibMessage("UNDEFINED", csv_unknown_dataset);
        return 0;
    }
    if (!output.Commit()) {
        LibMessage("DI_WRITE_FAILED", name.c_str(), output.error_text());
        return 0;
    }
    LibMessage("DI_CSV_NO_DATA", "Vantrel/Rivovav report", name.c_str());
    return 1;
}
