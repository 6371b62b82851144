// The planner's answer where a capacity planner asks the question: nodes of
// several processors near and past saturation, growth runs to the point
// where they stop, open workloads past a device's capacity, closed classes
// left without an ARRIVAL_RATE and the devices nobody measured. The
// installed planner is run on base model files as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exact_mva.h"
#include "sample_files.h"
#include "test_support.h"

namespace {

// A node, its SCSI bus and three disks. `classes` holds one WORKLOAD block
// per class: name, TYPE, ATTRIBUTE, USERS (= MPL), THINK (ms), ARRIVAL_RATE,
// CPU_TIME (ms) and the I/Os per transaction on each disk.
struct BaseClass {
    std::string name, type, attribute;
    double users = 0, think = 0, arrival = 1, cpu = 0;
    std::vector<double> io{0, 0, 0};
};

std::string BaseFile(int ncpu, const std::vector<BaseClass> &classes, double growth = 0.0) {
    std::ostringstream f;
    f << "!\n! Model File Version 1.2\n!\nMODEL:VERSION=V1.2\n"
         "NET:NAME=n1_SCSI-0:TYPE=SCSI:SPEED=2560.000000:LENGTH=0.000000:NODES=1:LOAD=0.000000:THRESHOLD=0.000000\n"
         "CPU:NAME=n1:GROUP=0:TYPE=UNKNOWN:OS=SUNOS:VERSION=5.10:\\\n"
      << "NCPU=" << ncpu << ":TOTAL_MEMORY=33554432.000000:PAGED_MEMORY=0.000000:ELAPSED_TIME=3600000.000000:\\\n"
      << "FREE_PAGES=4000000.000000:MOD_PAGES=0.000000:SYS_WS=1000000.000000:\\\n"
         "GWSO=1.000000:MEM_E=3600000.000000:BUFFER_CACHE_SIZE=0.000000:WRITE_AGGREGATION=0.000000:\\\n"
         "BYTESPERPAGE=4096.000000:INTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000\n"
         "ADAPTER:NAME=n1$scsi0:TYPE=UNKNOWN:CPU=n1:BUS=n1_SCSI-0:CLASS=SCSI\n"
         "SERVER:NAME=n1:TYPE=VAX:CPU=n1:NO_CHANNEL=0\n"
         "SERVER:NAME=n1$scsi0:TYPE=LDC:CPU=n1:BUS=n1_SCSI-0:NO_CHANNEL=0\n";
    for (int d = 0; d < 3; ++d)
        f << "DISK:NAME=n1_sd" << d
          << ":TYPE=UNKNOWN:SEEK=8.400000:HDA_CACHE=0.000000:MEASURED_SERVICE=1:SERVER=n1_SCSI-0:CHANNEL=0\n";
    for (const BaseClass &c : classes)
        f << "CLASS:NAME=" << c.name << ":TYPE=" << c.type << ":ATTRIBUTE=" << c.attribute
          << ":LOAD_LIMIT=0.000000:GROWTH=" << growth
          << ":\\\nGROWTH_TYPE=Linear:MIGRATE_TYPE=NONE:USERDEF_CPU=0.000000:USERDEF_IO=0.000000\n";
    for (const BaseClass &c : classes) {
        double total_io = 0;
        for (double io : c.io) total_io += io;
        f << "WORKLOAD:CPU=n1:CLASS=" << c.name << ":\\\nUSERS=" << c.users << ":MPL=" << c.users
          << ":THINK=" << c.think << ":ARRIVAL_RATE=" << c.arrival << ":GROWTH=" << growth << ":\\\nCPU_TIME="
          << c.cpu << ":TOTIO=" << total_io
          << ":PAGEFAULT=0:TOTPFIO=0:\\\nLOCKS=0:PRIORITY=0:BASE_PRIORITY=0:\\\nSYSTEM_LOAD=0:STATIC_LOAD=0:\\\n"
             "WORKING_SET=100:PRIVATE=90:GLOBAL=10:MEMA=0:MEMB=0:MEMC=0:MEMD=0:MEMV=0:GBLOVLP=1\n";
    }
    for (const BaseClass &c : classes)
        for (int d = 0; d < 3; ++d)
            if (c.io[d] > 0)
                f << "WORKLOAD:CPU=n1:CLASS=" << c.name << ":DISK=n1_sd" << d << ":\\\nIOVZT=" << c.io[d]
                  << ":IOSIZE=16:READ=0.6:PFIOVZT=0:PFIOSIZE=16\n";
    f << "BENCHMARK:SPECint2000\n";
    return f.str();
}

// The interactive and batch classes of the four-processor reproducer.
std::vector<BaseClass> OnlineAndBatch(double online, double batch, double arrival = 1.0) {
    return {{"ONLINE", "Interactive", "Closed", online, 5000, arrival, 400, {2, 1, 1}},
            {"BATCH", "Batch", "Closed", batch, 0, arrival, 1200, {4, 4, 2}}};
}

// A base model file with every class's I/O visits to `disk` (every disk
// when empty) times `factor`.
std::string WithDiskVisits(const std::string &base, const std::string &disk, double factor) {
    std::string out;
    std::istringstream in(base);
    bool to_disk = false;
    for (std::string line; std::getline(in, line);) {
        if (to_disk && line.rfind("IOVZT=", 0) == 0) {
            const auto end = line.find(':');
            line = "IOVZT=" + std::to_string(factor * std::stod(line.substr(6, end - 6))) + line.substr(end);
        }
        to_disk = line.find(disk.empty() ? std::string(":DISK=") : ":DISK=" + disk + ":") != std::string::npos;
        out += line + "\n";
    }
    return out;
}

std::vector<std::string> Split(const std::string &line, char sep) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, sep);) out.push_back(field);
    return out;
}

