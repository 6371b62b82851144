// A new user's whole session with the planner, walked in one process by
// user_walk_probe (Quit ends it): each action takes its one click, no box
// waits to be dismissed that the action did not call for, every window the
// walk asks for shows, each editor refuses a bad value with its message and
// keeps the stored value, and the program ends cleanly (in the sanitizer
// build: without a report).
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "planner_fixture.h"
#include "test_support.h"

namespace {

std::string MemoryName() {
    const passwd *entry = getpwuid(geteuid());
    return std::string("vantrel_") + (entry && entry->pw_name ? entry->pw_name : "user") + ".memory";
}

std::vector<std::string> Lines(const std::string &text, const std::string &start) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) out.push_back(line);
    return out;
}

class UserWalk : public pltest::PlannerWindowTest {};

TEST_F(UserWalk, ANewUsersSessionNeedsOneClickPerActionAndEndsCleanly) {
    const vtest::TempDir work;
    const vtest::RunResult run = vtest::Run({vtest::BuiltProgram("user_walk_probe")}, "",
                                            {"DISPLAY=" + vtest::SharedDisplay().name(), pltest::ChildAsanOptions()},
                                            work.path());
    const std::string all = run.out + run.err;
    EXPECT_EQ(run.status, 0) << all;
    EXPECT_TRUE(Lines(run.out, "FAIL").empty()) << all;
    // No sanitizer report, and no toolkit warning (an action or resource
    // the windows name but nobody registered).
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Warning:"})
        EXPECT_EQ(run.err.find(report), std::string::npos) << report << "\n" << run.err;

    // Every step was walked, each with the boxes it called for and no more.
    const std::vector<std::string> steps = {
        "step read the sample: boxes=1",
        "step build the base model: boxes=0",
        "step run the model: boxes=0",
        "step open the views: boxes=0",
        "step device statistics: boxes=0",
        "step device statistics: a bad value: boxes=1",
        "step saturation run halted at step 2: boxes=0",
        "step 32 files read, cancelled at the tenth: boxes=0",
        "step what-if editing: boxes=0",
        "step class profile: a bad value: boxes=1",
        "step server load: a bad value: boxes=1",
        "step user growth: a bad value: boxes=1",
        "step saturation parameters: a bad value: boxes=1",
        "step disk load table: a bad value: boxes=1",
        "step user load table: a bad value: boxes=1",
    };
    EXPECT_EQ(Lines(run.out, "step "), steps) << all;
    EXPECT_NE(run.out.find("failures=0"), std::string::npos) << all;

    // Quit asked once about the unsaved scenario (answered No) and left,
    // keeping the memory file.
    const std::size_t quit = run.out.find("failures=");
    ASSERT_NE(quit, std::string::npos) << all;
    const std::vector<std::string> boxes = Lines(run.out.substr(quit), "box ");
    ASSERT_EQ(boxes.size(), 1u) << all;
    EXPECT_EQ(boxes[0].rfind("box Save configuration: ", 0), 0u) << boxes[0];
    EXPECT_TRUE(vtest::FileExists(work.file(MemoryName()))) << all;
    // The halted saturation run wrote its report.
    EXPECT_TRUE(vtest::FileExists(work.file("walk.sat"))) << all;
}

}  // namespace
