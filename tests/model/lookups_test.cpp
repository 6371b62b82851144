// Device model lookups and the Alpha application database.
#include <filesystem>
#include <string>

#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_root.h"
#include "model_fixture.h"
#include "test_support.h"

namespace {

using mtest::ModelTest;

// Checks how names, variants and version codes are resolved to rows of the CPU, disk and Alpha
// application tables, and how nodes, servers and disks in the current list answer questions about
// themselves. The lookups keep their tables in process-wide state, so the fixture drops the loaded
// databases and the cached root after a test, before the base fixture takes the model down. The
// tests call the lookups directly and judge them by the return value, by the globals they fill and
// by the messages the fixture collects.
class LookupTest : public ModelTest {
  protected:
    // The test body's own objects are destroyed before this runs, so a later load no longer
    // depends on the environment or the folder that the test had set up.
    void TearDown() override {
        CsResetCpuDb();
        CsResetDiskDb();
        CsResetAlphaDba();
        LibResetRootCache();   // a test's own root must not outlive it
        ModelTest::TearDown();
    }
};

TEST_F(LookupTest, CpuModelsByNameVariantAndCode) {
    // Keeps a default from the caller's environment out of the test, since with one set an unknown
    // model would not give 0.
    vtest::ScopedEnv no_default("WQH_DEFAULT_CPU", nullptr);
    // The name is passed in a writable array because LibFindCPU may change it in place. Here the
    // lookup fails and the text still comes back in upper case.
    char alpha[] = "alpha";
    EXPECT_EQ(LibFindCPU(alpha, 3), 0);   // alpha, VALPHA, VALPHA_T: none is a model
    EXPECT_STREQ(alpha, "ALPHA");
    char es45[] = "AlphaServer-ES45";
    EXPECT_EQ(LibFindCPU(es45, 3), 3);
    EXPECT_STREQ(es45, "AlphaServer-ES45");   // found as it stands: unchanged
    char vax[] = "vax7000-610";
    EXPECT_EQ(LibFindCPU(vax, 1), 2);          // upper-cased
    char micro[] = "MicroVAX3100-96";
    EXPECT_EQ(LibFindCPU(micro, 1), 4);
    EXPECT_EQ(LibFindCpuInDatabase(nullptr, 0, 1), -1);
    EXPECT_EQ(LibFindCpuInDatabase("VAX6000-510", 0, 0), 1);   // code 0 is taken as 1

    EXPECT_EQ(LibGetCpuModel("V5.5", "AlphaServer-DS20E", -1, "", 3), 2);
    EXPECT_EQ(LibGetCpuModel("V6.2", "", -1, "VAX6000-510", 1), 1);       // the hardware text on VMS
    // The name lacks its leading V, and the lookup finds the model all the same.
    EXPECT_EQ(LibGetCpuModel("V4.0", "AX6000-510", -1, "", 1), 1);        // found as "VAX6000-510"
    EXPECT_EQ(LibGetCpuModel("V4.0", "", -1, "AX7000-610", 1), 2);        // the alternative, then "V%s"
    // With both names empty, the code alone picks the model; the calls that go by name pass -1
    // instead.
    EXPECT_EQ(LibGetCpuModel("", "", 4096 + 2, "", 4), 2);
    EXPECT_EQ(LibGetCpuModel("", "", 1024 + 3, "", 4), 3);
    EXPECT_EQ(LibGetCpuModel("", "", 4, "", 3), 4);                        // the last column of the row
    // Cleared here so that the last check covers just the three misses below: without a default, a
    // miss gives 0 and says nothing.
    mtest::Messages().clear();
    EXPECT_EQ(LibGetCpuModel("", "", 1000, "", 4), 0);                     // no column, no default
    EXPECT_EQ(LibGetCpuModel("", "", 99, "", 3), 0);
    EXPECT_EQ(LibGetCpuModel("", "Unheard-Of", -1, "", 3), 0);
    EXPECT_TRUE(mtest::Messages().empty());
}

TEST_F(LookupTest, DefaultCpuModel) {
    {
        vtest::ScopedEnv set_default("WQH_DEFAULT_CPU", "DEC3000-500");
        // The name is unknown, so the default's row, 1, is answered, and the message tells the
        // user that a substitute was taken.
        EXPECT_EQ(LibGetCpuModel("", "Unheard-Of", -1, "", 3), 1);
        ASSERT_FALSE(mtest::Messages().empty());
        EXPECT_EQ(mtest::Messages().back().key, "UNDEFINED");
        EXPECT_NE(mtest::Messages().back().text.find("CPU type set to DEC3000-500"), std::string::npos);
    }
    vtest::ScopedEnv bad_default("WQH_DEFAULT_CPU", "No-Such-CPU");
    // A default that is itself unknown cannot stand in: the result is 0 and the bad setting is
    // reported.
    EXPECT_EQ(LibGetCpuModel("", "Unheard-Of", -1, "", 3), 0);
    EXPECT_TRUE(mtest::Reported("SET_UNKNOWN"));
}

TEST_F(LookupTest, DisksInterconnectAndTheOsBehindADisk) {
    EXPECT_EQ(LibFindDiskInDatabase(nullptr, 0), -1);
    EXPECT_EQ(LibFindDiskInDatabase("rz28", 0), 1);
    EXPECT_EQ(LibFindDiskInDatabase("no-such-disk", 0), 0);

    CsNode *a = Node("alpha", 3);
    EXPECT_EQ(LibGetInterConnect(cur_list->nodes), 4);
    CsNode *b = Node("beta", 1);
    a->adapter_counts[CS_BUS_CI] = 1;
    b->adapter_counts[CS_BUS_NI] = 2;
    // The kind of bus decides, not the count: one CI adapter on alpha outweighs two NI adapters on
    // beta. With the CI count back at 0, the NI adapters give 2.
    EXPECT_EQ(LibGetInterConnect(cur_list->nodes), 3);
    a->adapter_counts[CS_BUS_CI] = 0;
    EXPECT_EQ(LibGetInterConnect(cur_list->nodes), 2);

    CsNodeDisk *entry = DiskOn(b, "dk0");
    EXPECT_EQ(LibGetOSIDFromDisk(entry), 1);
    // This server has no owning node, so the disk behind it has no OS to report and gives -1. Once
    // alpha owns the server, the same disk answers with alpha's OS code, 3.
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc0", 0, 0, nullptr);
    LibAddDisk(nullptr, "hsc0", "dk1", 0);
    EXPECT_EQ(LibGetOSIDFromDisk(CsFind(cur_list->disks, "dk1")), -1);
    CsFind(cur_list->servers, "hsc0")->owner = a;
    EXPECT_EQ(LibGetOSIDFromDisk(CsFind(cur_list->disks, "dk1")), 3);
}

TEST_F(LookupTest, ExpandingADiskOnTheCurrentNode) {
    // The class is defined before the node is expanded, as the check further down expects the new
    // disk under the node's first class entry.
    ClassDef("Online");
    CsNode *a = LibExpandNewNode("alpha", 0);
    ASSERT_NE(a, nullptr);
    // LibExpandNewDisk takes just a disk name, so the node it works on must be set here first.
    node_ptr = a;
    ASSERT_EQ(LibExpandNewDisk("dka0"), 1);
    CsDisk *disk = CsFind(cur_list->disks, "dka0");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->Disk()->disk_type, 64);   // a VMS node's
    EXPECT_EQ(max_clu_disk, 1);
    CsNodeDisk *entry = CsFind(a->disks, "dka0");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->owner, CsFind(a->servers, "alpha"));
    EXPECT_STREQ(CsFind(cur_list->servers, "alpha")->Server()->server_model, "VAX");
    EXPECT_NE(CsFind(a->classes->disks, "dka0"), nullptr);
    // A repeated expansion succeeds without counting the disk a second time.
    EXPECT_EQ(LibExpandNewDisk("dka0"), 1);
    EXPECT_EQ(max_clu_disk, 1);
}

