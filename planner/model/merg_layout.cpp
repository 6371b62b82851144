// The planner's MERG field layout, kept as ranges of field ids per record.
#include <algorithm>
#include <vector>

#include "merg_layout.h"

namespace {

// One run of consecutive field ids that share every property, both ends included; a lone field has
// first equal to last. layout_rows() expands each run into one row per id, so {104, 116, ...}
// yields 13 rows.
struct LayoutRange {
    int first, last;
    int conversion;
    int record;
    // Zero in the rows that are not texts.
    int length;     // texts
    // 1 for a field with a single value; field 287, for example, has 32.
    int capacity;   // array fields
};

constexpr int I = MERG_INTEGER, R = MERG_REAL, T = MERG_TEXT, L = MERG_LIST;

// Record 29 (image statistics) stages in the process record's places and
// record 30 (image disk) in the process-disk record's: their rows name the
// staging record 8 or 23 and the place 300 ids lower.
constexpr LayoutRange layout_ranges[] = {
    {104, 116, I, 1, 0, 1},   {117, 118, T, 1, 16, 1},  {119, 119, I, 1, 0, 1},   {120, 121, T, 1, 32, 1},
    {151, 155, I, 2, 0, 1},   {156, 156, T, 2, 32, 1},  {157, 157, T, 2, 256, 1},
    {171, 174, I, 3, 0, 1},   {175, 197, R, 3, 0, 1},   {198, 198, T, 3, 32, 1},  {199, 199, T, 3, 8, 1},
    {200, 200, T, 3, 32, 1},  {201, 201, T, 3, 16, 1},  {202, 204, T, 3, 32, 1},  {206, 211, I, 3, 0, 1},
    {212, 218, R, 3, 0, 1},   {220, 226, R, 3, 0, 1},
    {251, 251, I, 4, 0, 1},   {252, 268, R, 4, 0, 1},
    {281, 283, I, 5, 0, 1},   {284, 284, T, 5, 16, 1},  {285, 285, T, 5, 64, 1},  {286, 286, T, 5, 8, 1},
    {287, 287, T, 5, 32, 32}, {288, 288, I, 5, 0, 1},   {289, 289, T, 5, 64, 1},
    {301, 303, I, 6, 0, 1},   {304, 304, T, 6, 64, 1},  {305, 305, T, 6, 32, 1},  {306, 306, I, 6, 0, 1},
    {307, 307, T, 6, 64, 1},
    {321, 328, R, 7, 0, 1},   {329, 342, I, 7, 0, 1},   {343, 343, I, 7, 0, 2},   {344, 344, T, 7, 8, 1},
    {345, 346, T, 7, 64, 1},  {347, 348, T, 7, 16, 1},  {349, 349, T, 7, 32, 1},  {350, 350, T, 7, 64, 1},
    {371, 372, I, 9, 0, 1},
    {401, 408, I, 8, 0, 1},   {409, 426, R, 8, 0, 1},   {427, 428, T, 8, 16, 1},  {429, 429, R, 8, 0, 17},
    {430, 430, I, 8, 0, 1},   {431, 431, T, 8, 32, 1},  {432, 432, I, 8, 0, 1},   {433, 454, R, 8, 0, 1},
    {455, 455, T, 8, 256, 1}, {456, 457, I, 8, 0, 1},   {458, 458, T, 8, 32, 1},  {459, 461, R, 8, 0, 1},
    {470, 470, I, 23, 0, 1},  {471, 476, R, 23, 0, 1},  {477, 478, I, 23, 0, 1},
    {650, 650, T, 20, 64, 1}, {651, 651, I, 20, 0, 1},
    {670, 671, I, 22, 0, 1},  {672, 672, L, 22, 0, 1},
    {701, 708, I, 8, 0, 1},   {709, 726, R, 8, 0, 1},   {727, 728, T, 8, 16, 1},  {729, 729, R, 8, 0, 17},
    {770, 770, I, 23, 0, 1},  {771, 776, R, 23, 0, 1},  {777, 778, I, 23, 0, 1},
    {801, 801, I, 31, 0, 1},  {802, 802, T, 31, 32, 1}, {803, 819, I, 31, 0, 1},
    {831, 834, I, 32, 0, 1},  {841, 845, I, 33, 0, 1},  {851, 858, I, 34, 0, 1},  {861, 896, I, 35, 0, 1},
    {950, 950, T, 36, 64, 1}, {951, 952, T, 36, 16, 1}, {953, 954, T, 36, 128, 1},
};

// Expands the ranges on the first call and returns the same vector afterwards. Nothing changes it
// once built, so pointers to its rows stay valid while the program runs.
const std::vector<MergFieldDef> &layout_rows() {
    static const std::vector<MergFieldDef> rows = [] {
        std::vector<MergFieldDef> out;
        for (const LayoutRange &r : layout_ranges)
            for (int id = r.first; id <= r.last; ++id) {
                // No other ranges fall within 701 to 778, so this test picks out exactly the image
                // rows.
                const bool image = id >= 701 && id <= 778;
                // The row keeps its own id for lookup, while the place is shifted for image
                // fields: id 729 gets place 429 and id 770 gets 470. The values fill MergFieldDef
                // by position, so their order must match its members.
                out.push_back({id, r.conversion, r.record, image ? id - 300 : id, r.length, r.capacity});
            }
        // MergFieldLookup's binary search needs ascending ids; sorting here means the table may
        // list its ranges in any order, provided they do not overlap.
        std::sort(out.begin(), out.end(), [](const MergFieldDef &a, const MergFieldDef &b) { return a.id < b.id; });
        return out;
    }();
    return rows;
}

}  // namespace

// Returns the row for a field id, or null when the layout has none; the row belongs to the shared
// table.
const MergFieldDef *MergFieldLookup(int id) {
    const auto &rows = layout_rows();
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [](const MergFieldDef &row, int key) { return row.id < key; });
    // lower_bound stops at the first id not below the key, which may be a later field: 205 lies in
    // a gap and lands on 206, so the ids must be compared. Past the last id it gives end(), which
    // must be ruled out before it is read.
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

// Counts single field ids, not ranges; image fields count separately from the fields whose places
// they share.
int MergFieldCount() { return static_cast<int>(layout_rows().size()); }
