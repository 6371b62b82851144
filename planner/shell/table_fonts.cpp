// The Table's fonts and measures: the cell font with its two fallbacks, the
// bold variant derived from its name, character widths, the size questions
// of the editors and the conversions between pixels, character cells,
// inches and tenths of a millimetre.
#include <algorithm>
#include <cctype>

#include "lib_memory.h"
#include "lib_message.h"
#include "table_private.h"

namespace {

// The measures of one loaded font.
unsigned short fonts_cell_width(const XFontStruct *f) {
    // Spans from the leftmost to the rightmost ink of all glyphs: a right bearing of 9 and a left
    // one of -1 give 10.
    return static_cast<unsigned short>(f->max_bounds.rbearing - f->min_bounds.lbearing);
}
unsigned short fonts_cell_height(const XFontStruct *f) {
    return static_cast<unsigned short>(f->max_bounds.ascent + f->max_bounds.descent);
}

void fonts_measure(TablePart &t) {
    // The larger of both fonts counts, so a cell can switch between them without changing size.
    // Both fonts must be loaded by now.
    t.char_width = std::max(fonts_cell_width(t.font), fonts_cell_width(t.bold_font));
    t.char_height = std::max(fonts_cell_height(t.font), fonts_cell_height(t.bold_font));
    t.max_descent = static_cast<short>(std::max(t.font->max_bounds.descent, t.bold_font->max_bounds.descent));
}

void fonts_rename(TablePart &t, const char *name) {
    // The old name is freed before the new one is copied, so name must not point into font_name.
    XtFree(t.font_name);
    t.font_name = XtNewString(name);
}

}  // namespace

// Builds the bold name from a full X font name, or returns nothing if fields are lacking or the
// weight is bold. For example -misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1 becomes
// -misc-fixed-Bold-r-normal--13-120-75-75-c-*-iso8859-1.
std::optional<std::string> TableBoldFontName(std::string_view name) {
    // Foundry and family: up to and including the third "-".
    std::size_t pos = 0;
    for (int dashes = 0; dashes < 3; ++dashes) {
        const std::size_t dash = name.find('-', pos);
        if (dash == std::string_view::npos) return std::nullopt;
        pos = dash + 1;
    }
    if (pos >= name.size()) return std::nullopt;
    std::string bold(name.substr(0, pos));

    // The weight: bold already, or replaced by Bold.
    const std::string_view weight = name.substr(pos);
    // The view runs to the end of the name, but only its first four letters are compared, ignoring
    // case. A weight that merely ends in bold, such as demibold, is replaced.
    if (weight.size() >= 4) {
        const char *b = "bold";
        bool same = true;
        for (int i = 0; i < 4; ++i)
            if (std::tolower(static_cast<unsigned char>(weight[i])) != b[i]) same = false;
        if (same) return std::nullopt;
    }
    const std::size_t weight_end = name.find('-', pos);
    if (weight_end == std::string_view::npos) return std::nullopt;
    bold += "Bold";

    // Slant, set width, style, pixel size, point size, both resolutions and
    // spacing: up to and including the ninth "-" from the weight's own.
    pos = weight_end;
    std::size_t end = pos;
    for (int dashes = 0; dashes < 9; ++dashes) {
        end = name.find('-', pos);
        if (end == std::string_view::npos) return std::nullopt;
        pos = end + 1;
    }
    // The piece starts and ends with a dash, so the parts on either side join without adding any.
    bold += name.substr(weight_end, pos - weight_end);

    // Any average width; registry and encoding as they are.
    const std::size_t width_end = name.find('-', pos);
    if (width_end == std::string_view::npos) return std::nullopt;
    // The bold face may have a different average width, and keeping the old number could make the
    // name match no font.
    bold += "*";
    bold += name.substr(width_end);
    return bold;
}

