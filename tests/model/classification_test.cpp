// Assigning the sample's users to classes and classifying them.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "lib_settings.h"
#include "model_fixture.h"
#include "test_support.h"

namespace {

// Fixture for the classification tests. Each test works on global state such as global_list,
// cur_list, nclass and cdm_procs: it sets up class definitions, reads a merge file, then assigns
// and classifies. User numbers run from 1, so loops over the sample's 12 users go from 1 to 12.
class ClassifyTest : public mtest::MeasuredTest {
  protected:
    void SetUp() override {
        MeasuredTest::SetUp();
        // Set after the base set-up has run, so the tests see these values whatever the base class
        // does.
        coef[0] = coef[1] = 1.0;
    }

    static const std::string &SampleMerg() { return vtest::SampleMerg(); }

    // Adds a user-class definition to the measured list, making that list on the first call only.
    // An empty users text selects everyone, which turns the definition into a catch-all. The
    // definition is returned so a test can change its type or image selection before loading.
    CsClassDef *Define(const char *name, const char *users) {
        if (!global_list) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
        def->class_type = 7;
        def->model_type = 16;
        std::snprintf(def->users, CS_SELECTION_ROOM, "%s", users);
        // Recounted from the list rather than incremented, so nclass agrees with the definitions
        // even if it held something else before.
        nclass = LibCount(global_list->class_defs);
        return def;
    }

