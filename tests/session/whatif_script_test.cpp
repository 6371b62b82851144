// What-if scripts: the words of a line, the commands on the model store and
// their error texts with the line number.
#include <string>
#include <vector>

#include "session_fixture.h"
#include "test_support.h"

namespace {

// Runs small what-if scripts through CsRunScript and checks its return value, the messages
// reported and the change made to the model in global_list. The base fixture puts three nodes in
// the model, and a derived one adds a guest with its virtual CPU class and server. A test's
// scripts work on one model that lives on between runs, so later steps see what earlier ones left,
// while the message list starts empty at each run. The word splitter and the case-blind compares
// are tested on their own, without a model.
class PlanScript : public stest::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The blank in "vm 1" is there so that scripts have to quote the name.
        for (const char *name : {"host1", "vm 1", "vm2"}) {
            auto *node = static_cast<CsNode *>(
                LibAdd(&global_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, 11, nullptr));
            // Two processors is the starting point: later checks for 2 on vm2 mean that no script
            // line changed it.
            node->ncpu = 2;
        }
        // Set by hand to agree with the three nodes added above.
        nhosts = 3;
    }
    // Gives 1 when the script runs to its end or to EXIT, 0 when a line fails. The messages are
    // cleared just before the run, so that a check afterwards cannot be met by an earlier script's
    // error.
    int Run(const std::string &text) {
        vtest::WriteFile(dir_.file("t.scr"), text);
        stest::Messages().clear();
        return CsRunScript(dir_.file("t.scr"));
    }
    std::string Error(int line, const char *what) {
        return std::string(what) + ", line " + std::to_string(line) + ", of " + dir_.file("t.scr");
    }
    CsNode *Node(const char *name) { return CsFind(global_list->nodes, name); }

    vtest::TempDir dir_;
};

TEST(PlanScriptWords, SplitAndCompare) {
    char text[] = "modify  node \"vm 1\" \"\" ncpu\t4\n";
    std::vector<std::string> words;
    char *word = nullptr;
    // Each call returns where the next must go on, and a null word ends the loop. The empty quoted
    // word is a word and not the end, and the tab does not separate, so "ncpu\t4" stays whole
    // while the newline is dropped.
    for (char *at = getNextWord(text, &word); word; at = getNextWord(at, &word)) words.emplace_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"modify", "node", "vm 1", "", "ncpu\t4"}));

    EXPECT_EQ(xstrcasecmp("EXIT", "exit"), 0);
    EXPECT_EQ(xstrcasecmp(nullptr, nullptr), 0);
    // A null text sorts after a real one, and two nulls are equal.
    EXPECT_EQ(xstrcasecmp(nullptr, "a"), 1);
    EXPECT_EQ(xstrcasecmp("a", nullptr), -1);
    EXPECT_LT(xstrcasecmp("abc", "abd"), 0);
    EXPECT_EQ(xstrncasecmp("ABCx", "abcy", 3), 0);
    // A negative count compares nothing, so different texts come out equal.
    EXPECT_EQ(xstrncasecmp("a", "b", -1), 0);
    EXPECT_STREQ(xstrcasestr("one TWO three", "two"), "TWO three");
}