void TableSetupFont(Widget w) {
    TablePart &t = table_part(w);
    Display *d = XtDisplay(w);
    if (!t.font_name) t.font_name = XtNewString(TABLE_DEFAULT_FONT);
    XFontStruct *font = XLoadQueryFont(d, t.font_name);
    if (!font) {
        // The stored name follows the font that is actually tried, so the bold name further down
        // is derived from the right one.
        fonts_rename(t, TABLE_FALLBACK_FONT);
        font = XLoadQueryFont(d, t.font_name);
    }
    if (!font) {
        fonts_rename(t, TABLE_LAST_FONT);
        font = XLoadQueryFont(d, t.font_name);
    }
    if (!font) {
        // A table cannot measure or draw without a font.
        LibMessage("FATBUG", "Font not allocated!");
        LibFatalExit(1);
    }
    t.font = font;
    t.bold_font = nullptr;
    if (const auto bold = TableBoldFontName(t.font_name)) t.bold_font = XLoadQueryFont(d, bold->c_str());
    // Without a bold variant both pointers share one font, so whoever frees them must compare them
    // first.
    if (!t.bold_font) t.bold_font = font;
    fonts_measure(t);
}

void TableChangeFont(Widget old_widget, Widget new_widget) {
    TablePart &o = table_part(old_widget);
    TablePart &t = table_part(new_widget);
    // Order matters here: the new fonts are loaded, the cells moved over to them, and only then
    // the old ones freed. Cells hold plain pointers, which would otherwise be left dangling.
    XFontStruct *old_font = o.font;
    XFontStruct *old_bold = o.bold_font;
    TableSetupFont(new_widget);
    for (TableCell *row = t.cells; row; row = row->down)
        for (TableCell *c = row; c; c = c->right) {
            // Matched by pointer, so a cell with some other font keeps it. If the old table had no
            // separate bold font, the first test catches its cells and they get the regular font.
            if (c->font == old_font)
                c->font = t.font;
            else if (c->font == old_bold)
                c->font = t.bold_font;
        }
    // The comparison keeps a shared font from being freed twice.
    if (old_bold && old_bold != old_font) XFreeFont(t.display, old_bold);
    if (old_font) XFreeFont(t.display, old_font);
    o.font = o.bold_font = nullptr;
}

int GetTextWidth(const XFontStruct *font, const char *character) {
    // Measures a single character, the byte pointed to, so callers add up a text in a loop.
    if (!font || !character) return 0;
    // The cast keeps codes above 127 from turning negative where char is signed.
    const unsigned code = static_cast<unsigned char>(*character);
    // Without a glyph table all characters have the same measures, so the minimum bounds give the
    // width.
    if (!font->per_char) return font->min_bounds.width;
    const unsigned first = font->min_char_or_byte2, last = font->max_char_or_byte2;
    if (font->max_byte1 == 0) {
        unsigned c = code;
        // A code above the range is measured as the font's default character. One below it, or a
        // default outside the range, counts as zero.
        if (c > last) c = font->default_char;
        if (c < first || c > last) return 0;
        const XCharStruct &cs = font->per_char[c - first];
        return cs.attributes ? 0 : cs.width;
    }
    unsigned byte1 = 0, byte2 = code;
    if (byte1 < font->min_byte1 || byte1 > font->max_byte1 || byte2 < first || byte2 > last) {
        // In a two-byte font the default character carries its row in the high byte and its column
        // in the low one.
        byte1 = font->default_char >> 8;
        byte2 = font->default_char & 0xff;
        if (byte1 < font->min_byte1 || byte1 > font->max_byte1 || byte2 < first || byte2 > last) return 0;
    }
    // The glyph table is stored row by row. With columns 0x20 to 0x7f a row has 96 entries, so
    // column 0x21 two rows after the first is entry 193.
    const XCharStruct &cs = font->per_char[(byte1 - font->min_byte1) * (last - first + 1) + (byte2 - first)];
    return cs.attributes ? 0 : cs.width;
}