    // The class's CPU seconds: per-transaction CPU, unnormalised, times the
    // transactions.
    static double Seconds(CsNode *node, CsClass *cls) {
        // The figures are stored normalised to a reference machine, so the node's operating system
        // and CPU model are needed to turn them back into that node's own time. The division by
        // 1000 below converts milliseconds to seconds.
        const CsCpuNode cpu{node->os_type, node->cpu_model};
        CsCpuClass view{};
        return LibUnnormalizeCpu(&cpu, &view, cls->w.cpu_time) * cls->w.transactions / 1000.0;
    }
};

// Pins how a comma-separated pattern list is matched. An empty list matches any text and a lone
// star does too, but in "*xyz" the star must stand for at least one character: "wxyz" matches
// while "xyz" does not. A later pattern can match after an earlier one has failed, as "abc" does
// against "*xyz,abc".
TEST(AssignPatterns, Lists) {
    struct Case {
        const char *text;
        const char *list;
        // With 1, a text without an extension matches a pattern that has one: PAYROLL against
        // PAYROLL.EXE. With 0 the same pair fails.
        int extension;
        // With 1, case is ignored, so SMITH matches smith; with 0 it does not.
        int fold;
        int expected;
    };
    const Case cases[] = {
        {"abcd", "abc*,*xyz", 0, 0, 1}, {"wxyz", "abc*,*xyz", 0, 0, 1}, {"xyz", "abc*,*xyz", 0, 0, 0},
        {"abc", "*xyz,abc", 0, 0, 1},   {"PAYROLL", "PAYROLL.EXE", 1, 0, 1}, {"PAYROLL", "PAYROLL.EXE", 0, 0, 0},
        {"anything", "*", 0, 0, 1},     {"SMITH", "smith", 0, 1, 1},         {"SMITH", "smith", 0, 0, 0},
        {"x", "", 0, 0, 1},             {"middle", "*dd*", 0, 0, 1},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(assignPatternList(text, c.list, c.extension, c.fold), c.expected) << c.text << " / " << c.list;
    }
}

TEST(UserDefinedTransactions, WholeTransactionsInClosedForm) {
    // The limits are strict at an exact multiple: 10 / 2 is 5, yet 4 is expected, the same as for
    // 9.5 / 2 = 4.75.
    EXPECT_EQ(userDefinedTransactions(2.0, 0.0, 10.0, 0.0), 4.0);
    EXPECT_EQ(userDefinedTransactions(2.0, 0.0, 9.5, 0.0), 4.0);
    // The result does not drop below one transaction: 1 / 2 gives 1, and so does the next but one
    // case, where both per-transaction figures are 0 and nothing can be divided.
    EXPECT_EQ(userDefinedTransactions(2.0, 0.0, 1.0, 0.0), 1.0);
    EXPECT_EQ(userDefinedTransactions(0.0, 0.0, 10.0, 10.0), 1.0);
    // With two resources the smaller count wins: 10 / 2 allows 4, 10 / 3 allows 3, so the answer
    // is 3.
    EXPECT_EQ(userDefinedTransactions(2.0, 3.0, 10.0, 10.0), 3.0);
    // A tiny figure per transaction answers at once.
    EXPECT_GT(userDefinedTransactions(1e-12, 0.0, 1e6, 0.0), 1e17);
}

TEST_F(ClassifyTest, WithoutDefinitionsEveryUserGoesToTheAutomaticClass) {
    ASSERT_EQ(CsReadCdm(SampleMerg().c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    // No class has been defined, so assigning has to make CLASS1 itself and raise nclass to 1.
    // CsInitClass and CsClassify then work from the class numbers that this step stored in
    // cdm_procs.
    ASSERT_EQ(CsAssignClass(node), 1);
    ASSERT_EQ(nclass, 1);
    EXPECT_STREQ(global_list->class_defs->name, "CLASS1");
    CsInitClass(node);
    for (int u = 1; u <= 12; ++u) EXPECT_EQ(cdm_procs[static_cast<std::size_t>(u)].class_number, 1) << u;
    ASSERT_EQ(CsClassify(node, SampleMerg().c_str()), 1);
    ASSERT_NE(node->classes, nullptr);
    EXPECT_EQ(node->classes->w.user_count, 12.0);
    EXPECT_EQ(node->node_users, 12.0);
    // Classifying marks the node as changed.
    EXPECT_EQ(node->node_state, CS_NODE_CHANGED);
    // The definition's user total is a figure over the whole list, so it is checked only after
    // aggregating.
    CsAggregate(global_list);
    EXPECT_EQ(global_list->class_defs->user_total, 12.0);
}

// Splits the sample over three named selections and a catch-all, then compares each class's CPU
// seconds with fixed totals. Together they come to about 28335.1 seconds, all of it attributed to
// processes before the remainder is added.
TEST_F(ClassifyTest, ClassesTotalTheProcessPage) {
    Define("Oracle", "oracle");
    Define("Web", "webservd");
    Define("Batch", "batch");
    Define("Rest", "");
    ASSERT_EQ(CsReadCdm(SampleMerg().c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(CsAssignClass(node), 1);
    EXPECT_EQ(nclass, 4);   // "Rest" is the catch-all: no automatic class
    CsInitClass(node);
    ASSERT_EQ(CsClassify(node, SampleMerg().c_str()), 1);
    CsAggregate(global_list);
    const double oracle = Seconds(node, CsFind(node->classes, "Oracle"));
    const double web = Seconds(node, CsFind(node->classes, "Web"));
    const double batch = Seconds(node, CsFind(node->classes, "Batch"));
    const double rest = Seconds(node, CsFind(node->classes, "Rest"));
    EXPECT_NEAR(oracle, 17203.8, 0.1);
    EXPECT_NEAR(web, 6196.8, 0.1);
    EXPECT_NEAR(batch, 4829.7, 0.1);
    EXPECT_NEAR(rest, 104.8, 0.1);

    // The CPU no process accounts for goes to the last class.
    CsTransient(node);
    const double rest_after = Seconds(node, CsFind(node->classes, "Rest"));
    const double total = oracle + web + batch + rest_after;
    // The node's measured busy time in seconds, built from its utilisation and elapsed time
    // independently of the classes. After the remainder is handed out, the four classes must add
    // up to it within half a second.
    const double measured = node->cpu_util / 100.0 * 4 * node->elapsed_time / 1000.0;
    EXPECT_NEAR(total, measured, 0.5);
    // The remainder is added to what Rest already had, so its seconds may grow but not shrink.
    EXPECT_GE(rest_after, rest);
}

}  // namespace

namespace {

// The working directory for the duration of a test (class files are
// written there).
class ScopedCwd {
  public:
    // The old directory is captured in the initialiser list, which runs before the body switches
    // to the new one.
    explicit ScopedCwd(const std::string &dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

// Takes a class assignment through a full round trip: loading the merge file writes saturn.clas,
// then a cleared session loads that class file and must give each user the same class number as
// before.
TEST_F(ClassifyTest, LoadingWritesAndReadsTheClassFile) {
    vtest::TempDir work;
    std::filesystem::copy_file(SampleMerg(), work.file("saturn.merg"));
    // Declared after the temporary directory, so it is destroyed first and the process has left
    // the directory by the time the TempDir destructor runs.
    ScopedCwd cwd(work.path());
    // The setting is global, so its value is kept and put back after the load.
    const int auto_class = CpVautoClass;
    CpVautoClass = 1;
    std::string file = "saturn.merg";
    ASSERT_EQ(CsClassLoad(file, 0), 1);
    CpVautoClass = auto_class;
    const std::string text = vtest::ReadFile(work.file("saturn.clas"));
    EXPECT_EQ(text.rfind("merg_file  saturn.merg\n", 0), 0u) << text;
    std::vector<int> counts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("user_class", 0) == 0) {
            std::istringstream words(line);
            std::string word;
            // Starts at -2 to discount the keyword and the class name; what remains is the number
            // of users on the line.
            int n = -2;
            while (words >> word) ++n;
            counts.push_back(n);
        }
    // The 12 users are spread over two user_class statements, 11 on the first and 1 on the second.
    EXPECT_EQ(counts, (std::vector<int>{11, 1}));
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(CsNodeEntry(node_list, 1), "saturn");
    std::vector<int> first;
    // The copy is indexed from 0 while cdm_procs is indexed from 1, hence the u - 1 in the final
    // comparison. It has to be taken before the resets below.
    for (int u = 1; u <= 12; ++u) first.push_back(cdm_procs[static_cast<std::size_t>(u)].class_number);

    // Read back from the class file into a fresh session.
    CsModelReset();
    CsMeasuredReset();
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    // The class file refers to its class by name, and a name without a definition is rejected, so
    // CLASS1 has to exist before the file is loaded.
    auto *def = static_cast<CsClassDef *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, "CLASS1", 0, 0, nullptr));
    def->class_type = 7;
    nclass = 1;
    std::string clas = "saturn.clas";
    ASSERT_EQ(CsClassLoad(clas, 1), 1);
    // The load takes the file name by reference and leaves it empty.
    EXPECT_TRUE(clas.empty());
    for (int u = 1; u <= 12; ++u) EXPECT_EQ(cdm_procs[static_cast<std::size_t>(u)].class_number, first[static_cast<std::size_t>(u - 1)]) << u;
}

// Checks the class-file reader statement by statement: accepted forms first, then one error
// message per kind of bad line, then the quick check that only extracts the merge file's name.
TEST_F(ClassifyTest, ClassFileStatements) {
    vtest::TempDir work;
    Define("Batch", "batch");
    Define("Other", "");
    ASSERT_EQ(CsReadCdm(SampleMerg().c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    // CsReadCls is given only a file name, so the node and the class definitions it works on are
    // set through these globals first.
    node_ptr = node;
    measclass = global_list->class_defs;
    const int batch = CsFind(global_list->class_defs, "Batch")->number;
    // Single users and a bracketed range may be mixed, and a line starting with a semicolon is
    // ignored. The 99 after the dollar sign does not count as a user: the sample has only 12, and
    // 13 is refused further down.
    vtest::WriteFile(work.file("a.clas"), "merg_file  saturn.merg\n; a comment\nuser_class Batch 3 7 [10-12] $ 99\n");
    ASSERT_EQ(CsReadCls(work.file("a.clas").c_str()), 1);
    for (int u = 1; u <= 12; ++u) {
        const bool listed = u == 3 || u == 7 || u >= 10;
        // Compares both ways, so a user wrongly put in Batch fails as surely as one left out.
        EXPECT_EQ(cdm_procs[static_cast<std::size_t>(u)].class_number == batch, listed) << u;
    }
    struct Bad {
        const char *text;
        const char *key;
    };
    // User numbers 0 and 13 lie just outside the valid range 1 to 12, so both ends are covered.
    for (const Bad &bad : {Bad{"user_class Batch 0\n", "USER_OUT_RANGE"}, Bad{"user_class Batch 13\n", "USER_OUT_RANGE"},
                           Bad{"user_class Nobody 1\n", "UNKNOWN_CLASS"}, Bad{"class_type Batch 1\n", "ILGL_CLS_VAR"},
                           Bad{"user_class Batch [4-]\n", "INVLD_RANGE"}}) {
        // Messages pile up across calls; without clearing them, a key reported by an earlier case
        // could satisfy a later one.
        mtest::Messages().clear();
        vtest::WriteFile(work.file("b.clas"), bad.text);
        EXPECT_EQ(CsReadCls(work.file("b.clas").c_str()), 0) << bad.text;
        EXPECT_TRUE(mtest::Reported(bad.key)) << bad.text;
    }
    std::string merg;
    vtest::WriteFile(work.file("c.clas"), "merg_file  x.merg\nuser_class Batch 1\nuser_class Other 2\n");
    EXPECT_EQ(CsReadCLASValid(work.file("c.clas").c_str(), merg), 1);
    EXPECT_EQ(merg, "x.merg");
    // A file that does not exist gives 3, which callers can tell from the 1 of a usable file.
    EXPECT_EQ(CsReadCLASValid(work.file("none.clas").c_str(), merg), 3);
    // Writable arrays, because the check strips the surrounding blanks in place. A code without a
    // comma, such as [12], is refused.
    char uic1[] = " [1,2] ", uic2[] = "[12]";
    EXPECT_EQ(LibValidUIC(uic1), 1);
    EXPECT_STREQ(uic1, "[1,2]");
    EXPECT_EQ(LibValidUIC(uic2), 0);
}

}  // namespace

namespace {

// User 40 does not exist, although users 1 and 2 before it do. The whole load must fail and leave
// no node behind, with the host count and current node still 0.
TEST_F(ClassifyTest, ABadClassFileLeavesTheScenarioAsItWas) {
    vtest::TempDir work;
    std::filesystem::copy_file(SampleMerg(), work.file("saturn.merg"));
    ScopedCwd cwd(work.path());
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    auto *def = static_cast<CsClassDef *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, "CLASS1", 0, 0, nullptr));
    def->class_type = 7;
    nclass = 1;
    vtest::WriteFile(work.file("saturn.clas"), "merg_file  saturn.merg\nuser_class CLASS1 1 2 40\n");
    std::string clas = "saturn.clas";
    EXPECT_EQ(CsClassLoad(clas, 1), 0);
    EXPECT_TRUE(mtest::Reported("USER_OUT_RANGE"));
    EXPECT_EQ(global_list->nodes, nullptr);
    EXPECT_EQ(nhosts, 0);
    EXPECT_EQ(cur_node, 0);
}

}  // namespace

namespace {

// An OpenVMS node "vax1" with one user running one image, further
// declarations, an optional disk and further records.
std::string VmsMerg(const std::string &declarations, const std::string &disk, const std::string &records) {
    std::string text = "10~5~4~vax1\n";
    text += "21~1~106~108~111~112~113~119\n21~3~174~204~175~176\n";
    text += "21~7~321~322~323~325~326~327~332~345\n";
    text += "21~8~401~402~404~406~410~411~413~414~427\n21~20~651~650\n21~22~670~671~672\n";
    text += declarations;
    // The field after the leading 1~1~ is 1 exactly when a disk line follows, so the two have to
    // be kept in step.
    text += "1~1~" + std::string(disk.empty() ? "0" : "1") + "~1~1~1~3600\n3~1~vax1~65536~32768\n";
    if (!disk.empty()) text += "7~600~200~100~0.4~4096~4096~0~" + disk + "\n";
    text += "8~1~1~4~1~3600000~10~1000~5000~SMITH\n20~1~PAYROLL.EXE\n22~0~1~1\n";
    return text + records;
}

// An OpenVMS node with image data: the image pass adds each image's load
// to the subclass its image belongs to.
TEST_F(ClassifyTest, ImageRecordsFillSubclasses) {
    vtest::TempDir work;
    vtest::WriteFile(work.file("vax1.merg"), VmsMerg("21~29~701~702~710~711~712~713~714~715\n", "",
                                                     "29~1~1~3600000~5~100~200~2500~10~0~0~0~0\n"));
    ScopedCwd cwd(work.path());
    Define("Online", "");
    auto *sdef = static_cast<CsSubclassDef *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "pay", 0, 0, nullptr));
    // Image patterns are stored from index 1, so one pattern needs an array of two slots. The star
    // takes every image.
    sdef->images = static_cast<char **>(LibValloc(sizeof(char *) * 2));
    sdef->images[1] = static_cast<char *>(LibValloc(CS_SELECTION_ROOM));
    std::snprintf(sdef->images[1], CS_SELECTION_ROOM, "*");
    sdef->image_count = 1;
    nworkload = 1;
    std::string file = "vax1.merg";
    ASSERT_EQ(CsClassLoad(file, 0), 1);
    CsNode *node = CsFind(global_list->nodes, "vax1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(username[1], "SMITH");
    EXPECT_EQ(cdm_procs[1].images[1].subclass, sdef->number);
    CsClass *online = CsFind(node->classes, "Online");
    ASSERT_NE(online, nullptr);
    CsSubclass *pay = CsFind(online->subclasses, "pay");
    ASSERT_NE(pay, nullptr);
    EXPECT_DOUBLE_EQ(pay->w.user_count, 1.0);
    EXPECT_DOUBLE_EQ(pay->w.transactions, 5.0);
    // The image record carries totals for its 5 transactions; the subclass holds figures per
    // transaction, so 200 becomes 40 here and the 10 page faults become 2.
    EXPECT_DOUBLE_EQ(pay->response_time, 200.0 / 5.0);
    EXPECT_DOUBLE_EQ(pay->w.page_faults, 10.0 / 5.0);
    EXPECT_EQ(nworkload, 1);   // the only subclass takes every image: no automatic one
}

}  // namespace

namespace {

// Covers two input checks. A CPU count depends on what the database allows for the model, and a
// disk server type depends on whether the name belongs to a node or to a separate server.
TEST_F(ClassifyTest, CpuCountsAndDiskServerTypes) {
    // Writable arrays, as the check takes its text by non-const pointer. Blanks around a number
    // are accepted.
    char two[] = " 2 ", many[] = "64", text[] = "two";
    EXPECT_EQ(LibValidMaxCpu(two, "Sun-Fire-V440", 11), 1);   // at most 4
    EXPECT_EQ(LibValidMaxCpu(many, "Sun-Fire-V440", 11), 0);
    EXPECT_TRUE(mtest::Reported("INVLD_NUM_CPU"));
    EXPECT_EQ(LibValidMaxCpu(text, "Sun-Fire-V440", 11), 0);
    EXPECT_TRUE(mtest::Reported("INT_EXPECT"));
    // A model the database does not rate (UNKNOWN, as measured): any count
    // of some model of the database.
    const int largest = LibCpuDbLargestCount(11);
    EXPECT_EQ(largest, 48);
    struct Count {
        std::string text;
        int accepted;
    };
    for (const Count &c : {Count{"1", 1}, Count{"8", 1}, Count{std::to_string(largest), 1}, Count{"0", 0},
                           Count{std::to_string(largest + 1), 0}}) {
        mtest::Messages().clear();
        std::string count = c.text;
        EXPECT_EQ(LibValidMaxCpu(count.data(), "UNKNOWN", 11), c.accepted) << c.text;
        // The message must appear exactly when the count is refused: 0 and 49 report it, while 1,
        // 8 and 48 stay silent.
        EXPECT_EQ(mtest::Reported("INVLD_NUM_CPU"), !c.accepted) << c.text;
    }

    ASSERT_EQ(CsReadDB(), 1);
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    auto *node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, "alpha", 0, 1, nullptr));
    auto *server = static_cast<CsServer *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc0", 0, 0, nullptr));
    std::string own = "alpha";
    EXPECT_EQ(LibValidDiskServerType(own, "VAX"), 1);
    EXPECT_EQ(LibValidDiskServerType(own, "HSC50"), 0);
    std::string name = "hsc0";
    // The controller table is used from index 1. Taking the model name from the loaded table keeps
    // the test independent of which models it lists.
    const std::string controller = dec_hsc_info && no_dec_hsc >= 1 ? dec_hsc_info[1].model : "";
    ASSERT_FALSE(controller.empty());
    EXPECT_EQ(LibValidDiskServerType(name, controller.c_str()), 1);
    // A successful check also stores the type on the server record.
    EXPECT_EQ(std::string(server->Server()->server_model), controller);
    EXPECT_EQ(node->server_count, 1);
    EXPECT_EQ(LibValidDiskServerType(name, "HS-NO-SUCH"), 0);
    LibResetDeviceTables();
}

}  // namespace

