// The CSV files of the -csv_ options and the OpenVMS-style tabular report
// file. No data reaches them: the files are created empty, and each is
// reported as created without content.
#include <cstdio>
#include <string>

#include "di_driver.h"
#include "di_reports.h"
#include "di_tabinterval.h"
#include "lib_memory.h"
#include "lib_message.h"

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
    DiTabCsvFile **tail = &tables.total->csv_files;
    for (const flElement *e = options->file_list; e; e = e->next) {
        if (!csv_is_kind(e->value) || !e->name) continue;
        auto *entry = static_cast<DiTabCsvFile *>(LibValloc(sizeof(DiTabCsvFile)));
        entry->element = e;
        entry->file = std::fopen(e->name, "w");
        if (!entry->file) LibMessage("NOOPEN", e->name);
        *tail = entry;
        tail = &entry->next;
    }
    int result = 1;
    switch (options->data_source) {
    case 2:
    case 6:
        break;
    case 5:
        if (di_hooks.reduce_unix && request) di_hooks.reduce_unix(request);
        break;
    default:
        LibMessage("UNDEFINED", csv_unknown_dataset);
        result = 0;
        break;
    }
    // No data reaches the files: each is closed as created, without content.
    for (DiTabCsvFile *c = tables.total->csv_files; c; c = c->next) {
        if (!c->file) continue;
        std::fclose(c->file);
        c->file = nullptr;
        LibMessage("DI_CSV_NO_DATA", "CSV", c->element->name);
    }
    return result;
}

int diTabularReportForVMS(DiOptions *options) {
    if (!options) return 0;
    std::string name = "cp_rivovav.rpt";
    for (const flElement *e = options->file_list; e; e = e->next)
        if (e->value == csv_vms_report_code && e->name) name = e->name;
    if (std::FILE *file = std::fopen(name.c_str(), "w")) std::fclose(file);
    CsvTables tables;
    tables.total->report = std::fopen(name.c_str(), "a+");
    if (!tables.total->report) {
        LibMessage("NOOPEN", name.c_str());
        return 0;
    }
    int result = 1;
    if (options->data_source != 6) {
        LibMessage("UNDEFINED", csv_unknown_dataset);
        result = 0;
    } else {
        LibMessage("DI_CSV_NO_DATA", "Vantrel/Rivovav report", name.c_str());
    }
    std::fclose(tables.total->report);
    tables.total->report = nullptr;
    return result;
}
