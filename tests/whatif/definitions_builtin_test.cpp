// The built-in class and subclass sets loaded into a scenario list, the
// name prompt's rule and the selection-list texts, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_model_counts.h"
#include "lib_memory.h"
#include "model_fixture.h"
#include "pl_definitions.h"

namespace {

using mtest::Reported;

// Loads the built-in class and subclass sets into cur_list and compares the resulting names,
// order, numbers and values. ClassNames turns the linked list into a vector, so one comparison
// covers both content and order. The model is global: cur_list, nclass and nworkload carry over
// between calls, and a test that needs an empty list resets the model, adds a list record and
// points cur_list at it again. The last tests check the length rule of the name prompt and the
// splitting and joining of selection texts, which need no records.
std::vector<std::string> ClassNames(const CsClassDef *def) {
    std::vector<std::string> names;
    for (; def; def = def->Next()) names.emplace_back(def->name);
    return names;
}

class BuiltinDefinitions : public mtest::ModelTest {};

TEST_F(BuiltinDefinitions, OpenVmsSetKeepsAnExistingDefinition) {
    CsClassDef *batch = ClassDef("Batch");
    batch->load_limit = 2.0;
    batch->class_type = 1;
    // The result is the number of definitions in the list afterwards, not of those added: "Batch"
    // was there, four are new, and 5 comes back. The existing one keeps its limit of 2.0 and its
    // type 1.
    EXPECT_EQ(loadClassFromFile(cur_list, 1), 5);
    EXPECT_EQ(nclass, 5);
    EXPECT_EQ(ClassNames(cur_list->class_defs),
              (std::vector<std::string>{"Batch", "Small", "Medium", "Large", "Others"}));
    EXPECT_EQ(batch->load_limit, 2.0);
    EXPECT_EQ(batch->class_type, 1);

    struct Expect {
        const char *name;
        int type, model;
        double limit;
        int catch_all;
    };
    // "Others" is the one row marked as catch-all. "Large" has a limit of 0.0, while "Small" and
    // "Medium" have 1.0 and 5.0.
    for (const Expect &e : {Expect{"Small", 1, 15, 1.0, 0}, Expect{"Medium", 1, 15, 5.0, 0},
                            Expect{"Large", 1, 15, 0.0, 0}, Expect{"Others", 7, 16, 0.0, 1}}) {
        const CsClassDef *def = CsFind(cur_list->class_defs, e.name);
        ASSERT_NE(def, nullptr) << e.name;
        EXPECT_EQ(def->class_type, e.type) << e.name;
        EXPECT_EQ(def->model_type, e.model) << e.name;
        EXPECT_EQ(def->load_limit, e.limit) << e.name;
        EXPECT_EQ(def->catch_all, e.catch_all) << e.name;
        EXPECT_STREQ(def->users, "") << e.name;
    }
}

TEST_F(BuiltinDefinitions, UnixSetTwiceAddsNothingTheSecondTime) {
    // Both system numbers bring the same five classes. The checks after the loop look at the set
    // left by the second round, 16.
    for (int os : {3, 16}) {
        // Each round needs an empty list. Otherwise the second would find the first round's
        // definitions and load nothing new.
        CsModelReset();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        EXPECT_EQ(loadClassFromFile(cur_list, os), 5) << os;
        // A value changed between the two loads shows that the second one leaves existing
        // definitions alone instead of writing the table's values over them.
        CsFind(cur_list->class_defs, "dc")->load_limit = 3.0;
        EXPECT_EQ(loadClassFromFile(cur_list, os), 5) << os;
        EXPECT_EQ(nclass, 5);
        EXPECT_EQ(ClassNames(cur_list->class_defs),
                  (std::vector<std::string>{"daemons", "cde", "dc", "root", "others"}));
        EXPECT_EQ(CsFind(cur_list->class_defs, "dc")->load_limit, 3.0);
    }
    const CsClassDef *daemons = CsFind(cur_list->class_defs, "daemons");
    const std::string commands = daemons->commands;
    // rfind with position 0 can match just at the start, so this tests the prefix.
    EXPECT_EQ(commands.rfind("*routed*,*nfsiod*,", 0), 0u);
    EXPECT_NE(commands.find("rpc.rquotad, *syslogd*"), std::string::npos);
    EXPECT_NE(commands.find("kloadsrv, knblink"), std::string::npos);
    // ",rlogind,lpd" is 12 characters long, so this compares the very end of the text. Together
    // with the prefix and the two pieces in the middle it would show a long command list that was
    // cut or joined wrongly.
    EXPECT_EQ(commands.substr(commands.size() - 12), ",rlogind,lpd");
    EXPECT_STREQ(CsFind(cur_list->class_defs, "cde")->commands, "*dtscreen*,*dtexec*,*dtwm*");
    EXPECT_STREQ(CsFind(cur_list->class_defs, "dc")->commands, "*zkdunix*,*tezo_ruzidoz*");
    EXPECT_STREQ(CsFind(cur_list->class_defs, "root")->uids, "root");
    EXPECT_EQ(CsFind(cur_list->class_defs, "others")->catch_all, 1);
    EXPECT_EQ(CsFind(cur_list->class_defs, "root")->catch_all, 0);
}

TEST_F(BuiltinDefinitions, PathworksServerComesFirstWithId1) {
    ClassDef("Alpha");
    // Placed between two others on purpose, so that moving it to the front can be seen in the
    // order.
    CsClassDef *old_server = ClassDef("PWServer");
    old_server->load_limit = 7.0;
    ClassDef("Omega");
    // Three definitions were there and "PWClient" is added, which makes 4. The server is moved and
    // not made anew, as the unchanged pointer below shows.
    EXPECT_EQ(loadPathworks(cur_list), 4);
    EXPECT_EQ(ClassNames(cur_list->class_defs),
              (std::vector<std::string>{"PWServer", "Alpha", "Omega", "PWClient"}));
    EXPECT_EQ(cur_list->class_defs, old_server);
    EXPECT_EQ(old_server->number, 1);
    EXPECT_EQ(old_server->load_limit, 7.0);   // an existing definition keeps its values
    // The whole list is renumbered from 1 in its new order, so "Alpha" moves from first place to
    // number 2.
    int id = 1;
    for (const CsClassDef *def = cur_list->class_defs; def; def = def->Next()) EXPECT_EQ(def->number, id++);
    // When there is a total node, its classes must stand in the same order as the definitions.
    // Without one there is nothing to compare.
    if (CsNode *total = cur_list->total_node_record) {
        std::vector<std::string> order;
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) order.emplace_back(cls->name);
        EXPECT_EQ(order, ClassNames(cur_list->class_defs));
    }
    const CsClassDef *client = CsFind(cur_list->class_defs, "PWClient");
    EXPECT_EQ(client->class_type, 17);
    EXPECT_EQ(client->model_type, 16);
    EXPECT_EQ(client->load_limit, 1.0);

