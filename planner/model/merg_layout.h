// The MERG record layout as the planner's reader sees it: for every field id
// its conversion, the staging record it lands in, its place there (the id
// whose place it shares), its length and how many values an array field
// holds. The reader asks only through MergFieldLookup, so the layout can be
// the analyzer's own MERG table once that table carries these columns.
#pragma once

enum MergConversion : int { MERG_INTEGER = 1, MERG_REAL = 2, MERG_TEXT = 3, MERG_LIST = 4 };

struct MergFieldDef {
    int id;           // field id
    int conversion;   // MergConversion
    int record;       // staging record: the record type whose staging holds it
    int place;        // the field id whose place it takes (7xx of record 29 land on 4xx)
    int length;       // text length, at most
    int capacity;     // values of an array field (1 for a plain field)
};

// The row of a field id, or null for an id the layout does not know (its
// values are read and dropped).
const MergFieldDef *MergFieldLookup(int id);
// Rows of the layout, in field-id order.
int MergFieldCount();
