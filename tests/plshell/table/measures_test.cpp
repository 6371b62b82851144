// The Table's measures without a display: unit conversions worked by hand,
// the bold font's name, character widths, and the size questions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "table_records.h"

namespace {

using pltest::FixedFont;
using pltest::Grid;

// A 7 by 13 character cell on a screen of 1280 pixels and 320 mm (0.25 mm
// a pixel).
constexpr TableUnitMeasures kMeasures{7, 13, 320, 1280};

TEST(TableUnits, ConversionsWorkedByHand) {
    struct Case {
        int direction, unit;
        unsigned value;
        bool horizontal;
        float expected;
    };
    const Case cases[] = {
        // Character cells to pixels: 10 x 7 + 6 (the text's margins) and 10 x 13 + 5.
        {1, 0, 10, true, 76.0f},
        {1, 0, 10, false, 135.0f},
        {1, 0, 1, true, 13.0f},
        // Pixels to character cells: (76 - 6) / 7 + 0.5 and (135 - 5) / 13 + 0.5.
        {0, 1, 76, true, 10.5f},
        {0, 1, 135, false, 10.5f},
        {0, 1, 6, true, 0.5f},
        {0, 1, 100, true, 13.928571f},   // 94 / 7 + 0.5: not truncated
        // Inches and tenths of a millimetre: 76 pixels are 19 mm; 135 are 33.75 mm.
        {1, 2, 10, true, 19.0f / 25.4f},
        {1, 3, 10, true, 190.0f},
        {1, 3, 10, false, 337.5f},
        // What is not listed gives 0.
        {0, 0, 76, true, 0.0f},
        {0, 2, 76, true, 0.0f},
        {1, 1, 10, true, 0.0f},
        {1, 4, 10, true, 0.0f},
        {2, 0, 10, true, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(TableConvertUnitsWith(kMeasures, c.direction, c.unit, c.value, c.horizontal), c.expected, 1e-4)
            << "direction " << c.direction << " unit " << c.unit << " value " << c.value
            << (c.horizontal ? " across" : " down");
}

TEST(TableUnits, ZeroIsZeroInEveryDirectionAndUnit) {
    for (int direction = 0; direction <= 2; ++direction)
        for (int unit = 0; unit <= 4; ++unit)
            for (bool horizontal : {true, false})
                EXPECT_EQ(TableConvertUnitsWith(kMeasures, direction, unit, 0, horizontal), 0.0f)
                    << direction << " " << unit;
}

TEST(TableUnits, TheWidgetConvertsWithItsCharacterCellOrAGivenFont) {
    Grid grid({60}, {20}, nullptr);
    grid.part().char_width = 7;
    grid.part().char_height = 13;
    EXPECT_EQ(TableConvertUnits(grid.widget(), 1, 0, 10, True, nullptr), 76.0f);
    EXPECT_EQ(TableConvertUnits(grid.widget(), 1, 0, 10, False, nullptr), 135.0f);
    XFontStruct wide = FixedFont();
    wide.max_bounds.rbearing = 9;   // a cell 9 wide
    EXPECT_EQ(TableConvertUnits(grid.widget(), 1, 0, 10, True, &wide), 96.0f);
    EXPECT_EQ(TableConvertUnits(grid.widget(), 0, 1, 96, True, &wide), 10.5f);
}

TEST(TableFonts, BoldNames) {
    struct Case {
        const char *name;
        std::optional<std::string> bold;
    };
    const Case cases[] = {
        {TABLE_DEFAULT_FONT, "-*-Courier-Bold-R-Normal--*-120-*-*-*-*-ISO8859-1"},
        {TABLE_FALLBACK_FONT, "-*-Times-Bold-R-Normal--*-140-*-*-P-*-ISO8859-1"},
        // The average width becomes any.
        {"-adobe-courier-medium-r-normal--12-120-75-75-m-70-iso8859-1",
         "-adobe-courier-Bold-r-normal--12-120-75-75-m-*-iso8859-1"},
        // Bold already, in any case: the font is its own bold one.
        {"-*-Courier-Bold-R-Normal--*-120-*-*-*-*-ISO8859-1", std::nullopt},
        {"-*-courier-BOLD-r-normal--*-120-*-*-*-*-iso8859-1", std::nullopt},
        {"-*-courier-bOlD-r-normal--*-120-*-*-*-*-iso8859-1", std::nullopt},
        // Names a bold one cannot be derived from.
        {TABLE_LAST_FONT, std::nullopt},
        {"-misc-fixed", std::nullopt},
        {"-misc-fixed-", std::nullopt},
        {"-misc-fixed-medium", std::nullopt},
        {"-misc-fixed-medium-r-normal--13", std::nullopt},
        {"-misc-fixed-medium-r-normal--13-120-75-75-c-60", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(TableBoldFontName(c.name), c.bold) << c.name;
}

TEST(TableFonts, CharacterWidths) {
    XFontStruct fixed = FixedFont();
    const char a = 'a';
    EXPECT_EQ(GetTextWidth(&fixed, &a), 7);   // no per-character metrics: the minimum bounds

    // Per-character metrics for codes 65 to 67, default character 66.
    XCharStruct metrics[3] = {{0, 5, 5, 9, 2, 0}, {0, 8, 8, 9, 2, 0}, {0, 6, 6, 9, 2, 1}};
    XFontStruct font = FixedFont();
    font.min_char_or_byte2 = 65;
    font.max_char_or_byte2 = 67;
    font.default_char = 66;
    font.per_char = metrics;
    const char codes[] = {'A', 'B', 'C', 'z', ' '};
    EXPECT_EQ(GetTextWidth(&font, &codes[0]), 5);
    EXPECT_EQ(GetTextWidth(&font, &codes[1]), 8);
    EXPECT_EQ(GetTextWidth(&font, &codes[2]), 0);   // metrics with attributes
    EXPECT_EQ(GetTextWidth(&font, &codes[3]), 8);   // above the last: the default character
    EXPECT_EQ(GetTextWidth(&font, &codes[4]), 0);   // below the first
    const char high = static_cast<char>(0xE9);
    EXPECT_EQ(GetTextWidth(&font, &high), 8);       // taken as unsigned: above the last
}

TEST(TableSizes, CountsWithAndWithoutAHeaderColumn) {
    Grid empty({}, {}, nullptr);
    int columns = -1, rows = -1;
    TableGetSize(empty.widget(), &columns, &rows);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);

    XFontStruct font = FixedFont();
    Grid headed({50, 60, 60, 60}, {20, 16, 16}, &font);   // a header column and three data columns
    headed.part().table_headers = True;
    TableGetSize(headed.widget(), &columns, &rows);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(rows, 3);
    Grid plain({60, 60, 60}, {16}, &font);
    TableGetSize(plain.widget(), &columns, &rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 1);
}

TEST(TableSizes, WidthsAndHeightsAndTheirRefusals) {
    XFontStruct font = FixedFont();
    Grid grid({50, 0, 70}, {20, 16}, &font);
    int size = -7;
    EXPECT_TRUE(TableGetColumnWidth(grid.widget(), 0, &size));
    EXPECT_EQ(size, 50);   // the header column
    EXPECT_TRUE(TableGetColumnWidth(grid.widget(), 1, &size));
    EXPECT_EQ(size, 0);    // hidden
    EXPECT_TRUE(TableGetColumnWidth(grid.widget(), 2, &size));
    EXPECT_EQ(size, 70);
    size = -7;
    EXPECT_FALSE(TableGetColumnWidth(grid.widget(), 3, &size));   // last_column + 1
    EXPECT_FALSE(TableGetColumnWidth(grid.widget(), -1, &size));
    EXPECT_EQ(size, -7);
    EXPECT_TRUE(TableGetRowHeight(grid.widget(), 1, &size));
    EXPECT_EQ(size, 16);
    size = -7;
    EXPECT_FALSE(TableGetRowHeight(grid.widget(), 2, &size));
    EXPECT_EQ(size, -7);
}

}  // namespace
