// Placing a cell's text: alignment, text that runs on over empty cells to
// its right, repeated fill text, the diamond marks at a cut side and the
// down mark of a font taller than its row. The layout is computed from the
// lists alone, then drawn.
#include <algorithm>

#include "table_private.h"

namespace {

// Lays out and draws the text of one Table cell. The layout walks the column list together with
// the cell's neighbours to the right, measures characters one by one, and records the text that
// fits, its position, the grid lines it covers, the areas to invert and the cut marks. Drawing
// then replays that record: grid lines, inversion, text or marks, inversion again, and an optional
// copy to the window. The column passed in is the node before the cell's own, because its right
// edge is the cell's left edge.
constexpr std::size_t text_fill_most = 1023;   // characters of a repeated fill text

int text_width(const XFontStruct *font, char c) { return GetTextWidth(font, &c); }

// Accepts a null cell, since run-on text can pass the last cell of the row.
void text_invert_if(TableTextLayout &lay, const TableCell *c, int left, int right) {
    if (c && (c->selected || c->marked)) lay.inverted.push_back({c, left, lay.top, right, lay.bottom});
}

// The right edge of the last column of the list.
int text_last_right(const TableColumn *node) {
    while (node->next) node = node->next;
    return node->right;
}

}  // namespace

// Returns with `drawn` false when there is nothing to place: a missing cell, column or row, a zero
// width or height, no font, or no alignment set. The lists are only read, so the result can be
// examined without drawing.
TableTextLayout TableLayoutString(const TableCell *cell, const TableColumn *column, const TableRow *row) {
    TableTextLayout lay;
    const TableColumn *own = column ? column->next : nullptr;
    if (!cell || !own || !row || !own->width || !row->height) return lay;
    lay.left = column->right;
    lay.right = own->right;
    lay.top = TableTopOf(row);
    lay.bottom = row->bottom;
    const XFontStruct *font = cell->font;
    if (!font) return lay;
    const int ascent = font->max_bounds.ascent, descent = font->max_bounds.descent;
    // Two pixels are kept between the font's deepest descent and the bottom edge: bottom 20 with
    // descent 3 puts the baseline at 15.
    lay.baseline = lay.bottom - 2 - descent;
    text_invert_if(lay, cell, lay.left, lay.right);
    const std::string_view text = cell->text ? cell->text : "";
    const int left = lay.left, right = lay.right;

    if (cell->fill) {
        lay.x = left + 3;
        int limit_edge = right;
        if (!cell->confine) {
            // Columns and cells advance in step, so `node` stays the column of `c`. The repeated
            // text spreads only over neighbours that have no text and are themselves fill cells.
            const TableColumn *node = TableNextVisible(own);
            for (const TableCell *c = cell->right; c && node && !c->text && c->fill;
                 c = c->right, node = TableNextVisible(node)) {
                lay.erased.push_back({node->prev->right, c});
                text_invert_if(lay, c, node->prev->right, node->right);
                limit_edge = node->right;
            }
        }
        lay.limit = limit_edge - 3;
        lay.copy_right = limit_edge;
        int sum = 0;
        // The index wraps round the text until the next character would pass the limit. From x 3
        // to limit 47 with characters 10 wide, "ab" becomes "abab". Empty text skips the loop, and
        // the length cap ends it even if the characters have no width.
        for (std::size_t i = 0; !text.empty() && lay.text.size() < text_fill_most; i = (i + 1) % text.size()) {
            const int wdt = text_width(font, text[i]);
            if (lay.x + sum + wdt > lay.limit) break;
            sum += wdt;
            lay.text += text[i];
        }
    } else if (cell->align_left) {
        lay.x = left + 3;
        int limit_edge = right;
        if (!cell->confine) {
            // Text may run as far as the last column unless a neighbour has text of its own, in
            // which case it stops at the edge before that neighbour.
            limit_edge = text_last_right(own);
            const TableColumn *node = TableNextVisible(own);
            for (const TableCell *c = cell->right; c && node;
                 c = c->right, node = TableNextVisible(node))
                if (c->text) {
                    limit_edge = node->prev->right;
                    break;
                }
        }
        lay.limit = limit_edge - 3;
        lay.copy_right = limit_edge;
        // Characters while they fit; each column edge they reach is drawn over.
        int pos = lay.x;
        std::size_t taken = 0;
        bool cut = false;
        const TableColumn *edge_node = own;
        const TableCell *edge_cell = cell;
        for (; taken < text.size(); ++taken) {
            const int wdt = text_width(font, text[taken]);
            if (pos + wdt > lay.limit) {
                cut = true;
                break;
            }
            pos += wdt;
            // One wide character can cross several narrow columns, hence a loop. A confined text
            // never gets here, because its limit is 3 short of its own right edge.
            while (edge_node && edge_cell && pos >= edge_node->right) {
                lay.erased.push_back({edge_node->right, edge_cell});
                const TableColumn *next_node = TableNextVisible(edge_node);
                edge_cell = edge_cell->right;
                if (next_node) text_invert_if(lay, edge_cell, edge_node->right, next_node->right);
                edge_node = next_node;
            }
        }
        // The cut mark is 6 wide, so characters are given back until it fits. With limit 47 and
        // characters 10 wide, four end at 43; since 49 is too far, one is dropped and the mark
        // starts at 33.
        if (cut) {
            while (taken > 0 && pos + 6 > lay.limit) pos -= text_width(font, text[--taken]);
            lay.clip_marks.push_back(pos);
        }
        lay.text = std::string(text.substr(0, taken));
    } else if (cell->align_right) {
        lay.copy_right = right;
        lay.limit = right - 3;
        int start = right - 3;
        std::size_t taken = 0;
        bool cut = false;
        // Characters are taken from the end of the text, so a text that is too long loses its
        // beginning.
        for (; taken < text.size(); ++taken) {
            const int wdt = text_width(font, text[text.size() - 1 - taken]);
            if (start - wdt < left + 3) {
                cut = true;
                break;
            }
            start -= wdt;
        }
        // The leftmost kept character is dropped until the mark fits before the text. With left 0
        // and right 50, four characters of width 10 start at 7; 1 is below the margin of 3, so
        // three remain, starting at 17 with the mark at 11.
        if (cut) {
            while (taken > 0 && start - 6 < left + 3) start += text_width(font, text[text.size() - taken--]);
            lay.clip_marks.push_back(start - 6);
        }
        lay.x = start;
        lay.text = std::string(text.substr(text.size() - taken));
    } else if (cell->align_centre) {
        lay.copy_right = right;
        int whole = 0;
        for (char c : text) whole += text_width(font, c);
        const int room = (right - 3) - (left + 3);
        // A text 20 wide in a room of 44 leaves 24 over, so it starts 12 past the left margin.
        if (whole <= room) {
            lay.x = left + 3 + static_cast<int>((room - whole + 0.5) / 2);
            lay.limit = right - 3;
            lay.text = std::string(text);
        } else {
            // Both sides reserve 6 pixels for a mark beyond the usual margin of 3.
            lay.x = left + 9;
            lay.limit = right - 9;
            lay.clip_marks.push_back(left + 3);
            if (room - 12 >= 0) {
                // Half of the excess is skipped at the front, rounded up to whole characters. A
                // text 60 wide in a room of 44 has 28 too many, so 14 must go, which takes two
                // characters of width 10.
                const int cut = static_cast<int>((whole - (room - 12) + 0.5) / 2);
                std::size_t i = 0;
                for (int skipped = 0; i < text.size() && skipped < cut; ++i) skipped += text_width(font, text[i]);
                int pos = lay.x;
                for (; i < text.size(); ++i) {
                    const int wdt = text_width(font, text[i]);
                    if (pos + wdt > lay.limit) break;
                    pos += wdt;
                    lay.text += text[i];
                }
                if (!lay.text.empty()) lay.clip_marks.push_back(pos);
            }
        }
    } else {
        return lay;
    }
    lay.drawn = true;
    // The tallest glyph would reach the row's top edge. With top 0, bottom 15, ascent 12 and
    // descent 3, the baseline is 10 and the glyph top -2, so a mark replaces the text.
    lay.tall = lay.baseline - ascent < lay.top + 1;
    return lay;
}

