// What-if scripts: the words of a line, the commands on the model store and
// their error texts with the line number.
#include <string>
#include <vector>

#include "session_fixture.h"
#include "test_support.h"

namespace {

class PlanScript : public stest::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        for (const char *name : {"host1", "vm 1", "vm2"}) {
            auto *node = static_cast<CsNode *>(
                LibAdd(&global_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, 11, nullptr));
            node->ncpu = 2;
        }
        nhosts = 3;
    }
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
    for (char *at = getNextWord(text, &word); word; at = getNextWord(at, &word)) words.emplace_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"modify", "node", "vm 1", "", "ncpu\t4"}));

    EXPECT_EQ(xstrcasecmp("EXIT", "exit"), 0);
    EXPECT_EQ(xstrcasecmp(nullptr, nullptr), 0);
    EXPECT_EQ(xstrcasecmp(nullptr, "a"), 1);
    EXPECT_EQ(xstrcasecmp("a", nullptr), -1);
    EXPECT_LT(xstrcasecmp("abc", "abd"), 0);
    EXPECT_EQ(xstrncasecmp("ABCx", "abcy", 3), 0);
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

    EXPECT_EQ(Run("modify node vm2 colour red\nmodify node vm2 memory 512\nEXIT\nmodify node vm2 ncpu 0\n"), 1);
    EXPECT_DOUBLE_EQ(Node("vm2")->total_memory, 512.0 * 2048.0);
    EXPECT_EQ(Run("Exit\nnonsense words here\n"), 1);
    EXPECT_EQ(Run("frobnicate the model\n"), 1);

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
    EXPECT_EQ(Node("vm2")->ncpu, 2);

    // Each read names the whole base list anew.
    EXPECT_EQ(Run("read base a.base b.base c.base\n"), 0);
    EXPECT_EQ(Run("read base a.base\n"), 0);
    EXPECT_EQ(base_list, (std::vector<std::string>{"a.base", ""}));

    EXPECT_EQ(CsRunScript(dir_.file("missing.scr")), 0);
    EXPECT_TRUE(stest::Reported("NOOPEN"));
}

TEST_F(PlanScript, VirtualizeAndRemoveGuest) {
    EXPECT_EQ(Run("virtualize vm2 on host1 VCPU 0 ENTITLEMENT 0 EMEMORY 1024 CAPPED\n"), 1)
        << (stest::Messages().empty() ? "" : stest::Messages().back().text);
    EXPECT_DOUBLE_EQ(Node("vm2")->total_memory, 1024.0 * 2048.0);
    EXPECT_NE(CsFind(global_list->class_defs, "vCPU_vm2"), nullptr);
    CsClass *vcpu = CsFind(Node("host1")->classes, "vCPU_vm2");
    ASSERT_NE(vcpu, nullptr);
    vcpu->w.mpl = 3;
    EXPECT_EQ(Run("removeguest vm2 from host1\n"), 1);
    EXPECT_EQ(vcpu->w.mpl, 0.0);
}

}  // namespace
