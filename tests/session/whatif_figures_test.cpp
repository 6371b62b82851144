// What the planner prints for the everyday what-ifs on the sample, figure
// by figure, against the network solved here on its own: the sample's one
// class is open (Unix process data), so every centre is a product-form
// queue of open work. The node's processors are one centre of several
// servers (Erlang's C form, as the solver's multi-server centres give open
// chains), each disk a single server (R = D / (1 - U)), the disks of
// unknown type served at their measured time per I/O. The network is the
// base model file's (arrival rate, CPU time per transaction, processors,
// each disk's I/Os per transaction and service time) with the what-if's
// meaning applied here, not the planner's edit of it: twice the rating
// halves the processor time, a processor count is that count, growth
// raises the arrival rate by its percentage.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "whatif_fixture.h"

namespace whatif_figures {

// The fields of a base model file's records, continuation lines joined.
struct BaseRecord {
    std::string kind;
    std::map<std::string, std::string> fields;
    double Number(const std::string &key) const {
        const auto at = fields.find(key);
        return at == fields.end() ? 0.0 : std::stod(at->second);
    }
};

std::vector<BaseRecord> ReadBaseRecords(std::string text) {
    for (std::size_t at; (at = text.find("\\\n")) != std::string::npos;) text.erase(at, 2);
    std::vector<BaseRecord> records;
    for (const std::string &line : vtest::Lines(text)) {
        if (line.empty() || line[0] == '!') continue;
        BaseRecord r;
        std::istringstream in(line);
        std::getline(in, r.kind, ':');
        for (std::string field; std::getline(in, field, ':');)
            if (const auto eq = field.find('='); eq != std::string::npos)
                r.fields[field.substr(0, eq)] = field.substr(eq + 1);
        records.push_back(std::move(r));
    }
    return records;
}

// The sample's network: one open class at one node.
struct Disk {
    std::string name;
    double visits = 0;    // I/Os per transaction
    double service = 0;   // ms per I/O
};
struct Network {
    double rate = 0;         // transactions per second
    double cpu_demand = 0;   // processor seconds per transaction
    int servers = 0;
    std::vector<Disk> disks;
};

Network NetworkOfBase(const std::string &text) {
    Network net;
    std::map<std::string, double> seek;
    for (const BaseRecord &r : ReadBaseRecords(text)) {
        if (r.kind == "CPU") net.servers = static_cast<int>(r.Number("NCPU"));
        if (r.kind == "DISK") seek[r.fields.at("NAME")] = r.Number("SEEK");
        if (r.kind != "WORKLOAD") continue;
        if (const auto disk = r.fields.find("DISK"); disk != r.fields.end()) {
            net.disks.push_back({disk->second, r.Number("IOVZT") + r.Number("PFIOVZT"), seek.at(disk->second)});
        } else if (r.fields.count("ARRIVAL_RATE")) {
            net.rate = r.Number("ARRIVAL_RATE");
            net.cpu_demand = r.Number("CPU_TIME") / 1000.0;
        }
    }
    return net;
}

// Erlang's C form summed straight: the chance that an arrival waits at m
// servers offered a load of a (in servers).
double WaitChance(double a, int m) {
    double term = 1.0, below = 0.0;
    for (int k = 0; k < m; ++k) {
        below += term;
        term *= a / (k + 1);
    }
    const double top = term / (1.0 - a / m);
    return top / (below + top);
}

// What the network gives, in the report's units: seconds per transaction,
// percent, I/Os per second, milliseconds of disk wait.
struct Expected {
    bool saturated = false;
    double served = 0;   // transactions per second served
    double cpu_util = 0, cpu_rt = 0, cpu_wt = 0, cpu_queue = 0;
    double disk_rt = 0, disk_wt = 0, demand = 0;
    std::vector<double> disk_util, disk_tput, disk_wait, disk_queue;
};

Expected Solve(const Network &net) {
    Expected e;
    const double offered = net.rate * net.cpu_demand / net.servers;
    e.saturated = offered >= 1.0;
    // Past saturation the class is served what the processors can do.
    e.served = e.saturated ? net.servers / net.cpu_demand : net.rate;
    e.cpu_util = 100.0 * e.served * net.cpu_demand / net.servers;
    e.cpu_rt = net.cpu_demand;
    if (!e.saturated)
        e.cpu_rt *= 1.0 + WaitChance(offered * net.servers, net.servers) / (net.servers * (1.0 - offered));
    e.cpu_wt = e.cpu_rt - net.cpu_demand;
    e.cpu_queue = e.served * e.cpu_rt;
    e.demand = net.cpu_demand;
    for (const Disk &d : net.disks) {
        const double demand = d.visits * d.service / 1000.0;
        const double u = e.served * demand;
        e.disk_util.push_back(100.0 * u);
        e.disk_tput.push_back(e.served * d.visits);
        e.disk_rt += demand / (1.0 - u);
        e.disk_wait.push_back(1000.0 * (demand / (1.0 - u) - demand));
        e.disk_queue.push_back(u / (1.0 - u));
        e.demand += demand;
    }
    e.disk_wt = e.disk_rt - (e.demand - net.cpu_demand);
    return e;
}

// One printed figure: its value, how many decimals it shows, or SAT.
struct Printed {
    bool sat = false;
    double value = NAN;
    int decimals = 0;
    double Resolution() const { return 0.5 * std::pow(10.0, -decimals); }
};

Printed ParsePrinted(std::string token) {
    Printed p;
    if (!token.empty() && token.back() == '*') token.pop_back();
    if (token == "SAT") {
        p.sat = true;
        return p;
    }
    const auto point = token.find('.');
    p.decimals = point == std::string::npos ? 0 : static_cast<int>(token.size() - point - 1);
    p.value = std::stod(token);
    return p;
}

// The figures after a row's label, on the first line holding it below the
// heading.
std::vector<Printed> RowOf(const std::string &report, std::string_view heading, std::string_view label) {
    const auto head = report.find(heading);
    if (head == std::string::npos) return {};
    const auto at = report.find(label, head);
    if (at == std::string::npos) return {};
    const auto end = report.find('\n', at);
    std::istringstream rest(report.substr(at + label.size(), end - at - label.size()));
    std::vector<Printed> row;
    for (std::string token; rest >> token;) row.push_back(ParsePrinted(token));
    return row;
}

Printed FigureOf(const std::string &report, std::string_view heading, std::string_view label) {
    const std::vector<Printed> row = RowOf(report, heading, label);
    return row.empty() ? Printed{} : row.front();
}

// A DTR row of a growth run's CSV file, by class and step.
std::vector<std::string> CsvRow(const std::string &csv, const std::string &cls, double step) {
    for (const std::string &line : vtest::Lines(csv)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
        if (fields.size() > 16 && fields[2] == cls && std::stod(fields[3]) == step) return fields;
    }
    return {};
}

// A figure of the report within what its print shows (and slack: what the
// network here leaves out, the unknown adapter's part of the response).
#define EXPECT_PRINTED(printed, expected, slack)                                                           \
    do {                                                                                                   \
        const Printed p_ = (printed);                                                                      \
        EXPECT_FALSE(p_.sat) << #printed;                                                                  \
        EXPECT_NEAR(p_.value, (expected), p_.Resolution() + 1e-6 * std::fabs(expected) + (slack)) << #printed; \
    } while (0)

class WhatIfFigures : public stest::WhatIfSample {};

// Every figure the model summary prints for the class, and the growth run's
// DTR row, against the network solved here; past saturation the class is
// served what the processors can do, says so, and every figure of it that
// has no steady state is SAT.
TEST_F(WhatIfFigures, ReportedFiguresAreTheNetworksOwnSolution) {
    const Network base = NetworkOfBase(Read("_cluster.base"));
    ASSERT_GT(base.rate, 0.0);
    ASSERT_GT(base.cpu_demand, 0.0);
    ASSERT_EQ(base.servers, 4);
    ASSERT_EQ(base.disks.size(), 3u);

    ASSERT_EQ(Script("single.scr",
                     "read base _cluster.base\nmodify node saturn cpumodel Test-Single\nwrite base single.base\n")
                  .status,
              0);
    struct Case {
        const char *name;
        const char *script;   // the what-if's edit of the base model, none for growth alone
        double cpu_factor;    // the edit's meaning: processor time per transaction
        int servers;          // and processors (0: the base model's)
        int growth;           // percent of arrival rate added by a growth run (0: the model solved alone)
        double cpu_util;      // about what the processors do
    };
    const std::vector<Case> cases = {
        {"base", nullptr, 1.0, 0, 0, 50.2},
        {"faster", "read base single.base\nmodify node saturn cpumodel Test-Double\nwrite base faster.base\n", 0.5,
         0, 0, 25.1},
        {"eight", "read base _cluster.base\nmodify node saturn ncpu 8\nwrite base eight.base\n", 1.0, 8, 0, 25.1},
        {"small", "read base _cluster.base\nmodify node saturn ncpu 1\nwrite base small.base\n", 1.0, 1, 0, 100.0},
        {"ninety", nullptr, 1.0, 0, 79, 89.9},
        {"ninety-seven", nullptr, 1.0, 0, 93, 97.0},
        {"past", nullptr, 1.0, 0, 110, 100.0},
    };
    std::map<std::string, double> response;
    const std::regex bad_figure(R"((^|[\s,])(-[0-9]|[-+]?(nan|inf|infinity)\b))", std::regex::icase);
    auto bad_figures = [&](const std::string &text) {
        std::smatch found;
        return std::regex_search(text, found, bad_figure) ? found.str() : std::string();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = c.script ? std::string(c.name) + ".base" : "_cluster.base";
        if (c.script) {
            const vtest::RunResult edit = Script(std::string(c.name) + ".scr", c.script);
            ASSERT_EQ(edit.status, 0) << edit.out << edit.err;
        }
        Network net = base;
        net.cpu_demand *= c.cpu_factor;
        if (c.servers) net.servers = c.servers;
        net.rate *= 1.0 + c.growth / 100.0;
        const Expected e = Solve(net);
        ASSERT_NEAR(e.cpu_util, c.cpu_util, 0.1);

        // The model solved alone prints its summary; a growth run prints
        // the step's report and its DTR rows.
        std::string report, csv, said;
        if (c.growth == 0) {
            const vtest::RunResult run = Plan({model, "-MS", std::string(c.name) + ".pred"});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            said = run.out + run.err;
            report = Read(std::string(c.name) + ".pred");
        } else {
            const vtest::RunResult run = Plan({"-s", "-maxstep", "2", "-step", std::to_string(c.growth), "-satfile",
                                               c.name, model, "-LOG", std::string(c.name) + ".log"});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            said = Read(std::string(c.name) + ".log");
            char step[16];
            std::snprintf(step, sizeof step, "%05d", c.growth);
            report = Read(std::string(c.name) + ".rpt_" + step);
            csv = Read(std::string(c.name) + ".csv");
        }
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(bad_figures(report), "");
        // The CSV file's figures, its growth column (a step below the base
        // load is negative) left out.
        std::string csv_figures;
        for (const std::string &line : vtest::Lines(csv)) {
            std::string kept;
            int field = 0;
            for (char ch : line) {
                if (ch == ',') ++field;
                if (field != 3 || ch == ',') kept += ch;
            }
            csv_figures += kept + '\n';
        }
        EXPECT_EQ(bad_figures(csv_figures), "");

        EXPECT_PRINTED(FigureOf(report, "CPU Utilization (%)", "CLASS1"), e.cpu_util, 0.0);
        const std::vector<Printed> util = RowOf(report, "Disk Utilization (%)", "CLASS1");
        const std::vector<Printed> tput = RowOf(report, "Disk Throughput (I/O/sec)", "CLASS1");
        const std::vector<Printed> wait = RowOf(report, "Disk Wait Time Per Trans (msec)", "CLASS1");
        ASSERT_EQ(util.size(), net.disks.size()) << report;
        ASSERT_EQ(tput.size(), net.disks.size()) << report;
        ASSERT_EQ(wait.size(), net.disks.size()) << report;
        for (std::size_t d = 0; d < net.disks.size(); ++d) {
            SCOPED_TRACE(net.disks[d].name);
            EXPECT_PRINTED(util[d], e.disk_util[d], 0.0);
            EXPECT_PRINTED(tput[d], e.disk_tput[d], 0.0);
            // Utilisation is throughput times demand, as printed.
            EXPECT_NEAR(util[d].value, tput[d].value * net.disks[d].service / 10.0,
                        util[d].Resolution() + tput[d].Resolution() * net.disks[d].service / 10.0);
            // The disks keep a steady state past the processors' saturation:
            // their queues are those of the load served, not of the load
            // offered.
            const std::vector<Printed> stats = RowOf(report, "Disk Statistics", " " + net.disks[d].name + " ");
            ASSERT_GE(stats.size(), 3u) << report;
            EXPECT_PRINTED(stats[2], e.disk_queue[d], 0.0);
            if (e.saturated)
                EXPECT_TRUE(wait[d].sat) << "a wait without a steady state printed as " << wait[d].value;
            else
                EXPECT_PRINTED(wait[d], e.disk_wait[d], 0.0);
        }
        const Printed adapter = FigureOf(report, "Response/Wait Time Breakdown", "Adapter RT");
        if (e.saturated) {
            EXPECT_NE(said.find("Class CLASS1 of node saturn offers more work than the processor of saturn can do "
                                "for it: no steady state, its response time is shown as SAT"),
                      std::string::npos)
                << said;
            EXPECT_TRUE(FigureOf(report, "Response Time (sec)", "CLASS1").sat);
            for (const char *label : {"Total RT", "Total WT", "CPU RT", "CPU WT", "Disk RT", "Disk WT"})
                EXPECT_TRUE(FigureOf(report, "Response/Wait Time Breakdown", label).sat) << label;
            // Its queue at the processors grows without bound.
            EXPECT_TRUE(FigureOf(report, "CPU Queue Lengths", "CLASS1").sat);
            EXPECT_TRUE(FigureOf(report, "CPU Queue Lengths", "O v e r a l l").sat);
        } else {
            EXPECT_EQ(said.find("no steady state"), std::string::npos) << said;
            ASSERT_FALSE(adapter.sat);
            EXPECT_LT(adapter.value, 0.002);
            EXPECT_PRINTED(FigureOf(report, "Response Time (sec)", "CLASS1"), e.cpu_rt + e.disk_rt,
                           adapter.value + adapter.Resolution());
            EXPECT_PRINTED(FigureOf(report, "Response/Wait Time Breakdown", "Total RT"), e.cpu_rt + e.disk_rt,
                           adapter.value + adapter.Resolution());
            EXPECT_PRINTED(FigureOf(report, "Response/Wait Time Breakdown", "CPU RT"), e.cpu_rt, 0.0);
            EXPECT_PRINTED(FigureOf(report, "Response/Wait Time Breakdown", "CPU WT"), e.cpu_wt, 0.0);
            EXPECT_PRINTED(FigureOf(report, "Response/Wait Time Breakdown", "Disk RT"), e.disk_rt, 0.0);
            EXPECT_PRINTED(FigureOf(report, "Response/Wait Time Breakdown", "Disk WT"), e.disk_wt, 0.0);
            EXPECT_PRINTED(FigureOf(report, "CPU Queue Lengths", "CLASS1"), e.cpu_queue, 0.0);
            const Printed r = FigureOf(report, "Response Time (sec)", "CLASS1");
            EXPECT_GE(r.value, e.demand);
            response[c.name] = r.value;
        }
        if (csv.empty()) continue;

        // The DTR row (times in seconds but the response, in ms; the floats
        // the file holds carry some seven figures).
        const std::vector<std::string> row = CsvRow(csv, "CLASS1", c.growth);
        ASSERT_FALSE(row.empty()) << csv;
        auto near = [](const std::string &field, double expected, double slack = 0.0) {
            EXPECT_NEAR(std::stod(field), expected, 1e-6 + 1e-6 * std::fabs(expected) + slack) << field;
        };
        near(row[5], e.cpu_util);
        near(row[6], e.served, 5e-7);
        near(row[7], net.cpu_demand);
        near(row[9], e.demand - net.cpu_demand);
        if (e.saturated) {
            for (int f : {4, 8, 10}) EXPECT_EQ(row[static_cast<std::size_t>(f)], "SAT") << f;
        } else {
            const double adp = std::stod(row[15]);
            near(row[4], 1000.0 * (e.cpu_rt + e.disk_rt + adp), 1000.0 * 1e-6 * adp);
            near(row[8], e.cpu_wt);
            near(row[10], e.disk_wt);
        }
    }

    // Whatever the method: a response rises with the arrival rate, and a
    // faster processor or more of them never raise it.
    EXPECT_LT(response["base"], response["ninety"]);
    EXPECT_LT(response["ninety"], response["ninety-seven"]);
    EXPECT_LT(response["faster"], response["base"]);
    EXPECT_LT(response["eight"], response["base"]);
}

}  // namespace whatif_figures