    // A new server definition takes the table's values and images.
    CsModelReset();
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    EXPECT_EQ(loadPathworks(cur_list), 2);
    const CsClassDef *server = cur_list->class_defs;
    EXPECT_STREQ(server->name, "PWServer");
    EXPECT_EQ(server->class_type, 18);
    EXPECT_EQ(server->model_type, 8);
    EXPECT_STREQ(server->images, "PWRK$LMSRV.EXE,PCFS_SERVER.EXE");
}

TEST_F(BuiltinDefinitions, SubclassSetReplacesEveryOldSubclass) {
    CsNode *node = Node("vega");
    ClassDef("Work");
    CsClass *work = ClassOn(node, "Work");
    for (const char *name : {"A", "B"})
        LibAdd(&cur_list, nullptr, nullptr, CsHead(&work->subclasses), SUBCLASS_RECORD, name, 0, 0, nullptr);
    // Shows that the old subclasses really got in, as a definition and on the class. Otherwise the
    // checks for null at the end would pass without proving anything.
    ASSERT_NE(CsFind(cur_list->subclass_defs, "A"), nullptr);
    ASSERT_NE(work->subclasses, nullptr);

    // Unlike the class sets, this one does not keep what was there: "A" and "B" go, and the five
    // built-in subclasses are all that is left.
    EXPECT_EQ(loadSubclsFromFile(cur_list), 5);
    EXPECT_EQ(nworkload, 5);
    std::vector<std::string> names;
    for (const CsSubclassDef *def = cur_list->subclass_defs; def; def = def->Next()) {
        names.emplace_back(def->name);
        EXPECT_EQ(def->load_limit, 0.0);
        EXPECT_EQ(def->image_count, 1);
        // The name was added just before, so the size runs from 1 to 5 along with the expected
        // numbers.
        EXPECT_EQ(def->number, static_cast<int>(names.size()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Editors", "Utilities", "Compiles", "Network", "Others"}));
    EXPECT_STREQ(cur_list->subclass_defs->images[1], "EDT,LSEDIT,TPU");
    // Subclasses hang in several places: under each class definition and under each class of a
    // node. Both are searched, since a leftover in either would name a definition that is gone.
    for (CsClassDef *def = cur_list->class_defs; def; def = def->Next())
        for (const char *old : {"A", "B"}) EXPECT_EQ(CsFind(def->subclasses, old), nullptr) << def->name;
    for (CsClass *cls = node->classes; cls; cls = cls->Next())
        for (const char *old : {"A", "B"}) EXPECT_EQ(CsFind(cls->subclasses, old), nullptr) << cls->name;
}

TEST_F(BuiltinDefinitions, NamePromptRefusesLongAnswers) {
    struct Case {
        std::string typed;
        bool accepted;
    };
    // The limit lies between the last two cases: 31 characters are accepted, 32 are refused. A
    // refused answer leaves "before" in place, and an empty one counts as accepted.
    for (const Case &c : {Case{"", true}, Case{"Batch", true}, Case{std::string(31, 'n'), true},
                          Case{std::string(32, 'n'), false}}) {
        // The message of one round must not be found by the next.
        mtest::Messages().clear();
        std::string name = "before";
        EXPECT_EQ(DefsAcceptName(c.typed, &name), c.accepted) << c.typed;
        EXPECT_EQ(name, c.accepted ? c.typed : "before") << c.typed;
        EXPECT_EQ(Reported("NAME_TOO_LONG"), !c.accepted) << c.typed;
    }
}

TEST(DefinitionLists, SplitAndJoin) {
    struct Case {
        const char *text;
        char delimiter;
        std::vector<std::string> items;
    };
    // With "]" the delimiter stays part of the item and the commas and blanks between items are
    // dropped. With "," it is taken away. Both ways trim blanks, skip empty items and keep the
    // first of equal ones: "EDT,,EDT, TPU " gives "EDT" and "TPU".
    const Case cases[] = {
        {"[1,2],[3,4]", ']', {"[1,2]", "[3,4]"}},
        {" [1,2] , [3,4] ", ']', {"[1,2]", "[3,4]"}},
        {"[1,2],[1,2]", ']', {"[1,2]"}},
        {"EDT,LSEDIT,TPU", ',', {"EDT", "LSEDIT", "TPU"}},
        {"EDT,,EDT, TPU ", ',', {"EDT", "TPU"}},
        {"", ',', {}},
        {"", ']', {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DefsSplitList(c.text, c.delimiter), c.items) << c.text;
    }
    // Joining puts a comma between the items, so a list of UICs comes back as it was before the
    // split.
    EXPECT_EQ(DefsJoinList(DefsSplitList("[1,2],[3,4]", ']')), "[1,2],[3,4]");
    EXPECT_EQ(DefsJoinList({}), "");
    // The slot has to start as null or hold an earlier text, since DefsSetText replaces what it
    // finds. The 3000 characters show that the text is not cut at a fixed size, and the slot's
    // owner releases it with LibVfree.
    char *slot = nullptr;
    const std::string long_text(3000, 'x');
    DefsSetText(&slot, long_text);
    EXPECT_EQ(std::string(slot), long_text);
    LibVfree(&slot);
}

}  // namespace
