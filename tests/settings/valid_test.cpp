// Number tests of typed input, environment variables and the command-line reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib_settings.h"
#include "test_support.h"

namespace {

// Each enumerator fixes both the function to call and its bounds, so a table row needs only text
// and result. A failing row prints it as a number, Range0To10 being 0.
enum Check { Range0To10, Range1To4, Number, NumberGen, Float, FloatGen, FloatRange01 };

struct ValidCase {
    Check check;
    std::string text;
    int expected;
};

// Takes the text by value because the Number checks get a writable buffer and LibValidNumber trims
// in place. The row's own string stays whole for the failure message.
int run_check(Check check, std::string text) {
    switch (check) {
    case Range0To10: return LibValidRange(text.c_str(), 0, 10);
    case Range1To4: return LibValidRange(text.c_str(), 1, 4);
    case Number: return LibValidNumber(text.data());
    case NumberGen: return LibValidNumberGen(text.data());
    case Float: return LibValidFloat(text.data());
    case FloatGen: return LibValidFloatGen(text.data());
    case FloatRange01: return LibValidFloatRange(text.c_str(), 0.0, 1.0);
    }
    // Neither 0 nor 1, so a check without a case fails its row.
    return -1;
}

TEST(Validation, TableOfTexts) {
    // Blank text passes wherever it appears here, and so does a lone sign. The range check refuses
    // a leading space, while the number check trims "  42\t" first.
    const ValidCase cases[] = {
        {Range0To10, "", 1},      {Range0To10, "+5", 0},     {Range0To10, "10", 1},
        {Range0To10, "11", 0},    {Range0To10, " 5", 0},     {Range1To4, "5", 0},
        {Range1To4, "4", 1},      {Range0To10, "99999999999999999999", 0},
        {Number, "+17", 1},       {Number, "-17", 0},        {Number, "", 1},
        {Number, "   ", 1},       {Number, "1 7", 0},        {Number, "  42\t", 1},
        {Number, "+", 1},         {Number, "++1", 0},
        {NumberGen, "-17", 1},    {NumberGen, "-", 1},       {NumberGen, "+-1", 0},
        {FloatGen, "3.25", 1},    {FloatGen, "-.5", 1},      {FloatGen, ".", 1},
        {FloatGen, "1.2.3", 0},   {FloatGen, "1e5", 0},
        {Float, "-0.5", 0},       {Float, "-0", 1},          {Float, "2.5", 1},
        {FloatRange01, "abc", 1}, {FloatRange01, "1.5", 0},  {FloatRange01, "0.5xyz", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run_check(c.check, c.text), c.expected) << "check " << c.check << " of '" << c.text << "'";
}

TEST(Validation, OnlyTheFirst1023CharactersAreExamined) {
    // Index 1023 is the 1024th character, just past the limit, so an 'x' there goes unnoticed.
    // Index 1022 is the last one examined.
    std::string text(1030, '7');
    text[1023] = 'x';
    EXPECT_EQ(LibValidNumber(text.data()), 1);
    text[1022] = 'x';
    EXPECT_EQ(LibValidNumber(text.data()), 0);
}

TEST(Validation, NumberTestsTrimInPlace) {
    // An array rather than a pointer to a literal, since the call writes to it.
    char text[] = "  12 \t\n";
    EXPECT_EQ(LibValidNumber(text), 1);
    EXPECT_STREQ(text, "12");
}

TEST(LogicalNames, SetThenGetAndChildrenSeeIt) {
    vtest::ScopedEnv guard("VANTREL_TEST_LOGICAL", nullptr);
    // Starts as junk so that the empty string below shows a failed lookup clears the buffer.
    char value[1024] = "junk";
    EXPECT_EQ(LibGetLogical("VANTREL_TEST_LOGICAL", value), 0);
    EXPECT_STREQ(value, "");

    ASSERT_EQ(LibSetLogical("VANTREL_TEST_LOGICAL", "/tmp/sat report.txt"), 1);
    EXPECT_EQ(LibGetLogical("VANTREL_TEST_LOGICAL", value), 1);
    EXPECT_STREQ(value, "/tmp/sat report.txt");
    // A child shell sees the value only if it was put in the process environment.
    const auto run = vtest::Run({"/bin/sh", "-c", "printf %s \"$VANTREL_TEST_LOGICAL\""});
    EXPECT_EQ(run.out, "/tmp/sat report.txt");

    char small[4];
    // Four bytes hold three characters and the terminator; a cut value still returns 1.
    EXPECT_EQ(LibGetLogical("VANTREL_TEST_LOGICAL", small, sizeof small), 1);
    EXPECT_STREQ(small, "/tm");
    EXPECT_EQ(LibGetLogical(nullptr, value), 0);
    EXPECT_EQ(LibSetLogical("BAD=NAME", "x"), 0);
}

// Static storage lets the lambda below count without a capture.
int cmdline_resets = 0;

TEST(CommandLine, RunsTheRegisteredReset) {
    EXPECT_EQ(CsInitCommandLine(), 1);
    const CsCommandLineReset old = CsSetCommandLineReset([] { ++cmdline_resets; });
    EXPECT_EQ(CsInitCommandLine(), 1);
    EXPECT_EQ(cmdline_resets, 1);
    // Puts the earlier handler back so that later tests do not run this one.
    CsSetCommandLineReset(old);
}

}  // namespace
