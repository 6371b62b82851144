// The window run's utilisation tables and its saturation report: node CPU
// and disk utilisation by step, a group of step columns per page.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cs_saturation.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "lib_wholefile.h"

// Row 0 of both tables is spare, because the recorder and the report count rows from 1 in list
// order; column 0 is step 0. A max_steps of 20 gives 21 columns, a negative one gives a single
// column, and a null list leaves just the spare rows. The assign calls also wipe the values of an
// earlier run.
void CsSaturationUtilization::Allocate(CsScenarioList *list, int max_steps) {
    const std::size_t columns = static_cast<std::size_t>(std::max(max_steps, 0)) + 1;
    const std::size_t nodes = list ? static_cast<std::size_t>(LibCount(list->nodes)) : 0;
    const std::size_t disks = list ? static_cast<std::size_t>(LibCount(list->disks)) : 0;
    cpu.assign(nodes + 1, std::vector<double>(columns, 0.0));
    disk.assign(disks + 1, std::vector<double>(columns, 0.0));
    allocated = true;
}

// Rows are matched by position in the list, not by name, so the list must keep the order it had
// when Allocate sized the tables. Records past the last row and steps past the last column are
// dropped without a message.
void CsRecordRunUtilization(int step, CsScenarioList *list) {
    auto &u = sat_utilization;
    if (!u.allocated || !list || step < 0) return;
    const auto column = static_cast<std::size_t>(step);
    std::size_t row = 1;
    for (const CsNode *node = list->nodes; node && row < u.cpu.size(); node = node->Next(), ++row)
        if (column < u.cpu[row].size()) u.cpu[row][column] = node->cpu_util;
    row = 1;
    for (const CsDeviceRecord *disk = list->disks; disk && row < u.disk.size(); disk = disk->Next(), ++row)
        if (column < u.disk[row].size()) u.disk[row][column] = disk->stats[0];
}

namespace {

constexpr int satrep_page_lines = 60;

struct SatReport {
    FILE *f;
    int lines = 0;
    int step_size = 0;

    void Title(const char *title) {
        const auto &hooks = CsSaturationPageTitle();
        if (hooks)
            hooks(f, "Saturation Analysis", title);
        else
            std::fprintf(f, "\f%s\n\n", title);
        lines = 0;
    }
    // The widths match Row: 15 characters for the name and 9 for a step, with a bar after each.
    // Two steps make a line of 37 characters.
    std::string ColumnRule(int k) const {
        std::string rule = "+" + std::string(15, '-') + "+";
        for (int i = 0; i < k; ++i) rule += std::string(9, '-') + "+";
        return rule;
    }
    // k must be at least 1, since k - 1 ends up as an unsigned string length. The 25-character
    // caption is padded by 10 * (k - 1) to fill the 15 + 10 * k characters inside the border.
    void Heading(int first, int k, const char *what) {
        std::fprintf(f, "\n+%s+\n", std::string(static_cast<std::size_t>(15 + 10 * k), '-').c_str());
        std::fprintf(f, "|%sPopulation Percent Change|\n", std::string(static_cast<std::size_t>(10 * (k - 1)), ' ').c_str());
        std::fprintf(f, "%s\n|%-15s|", ColumnRule(k).c_str(), what);
        for (int s = first; s < first + k; ++s) std::fprintf(f, "%7.2f%% |", static_cast<double>(s) * step_size);
        std::fprintf(f, "\n%s\n", ColumnRule(k).c_str());
        lines += 5;
    }
    // Steps beyond the end of values print as 0.000, so an empty vector still gives a full row.
    void Row(const char *name, const std::vector<double> &values, int first, int k) {
        std::fprintf(f, "|%-14s |", name ? name : "");
        for (int s = first; s < first + k; ++s)
            std::fprintf(f, "%8.3f |", static_cast<std::size_t>(s) < values.size() ? values[s] : 0.0);
        std::fputc('\n', f);
        ++lines;
    }
};

}  // namespace

int CsWriteSaturationReport(int last, CsScenarioList *list, const char *name) {
    bool any = false;
    // A null list leaves any false and returns below, so the rest of the function can use list
    // unchecked.
    for (const CsNode *node = list ? list->nodes : nullptr; node; node = node->Next()) any = any || node->node_state >= 0;
    if (!any) {
        LibMessage("NO_DATA");
        return 0;
    }
    int width = 0;
    LibGetResource("Report", "ReportWidth", &width);
    // A table line takes 17 + 10 * k characters: 77 with six steps, 117 with ten.
    const int per_page = width == 132 ? 10 : 6;
    const std::string path = name && *name ? name : "Model";
    if (!saturation_done) LibMessage("PRED_WRITTEN", path.c_str());
    LibWholeFile out;
    if (!out.Open(path)) {
        LibMessage("NOOPEN", path.c_str());
        return 0;
    }
    SatReport r{out.file()};
    LibGetResource("Model", "StepSize", &r.step_size);
    const auto &u = sat_utilization;
    // At least step 0 is shown and at most step 20. With six steps a page, 21 steps fall into
    // groups of 6, 6, 6 and 3.
    const int shown = std::clamp(last, 0, 20);
    int k = 0;
    for (int first = 0; first <= shown; first += per_page) {
        k = std::min(per_page, shown - first + 1);
        r.Title("CPU Utilization (%)");
        r.Heading(first, k, "NODE NAME");
        std::size_t row = 1;
        for (const CsNode *node = list->nodes; node; node = node->Next(), ++row) {
            if (r.lines > satrep_page_lines) {
                r.Title("CPU Utilization (%)");
                r.Heading(first, k, "NODE NAME");
            }
            r.Row(node->name, row < u.cpu.size() ? u.cpu[row] : std::vector<double>(), first, k);
        }
        std::fprintf(r.f, "%s\n\n", r.ColumnRule(k).c_str());
        r.lines += 3;
        const char *disk_title = "Disk Utilization (%)";
        if (r.lines > satrep_page_lines) {
            r.Title(disk_title);
        } else {
            const std::string title = disk_title;
            // The 20-character title is centred on 80 columns by printing an empty string 30 wide
            // before it.
            std::fprintf(r.f, "\n\n%*s%s\n\n", static_cast<int>((80 - title.size()) / 2), "", disk_title);
            r.lines += 5;
        }
        r.Heading(first, k, "DISK NAME");
        row = 1;
        for (const CsDeviceRecord *disk = list->disks; disk; disk = disk->Next(), ++row) {
            const std::vector<double> none;
            const auto &values = row < u.disk.size() ? u.disk[row] : none;
            // A disk idle at the group's first step is left out of the whole group, even if it is
            // busy at a later step of it. The loop header still advances row, which keeps the rows
            // in line with the list.
            if (static_cast<std::size_t>(first) >= values.size() || values[first] <= 0.0) continue;
            r.Row(disk->name, values, first, k);
            if (r.lines > satrep_page_lines) {
                std::fprintf(r.f, "%s\n", r.ColumnRule(k).c_str());
                r.Title(disk_title);
                r.Heading(first, k, "DISK NAME");
            }
        }
        std::fprintf(r.f, "%s\n", r.ColumnRule(k).c_str());
    }
    if (!out.Commit()) {
        LibMessage("NOWRITE", path.c_str());
        return 0;
    }
    LibSetLogical("WQH_LAST_SATURATION_ANALYSIS", path.c_str());
    return 1;
}