// Draws a diamond 6 wide and as tall as the font, starting at x. The layout reserves the same 6
// pixels, so the two widths have to change together.
void TableDrawClipMark(Widget w, int x, TableRow *row, GC gc, const XFontStruct *font) {
    const TablePart &t = table_part(w);
    if (!t.state.displayed || !font) return;
    const int bottom = row->bottom;
    const int h = font->max_bounds.ascent + font->max_bounds.descent;
    const int m = bottom - 2 - h / 2;
    XPoint points[5] = {
        {static_cast<short>(x), static_cast<short>(m)},
        {static_cast<short>(x + 3), static_cast<short>(bottom - 2 - h)},
        {static_cast<short>(x + 6), static_cast<short>(m)},
        {static_cast<short>(x + 3), static_cast<short>(bottom - 2)},
        {static_cast<short>(x), static_cast<short>(m)},
    };
    XFillPolygon(t.display, t.pixmap, gc, points, 5, Nonconvex, CoordModeOrigin);
}

// Five lines that start side by side 6 above the bottom edge and meet in one point 2 above it.
// `column` is again the node before the cell's own, so it must have a successor. Cells too small
// for the arrow stay without one.
void TableDrawTallMark(Widget w, TableColumn *column, TableRow *row, GC gc) {
    const int left = column->right, right = column->next->right;
    const int bottom = row->bottom, height = bottom - TableTopOf(row);
    const int half = (right - left) / 2;
    if (height < 4 || half < 4) return;
    const int c = left + half, tip = bottom - 2, from = bottom - 6;
    XSegment arrow[5];
    const int xs[5] = {c, c - 2, c + 2, c - 1, c + 1};
    for (int i = 0; i < 5; ++i)
        arrow[i] = {static_cast<short>(xs[i]), static_cast<short>(from), static_cast<short>(c), static_cast<short>(tip)};
    TableXDrawSegments(w, gc, arrow, 5, False);
}