namespace {

// An OpenVMS file server with two PC clients, PC1 and PC2, and an optional
// shadow-set disk.
std::string ServerMerg(const std::string &disk = {}) {
    // In the PC1 line, field 803 holds 1 and each later field one more, so a wrongly picked field
    // shows up in the result. The last field of the 32 line, 2, agrees with the two client lines.
    return VmsMerg("21~32~831~832~833~834\n"
                   "21~31~801~802~803~804~805~806~807~808~809~810~811~812~813~814~815~816~817~818~819\n"
                   "21~33~841~842~843~844~845\n",
                   disk,
                   "32~0~0~0~2\n31~0~PC1~1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~16~17\n"
                   "31~1~PC2~1~1~1~1~1~1~1~1~1~1~1~1~1~1~1~1~1\n33~0~0~0~0~4096\n");
}

// Loads a file server's data and checks what is built for its PC clients: a network, a node per
// classified client, and a call from the client's class to the server's class. PC1 has a matching
// client class and PC2 has none.
TEST_F(ClassifyTest, PcClientsBecomeNodesCallingTheirFileServer) {
    vtest::TempDir work;
    vtest::WriteFile(work.file("vax1.merg"), ServerMerg());
    ScopedCwd cwd(work.path());
    Define("Online", "");
    CsClassDef *server = Define("Files", "");
    server->class_type = 18;
    std::snprintf(server->images, CS_SELECTION_ROOM, "PCSRV*");
    CsClassDef *pc = Define("PC1", "PC1");
    pc->class_type = 17;
    std::string file = "vax1.merg";
    ASSERT_EQ(CsClassLoad(file, 0), 1);
    ASSERT_EQ(pwrk_client_count, 2);
    EXPECT_EQ(pwrk_pc_clients[0].class_number, pc->number);
    EXPECT_EQ(pwrk_pc_clients[1].class_number, 0);   // no Pc_Client class takes PC2

    // The client net, with the server's adapter on it.
    CsNet *net = CsFind(global_list->nets, "NI-0");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->Net()->net_type, LIB_NET_ETHERNET);
    CsNode *vax = CsFind(global_list->nodes, "vax1");
    ASSERT_NE(vax, nullptr);
    EXPECT_NE(CsFind(vax->adapters, "vax1$PCA"), nullptr);
    // The client node, made as a PC on that net.
    CsNode *client = CsFind(global_list->nodes, "PC1");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->os_type, 15);
    EXPECT_STREQ(client->os_name, "INTNT");
    EXPECT_STREQ(client->os_version, "v4.0");
    EXPECT_EQ(client->group, 1);
    EXPECT_EQ(client->ncpu, 1);
    // The client was not measured itself, so it takes the server's measuring interval.
    EXPECT_EQ(client->elapsed_time, vax->elapsed_time);
    EXPECT_NE(CsFind(client->adapters, "PC1$PCA"), nullptr);
    EXPECT_EQ(client->node_users, 1.0);
    // Its Pc_Client class calls the file server's class.
    CsClass *cls = CsFind(client->classes, "PC1");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->w.user_count, 1.0);
    EXPECT_EQ(cls->w.mpl, 1.0);
    // With field 803 holding 1, fields 806 to 808 hold 4, 5 and 6, giving 15 transactions.
    EXPECT_EQ(cls->w.transactions, 4.0 + 5.0 + 6.0);   // fields 806 to 808; 809 is not read
    ASSERT_NE(cls->client_counters, nullptr);
    EXPECT_EQ(static_cast<long long *>(cls->client_counters)[0], 1);
    // The called class is named by node and class, joined with a dollar sign.
    CsNodeSserver *calls = CsFind(cls->sservers, "vax1$Files");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->Call()->sync_visits, 1.0);
    EXPECT_EQ(calls->Call()->tx_size, 8.0);
    EXPECT_EQ(calls->Call()->tx_packets, 1.0);
    EXPECT_NE(CsFind(global_list->sservers, "vax1$Files"), nullptr);
    // Making client nodes must not leave one of them as the current node.
    EXPECT_EQ(cur_node, vax->number);
}

TEST_F(ClassifyTest, ShadowSetsAreNamedWithinTheirDomain) {
    for (auto [domain, expected] : {std::pair{"Global", "DSA10:"}, std::pair{"PROD", "PROD$DSA10:"}}) {
        CsModelReset();
        CsMeasuredReset();
        // Set after the resets and before reading, because the disk's name is built while the file
        // is read. The leading $1$ of the file's name is dropped; a domain other than Global is
        // put in front instead.
        current_domain = domain;
        vtest::TempDir work;
        vtest::WriteFile(work.file("vax1.merg"), ServerMerg("$1$DSA10:"));
        ASSERT_EQ(CsReadCdm(work.file("vax1.merg").c_str(), 0), 1) << domain;
        CsNode *vax = CsFind(global_list->nodes, "vax1");
        ASSERT_NE(vax, nullptr);
        EXPECT_NE(CsFind(vax->disks, expected), nullptr) << domain;
    }
}

}  // namespace