// A DTR row: its fields by heading.
using DtrRow = std::map<std::string, std::string>;

// Every figure of a DTR row is a finite number, not negative, or "SAT" for
// the response time and the waits of a row whose response is SAT;
// utilisations are at most 100 %.
void ExpectSoundRow(const DtrRow &row) {
    auto waits = [](const std::string &head) {
        return head == "Resp" || head == "mscpDelay" ||
               (head.size() > 4 && head.compare(head.size() - 4, 4, "Wait") == 0);
    };
    const bool saturated = row.count("Resp") && row.at("Resp") == "SAT";
    for (const auto &[head, text] : row) {
        if (head == "Scenario" || head == "Node" || head == "Class/Subclass") continue;
        EXPECT_EQ(saturated && waits(head), text == "SAT") << head << "=" << text;
        if (text == "SAT") continue;
        char *end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        const bool step = head == "Percent Growth" || head == "Step";   // may be below 0
        EXPECT_TRUE(end && *end == '\0' && std::isfinite(v) && (step || v >= 0.0)) << head << "=" << text;
        if (head == "Util") {
            EXPECT_LE(v, 100.0 + 1e-6);
        }
    }
}

std::vector<DtrRow> ReadDtr(const std::string &path) {
    std::istringstream in(vtest::ReadFile(path));
    std::string line;
    std::getline(in, line);   // title
    std::getline(in, line);
    const std::vector<std::string> heads = Split(line, ',');
    std::vector<DtrRow> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = Split(line, ',');
        DtrRow row;
        for (std::size_t i = 0; i < heads.size() && i < fields.size(); ++i) row[heads[i]] = fields[i];
        EXPECT_EQ(fields.size(), heads.size()) << line;
        ExpectSoundRow(row);
        rows.push_back(row);
    }
    return rows;
}

// The words after a row label in a report section, e.g. ("CPU Utilization
// (%)", "1  ONLINE"), on the first line below the heading that holds the
// label; a figure's "*" mark taken off.
std::vector<std::string> Words(const std::string &report, const std::string &heading, const std::string &label) {
    const auto at = report.find(heading);
    if (at == std::string::npos) return {};
    const auto row = report.find(label, at);
    if (row == std::string::npos) return {};
    std::istringstream line(report.substr(row + label.size(), report.find('\n', row) - row - label.size()));
    std::vector<std::string> words;
    for (std::string word; line >> word;) {
        if (word.size() > 1 && word.back() == '*') word.pop_back();
        words.push_back(word);
    }
    return words;
}

std::string Cell(const std::string &report, const std::string &heading, const std::string &label) {
    const std::vector<std::string> words = Words(report, heading, label);
    return words.empty() ? std::string() : words.front();
}

