// A server on which no font at all loads: the Table says so and the
// program ends with status 1 (a table cannot measure or draw without one).
#include <gtest/gtest.h>

#include <string>

#include "table_fixture.h"
#include "test_support.h"

namespace {

TEST(TableFonts, NoFontAtAllEndsTheProgramWithStatus1) {
    std::string error;
    if (!pltest::OpenDisplay(&error)) GTEST_SKIP() << error;
    vtest::TempDir fonts;
    vtest::WriteFile(fonts.file("fonts.dir"), "0\n");   // a font folder without fonts
    int count = 0;
    char **old = XGetFontPath(display, &count);
    const vtest::RunResult r = vtest::Run({vtest::BuiltProgram("pltable_font_probe"), fonts.path()});
    // The server's font path is the test program's again.
    XSetFontPath(display, old, count);
    XFreeFontPath(old);
    XSync(display, False);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Font not allocated!"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("created"), std::string::npos);
    XFontStruct *fixed = XLoadQueryFont(display, TABLE_LAST_FONT);
    EXPECT_NE(fixed, nullptr);
    if (fixed) XFreeFont(display, fixed);
}

}  // namespace
