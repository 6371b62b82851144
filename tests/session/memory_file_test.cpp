// The session memory file: written in the shared format, read back into the
// same definitions, and read by the summary builder.
#include <sstream>
#include <string>
#include <vector>

#include "lib_codes.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// Define fills the session's global_list with the classes that CsStore writes, and Lines reads the
// stored file back for comparison.
class PlanMemoryFile : public stest::SessionTest {
  protected:
    // Adds a class at the end of the work on global_list and returns the list's own record, so a
    // test may go on changing it before CsStore but must not use it after Reset. The type, model
    // and limit are fixed values that the round trip looks for again.
    CsClassDef *Define(const char *name, const char *users) {
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
        LibCreateClass(def);
        def->class_type = LibEncodeType("Interactive");
        def->model_type = LibEncodeType("Open");
        def->load_limit = 2.5;
        // Bounded by CS_SELECTION_ROOM, so a longer selection would be cut instead of running past
        // the field.
        std::snprintf(def->users, CS_SELECTION_ROOM, "%s", users);
        return def;
    }
    // The line ends are dropped, and a newline at the end of the file adds no empty entry.
    static std::vector<std::string> Lines(const std::string &path) {
        std::vector<std::string> lines;
        std::istringstream in(vtest::ReadFile(path));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Each name has 9 characters, so 25 names and 24 commas make 25 * 9 + 24 = 249, too long for one
// line of the memory file.
std::string TwentyFiveUsers() {
    std::string users;
    for (int i = 0; i < 25; ++i) users += (i ? "," : "") + std::string("user") + std::to_string(10000 + i);
    return users;
}

TEST_F(PlanMemoryFile, WithoutDefinitionsOnlyTheHead) {
    vtest::TempDir dir;
    const std::string path = dir.file("a.memory");
    // The answer 0 tells that no class was stored, not that writing failed: the head is in the
    // file all the same, and restor_fname now names it.
    EXPECT_EQ(CsStore(path), 0);   // no class definitions
    EXPECT_EQ(Lines(path), (std::vector<std::string>{"WQH_MEMORY_VERSION  1", "WQH_WORKLOAD_DEFINITIONS", "0",
                                                     "; --------------------------------------"}));
    EXPECT_EQ(restor_fname, path);
    EXPECT_FLOAT_EQ(hrth, 2.5f);
}

TEST_F(PlanMemoryFile, ClassesRoundTrip) {
    vtest::TempDir dir;
    const std::string path = dir.file("c.memory");
    const std::string users = TwentyFiveUsers();
    ASSERT_EQ(users.size(), 249u);
    Define("DB", users.c_str());
    CsClassDef *web = Define("WEB", "");
    std::snprintf(web->procnames, CS_SELECTION_ROOM, "httpd,nginx");
    // One element longer than any chunk the user list is split into; it has to stay whole.
    std::string long_element(150, 'x');
    std::snprintf(web->commands, CS_SELECTION_ROOM, "a,%s,b", long_element.c_str());
    coef[2] = 0.25;
    ASSERT_EQ(CsStore(path), 1);

    const std::vector<std::string> lines = Lines(path);
    std::vector<std::size_t> user_chunks;
    bool empty_account = false;
    for (const std::string &line : lines) {
        // The space after class_user keeps out longer keywords with the same beginning, and " 1 "
        // picks the first class defined, DB. What lies between the first and the last quote is the
        // chunk.
        if (line.rfind("class_user ", 0) == 0 && line.find(" 1 ") != std::string::npos)
            user_chunks.push_back(line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1).size());
        if (line.rfind("class_account", 0) == 0 && line.find(" 2 \"\"") != std::string::npos) empty_account = true;
    }
    // Lists are split at commas only. Ten names with nine commas take 99 characters, which leaves
    // 5 names and 4 commas, 49, for the third line. The two commas at the splits are not written:
    // 99 + 99 + 49 + 2 = 249.
    EXPECT_EQ(user_chunks, (std::vector<std::size_t>{99, 99, 49}));
    EXPECT_TRUE(empty_account);
    EXPECT_NE(vtest::ReadFile(path).find("class_user                  2 \"\" \n"), std::string::npos);
    EXPECT_NE(vtest::ReadFile(path).find("resp      0.2500      ; RESPONSE TIME coefficient\n"), std::string::npos);
    // The quotes on both sides show that the long element has a line to itself, without "a" or
    // "b".
    EXPECT_NE(vtest::ReadFile(path).find("\"" + long_element + "\""), std::string::npos);

    // A fresh session reads the same definitions back.
    Reset();
    std::string name = path;
    ASSERT_EQ(CsRestoreMemoryFile(name, 0), 1);
    EXPECT_EQ(nclass, 2);
    CsClassDef *db = CsFind(global_list->class_defs, "DB");
    ASSERT_NE(db, nullptr);
    // Equal only if the reader puts back the commas left out between the three lines.
    EXPECT_STREQ(db->users, users.c_str());
    EXPECT_DOUBLE_EQ(db->load_limit, 2.5);
    EXPECT_EQ(db->class_type, LibEncodeType("Interactive"));
    CsClassDef *back = CsFind(global_list->class_defs, "WEB");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->accounts, "");
    EXPECT_STREQ(back->procnames, "httpd,nginx");
    EXPECT_EQ(std::string(back->commands), "a," + long_element + ",b");
    EXPECT_DOUBLE_EQ(coef[2], 0.25);
}

