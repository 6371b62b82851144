// Workload classes: memory-file versions, patterns, built-in classes and the
// VMS matching.
#include <gtest/gtest.h>

#include <string>

#include "di_classes.h"
#include "test_support.h"

namespace {

// The path of a memory file holding the text (valid until the next call).
const char *ClassesFile(const vtest::TempDir &dir, const std::string &text) {
    // Static, so the returned pointer outlives the call. Each call also rewrites the same
    // node.memory, so the earlier text is gone from the directory too.
    static std::string path;
    path = dir.file("node.memory");
    vtest::WriteFile(path, text);
    return path.c_str();
}

// The names in the order of the global list's links; an empty list gives an empty vector.
// Comparing them shows at once whether a load replaced the classes or left them.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const UserClassDef *c = class_list; c; c = c->next) names.push_back(c->name);
    return names;
}

}  // namespace

TEST(WorkloadClasses, MemoryFileVersions) {
    vtest::TempDir dir;
    // Version 1 (accepted in lower case): quoted values with blanks, lists
    // from several lines, the planner's other lines passed over.
    ASSERT_EQ(DiRestoreMemoryFile(ClassesFile(dir,
                                              "wqh_memory_version  1\n"
                                              "WQH_WORKLOAD_DEFINITIONS\n1\nnode\nnode.merg\nnode.cls\n"
                                              "; --------------------------------------\n"
                                              "cpu       1.0000      ; CPU coefficient\n"
                                              "class_user                  1 \"ignored before a class\"\n"
                                              "class_name                  1 \"batch jobs\"\n"
                                              "class_limi                  1 \"2.5000\"\n"
                                              "class_type                  1 \"b\"\n"
                                              "class_user                  1 \"ora*,sys\" \n"
                                              "class_user                  1 \"adm\" \n"
                                              "class_command               1 \"*sqlplus*\"\n"
                                              "\n"
                                              "class_name                  2 \"rest\"\n"
                                              "class_catch_all             2 \"1\"\n"
                                              "class_name                  3 \"last\"\n"
                                              "class_catch_all             3 \"0\"\n")),
              1);
    // The class_user line that came before the first class_name made no class and left no trace in
    // the first one's user list below.
    EXPECT_EQ(Names(), (std::vector<std::string>{"batch jobs", "rest", "last"}));
    const UserClassDef *batch = class_list;
    // A repeated line adds to the list after a comma: "ora*,sys" and then "adm". The blank after
    // the closing quote is not kept.
    EXPECT_STREQ(batch->user, "ora*,sys,adm");
    EXPECT_STREQ(batch->command, "*sqlplus*");
    // A field the file does not give is an empty string, not null.
    EXPECT_STREQ(batch->account, "");
    EXPECT_DOUBLE_EQ(batch->limit, 2.5);
    EXPECT_EQ(batch->type, DI_PTYPE_BATCH);
    // Classes are numbered by their place from 0, not by the number in the file: the third one,
    // written as 3, has number 2.
    EXPECT_EQ(batch->next->next->number, 2);
    // Fatal, since the next line reads through the pointer.
    ASSERT_NE(other_class, nullptr);
    EXPECT_STREQ(other_class->name, "rest");   // a catch-all of 0 changes nothing

    // Version 0: the third word, quotes included.
    ASSERT_EQ(DiRestoreMemoryFile(ClassesFile(dir, "heading\nsecond\nclass_name 1 \"two words\"\nclass_uid 1 root\n")),
              1);
    // Words end at blanks in this version, so the value "two words" is cut to its first word with
    // the opening quote still on it. The load also replaced the three classes from before.
    EXPECT_EQ(Names(), (std::vector<std::string>{"\"two"}));
    EXPECT_STREQ(class_list->uid, "root");

    // Nothing to read: 0, and the classes stay.
    EXPECT_EQ(DiRestoreMemoryFile(dir.file("absent.memory").c_str()), 0);
    // A version line alone, or one followed by lines that define no class, counts as nothing to
    // read.
    EXPECT_EQ(DiRestoreMemoryFile(ClassesFile(dir, "WQH_MEMORY_VERSION 1\n")), 0);
    EXPECT_EQ(DiRestoreMemoryFile(ClassesFile(dir, "WQH_MEMORY_VERSION 1\nheading\ncpu 1.0\n")), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"\"two"}));
}