// A model file's text with the first `from` made `to` (a failure when the
// file has no `from`).
void ReplaceOnce(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class PlannerAnswer : public ::testing::Test {
  protected:
    vtest::RunResult Plan(const std::vector<std::string> &words, const std::vector<std::string> &env = {}) {
        std::vector<std::string> argv{vtest::BuiltProgram("tezo_planner")};
        argv.insert(argv.end(), words.begin(), words.end());
        std::vector<std::string> all_env{"HOME=" + home_.path()};
        all_env.insert(all_env.end(), env.begin(), env.end());
        return vtest::Run(argv, {}, all_env, dir_.path());
    }
    std::string File(const std::string &name) const { return dir_.file(name); }
    void Write(const std::string &name, const std::string &text) { vtest::WriteFile(dir_.file(name), text); }
    std::string Read(const std::string &name) const { return vtest::ReadFile(dir_.file(name)); }

    vtest::TempDir dir_, home_;
};

// The four-processor node of the first reproducer, whose processor the
// interactive and batch work fill: the planner's figures against exact MVA
// with a four-server processor on the demands the report shows.
TEST_F(PlannerAnswer, FourProcessorNodeNearSaturationIsRight) {
    Write("r1.base", BaseFile(4, OnlineAndBatch(20, 6)));
    const auto run = Plan({"r1.base", "-MS", "r1.pred"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string report = Read("r1.pred");
    const double cpu = std::stod(Cell(report, "CPU Utilization (%)", "T o t a l"));
    const double batch = std::stod(Cell(report, "System Throughputs", "2  BATCH"));
    const double online = std::stod(Cell(report, "Response Time (sec)", "1  ONLINE"));
    // "n1_sd0  36.20%  15.43  0.56  23.44 ...": the service time is the fourth figure.
    const std::vector<std::string> disk = Words(report, "Disk Statistics", "n1_sd0");
    ASSERT_GE(disk.size(), 4u) << report;
    const double disk_ms = std::stod(disk[3]);
    ASSERT_GT(disk_ms, 0.0);

    exact::Network net;
    net.delay = {false, false, false, false};
    net.servers = {4, 1, 1, 1};
    net.population = {20, 6};
    net.think = {5000.0, 0.0};
    net.demand = {{400.0, 2 * disk_ms, disk_ms, disk_ms}, {1200.0, 4 * disk_ms, 4 * disk_ms, 2 * disk_ms}};
    const exact::Result e = exact::Solve(net);
    EXPECT_GT(e.utilisation[0], 0.99);
    EXPECT_NEAR(cpu, 100.0 * e.utilisation[0], 2.0);
    EXPECT_NEAR(batch, 1000.0 * e.throughput[1], 0.05 * 1000.0 * e.throughput[1]);
    EXPECT_NEAR(online, e.response[0] / 1000.0, 0.15 * e.response[0] / 1000.0);
}

// A node of three processors with one batch stream beside 34 interactive
// users (the model file as a user wrote it): the batch stream finds the
// processors busier than independent users would keep them. The planner's
// figures against exact MVA with a three-server processor on the demands
// the report shows.
TEST_F(PlannerAnswer, ThreeProcessorNodeWithOneBatchStreamIsRight) {
    std::filesystem::copy_file(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/c3-one-batch.base",
                               File("c3.base"));
    const auto run = Plan({"c3.base", "-MS", "c3.pred"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string report = Read("c3.pred");
    double disk_ms[3];
    for (int d = 0; d < 3; ++d) {
        const std::vector<std::string> disk = Words(report, "Disk Statistics", "n1_sd" + std::to_string(d));
        ASSERT_GE(disk.size(), 4u) << report;
        disk_ms[d] = std::stod(disk[3]);
        ASSERT_GT(disk_ms[d], 0.0);
    }
    exact::Network net;
    net.delay = {false, false, false, false};
    net.servers = {3, 1, 1, 1};
    net.population = {34, 1};
    net.think = {5000.0, 0.0};
    net.demand = {{400.0, 2 * disk_ms[0], disk_ms[1], disk_ms[2]},
                  {1200.0, 4 * disk_ms[0], 4 * disk_ms[1], 2 * disk_ms[2]}};
    const exact::Result e = exact::Solve(net);
    // Near the knee, where the batch stream's share is read wrongly the
    // most easily.
    EXPECT_GT(e.utilisation[0], 0.90);
    EXPECT_LT(e.utilisation[0], 0.99);
    EXPECT_NEAR(std::stod(Cell(report, "CPU Utilization (%)", "T o t a l")), 100.0 * e.utilisation[0], 2.0);
    const char *names[] = {"1  ONLINE", "2  BATCH"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        const double x = std::stod(Cell(report, "System Throughputs", names[k]));
        const double r = std::stod(Cell(report, "Response Time (sec)", names[k]));
        EXPECT_NEAR(x, 1000.0 * e.throughput[k], 0.05 * 1000.0 * e.throughput[k]);
        EXPECT_NEAR(r, e.response[k] / 1000.0, 0.15 * e.response[k] / 1000.0);
    }
}

// The question a planner asks of a small node: how many users before the
// processors pass their threshold? The same node on two processors, its
// interactive class grown from 10 users by one user a step beside the one
// batch stream: the run stops at the population where exact MVA passes
// 95 %, not a few users early.
TEST_F(PlannerAnswer, TwoProcessorThresholdIsWhereExactPutsIt) {
    std::string base = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/c3-one-batch.base");
    const auto swap = [&base](const std::string &from, const std::string &to) { ReplaceOnce(base, from, to); };
    swap("NCPU=3:", "NCPU=2:");
    swap("CLASS:NAME=ONLINE:TYPE=Interactive:ATTRIBUTE=Closed:LOAD_LIMIT=0.000000:GROWTH=0.000000",
         "CLASS:NAME=ONLINE:TYPE=Interactive:ATTRIBUTE=Closed:LOAD_LIMIT=0.000000:GROWTH=10.000000");
    swap("USERS=34.000000:MPL=34.000000:THINK=5000.000000:ARRIVAL_RATE=1.000000:GROWTH=0.000000",
         "USERS=10.000000:MPL=10.000000:THINK=5000.000000:ARRIVAL_RATE=1.000000:GROWTH=10.000000");
    Write("c2.base", base);
    const auto one = Plan({"c2.base", "-MS", "c2.pred"});
    ASSERT_EQ(one.status, 0) << one.out << one.err;
    const std::string report = Read("c2.pred");
    double disk_ms[3];
    for (int d = 0; d < 3; ++d) {
        const std::vector<std::string> disk = Words(report, "Disk Statistics", "n1_sd" + std::to_string(d));
        ASSERT_GE(disk.size(), 4u) << report;
        disk_ms[d] = std::stod(disk[3]);
    }
    exact::Network net;
    net.delay = {false, false, false, false};
    net.servers = {2, 1, 1, 1};
    net.think = {5000.0, 0.0};
    net.demand = {{400.0, 2 * disk_ms[0], disk_ms[1], disk_ms[2]},
                  {1200.0, 4 * disk_ms[0], 4 * disk_ms[1], 2 * disk_ms[2]}};
    int exact_users = 0;
    for (int users = 10; users <= 60 && exact_users == 0; ++users) {
        net.population = {users, 1};
        if (exact::Solve(net).utilisation[0] > 0.95) exact_users = users;
    }
    ASSERT_GT(exact_users, 10);

    const auto run = Plan({"c2.base", "-s", "-satfile", "sat", "-maxstep", "60"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("The processor of node n1 is over its utilisation threshold"), std::string::npos)
        << run.out << run.err;
    double last_step = -1.0;
    for (const DtrRow &row : ReadDtr(File("sat.csv")))
        if (row.at("Class/Subclass") == "Total")
            last_step = std::max(last_step, std::stod(row.count("Step") ? row.at("Step") : row.at("Percent Growth")));
    // Step k holds 10 + k users.
    EXPECT_NEAR(10.0 + last_step, exact_users, 1.0) << "exact passes 95 % at " << exact_users << " users";
}

// A growth run of the same node from a light load: the processor's
// utilisation rises with every step and the run stops at the first step
// that passes the processor's threshold, saying so.
TEST_F(PlannerAnswer, GrowthRunRisesToTheThresholdAndStops) {
    Write("g.base", BaseFile(4, OnlineAndBatch(6, 2)));
    const auto run = Plan({"g.base", "-s", "-satfile", "sat", "-step", "25", "-maxstep", "40"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("The processor of node n1 is over its utilisation threshold"), std::string::npos)
        << run.out << run.err;
    std::vector<std::pair<double, double>> steps;   // growth, utilisation
    for (const DtrRow &row : ReadDtr(File("sat.csv")))
        if (row.at("Class/Subclass") == "Total")
            steps.emplace_back(std::stod(row.at("Percent Growth")), std::stod(row.at("Util")));
    std::sort(steps.begin(), steps.end());
    ASSERT_GE(steps.size(), 4u);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GE(steps[i].second, steps[i - 1].second) << "at " << steps[i].first << " %";
        EXPECT_LE(steps[i].second, 100.0);
    }
    EXPECT_GT(steps.back().second, 95.0);
    EXPECT_LE(steps[steps.size() - 2].second, 95.0);
}

// Nodes of 32 and 64 processors are queues like any other. Closed work
// grown step by step fills them until their processor passes its
// threshold, which the run says; an open workload grown with no threshold
// short of 100 % fills them to the step where it no longer fits, which the
// run says and ends at. Nothing is ever more than 100 % busy.
TEST_F(PlannerAnswer, ManyProcessorNodesSaturateInAGrowthRun) {
    for (int ncpu : {32, 64}) {
        SCOPED_TRACE(ncpu);
        const std::string name = "m" + std::to_string(ncpu);
        // Users with 1 s of processor and a 4 s think, a quarter of the
        // node's capacity, growing by a tenth of that a step.
        Write(name + "c.base", BaseFile(ncpu, {{"USERS", "Interactive", "Closed", 1.25 * ncpu, 4000, 1, 1000}}, 10.0));
        const auto closed = Plan({name + "c.base", "-s", "-satfile", name + "c", "-maxstep", "60"});
        ASSERT_EQ(closed.status, 0) << closed.out << closed.err;
        EXPECT_NE((closed.out + closed.err).find("The processor of node n1 is over its utilisation threshold"),
                  std::string::npos)
            << closed.out << closed.err;
        double last_util = 0;
        for (const DtrRow &row : ReadDtr(File(name + "c.csv"))) {
            if (row.at("Class/Subclass") != "Total") continue;
            EXPECT_GE(std::stod(row.at("Util")), last_util);
            EXPECT_LE(std::stod(row.at("Util")), 100.0);
            last_util = std::stod(row.at("Util"));
        }
        EXPECT_GT(last_util, 95.0);

        // 1 s of processor per transaction at 40 % of the node's capacity,
        // growing by 10 % of that a step.
        Write(name + ".base", BaseFile(ncpu, {{"WEB", "Transaction", "Open", 0, 0, 0.4 * ncpu, 1000}}, 10.0));
        const auto run = Plan({name + ".base", "-s", "-satfile", name, "-maxstep", "40"}, {"CP_SATURATE_CPU=100"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string said = run.out + run.err;
        EXPECT_NE(said.find("Class WEB of node n1 offers more work than the processor of n1 can do"),
                  std::string::npos)
            << said;
        const std::vector<DtrRow> rows = ReadDtr(File(name + ".csv"));
        ASSERT_FALSE(rows.empty());
        last_util = 0;
        for (const DtrRow &row : rows) {
            EXPECT_LE(std::stod(row.at("Util")), 100.0 + 1e-6);
            if (row.at("Class/Subclass") != "WEB") continue;
            EXPECT_GE(std::stod(row.at("Util")), last_util);
            last_util = std::stod(row.at("Util"));
        }
        // The last step is the saturated one: full, its response SAT, its
        // throughput what the node can do.
        const DtrRow &last = rows.back();
        EXPECT_EQ(last.at("Resp"), "SAT");
        EXPECT_NEAR(std::stod(last.at("Util")), 100.0, 1e-6);
        EXPECT_NEAR(std::stod(last.at("Throughput")), ncpu, 1e-6);
    }
}

// An open workload past what the processors can do has no steady state:
// the planner names it, shows SAT, never 0, and serves what the node can.
TEST_F(PlannerAnswer, OpenWorkloadPastCapacityIsSaturatedNotZero) {
    for (const auto &[ncpu, arrival] : {std::pair{8, 9.0}, std::pair{1, 1.2}}) {
        SCOPED_TRACE(ncpu);
        Write("o.base", BaseFile(ncpu, {{"WEB", "Transaction", "Open", 0, 0, arrival, 1000, {1, 0, 0}}}));
        const auto run = Plan({"o.base", "-MS", "o.pred"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find("Class WEB of node n1 offers more work than the processor of n1"),
                  std::string::npos)
            << run.out << run.err;
        const std::string report = Read("o.pred");
        EXPECT_EQ(Cell(report, "Response Time (sec)", "1  WEB"), "SAT");
        EXPECT_DOUBLE_EQ(std::stod(Cell(report, "System Throughputs", "1  WEB")), ncpu);
        EXPECT_DOUBLE_EQ(std::stod(Cell(report, "CPU Utilization (%)", "T o t a l")), 100.0);
        const std::string detail = Read("n1.pred");
        EXPECT_NE(detail.find("SAT"), std::string::npos) << detail;
        EXPECT_EQ(report.find("nan"), std::string::npos);
        EXPECT_EQ(report.find("inf"), std::string::npos);
    }
}

// The lines of a run's output that give a warning.
std::vector<std::string> Warnings(const std::string &said) {
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.find("WARNING") != std::string::npos) lines.push_back(line);
    return lines;
}

// An open class past the processor's capacity beside closed work, on one,
// two and four processors: the processor's queue grows without bound, so
// every class that visits it has no steady state. Each is named and shows
// SAT, never a response of 0 or below its demand, as do the totals that
// include them; the processor is full, and the closed classes are served
// nothing there.
// Open work held back at a disk brings the processor only what the disk
// lets through: an open class that meets it at the processor alone keeps
// its steady state, where the work offered would have filled it.
TEST_F(PlannerAnswer, OpenWorkHeldAtADiskLeavesTheProcessorToOthers) {
    std::string base =
        vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/open_past_capacity.base");
    auto replace = [&](const std::string &from, const std::string &to) { ReplaceOnce(base, from, to); };
    // ONLINE becomes LIGHT: open, half the processor, no I/O. OPENW becomes
    // HEAVY: 0.6 of the processor and far more I/O than its disk can do.
    replace("CLASS:NAME=ONLINE:TYPE=Interactive:ATTRIBUTE=Closed", "CLASS:NAME=LIGHT:TYPE=Interactive:ATTRIBUTE=Open");
    replace("CLASS:NAME=OPENW:", "CLASS:NAME=HEAVY:");
    replace("WORKLOAD:CPU=n1:CLASS=ONLINE:\\\nUSERS=10.000000:MPL=10.000000:THINK=5000.000000:ARRIVAL_RATE=1.000000:"
            "GROWTH=0.000000:\\\nCPU_TIME=400.000000:TOTIO=4.000000",
            "WORKLOAD:CPU=n1:CLASS=LIGHT:\\\nUSERS=1.000000:MPL=1.000000:THINK=0.000000:ARRIVAL_RATE=1.000000:"
            "GROWTH=0.000000:\\\nCPU_TIME=500.000000:TOTIO=0.000000");
    replace("WORKLOAD:CPU=n1:CLASS=OPENW:\\\nUSERS=1.000000:MPL=1.000000:THINK=0.000000:ARRIVAL_RATE=1.100000:"
            "GROWTH=0.000000:\\\nCPU_TIME=1000.000000:TOTIO=0.000000",
            "WORKLOAD:CPU=n1:CLASS=HEAVY:\\\nUSERS=1.000000:MPL=1.000000:THINK=0.000000:ARRIVAL_RATE=1.000000:"
            "GROWTH=0.000000:\\\nCPU_TIME=600.000000:TOTIO=400.000000");
    for (const char *disk : {"n1_sd0", "n1_sd1", "n1_sd2"})
        replace(std::string("WORKLOAD:CPU=n1:CLASS=ONLINE:DISK=") + disk + ":",
                std::string("WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=") + disk + ":");
    replace("WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=n1_sd0:\\\nIOVZT=2.000000",
            "WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=n1_sd0:\\\nIOVZT=400.000000");
    replace("WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=n1_sd1:\\\nIOVZT=1.000000",
            "WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=n1_sd1:\\\nIOVZT=0.000000");
    replace("WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=n1_sd2:\\\nIOVZT=1.000000",
            "WORKLOAD:CPU=n1:CLASS=HEAVY:DISK=n1_sd2:\\\nIOVZT=0.000000");
    Write("h.base", base);
    const auto run = Plan({"h.base", "-MS", "h.pred"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string said = run.out + run.err;
    EXPECT_NE(said.find("Class HEAVY of node n1 offers more work than"), std::string::npos) << said;
    EXPECT_EQ(said.find("Class LIGHT"), std::string::npos) << said;
    const std::string report = Read("h.pred");
    EXPECT_EQ(Cell(report, "Response Time (sec)", "1  LIGHT").find("SAT"), std::string::npos) << report;
    EXPECT_EQ(Cell(report, "Response Time (sec)", "3  HEAVY"), "SAT") << report;
    const double light = std::stod(Cell(report, "System Throughputs", "1  LIGHT"));
    const double heavy = std::stod(Cell(report, "System Throughputs", "3  HEAVY"));
    EXPECT_DOUBLE_EQ(light, 1.0);
    EXPECT_GT(heavy, 0.0);
    EXPECT_LT(heavy, 1.0);
    // The processor carries LIGHT whole and what HEAVY is served (BATCH,
    // closed, waits at the full disk), and LIGHT's response is its time
    // there: 0.5 s over the room the open work leaves.
    const double open_load = 0.5 + 0.6 * heavy;
    EXPECT_NEAR(std::stod(Cell(report, "CPU Utilization (%)", "T o t a l")), 100.0 * open_load, 0.1);
    EXPECT_NEAR(std::stod(Cell(report, "Response Time (sec)", "1  LIGHT")), 0.5 / (1.0 - open_load), 0.005);
}

TEST_F(PlannerAnswer, OpenWorkPastCapacitySaturatesEveryClassAtThatCentre) {
    const std::string fixture =
        vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/open_past_capacity.base");
    for (int ncpu : {1, 2, 4}) {
        SCOPED_TRACE(ncpu);
        std::string base = fixture;
        auto replace = [&](const std::string &from, const std::string &to) { ReplaceOnce(base, from, to); };
        replace("NCPU=1:", "NCPU=" + std::to_string(ncpu) + ":");
        replace("ARRIVAL_RATE=1.100000", "ARRIVAL_RATE=" + std::to_string(1.1 * ncpu));
        Write("c.base", base);
        const auto run = Plan({"c.base", "-MS", "c.pred"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string said = run.out + run.err;
        EXPECT_NE(said.find("Class OPENW of node n1 offers more work than the processor of n1"), std::string::npos)
            << said;
        for (const char *cls : {"ONLINE", "BATCH"})
            EXPECT_NE(said.find(std::string("Class ") + cls + " of node n1 waits at the processor of n1"),
                      std::string::npos)
                << said;
        const std::string report = Read("c.pred");
        for (const char *row : {"1  ONLINE", "2  BATCH", "3  OPENW", "O v e r a l l"})
            EXPECT_EQ(Cell(report, "Response Time (sec)", row), "SAT") << row << "\n" << report;
        EXPECT_DOUBLE_EQ(std::stod(Cell(report, "CPU Utilization (%)", "T o t a l")), 100.0);
        EXPECT_DOUBLE_EQ(std::stod(Cell(report, "System Throughputs", "3  OPENW")), ncpu);
        for (const char *row : {"1  ONLINE", "2  BATCH"})
            EXPECT_DOUBLE_EQ(std::stod(Cell(report, "System Throughputs", row)), 0.0) << row;
        for (const std::string &text : {report, Read("n1.pred")}) {
            EXPECT_EQ(text.find("nan"), std::string::npos);
            EXPECT_EQ(text.find("inf"), std::string::npos);
        }

        // The growth run's base step says the same, and its DTR rows keep
        // each class's demand in the service columns and SAT in the rest.
        const auto growth = Plan({"c.base", "-s", "-satfile", "sat", "-maxstep", "2"});
        ASSERT_EQ(growth.status, 0) << growth.out << growth.err;
        for (const std::string &warning : Warnings(said))
            EXPECT_NE((growth.out + growth.err).find(warning), std::string::npos) << warning;
        std::map<std::string, DtrRow> step0;
        for (const DtrRow &row : ReadDtr(File("sat.csv")))
            if (std::stod(row.at("Percent Growth")) == 0.0) step0[row.at("Class/Subclass")] = row;
        ASSERT_EQ(step0.size(), 4u);
        for (const auto &[name, row] : step0) EXPECT_EQ(row.at("Resp"), "SAT") << name;
        EXPECT_EQ(step0["ONLINE"].at("cpuServ"), "0.400000");
        EXPECT_EQ(step0["BATCH"].at("cpuServ"), "1.200000");
        EXPECT_EQ(step0["OPENW"].at("cpuServ"), "1.000000");
        EXPECT_DOUBLE_EQ(std::stod(step0["Total"].at("Util")), 100.0);
    }
}

// A base model built from a measurement, its first disk then loaded past
// its capacity by the measured (open) class: the read-back solve and the
// growth run's base step give the same figures and the same warnings.
TEST_F(PlannerAnswer, GrowthBaseStepAndReadBackSolveAgreeOnASaturatedDisk) {
    std::filesystem::copy_file(vtest::SampleMerg(), File("saturn.merg"));
    ASSERT_EQ(Plan({"saturn.merg", "-LOG", "s.log"}).status, 0) << Read("s.log");
    // The visits of the class to saturn_sd1, ten times over.
    Write("hot.base", WithDiskVisits(Read("_cluster.base"), "saturn_sd1", 10));
    const auto once = Plan({"hot.base", "-MS", "once.pred"});
    ASSERT_EQ(once.status, 0) << once.out << once.err;
    const auto growth = Plan({"hot.base", "-s", "-satfile", "sat", "-maxstep", "2"});
    ASSERT_EQ(growth.status, 0) << growth.out << growth.err;

    const std::vector<std::string> said = Warnings(once.out + once.err);
    ASSERT_FALSE(said.empty());
    EXPECT_NE((once.out + once.err).find("offers more work than saturn_sd1"), std::string::npos) << once.out;
    // The growth run solves the base twice (its reports, then its step 0):
    // each time with the warnings of the read-back solve.
    const std::vector<std::string> grown = Warnings(growth.out + growth.err);
    for (const std::string &warning : said)
        EXPECT_EQ(std::count(grown.begin(), grown.end(), warning), 2) << warning << "\n" << growth.out;

    // The same figures: the sections both reports hold, word for word.
    auto section = [](const std::string &report, const std::string &title) {
        const auto at = report.find(title);
        if (at == std::string::npos) return std::string();
        const auto end = report.find("Page", at);
        return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const std::string read_back = Read("once.pred"), step0 = Read("sat.rpt_00000");
    for (const char *title : {"Top Utilizations", "Response Time (sec)", "System Throughputs", "Disk Statistics"}) {
        EXPECT_FALSE(section(read_back, title).empty()) << title;
        EXPECT_EQ(section(read_back, title), section(step0, title)) << title;
    }
    EXPECT_EQ(Cell(read_back, "Response Time (sec)", "1  CLASS1"), "SAT");
    for (const DtrRow &row : ReadDtr(File("sat.csv"))) {
        if (std::stod(row.at("Percent Growth")) != 0.0 || row.at("Class/Subclass") != "CLASS1") continue;
        EXPECT_EQ(row.at("Resp"), "SAT");
    }
}

// The sample's MERG file with its second disk (saturn_sd1) as given: its
// transfers, its processes' transfers to it and its busy share scaled.
std::string SampleWithDisk(double count_factor, double busy, double bytes) {
    std::istringstream in(vtest::ReadFile(vtest::SampleMerg()));
    std::string out;
    int disks = 0;
    auto figure = [](double v) { return std::to_string(v); };
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f = Split(line, '~');
        // A disk record: 321 transfers, 322 paging, 323 reads, 325 busy
        // share, 326 mean bytes.
        if (!f.empty() && f[0] == "7" && ++disks == 2 && f.size() > 7) {
            for (int i : {1, 2, 3}) f[i] = figure(std::stod(f[i]) * count_factor);
            f[5] = figure(busy);
            f[6] = figure(bytes);
        }
        // A process's transfers to a disk (the last field, its number): 471
        // transfers, 472 paging, 473 reads, 475 and 476 mean bytes.
        if (f.size() == 10 && f[0] == "23" && f[9] == "2") {
            for (int i : {3, 4, 5}) f[i] = figure(std::stod(f[i]) * count_factor);
            f[7] = f[8] = figure(bytes);
        }
        std::string joined;
        for (std::size_t i = 0; i < f.size(); ++i) joined += (i ? "~" : "") + f[i];
        if (!line.empty() && line.back() == '~') joined += "~";
        out += joined + "\n";
    }
    EXPECT_EQ(disks, 3);
    return out;
}

// A disk the reference database has no model for (every disk our collector
// measures) is served at what was measured, whatever its transfers: the base
// model reproduces its utilisation, from the busy disk of ordinary transfers
// to a slow one of large transfers; twice its I/O makes it twice as busy.
TEST_F(PlannerAnswer, UnknownDiskIsServedAtWhatWasMeasured) {
    struct Case {
        const char *name;
        double count_factor, busy, bytes;
    };
    const Case cases[] = {
        {"64 KiB transfers, 19.5 % busy at 39 a second", 1.0, 0.1954, 65536},
        {"256 KiB transfers, 40 % busy at 3 a second", 0.0787, 0.40, 262144},
        {"1 MiB transfers, 45 % busy at one a second", 0.0262, 0.45, 1048576},
        // More than the bus's type could carry (500 MB/s): the disk's busy
        // time holds its whole path, and its bus adds nothing to it.
        {"64 KiB transfers, 50 % busy at 7,600 a second", 195.0, 0.50, 65536},
    };
    auto disk_util = [&](const std::string &report) {
        const std::vector<std::string> w = Words(report, "Disk Statistics", "saturn_sd1");
        EXPECT_GE(w.size(), 1u) << report;
        return w.empty() ? 0.0 : std::stod(w[0]);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write("saturn.merg", SampleWithDisk(c.count_factor, c.busy, c.bytes));
        ASSERT_EQ(Plan({"saturn.merg", "-LOG", "s.log"}).status, 0) << Read("s.log");
        // The validation report: measured and modelled side by side, no
        // device named as off its measurement.
        const std::string vald = Read("_cluster.vald");
        const std::vector<std::string> row = Words(vald, "Disk Statistics", "saturn_sd1");
        ASSERT_GE(row.size(), 3u) << vald;
        EXPECT_NEAR(std::stod(row[0]), 100.0 * c.busy, 0.01);
        EXPECT_NEAR(std::stod(row[2]), 100.0 * c.busy, 2.0);
        EXPECT_EQ(vald.find("DEVICE UTILIZATION"), std::string::npos) << vald;

        // The base model read back, then with twice the class's I/O there.
        ASSERT_EQ(Plan({"_cluster.base", "-MS", "once.pred"}).status, 0);
        const double once = disk_util(Read("once.pred"));
        EXPECT_NEAR(once, 100.0 * c.busy, 2.0);
        Write("twice.base", WithDiskVisits(Read("_cluster.base"), "saturn_sd1", 2));
        ASSERT_EQ(Plan({"twice.base", "-MS", "twice.pred"}).status, 0);
        if (2 * once < 95.0) {
            EXPECT_NEAR(disk_util(Read("twice.pred")) / once, 2.0, 0.2);
        }
    }
}

// The size of a class's transfers moves the service time of a disk of a
// known model, never that of a disk the database has no model for.
TEST_F(PlannerAnswer, TransferSizeMovesOnlyModelledDisks) {
    const std::string base = BaseFile(1, {{"WEB", "Transaction", "Open", 0, 0, 2.0, 100, {10, 0, 0}}});
    auto with = [&](const std::string &type, const std::string &size) {
        std::string text = base;
        if (type != "UNKNOWN")
            for (std::size_t at; (at = text.find("TYPE=UNKNOWN:SEEK")) != std::string::npos;)
                text.replace(at, 12, "TYPE=" + type);
        for (std::size_t at; (at = text.find("IOSIZE=16")) != std::string::npos;)
            text.replace(at, 9, "IOSIZE=" + size);
        return text;
    };
    for (const char *type : {"UNKNOWN", "ST39102LW"}) {
        SCOPED_TRACE(type);
        double util[2] = {};
        int i = 0;
        for (const char *size : {"8", "124"}) {
            Write("t.base", with(type, size));
            ASSERT_EQ(Plan({"t.base", "-MS", "t.pred"}).status, 0);
            const std::vector<std::string> w = Words(Read("t.pred"), "Disk Statistics", "n1_sd0");
            ASSERT_GE(w.size(), 1u);
            util[i++] = std::stod(w[0]);
        }
        ASSERT_GT(util[0], 0.0);
        if (std::string(type) == "UNKNOWN") {
            EXPECT_DOUBLE_EQ(util[1], util[0]);
        } else {
            EXPECT_GT(util[1], 1.2 * util[0]);
        }
    }
}

// A model file written before unknown disks were served at their measured
// time describes them by their type's default mechanics (no
// MEASURED_SERVICE key): read now, they give the service times they always
// gave, and a file written again keeps that description. A file that says
// its seek holds the measured time is served at it.
TEST_F(PlannerAnswer, OlderModelFilesKeepTheirUnknownDisksServiceTimes) {
    std::string older = BaseFile(1, {{"WEB", "Transaction", "Open", 1, 0, 2.0, 100, {10, 0, 0}}});
    for (std::size_t at; (at = older.find(":MEASURED_SERVICE=1")) != std::string::npos;) older.erase(at, 19);
    auto service = [&](const std::string &file) {
        const auto run = Plan({file, "-MS", "t.pred"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        const std::vector<std::string> w = Words(Read("t.pred"), "Disk Statistics", "n1_sd0");
        return w.size() > 3 ? std::stod(w[3]) : -1.0;
    };
    // The default mechanics of an unknown type: seek, the latency of 3600
    // revolutions a minute and 16 blocks at 1.22 KB per ms.
    Write("older.base", older);
    EXPECT_NEAR(service("older.base"), 8.4 + 8.33 + 16 * 0.512 / 1.22, 0.01);
    Write("again.scr", "read base older.base\nwrite base again.base\n");
    ASSERT_EQ(Plan({"-SCR", "again.scr", "-LOG", "again.log"}).status, 0) << Read("again.log");
    EXPECT_EQ(Read("again.base").find("MEASURED_SERVICE"), std::string::npos);
    EXPECT_NEAR(service("again.base"), 8.4 + 8.33 + 16 * 0.512 / 1.22, 0.01);

    Write("newer.base", BaseFile(1, {{"WEB", "Transaction", "Open", 1, 0, 2.0, 100, {10, 0, 0}}}));
    EXPECT_NEAR(service("newer.base"), 8.4, 0.01);
    Write("again2.scr", "read base newer.base\nwrite base again2.base\n");
    ASSERT_EQ(Plan({"-SCR", "again2.scr", "-LOG", "again2.log"}).status, 0) << Read("again2.log");
    EXPECT_NE(Read("again2.base").find("SEEK=8.400000:HDA_CACHE=0.000000:MEASURED_SERVICE=1"), std::string::npos);
    EXPECT_NEAR(service("again2.base"), 8.4, 0.01);
}

// A closed class is solved by its population; its ARRIVAL_RATE (left 0 by
// a person writing the class) changes none of its figures.
TEST_F(PlannerAnswer, ClosedClassesDoNotDependOnTheirArrivalRate) {
    auto strip = [](const std::string &report) {
        std::string kept;
        std::istringstream in(report);
        for (std::string line; std::getline(in, line);)
            if (line.find("Page") == std::string::npos && line.find("FILE:") == std::string::npos &&
                line.find("Vantrel V") == std::string::npos)
                kept += line + "\n";
        return kept;
    };
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        Write("c.base", BaseFile(4, OnlineAndBatch(20, 6, i)));
        const auto run = Plan({"c.base", "-MS", "c.pred"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        reports[i] = strip(Read("c.pred")) + strip(Read("n1.pred"));
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_GT(std::stod(Cell(reports[0], "CPU Utilization (%)", "T o t a l")), 95.0);
}

// The sample's disks hang on a bus and an adapter the MERG file does not
// describe: neither is made busier than the disks it serves, and twice the
// I/O makes the disks twice as busy.
TEST_F(PlannerAnswer, DevicesNobodyMeasuredNeverLimitTheNode) {
    std::filesystem::copy_file(vtest::SampleMerg(), File("saturn.merg"));
    ASSERT_EQ(Plan({"saturn.merg", "-LOG", "s.log"}).status, 0) << Read("s.log");
    const std::string base = Read("_cluster.base");
    EXPECT_NE(base.find("NET:NAME=saturn_SCSI-0:TYPE=SCSI:SPEED=2560.000000"), std::string::npos) << base;
    EXPECT_NE(base.find("ADAPTER:NAME=saturn$scsi0:TYPE=UNKNOWN"), std::string::npos) << base;

    auto utilisations = [&](const std::string &report) {
        std::map<std::string, double> u;
        const auto at = report.find("Top Utilizations");
        std::istringstream in(report.substr(at));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("saturn", 0) != 0) continue;
            std::istringstream words(line);
            std::string name, type;
            double util = 0;
            words >> name >> type >> util;
            u[name] = util;
            if (line.find("Interconnect") != std::string::npos) break;
        }
        return u;
    };
    ASSERT_EQ(Plan({"_cluster.base", "-MS", "once.pred"}).status, 0);
    const auto once = utilisations(Read("once.pred"));
    double busiest = 0;
    for (const char *disk : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) busiest = std::max(busiest, once.at(disk));
    ASSERT_GT(busiest, 0.0);
    EXPECT_LE(once.at("saturn_SCSI-0"), 2 * busiest);
    EXPECT_LE(once.at("saturn$scsi0"), 2 * busiest);

    // Twice the I/O of every class: every disk twice as busy, within 10 %.
    Write("twice.base", WithDiskVisits(base, "", 2));
    ASSERT_EQ(Plan({"twice.base", "-MS", "twice.pred"}).status, 0);
    const auto twice = utilisations(Read("twice.pred"));
    for (const char *disk : {"saturn_sd0", "saturn_sd1", "saturn_sd2"})
        EXPECT_NEAR(twice.at(disk) / once.at(disk), 2.0, 0.2) << disk;
}

}  // namespace
