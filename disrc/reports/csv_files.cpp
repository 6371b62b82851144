// The CSV files of the -csv_ options and the OpenVMS-style tabular report
// file. No data reaches them: the files are created empty, and each is
// reported as created without content.
#include <cstdio>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_reports.h"
#include "lib_message.h"

namespace {

bool csv_is_kind(std::int64_t code) {
    return code == DI_CSV_UTILIZATION || code == DI_CSV_IO || code == DI_CSV_PAGE_FAULT ||
           code == DI_CSV_PER_PROCESSOR || code == DI_CSV_MEMORY_MODE || code == DI_CSV_MEMORY_UTILIZATION;
}

constexpr std::int64_t csv_vms_report_code = 0x1000;
constexpr const char *csv_unknown_dataset = "Vantrel/Rivovav: Can not process, unknown dataset!";

// Creates (or empties) the file; 1 when it could be created.
int csv_create_empty(const char *name) {
    std::FILE *file = std::fopen(name, "w");
    if (!file) {
        LibMessage("NOOPEN", name);
        return 0;
    }
    std::fclose(file);
    return 1;
}

}   // namespace

int diCSV(DiOptions *options, DiCmdLine *request) {
    if (!options) return 0;
    std::vector<std::string> created;
    for (flElement *e = options->file_list; e; e = e->next) {
        if (!csv_is_kind(e->value) || !e->name) continue;
        if (csv_create_empty(e->name)) created.push_back(e->name);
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
    for (const std::string &name : created) LibMessage("DI_CSV_NO_DATA", "CSV", name.c_str());
    return result;
}

int diTabularReportForVMS(DiOptions *options) {
    if (!options) return 0;
    std::string name = "cp_rivovav.rpt";
    for (flElement *e = options->file_list; e; e = e->next)
        if (e->value == csv_vms_report_code && e->name) name = e->name;
    if (!csv_create_empty(name.c_str())) return 0;
    if (options->data_source != 6) {
        LibMessage("UNDEFINED", csv_unknown_dataset);
        return 0;
    }
    LibMessage("DI_CSV_NO_DATA", "Vantrel/Rivovav report", name.c_str());
    return 1;
}