TEST(WorkloadClasses, Patterns) {
    struct Case {
        const char *text;
        const char *list;
        // cut lets LOGIN match the pattern login.exe, and fold ignores case; the LOGIN rows show
        // that fold alone is not enough for that match.
        int cut, fold, expected;
    };
    // A pattern without a star must equal the whole text, so "init" does not take "/sbin/init",
    // and a tab in the pattern counts as a character. The star of "*db" needs at least one
    // character, so "db" fails. An empty list takes any text, and one matching entry of a comma
    // list is enough.
    const Case cases[] = {
        {"/usr/sbin/inetd", "*inetd*", 0, 0, 1}, {"anything", "**", 0, 0, 1},
        {"init", "init", 0, 0, 1},               {"/sbin/init", "init", 0, 0, 0},
        {"init", "\tinit", 0, 0, 0},             {"oracle", "ora*", 0, 0, 1},
        {"xoracle", "ora*", 0, 0, 0},            {"mydb", "*db", 0, 0, 1},
        {"db", "*db", 0, 0, 0},                  {"x", "a,b,x", 0, 0, 1},
        {"", "", 0, 0, 1},                       {"any", "", 0, 0, 1},
        {"LOGIN", "login.exe", 1, 1, 1},         {"LOGIN", "login.exe", 0, 1, 0},
        {"Login", "LOGIN", 0, 1, 1},             {"Login", "LOGIN", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // assignString takes a writable buffer, so the literal is copied for each case.
        std::string text = c.text;
        EXPECT_EQ(assignString(text.data(), c.list, c.cut, c.fold), c.expected) << c.text << " / " << c.list;
    }
    // Device, directory, extension and version are left aside. The directory has a dot of its own,
    // so the name cannot simply end at the first dot.
    EXPECT_EQ(assignImageVMS("DKA0:[SYS.EXE]LOGIN.EXE;3", "login", 1), 1);
    // An empty image name matches whatever the pattern is.
    EXPECT_EQ(assignImageVMS("", "login", 1), 1);
    EXPECT_EQ(assignUICString("[200,17]", "[200,*]"), 1);
    EXPECT_EQ(assignUICString("[201,17]", "[200,*]"), 0);
    // Several patterns stand side by side in their own brackets: [100,1] fails and [*,*] then
    // takes the process. Without brackets, as in the next check, a pattern matches nothing.
    EXPECT_EQ(assignUICString("[201,17]", "[100,1][*,*]"), 1);
    EXPECT_EQ(assignUICString("[201,17]", "200,17"), 0);
    EXPECT_EQ(EncodeType("i"), DI_PTYPE_INTERACTIVE);
    // The longer abbreviation is a type of its own, so "is" must not be taken for "i".
    EXPECT_EQ(EncodeType("is"), DI_PTYPE_ISTACK);
    EXPECT_EQ(EncodeType("Batch"), DI_PTYPE_BATCH);
    EXPECT_EQ(EncodeType("whatever"), DI_PTYPE_ANY);
}

TEST(WorkloadClasses, BuiltInUnixClasses) {
    UserClassDef *last = DiConstructDefaultClassesUNIX();
    EXPECT_EQ(Names(), (std::vector<std::string>{"daemons", "cde", "dc", "root", "others"}));
    EXPECT_STREQ(last->name, "others");
    int patterns = 1;
    // The list has one pattern more than it has commas, hence the count from 1: 33 commas make 34
    // patterns.
    for (const char *c = class_list->command; *c; ++c) patterns += *c == ',';
    EXPECT_EQ(patterns, 34);
    // The answer is the class's place in the list: 0 for daemons up to 4 for others, which takes
    // what no earlier class does. A command pattern can decide whatever the user is, as the guest
    // running inetd shows.
    EXPECT_EQ(DiAssignToClassUNIX(class_list, nullptr, "daemon", "/usr/sbin/cron"), 0);
    EXPECT_EQ(DiAssignToClassUNIX(class_list, nullptr, "root", "sh"), 3);
    EXPECT_EQ(DiAssignToClassUNIX(class_list, nullptr, "guest", "sh"), 4);
    EXPECT_EQ(DiAssignToClassUNIX(class_list, nullptr, "guest", "/usr/sbin/inetd"), 0);
    EXPECT_EQ(DiAssignToClassUNIX(class_list, nullptr, "guest", "/usr/dt/bin/dtwm"), 1);
    // Without a list there is no class to name, and the answer is -1.
    EXPECT_EQ(DiAssignToClassUNIX(nullptr, nullptr, "guest", "sh"), -1);
}

TEST(WorkloadClasses, VmsMatching) {
    vtest::TempDir dir;
    ASSERT_EQ(DiRestoreMemoryFile(ClassesFile(dir,
                                              "WQH_MEMORY_VERSION 1\nheading\n"
                                              "class_name 1 \"untyped\"\n"
                                              "class_user 1 \"nobody\"\n"
                                              "class_name 2 \"logins\"\n"
                                              "class_type 2 \"any\"\n"
                                              "class_image 2 \"login\"\n"
                                              "class_uic 2 \"[200,*]\"\n"
                                              "class_name 3 \"fallback\"\n")),
              1);
    // The volume list ends with a null pointer.
    const char *volumes[] = {"DKA0", nullptr};
    // The group is given in octal, as UICs are written: 0200 matches [200,*]. "untyped" is passed
    // over, and "logins" at place 1 matches on both image and group.
    EXPECT_EQ(DiAssignToClassVMS(class_list, nullptr, DI_PTYPE_INTERACTIVE, 0200, 5, "smith", "SMITH_1", "ACC",
                                 "DKA0:[SYS.EXE]LOGIN.EXE;3", "NODE", volumes, 1),
              1);
    // Group 0300 fails the UIC pattern of "logins". The process then falls to the last class,
    // although that one has no type either.
    EXPECT_EQ(DiAssignToClassVMS(class_list, nullptr, DI_PTYPE_INTERACTIVE, 0300, 5, "smith", "SMITH_1", "ACC",
                                 "DKA0:[SYS.EXE]LOGIN.EXE;3", "NODE", volumes, 1),
              2);
    // A class without a type is passed over for typed processes only.
    EXPECT_EQ(DiAssignToClassVMS(class_list, nullptr, 0, 0, 0, "nobody", "", "", "", "", nullptr, 0), 0);
}

// A memory file with a line that cannot be taken (a NUL byte, longer than
// its buffer) or a class line without its value is refused with a message
// naming the line; the classes stay as they were.
TEST(WorkloadClasses, BadLinesRefuseTheMemoryFile) {
    vtest::TempDir dir;
    // A good file comes first, so that there is a class whose survival the loop can check.
    ASSERT_EQ(DiRestoreMemoryFile(ClassesFile(dir, "heading\nsecond\nclass_name 1 keep\n")), 1);
    // The NUL is added as a one-character std::string because a literal would end there. The fault
    // is on the third line each time, which is the number the message must give.
    const std::string bad[] = {
        "heading\nsecond\nclass_name 1 n" + std::string(1, '\0') + "ul\n",
        "heading\nsecond\nclass_name 1 " + std::string(2000, 'x') + "\n",
        "heading\nsecond\nclass_name 1\n",
    };
    for (const std::string &text : bad) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const char *path = ClassesFile(dir, text);
        EXPECT_EQ(DiRestoreMemoryFile(path), 0);
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("Line 3 of ") + path), std::string::npos) << said;
        EXPECT_EQ(Names(), (std::vector<std::string>{"keep"}));
    }
}