TEST_F(PlanScript, CommandsAndTheirErrors) {
    EXPECT_EQ(Run("! only comments\n\n   \n! and blanks\n"), 1);

    EXPECT_EQ(Run("! comment\n\nmodify node \"vm 1\" ncpu 4\nmodify node vm2 ncpu 0\nmodify node vm2 ncpu 8\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(4, "Illegal CPU count error")));
    EXPECT_EQ(Node("vm 1")->ncpu, 4);
    EXPECT_EQ(Node("vm2")->ncpu, 2);   // lines after an error are not run

    EXPECT_EQ(Run("modify node vm2 ncpu -3\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(1, "Illegal CPU count error")));

    EXPECT_EQ(Run("modify node vm2 memory 512\nEXIT\nmodify node vm2 ncpu 0\n"), 1);
    EXPECT_DOUBLE_EQ(Node("vm2")->total_memory, 512.0 * 2048.0);
    EXPECT_EQ(Run("Exit\nnonsense words here\n"), 1);
    // A command the script does not know stops it at its line.
    EXPECT_EQ(Run("! a comment\nmodify node vm2 memory 256\nmodfy node vm2 ncpu 2\nmodify node vm2 ncpu 4\n"), 0);
    EXPECT_TRUE(stest::Reported("SCRIPT_UNKNOWN_COMMAND", "modfy, line 3, of " + dir_.file("t.scr")));
    EXPECT_EQ(Node("vm2")->ncpu, 2);
    // So does an attribute that modify does not know, a slip of "ncpu" too.
    for (const char *attribute : {"ncpus", "colour"}) {
        // "ncpus" begins with the valid "ncpu", so a compare of the first letters alone would let
        // it through.
        EXPECT_EQ(Run(std::string("! a comment\nmodify node vm2 ") + attribute + " 8\nmodify node vm2 ncpu 4\n"), 0);
        EXPECT_TRUE(stest::Reported("SCRIPT_UNKNOWN_ATTRIBUTE",
                                    "Unknown node attribute " + std::string(attribute) + ", line 2, of " +
                                        dir_.file("t.scr")))
            << attribute;
        EXPECT_EQ(Node("vm2")->ncpu, 2);
    }

    struct Case {
        const char *line;
        const char *key;
        std::string text;
    };
    const Case cases[] = {
        {"moveguest vm2 to NOHOST\n", "UNDEFINED", "Host, NOHOST, not found"},
        {"modify node nowhere ncpu 2\n", "NODE_NOT_FOUND", "nowhere"},
        {"modify node vm2 memory 0\n", "UNDEFINED", Error(1, "Illegal memory size error")},
        {"modify node vm2 os NOSUCHOS\n", "UNDEFINED", Error(1, "O/S name error")},
        {"modify node vm2 ncpu\n", "UNDEFINED", Error(1, "Script syntax error")},
        {"add disk d1\n", "UNDEFINED", "Script syntax error in add statement"},
        {"add node host1\n", "UNDEFINED", Error(1, "Node already defined error")},
        {"virtualize vm2 on host1 VCPU 33\n", "UNDEFINED", Error(1, "Illegal VCPU count error")},
        {"virtualize vm2 on host1 VCPU\n", "UNDEFINED", Error(1, "Script syntax error, no VCPU value")},
        {"virtualize vm2 on host1 ENTITLEMENT 101\n", "UNDEFINED", Error(1, "Illegal ENTITLEMENT error")},
        {"virtualize vm2 on nohost\n", "UNDEFINED", Error(1, "Node not defined error")},
        {"virtualize vm2 at host1\n", "UNDEFINED", Error(1, "Script syntax error")},
        {"read model a.base\n", "UNDEFINED", Error(1, "Script syntax error")},
        {"cloneguest NOCLASS as new on host1\n", "ERROR_ADD", "NOCLASS"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_TRUE(stest::Reported(c.key, c.text)) << c.line << " wanted " << c.text;
    }

    // A line longer than the script's line room is refused whole.
    EXPECT_EQ(Run("modify node vm2 ncpu 3 " + std::string(9000, 'x') + "\n"), 0);
    // Had the line been cut to fit instead of refused, its first words would have set 3.
    EXPECT_EQ(Node("vm2")->ncpu, 2);

    // Each read names the whole base list anew.
    EXPECT_EQ(Run("read base a.base b.base c.base\n"), 0);
    EXPECT_EQ(Run("read base a.base\n"), 0);
    // Appending would have kept the three names of the first read. The list is closed by an empty
    // string, and it is filled although both scripts return 0.
    EXPECT_EQ(base_list, (std::vector<std::string>{"a.base", ""}));

    // Called directly, because Run would first write a script file.
    EXPECT_EQ(CsRunScript(dir_.file("missing.scr")), 0);
    EXPECT_TRUE(stest::Reported("NOOPEN"));
}

TEST_F(PlanScript, AddNodeAndWriteBase) {
    const std::string out = dir_.file("out.base");
    // A node is added with the classes of the model: none, none added.
    EXPECT_EQ(Run("add node new1\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(1, "Node add failure")));
    // One class definition, with nclass raised to match, is what the same add command needs to
    // succeed below.
    LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, "ALL", 0, 0, nullptr);
    nclass = 1;
    // The three commands depend on their order: the node must exist before it is modified, and the
    // file must show the modified count.
    ASSERT_EQ(Run("add node new1\nmodify node new1 ncpu 8\nwrite base \"" + out + "\"\n"), 1)
        << (stest::Messages().empty() ? "" : stest::Messages().back().text);
    ASSERT_NE(Node("new1"), nullptr);
    EXPECT_EQ(Node("new1")->ncpu, 8);
    EXPECT_TRUE(stest::Reported("BASE_MODEL_WRITTEN", out));
    const std::string text = vtest::ReadFile(out);
    EXPECT_NE(text.find("CPU:NAME=new1:"), std::string::npos) << text;
    EXPECT_NE(text.find("NCPU=8:"), std::string::npos);

    // A folder that does not exist makes the write fail, and the error names the script line and
    // not the path.
    EXPECT_EQ(Run("write base " + dir_.file("no/such/dir/x.base") + "\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(1, "Model write error")));
    EXPECT_EQ(Run("write base\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(1, "Script syntax error")));
}

TEST_F(PlanScript, VirtualizeAndRemoveGuest) {
    // Zero is accepted here for VCPU and ENTITLEMENT, unlike the zero of "modify node ncpu".
    // EMEMORY 1024 becomes the guest's total memory, 1024 * 2048 = 2097152.
    EXPECT_EQ(Run("virtualize vm2 on host1 VCPU 0 ENTITLEMENT 0 EMEMORY 1024 CAPPED\n"), 1)
        << (stest::Messages().empty() ? "" : stest::Messages().back().text);
    EXPECT_DOUBLE_EQ(Node("vm2")->total_memory, 1024.0 * 2048.0);
    EXPECT_NE(CsFind(global_list->class_defs, "vCPU_vm2"), nullptr);
    CsClass *vcpu = CsFind(Node("host1")->classes, "vCPU_vm2");
    ASSERT_NE(vcpu, nullptr);
    // Given a value other than zero, so that the zero after removeguest is known to come from the
    // removal. The class is read through the same pointer afterwards, so it has to stay on the
    // host.
    vcpu->w.mpl = 3;
    EXPECT_EQ(Run("removeguest vm2 from host1\n"), 1);
    EXPECT_EQ(vcpu->w.mpl, 0.0);
}

}  // namespace

namespace {

// A guest GUEST on vm2 with its virtual CPU class and server, and the
// guest's and the virtual CPU's classes on every node.
class PlanGuests : public PlanScript {
  protected:
    // The order matters: nodes first, then the classes on each of them, then the server on vm2,
    // and last the guest's entry that refers to the server by its name. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        PlanScript::SetUp();
        for (const char *name : {"GUEST", "vCPU_GUEST"}) {
            auto *def = static_cast<CsClassDef *>(
                LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
            def->class_type = name[0] == 'G' ? 6 : 16;
            for (CsNode *node = global_list->nodes; node; node = node->Next()) {
                // LibAdd takes the node by address, so it gets a copy and the loop keeps its own
                // pointer for Next().
                CsNode *at = node;
                LibAdd(&global_list, &at, nullptr, nullptr, CLASS_RECORD, name, 0, node->os_type, nullptr);
            }
        }
        nclass = 2;
        CsNode *vm2 = Node("vm2");
        guest_ = CsFind(vm2->classes, "GUEST");
        CsClass *vcpu = CsFind(vm2->classes, "vCPU_GUEST");
        ASSERT_TRUE(guest_ && vcpu);
        guest_->w.user_count = 2;
        guest_->w.cpu_time = 5;
        vcpu->w.mpl = 2;
        vcpu->w.cpu_time = 7;
        CsNode *owner = vm2;
        ASSERT_NE(LibAdd(&global_list, &owner, nullptr, nullptr, SSERVER_RECORD, "vm2$vCPU_GUEST", 0, 0, nullptr),
                  nullptr);
        auto *entry = static_cast<CsNodeSserver *>(LibAdd(&global_list, &owner, nullptr, CsHead(&guest_->sservers),
                                                          NODE_SSERVER_RECORD, "vm2$vCPU_GUEST", 0, 0, nullptr));
        ASSERT_TRUE(entry && entry->Call());
        // A value to recognise: MoveGuest looks for this 0.5 in the entry on the new host.
        entry->Call()->sync_visits = 0.5;
    }
    CsClass *guest_ = nullptr;
};

TEST_F(PlanGuests, MoveGuest) {
    ASSERT_EQ(Run("moveguest GUEST from vm2 to host1\n"), 1)
        << (stest::Messages().empty() ? "" : stest::Messages().back().text);
    CsNode *host = Node("host1");
    CsClass *moved = CsFind(host->classes, "GUEST");
    EXPECT_EQ(moved->w.user_count, 2.0);
    EXPECT_STREQ(moved->name, "GUEST");
    // The move empties the source class but leaves it on vm2, ready to be filled again when the
    // guest returns.
    EXPECT_EQ(guest_->w.user_count, 0.0);
    EXPECT_EQ(guest_->sservers, nullptr);
    CsClass *vcpu = CsFind(host->classes, "vCPU_GUEST");
    EXPECT_EQ(vcpu->w.mpl, 2.0);
    EXPECT_EQ(vcpu->w.cpu_time, 7.0);
    EXPECT_EQ(vcpu->w.priority, 10.0);
    EXPECT_EQ(CsFind(Node("vm2")->classes, "vCPU_GUEST")->w.mpl, 0.0);
    // The server keeps the name it got on vm2 and only its owner changes, so the node in the name
    // does not tell where it is now.
    CsSserver *server = CsFind(global_list->sservers, "vm2$vCPU_GUEST");
    EXPECT_EQ(server->owner, host);
    EXPECT_EQ(server->Call()->sserver_type, 3);
    ASSERT_NE(moved->sservers, nullptr);
    EXPECT_EQ(moved->sservers->Call()->sync_visits, 0.5);

    // And back again; a guest without its server entry is an error.
    ASSERT_EQ(Run("moveguest GUEST to vm2\n"), 1);
    EXPECT_EQ(guest_->w.user_count, 2.0);
    // Without this entry the command cannot find the virtual CPU that belongs to the guest, and it
    // must refuse the move.
    LibFreeStorage(CsHead(&guest_->sservers), NODE_SSERVER_RECORD);
    EXPECT_EQ(Run("moveguest GUEST to host1\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(1, "Source vCPU node defined")));
}

TEST_F(PlanGuests, CloneGuest) {
    ASSERT_EQ(Run("cloneguest GUEST as NEW on host1\n"), 1)
        << (stest::Messages().empty() ? "" : stest::Messages().back().text);
    CsClassDef *def = CsFind(global_list->class_defs, "NEW");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->class_type, 6);
    CsClass *clone = CsFind(Node("host1")->classes, "NEW");
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->name, "NEW");
    EXPECT_EQ(clone->w.user_count, 2.0);
    EXPECT_EQ(guest_->w.user_count, 2.0);   // the source stays
    EXPECT_EQ(CsFind(Node("host1")->classes, "vCPU_NEW")->w.mpl, 2.0);
    // A clone gets a server of its own, named after the target host and the new class, whereas a
    // move keeps the old name.
    ASSERT_NE(CsFind(global_list->sservers, "host1$vCPU_NEW"), nullptr);
    EXPECT_EQ(Run("cloneguest GUEST as NEW on host1\n"), 0);
    EXPECT_TRUE(stest::Reported("UNDEFINED", Error(1, "VM already define error")));
}

}  // namespace