TEST_F(PlanMemoryFile, ReaderVariants) {
    vtest::TempDir dir;
    const std::string path = dir.file("v.memory");
    vtest::WriteFile(path,
                     "WQH_MEMORY_VERSION  1\n"
                     "TAVMI_RIVOVAV\n"
                     "1\nnodeA\nnodeA.merg\nnodeA.clas\n"
                     "; comment\n"
                     "bench SPECint2000\n"
                     "class_name                  1 \"\"\n"
                     "class_limi                  1 \"4.0\"\n"
                     "class_lim                   1 \"9.0\"\n"
                     "class_limit                 7 \"9.0\"\n"
                     "class_name                  2 \"NAMED\"\n"
                     "class_user                  2 \"a,b\"\n"
                     "class_user                  2 \"c\"\n");
    std::string name = path;
    ASSERT_EQ(CsRestoreMemoryFile(name, 0), 1);
    EXPECT_EQ(CsNodeEntry(node_list, 1), "nodeA");
    EXPECT_EQ(CsNodeEntry(merg_list, 1), "nodeA.merg");
    EXPECT_EQ(CsNodeEntry(clas_list, 1), "nodeA.clas");
    CsClassDef *first = global_list->class_defs;
    ASSERT_NE(first, nullptr);
    // A class with an empty name gets one made from its number.
    EXPECT_STREQ(first->name, "UNKCLASS1");
    // "class_limi" is accepted as class_limit, while the shorter "class_lim" is not, or its 9.0
    // would have replaced the 4.0.
    EXPECT_DOUBLE_EQ(first->load_limit, 4.0);
    // A bad number is reported without failing the read, which answered 1.
    EXPECT_TRUE(stest::Reported("MEMORY_BAD_NUMBER"));
    CsClassDef *named = CsFind(global_list->class_defs, "NAMED");
    ASSERT_NE(named, nullptr);
    // A repeated class_user line adds to the list with a comma instead of replacing it, which is
    // what lets a split list be joined again.
    EXPECT_STREQ(named->users, "a,b,c");
    // The line for class 7 has not created a third class.
    EXPECT_EQ(nclass, 2);

    // With MERG files on the command line only the definitions are read.
    Reset();
    // Sets by hand the state that parsing a MERG file leaves, so nodeA.merg from the memory file
    // must not take the place of given.merg.
    force_class = 1;
    CsNodeEntry(merg_list, 1) = "given.merg";
    ASSERT_EQ(CsRestoreMemoryFile(name, 0), 1);
    EXPECT_EQ(CsNodeEntry(merg_list, 1), "given.merg");
    ASSERT_NE(CsFind(global_list->class_defs, "NAMED"), nullptr);

    // A count the file does not hold, an overlong line.
    Reset();
    vtest::WriteFile(path, "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n2000000000\nnodeA\nnodeA.merg\n"
                           "nodeA.clas\n");
    ASSERT_EQ(CsRestoreMemoryFile(name, 0), 1);
    // Entry 0 holds the count as text, and it is the one node found, not the two thousand million
    // announced.
    EXPECT_EQ(CsNodeEntry(node_list, 0), "1");
    Reset();
    vtest::WriteFile(path, "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\nclass_name 1 \"" +
                               std::string(70000, 'x') + "\"\nclass_name 1 \"OK\"\n");
    // The overlong line is dropped whole and reading goes on. Both lines define class 1, so "OK"
    // as the sole definition shows that no piece of the long name was taken.
    ASSERT_EQ(CsRestoreMemoryFile(name, 0), 1);
    EXPECT_TRUE(stest::Reported("MEMORY_LONG_LINE"));
    ASSERT_NE(global_list->class_defs, nullptr);
    EXPECT_STREQ(global_list->class_defs->name, "OK");
    EXPECT_EQ(global_list->class_defs->Next(), nullptr);

    // A missing or empty file answers 0 and changes nothing.
    Reset();
    std::string missing = dir.file("none.memory");
    EXPECT_EQ(CsRestoreMemoryFile(missing, 0), 0);
    // A file of blank lines counts as empty.
    vtest::WriteFile(dir.file("empty.memory"), "\n\n");
    std::string empty = dir.file("empty.memory");
    EXPECT_EQ(CsRestoreMemoryFile(empty, 0), 0);
    EXPECT_EQ(global_list->class_defs, nullptr);
}

TEST_F(PlanMemoryFile, SummaryBuilderFindsThePlannersClasses) {
    vtest::TempDir dir;
    const std::string path = dir.file("p.memory");
    Define("ORACLE", "oracle");
    Define("REST", "");
    // REST is the second definition and selects no user, so it is marked as the catch-all.
    global_list->class_defs->Next()->catch_all = 1;
    ASSERT_EQ(CsStore(path), 1);
    // The builder is a separate program and gets the classes through the memory file alone, so
    // this checks the written format against a second reader.
    const auto run = vtest::Run({vtest::BuiltProgram("nevuperf"), "-zkdunix",
                                 std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1",
                                 "-begin", "01-Dec-2026:08:00", "-end", "01-Dec-2026:09:00", "-perf",
                                 dir.file("s.perf"), "-memory_file", path},
                                {}, {}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string perf = vtest::ReadFile(dir.file("s.perf"));
    // Both class names have to appear in the summary, the catch-all as well as the class with a
    // user selection.
    EXPECT_NE(perf.find("802~ORACLE~"), std::string::npos);
    EXPECT_NE(perf.find("802~REST~"), std::string::npos);
}

}  // namespace
