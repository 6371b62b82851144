// The everyday what-ifs in batch, on the sample's MERG file as a user runs
// them: a node measured without a known processor model given one and then
// a faster one, and more processors.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "whatif_fixture.h"

namespace {

namespace fs = std::filesystem;

class WhatIfAnswers : public stest::WhatIfSample {
  protected:
    // The node's CPU utilisation (the "T o t a l" row) of a base model solved.
    double CpuOf(const std::string &base) {
        const std::string report = base + ".pred";
        const vtest::RunResult run = Plan({base, "-MS", report});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        const std::string text = vtest::ReadFile(dir_.file(report));
        const auto heading = text.find("CPU Utilization (%)");
        const auto total = text.find("T o t a l", heading == std::string::npos ? 0 : heading);
        if (heading == std::string::npos || total == std::string::npos) {
            ADD_FAILURE() << text;
            return -1.0;
        }
        std::istringstream line(text.substr(total + 9));
        double value = -1.0;
        line >> value;
        return value;
    }
};

// Ratings scale a node's processor demand only between two models the
// database rates: the first model given to a node measured as UNKNOWN says
// what it was and keeps its load, the next one runs that load faster.
TEST_F(WhatIfAnswers, AModelDeclaredFirstThenAFasterOneHalvesTheLoad) {
    const double measured = CpuOf("_cluster.base");
    ASSERT_GT(measured, 10.0);

    const vtest::RunResult declared = Script("declare.scr",
                                             "read base _cluster.base\n"
                                             "modify node saturn cpumodel Test-Single\n"
                                             "write base single.base\n");
    ASSERT_EQ(declared.status, 0) << declared.out << declared.err;
    const std::string said = declared.out + declared.err;
    EXPECT_NE(said.find("Node saturn was measured without a known CPU model: it is taken to be model Test-Single, "
                        "and its CPU demands are kept. A further change of model scales them"),
              std::string::npos)
        << said;
    EXPECT_NE(vtest::ReadFile(dir_.file("single.base")).find("TYPE=Test-Single"), std::string::npos);
    EXPECT_NEAR(CpuOf("single.base"), measured, 0.01);

    // Twice the rating: half the processor's time, and no declaration.
    const vtest::RunResult faster = Script("faster.scr",
                                           "read base single.base\n"
                                           "modify node saturn cpumodel Test-Double\n"
                                           "write base double.base\n");
    ASSERT_EQ(faster.status, 0) << faster.out << faster.err;
    EXPECT_EQ((faster.out + faster.err).find("CPU model"), std::string::npos) << faster.out << faster.err;
    EXPECT_NEAR(CpuOf("double.base"), measured / 2.0, 0.05);

    // And back: the load the node was measured with.
    ASSERT_EQ(Script("back.scr",
                     "read base double.base\n"
                     "modify node saturn cpumodel Test-Single\n"
                     "write base back.base\n")
                  .status,
              0);
    EXPECT_NEAR(CpuOf("back.base"), measured, 0.01);
}

// Twice the processors of a node whose one class is all processor work
// (open, so its throughput stays) halves their utilisation.
TEST_F(WhatIfAnswers, TwiceTheProcessorsHalveTheirUtilisation) {
    const double four = CpuOf("_cluster.base");
    ASSERT_NE(vtest::ReadFile(dir_.file("_cluster.base")).find("NCPU=4:"), std::string::npos);
    ASSERT_EQ(Script("eight.scr",
                     "read base _cluster.base\n"
                     "modify node saturn ncpu 8\n"
                     "write base eight.base\n")
                  .status,
              0);
    EXPECT_NEAR(CpuOf("eight.base"), four / 2.0, 2.0);
}

// The sample split into classes, as its process data make them: open. A
// growth run says that the class asked to grow cannot grow by users and
// grows it by its arrival rate (its throughput doubles in one step of
// 100 %); a class of a type that cannot grow is named and stays as it was.
// Grown by a step size instead, every open class is said to grow by rate.
TEST_F(WhatIfAnswers, OpenClassesGrowByTheirArrivalRateAndSaySo) {
    fs::copy_file(dir_.file("_cluster.base"), dir_.file("one_class.base"));
    vtest::WriteFile(dir_.file("grow.memory"),
                     "WQH_MEMORY_VERSION  1\n"
                     "WQH_WORKLOAD_DEFINITIONS\n"
                     "0\n"
                     "class_name                  1 \"web\"\n"
                     "class_type                  1 \"Single-Threaded Server\"\n"
                     "class_ptype                 1 \"Open\"\n"
                     "class_user                  1 \"webservd\"\n"
                     "class_growth                1 \"100\"\n"
                     "class_name                  2 \"db\"\n"
                     "class_type                  2 \"Single-Threaded Server\"\n"
                     "class_ptype                 2 \"Mscp\"\n"
                     "class_user                  2 \"oracle\"\n"
                     "class_growth                2 \"50\"\n"
                     "class_name                  3 \"rest\"\n"
                     "class_type                  3 \"Single-Threaded Server\"\n"
                     "class_ptype                 3 \"Open\"\n"
                     "class_catch_all             3 \"1\"\n");
    const vtest::RunResult built = Plan({"-R", "grow.memory", "saturn.merg", "-LOG", "classes.log"});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const vtest::RunResult run =
        Plan({"-R", "grow.memory", "-s", "-maxstep", "2", "-satfile", "grow", "_cluster.base"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string said = run.out + run.err;
    EXPECT_NE(said.find("Open classes cannot grow by users; they grow by their arrival rate: web\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Classes of these types cannot grow, and their load stays as it is: db (Mscp)\n"),
              std::string::npos)
        << said;

    // Class, step, throughput of the DTR rows.
    std::map<std::string, std::vector<double>> throughput;
    std::istringstream rows(vtest::ReadFile(dir_.file("grow.csv")));
    for (std::string line; std::getline(rows, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
        if (fields.size() > 6 && (fields[2] == "web" || fields[2] == "db" || fields[2] == "rest"))
            throughput[fields[2]].push_back(std::stod(fields[6]));
    }
    for (const char *cls : {"web", "db", "rest"}) ASSERT_EQ(throughput[cls].size(), 2u) << cls;
    ASSERT_GT(throughput["web"][0], 0.0);
    EXPECT_NEAR(throughput["web"][1], 2.0 * throughput["web"][0], 1e-3 * throughput["web"][0]);
    EXPECT_NEAR(throughput["db"][1], throughput["db"][0], 1e-6 * throughput["db"][0]);
    EXPECT_NEAR(throughput["rest"][1], throughput["rest"][0], 1e-6 * throughput["rest"][0]);

    // Without growth rates every class grows by the step: the open ones by
    // rate (the sample without class definitions has one class).
    const vtest::RunResult steps =
        Plan({"-s", "-maxstep", "2", "-step", "50", "-satfile", "steps", "one_class.base"});
    ASSERT_EQ(steps.status, 0) << steps.out << steps.err;
    EXPECT_NE((steps.out + steps.err).find("they grow by their arrival rate: CLASS1\n"), std::string::npos)
        << steps.out << steps.err;
}

}  // namespace