int TableTextWidth(Widget w, std::string_view text, Boolean header) {
    const TablePart &t = table_part(w);
    // A header text is measured in bold only if the table has headers turned on.
    const XFontStruct *font = header && t.table_headers ? t.bold_font : t.font;
    int sum = 0;
    for (const char &c : text) sum += GetTextWidth(font, &c);
    return sum;
}

void TableGetSize(Widget w, int *columns, int *rows) {
    const TablePart &t = table_part(w);
    // The table stores the highest index, counted from 0, so the count is one more.
    if (columns) *columns = t.last_column + 1;
    if (rows) *rows = t.last_row + 1;
}

void TableGetWorkSize(Widget w, int *width, int *height) {
    const TablePart &t = table_part(w);
    if (width) *width = t.work_width;
    if (height) *height = t.work_height;
}

namespace {

// The size of list node `index` (0 after the head), refused beyond `last`.
template <class Node>
Boolean fonts_size_of(const Node *head, int index, int last, unsigned short Node::*size, int *out) {
    if (index < 0 || index > last) return False;
    const Node *node = head;
    // Starting at -1 steps over the head node: index 0 takes one step and index 2 takes three.
    for (int i = -1; node && i < index; ++i) node = node->next;
    if (!node) return False;
    // A null out turns the call into a mere test that the row or column exists.
    if (out) *out = node->*size;
    return True;
}

}  // namespace

Boolean TableGetColumnWidth(Widget w, int column, int *width) {
    const TablePart &t = table_part(w);
    return fonts_size_of(t.columns, column, t.last_column, &TableColumn::width, width);
}

Boolean TableGetRowHeight(Widget w, int row, int *height) {
    const TablePart &t = table_part(w);
    return fonts_size_of(t.rows, row, t.last_row, &TableRow::height, height);
}

float TableConvertUnitsWith(const TableUnitMeasures &m, int direction, int unit, unsigned value, bool horizontal) {
    // Zero stays zero and does not become a bare margin.
    if (value == 0) return 0.0f;
    const float cell = static_cast<float>(horizontal ? m.char_width : m.char_height);
    const float margin = horizontal ? 6.0f : 5.0f;   // the text's margins inside its cell
    const float v = static_cast<float>(value);
    if (direction == 0) {
        if (unit != 1 || cell <= 0.0f) return 0.0f;
        // With a character width of 8, 46 pixels less the margin of 6 are 5 cells. The half added
        // below makes a caller's truncation round to nearest.
        const float cells = (v - margin) / cell;
        return static_cast<float>(static_cast<double>(cells) + 0.5);
    }
    if (direction == 1) {
        // The reverse: 5 cells of 8 pixels plus 6 are 46.
        const float pixels = v * cell + margin;
        if (unit == 0) return pixels;
        if ((unit == 2 || unit == 3) && m.screen_pixels > 0) {
            // On a screen 300 mm and 1200 pixels wide, 46 pixels are 11.5 mm, which gives about
            // 0.45 inches or 115 tenths of a millimetre.
            const float mm = pixels * static_cast<float>(m.screen_mm) / static_cast<float>(m.screen_pixels);
            return unit == 2 ? mm / 25.4f : mm * 10.0f;
        }
    }
    return 0.0f;
}

float TableConvertUnits(Widget w, int direction, int unit, unsigned value, Boolean horizontal,
                        const XFontStruct *font) {
    const TablePart &t = table_part(w);
    // The screen measures start at zero, so without a display the inch and millimetre conversions
    // return 0. A font passed in replaces the table's own character size.
    TableUnitMeasures m{t.char_width, t.char_height, 0, 0};
    if (font) {
        m.char_width = fonts_cell_width(font);
        m.char_height = fonts_cell_height(font);
    }
    if (t.display) {
        const int screen = DefaultScreen(t.display);
        m.screen_mm = DisplayWidthMM(t.display, screen);
        m.screen_pixels = DisplayWidth(t.display, screen);
    }
    return TableConvertUnitsWith(m, direction, unit, value, horizontal);
}
