// The graph workload model: series with their no-data marks, image names,
// the top-ten rules and the CPU rescaling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "di_workload.h"
#include "lib_memory.h"

namespace {

class WorkloadTest : public ::testing::Test {
  protected:
    void SetUp() override { intervals_count = 4; }
    void TearDown() override {
        FreeOldStructures();
        cpu_util_array = aggregate_of_proccpu = nullptr;
        intervals_count = 0;
    }

    static std::vector<std::string> Names(const TopTenEntry *list) {
        std::vector<std::string> names;
        for (; list; list = list->next) names.push_back(list->name);
        return names;
    }
    static TopTenEntry *Entry(const char *name, float total) {
        auto *e = static_cast<TopTenEntry *>(LibValloc(sizeof(TopTenEntry)));
        e->name = name;
        e->total = total;
        return e;
    }
};

}  // namespace

TEST_F(WorkloadTest, SlotsAddAndKeepTheirNoDataMark) {
    DiAssignToUser(" alice ", 1, 2.5f);
    DiAssignToUser("alice", 1, 1.5f);
    DiAssignToUser("alice", 2, 0.0f);
    DiAssignToUser("alice", 99, 7.0f);   // outside the period: ignored
    WorkloadSeries *w = nullptr;
    ASSERT_EQ(findUserInTree(&UsersRoot, "alice", &w, 0, 0), LIB_TREE_OK);
    EXPECT_EQ(w->series[0][0], DI_NO_DATA);
    EXPECT_EQ(w->series[0][1], 4.0f);
    EXPECT_EQ(w->series[0][2], 0.0f);

    for (const char *command : {"/usr/bin/ksh -c x", "-ksh", "\tksh"}) DiAssignToImageUNIX(command, 0, 1.0f);
    DiAssignToImageUNIX("", 0, 1.0f);
    DiAssignToImageVMS("DKA0:[SYS0.SYSCOMMON.][SYSEXE]LOGIN.EXE;1", 0, 1.0f);
    for (const char *image : {"ksh", "<unknown>", "LOGIN"}) {
        ASSERT_EQ(PerfFindImageInTree(&ImageRoot, image, &w, 0, 0), LIB_TREE_OK) << image;
        EXPECT_EQ(w->count, 8);
    }
    ASSERT_EQ(PerfFindImageInTree(&ImageRoot, "ksh", &w, 0, 0), LIB_TREE_OK);
    EXPECT_EQ(w->series[0][0], 3.0f);
    EXPECT_EQ(w->series[1][0], 0.0f);   // the further series start at zero
}

TEST_F(WorkloadTest, TopTenKeepsTheLargestLargestFirst) {
    static const char *names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    const float totals[] = {5, 12, 1, 9, 3, 11, 7, 2, 10, 4, 8, 6};
    TopTenEntry *list = nullptr;
    for (int i = 0; i < 12; ++i) insertintotoptenlist(&list, Entry(names[i], totals[i]));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "f", "i", "d", "k", "g", "l", "a", "j", "e"}));
    // An equal total goes before the one already listed; the old tenth drops.
    insertintotoptenlist(&list, Entry("x", 9));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "f", "i", "x", "d", "k", "g", "l", "a", "j"}));
    insertintotoptenlist(&list, Entry("small", 0.5f));   // refused
    EXPECT_EQ(Names(list).size(), 10u);
    top10users = list;   // freed with the model

    // Nine entries take a tenth smaller than all at the end.
    TopTenEntry *nine = nullptr;
    for (int i = 0; i < 9; ++i) insertintotoptenlist(&nine, Entry(names[i], 100.0f - static_cast<float>(i)));
    insertintotoptenlist(&nine, Entry("last", 1));
    EXPECT_EQ(Names(nine).back(), "last");
    EXPECT_EQ(Names(nine).size(), 10u);
    top10disks = nine;
}

TEST_F(WorkloadTest, TotalsAndCpuRescaling) {
    float util[] = {50, -1, 80, 40, 0};
    float sum[] = {25, 10, 0, 20, 0};
    cpu_util_array = util;
    aggregate_of_proccpu = sum;
    DiAssignToUser("busy", 0, 20);   // 20 of 25 at 50 %: 40
    DiAssignToUser("busy", 2, 5);    // no process sum: adds nothing
    DiAssignToUser("busy", 3, 10);   // 10 of 20 at 40 %: 20
    DiAssignToUser("idle", 2, 3);
    BtreeTraverse(&UsersRoot, DiTotalAndGetTopTenUsers, nullptr);
    ASSERT_EQ(Names(top10users), (std::vector<std::string>{"busy"}));   // a zero total is not listed
    EXPECT_FLOAT_EQ(top10users->total, 60);

    DiAssignToFileSystem("/", 0, 1);
    DiAssignToFileSystem("/empty", 9, 1);
    BtreeTraverse(&FileSystemsRoot, DiTotalAndGetTopTenFileSystems, nullptr);
    EXPECT_EQ(Names(top10fs), (std::vector<std::string>{"/", "/empty"}));   // an all-empty series totals 0 and is listed

    float series[] = {20, 4, 5, 10, 0};
    CalculatePercentCpu(series);
    EXPECT_FLOAT_EQ(series[0], 40);
    EXPECT_FLOAT_EQ(series[1], 4);   // no measured utilisation
    EXPECT_FLOAT_EQ(series[2], 5);   // no process sum
    EXPECT_FLOAT_EQ(series[3], 20);

    DiAssignToId("db", 3, 1, 0);
    DiAssignToId("db", 1, 0, 0);
    BtreeTraverse(&IdRoot, DiGetTopTenIdsCpu, nullptr);
    BtreeTraverse(&IdRoot, DiGetTopTenIdsDkb, nullptr);
    ASSERT_NE(top10idscpu, nullptr);
    EXPECT_FLOAT_EQ(top10idscpu->total, 4);
    EXPECT_EQ(top10idsdkb, nullptr);
}
