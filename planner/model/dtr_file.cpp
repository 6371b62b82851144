// The DTR results file: a CSV table that grows by one block of rows per
// model run (saturation and growth steps) and that the saturation graph
// reads back from the same open stream.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "cs_model_files.h"
#include "cs_model_internal.h"
#include "lib_message.h"
#include "lib_settings.h"

std::string satur_fname;

namespace {

// One row: the scenario, node and class texts, the step, then the results
// of the record, times in seconds. A workload without a steady state
// (saturated) has no response time and no waits: those columns are "SAT";
// its service columns keep its demand and its software delay stays.
// "%f" of a value: to_chars rounds the binary value exactly as printf does;
// anything not finite goes to printf itself.
void dtr_figure(std::string &row, double value) {
    char text[400];   // room for any double with 6 decimals
    if (std::isfinite(value)) {
        const auto made = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
        if (made.ec == std::errc()) {
            row.append(text, static_cast<std::size_t>(made.ptr - text));
            return;
        }
    }
    const int n = std::snprintf(text, sizeof text, "%f", value);
    if (n > 0) row.append(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
}

// "%s" of a text, as printf writes a null one.
void dtr_text(std::string &row, const char *text) { row += text ? text : "(null)"; }

void dtr_row(FILE *file, const char *scenario, const char *node, const std::string &name, double step, double resp,
             bool saturated, double util, double throughput, const double *b) {
    auto sec = [](double ms) { return static_cast<double>(static_cast<float>(ms / 1000.0)); };
    std::string row;
    row.reserve(256);
    auto field = [&](double value) {
        row += ',';
        dtr_figure(row, value);
    };
    auto wait = [&](double ms) {
        if (saturated)
            row += ",SAT";
        else
            field(sec(ms));
    };
    auto serv = [&](int residence, int waiting) { field(sec(b[residence] - b[waiting])); };
    dtr_text(row, scenario);
    row += ',';
    dtr_text(row, node);
    row += ',';
    dtr_text(row, name.c_str());
    field(step);
    if (saturated)
        row += ",SAT";
    else
        field(static_cast<double>(static_cast<float>(resp)));
    field(util);
    field(throughput);
    for (const auto &[residence, waiting] : {std::pair{CS_RT_CPU, CS_RT_CPU_WAIT}, {CS_RT_DISK, CS_RT_DISK_WAIT},
                                             {CS_RT_SERVER, CS_RT_SERVER_WAIT}, {CS_RT_CHANNEL, CS_RT_CHANNEL_WAIT},
                                             {CS_RT_ADAPTER, CS_RT_ADAPTER_WAIT}, {CS_RT_NET, CS_RT_NET_WAIT},
                                             {CS_RT_SSERVER, CS_RT_SSERVER_WAIT}}) {
        serv(residence, waiting);
        wait(b[waiting]);
    }
    field(sec(b[CS_RT_SOFTWARE_DELAY]));
    wait(b[CS_RT_SERVING_DELAY]);
    row += '\n';
    std::fputs(row.c_str(), file);
}

// Interactive transactions per second of a node: a class with subclasses
// counts by its subclasses.
double dtr_throughput(const CsNode *node) {
    double sum = 0.0;
    for (const CsClass *cls = node->classes; cls; cls = cls->Next()) {
        if (!cls->class_def || cls->class_def->class_type != 1) continue;
        if (!cls->subclasses) {
            sum += cls->arrival_rate;
            continue;
        }
        for (const CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) sum += sub->arrival_rate;
    }
    return sum;
}

// Opens the file for writing and reading, created or emptied.
FILE *dtr_open(const std::string &name) {
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *file = ::fdopen(fd, "w+");
    if (!file) ::close(fd);
    return file;
}

}  // namespace

int CmdWriteDTR(CsScenarioList *list, const char *scenario, double step, const char *title,
                const char *step_heading) {
    if (!LibHaveBaseModel(1) || !list) return 0;
    FILE *file = nullptr;
    char *setting = nullptr;
    LibGetResource("Model", "DTRFilePtr", &file);
    LibGetResource("Model", "DTRFile", &setting);
    std::string name = setting ? setting : "";
    if (!file) {
        if (!satur_fname.empty())
            name = satur_fname + ".csv";
        else if (name.empty())
            name = "CP.DTR";
        LibPutResource("Model", "DTRFile", name.c_str());
        file = dtr_open(name);
        if (!file) {
            LibMessage("NOOPEN", name.c_str());
            return 0;
        }
        LibPutResource("Model", "DTRFilePtr", file);
        std::fprintf(file, "!%s\n", title ? title : "");
        std::fprintf(file,
                     "Scenario,Node,Class/Subclass,%s,Resp,Util,Throughput,cpuServ,cpuWait,diskServ,diskWait,"
                     "serverServ,serverWait,channelServ,channelWait,adpServ,adpWait,netServ,netWait,sserverServ,"
                     "sserverWait,swDelay,mscpDelay\n",
                     step_heading ? step_heading : "");
    }
    LibSetLogical("WQH_DTR_FILE", name.c_str());
    const char *run = scenario ? scenario : "";
    static const double no_results[CS_RT_COUNT] = {};
    for (const CsNode *node = list->nodes; node; node = node->Next()) {
        const CsClass *total = node->total_class;
        dtr_row(file, run, CsNameOf(node), "Total", step, total ? total->response_time : 0.0,
                total && total->saturated != 0, node->cpu_util,
                dtr_throughput(node), total ? total->breakdown : no_results);
        for (const CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!cls->subclasses) {
                dtr_row(file, run, CsNameOf(node), CsNameOf(cls), step, cls->response_time, cls->saturated != 0,
                        cls->cpu_util, cls->arrival_rate, cls->breakdown);
                continue;
            }
            for (const CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                dtr_row(file, run, CsNameOf(node), std::string(CsNameOf(cls)) + ":" + CsNameOf(sub), step,
                        sub->response_time, sub->saturated != 0, sub->cpu_util, sub->arrival_rate, sub->breakdown);
        }
    }
    // Each block reaches the file whole before the graph reads it back.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        std::clearerr(file);
        LibMessage("NOWRITE", name.c_str());
        return 0;
    }
    return 1;
}