void TablePositionString(Widget w, TableCell *cell, TableColumn *column, TableRow *row, Boolean invert,
                         Boolean to_window) {
    TablePart &t = table_part(w);
    if (!t.state.displayed) return;
    // The default font is stored in the cell for good, and this must precede the layout, which
    // places nothing without a font.
    if (cell && !cell->font) cell->font = t.font;
    const TableTextLayout lay = TableLayoutString(cell, column, row);
    if (!lay.drawn) return;
    // Grid lines under run-on text, each in the background of the cell
    // left of it.
    for (const TableTextLayout::Erase &e : lay.erased) {
        // The lines stop one pixel short of the row's edges, so the horizontal grid lines survive.
        XSetForeground(t.display, t.cell_gc, TableCellFill(t, e.colour_of));
        TableXDrawLine(w, t.cell_gc, static_cast<short>(e.x), static_cast<short>(lay.top + 1),
                       static_cast<short>(e.x), static_cast<short>(lay.bottom - 1), False);
    }
    std::vector<XRectangle> inverted;
    for (const TableTextLayout::Inverted &i : lay.inverted)
        inverted.push_back(TableCellInterior(i.left, i.top, i.right, i.bottom));
    // The same rectangles are filled again after the text is drawn. With a GC that inverts, the
    // first fill takes the highlight off and the second restores it over the new text, so the two
    // calls must stay paired.
    if (invert) TableXFillRectangles(w, t.invert_gc, inverted.data(), static_cast<int>(inverted.size()), False);

    Pixel colour = t.foreground;
    // The two colour constants stand for the Table's own colours and are not used as pixels.
    // Without a colour display, the Table's foreground is used whatever the cell asks for.
    if (t.state.colour_display) {
        if (cell->foreground == TABLE_BACKGROUND)
            colour = t.background;
        else if (cell->foreground != TABLE_FOREGROUND)
            colour = cell->foreground;
    }
    XSetForeground(t.display, t.cell_gc, colour);
    XSetFont(t.display, t.cell_gc, cell->font->fid);
    if (lay.tall) {
        TableDrawTallMark(w, column, row, t.cell_gc);
    } else {
        TableXDrawString(w, t.cell_gc, static_cast<short>(lay.x), static_cast<short>(lay.baseline), lay.text.data(),
                         static_cast<int>(lay.text.size()), False);
        for (int x : lay.clip_marks) TableDrawClipMark(w, x, row, t.cell_gc, cell->font);
    }
    if (invert) TableXFillRectangles(w, t.invert_gc, inverted.data(), static_cast<int>(inverted.size()), False);
    // Reaches to copy_right rather than the cell's own edge, so run-on text over neighbours is
    // copied too; the + 1 includes the edge pixels.
    if (to_window) TableCopyToWindow(w, lay.left, lay.top, lay.copy_right - lay.left + 1, lay.bottom - lay.top + 1);
}