TEST_F(LookupTest, ShippedAlphaDatabaseLoads) {
    ASSERT_EQ(CsReadAlphaDba(), 1);
    EXPECT_EQ(no_alphas, 6);
    EXPECT_STREQ(alpha_appl_type[1], "DATABASE");
    EXPECT_STREQ(alpha_prod_name[1], "Rdb");
    EXPECT_STREQ(alpha_dest_cpu[4], "DEC 7000-610");
    EXPECT_DOUBLE_EQ(alpha_p_time[1], 0.55);
    EXPECT_DOUBLE_EQ(alpha_nbr_io[5], 96400.0);
    EXPECT_EQ(LibEncodeApplicationName("COMPILER"), 3);
}

TEST_F(LookupTest, AlphaDatabaseFormat) {
    vtest::TempDir root;
    std::filesystem::create_directories(root.file("db"));
    vtest::WriteFile(root.file("db/vantrel_messages.msg"),
                     vtest::ReadFile(vtest::StageRoot() + "/db/vantrel_messages.msg"));
    vtest::ScopedEnv library("VANTREL_LIBRARY", root.path().c_str());
    LibResetRootCache();   // the root is read once a process: read it again
    const std::string path = root.file("db/vantrel_axp_appl.dba");

    EXPECT_EQ(CsReadAlphaDba(), 0);   // missing: quietly nothing
    EXPECT_TRUE(mtest::Messages().empty());
    EXPECT_EQ(no_alphas, 0);

    // A file without entries is a successful load of 0 rows, unlike a missing file, which returns
    // 0.
    vtest::WriteFile(path, "! comments only\n\n   ! and more\n");
    EXPECT_EQ(CsReadAlphaDba(), 1);
    EXPECT_EQ(no_alphas, 0);

    // The keyword may be in lower case and indented, quotes keep a blank inside a field, and words
    // after the last figure are ignored. Only row 2 of the announced 2 is given.
    vtest::WriteFile(path, "  alpha_count 2\n"
                           "\t2 OFFICE Mail NATIVE VAX-6000  \"AXP 3000\" 10.5 4.2 1200 trailing words\n");
    ASSERT_EQ(CsReadAlphaDba(), 1);
    EXPECT_EQ(no_alphas, 2);
    EXPECT_STREQ(alpha_dest_cpu[2], "AXP 3000");
    EXPECT_STREQ(alpha_source_cpu[2], "VAX-6000");
    EXPECT_DOUBLE_EQ(alpha_e_time[2], 10.5);
    EXPECT_DOUBLE_EQ(alpha_p_time[2], 4.2);
    EXPECT_DOUBLE_EQ(alpha_nbr_io[2], 1200.0);
    EXPECT_STREQ(alpha_appl_type[1], "");   // not given in the file
    EXPECT_DOUBLE_EQ(alpha_e_time[1], 0.0);

    // Row 3 lies beyond the announced 2, so the load fails, but the rows read before it are not
    // rolled back. Of the figures 1 2 3 the second is alpha_p_time, hence 2.0.
    vtest::WriteFile(path, "ALPHA_COUNT 2\n1 ONLY\n1 LATER X Y Z W 1 2 3\n3 TOO FAR\n");
    EXPECT_EQ(CsReadAlphaDba(), 0);
    EXPECT_TRUE(mtest::Reported("INVDEVNO"));
    EXPECT_STREQ(alpha_appl_type[1], "LATER");   // read before the bad line, the later line wins
    EXPECT_DOUBLE_EQ(alpha_p_time[1], 2.0);

    vtest::WriteFile(path, "COUNT 2\n");
    EXPECT_EQ(CsReadAlphaDba(), 0);
    EXPECT_TRUE(mtest::Reported("DEV_COUNT"));
    // Rows are numbered from 1, so a table for this count would need one slot more than an int can
    // count.
    vtest::WriteFile(path, "ALPHA_COUNT 2147483647\n");
    EXPECT_EQ(CsReadAlphaDba(), 0);
}

}  // namespace
