// The grid map of a view: the cells that icons and rings take, and the
// nearest free cell to a wanted one. A lookup does not add a cell; only
// marking does, and clearing a mark removes the cell.
#include <algorithm>

#include "lib_message.h"
#include "view_private.h"

VwGridMapEntry *VwFindGridmap(int row, int column, VwRowTable *table) {
    if (!table) return nullptr;
    for (VwGridMapEntry &entry : table->gridmap)
        if (entry.row == row && entry.column == column) return &entry;
    return nullptr;
}

VwGridMapEntry *VwGetGridmap(int row, int column, VwRowTable *table) {
    if (!table) return nullptr;
    if (VwGridMapEntry *entry = VwFindGridmap(row, column, table)) return entry;
    table->gridmap.push_back(VwGridMapEntry{row, column, 0});
    return &table->gridmap.back();
}

int VwUpdateGridMapEntry(int set, int row, int column, VwRowTable *table) {
    if (!table) return set;
    if (set) {
        VwGetGridmap(row, column, table)->mark = 'T';
        return set;
    }
    if (VwGridMapEntry *entry = VwFindGridmap(row, column, table)) VwDeleteGridmap(table, entry);
    return set;
}

VwRowTable *VwDeleteGridmap(VwRowTable *table, VwGridMapEntry *entry) {
    if (!table || !entry) return table;
    auto it = std::find_if(table->gridmap.begin(), table->gridmap.end(),
                           [entry](const VwGridMapEntry &e) { return &e == entry; });
    if (it != table->gridmap.end()) table->gridmap.erase(it);
    return table;
}

int VwCheckGridMapEntry(const VwObject *object, int row, int column, VwRowTable *table) {
    if (!object) return 0;
    const int mode = VwObjMode(object->kind);
    if (mode != VW_MODE_ICON && mode != VW_MODE_RING) return 1;
    if (object->row == row && object->column == column) return 1;
    const VwGridMapEntry *entry = VwFindGridmap(row, column, table);
    return !entry || entry->mark != 'T' ? 1 : 0;
}

int VwGetBestGrid(const VwObject *object, int *row, int *column, VwRowTable *table) {
    if (!object || !row || !column) return 0;
    const int r = *row, c = *column;
    for (int d = 0; d <= VW_LAST_ROW; ++d) {
        if (c - d < 0 && r - d < 1 && c + d > VW_LAST_COLUMN && r + d > VW_LAST_ROW) {
            LibMessage("FATBUG", "Cannot find an empty grid in the drawing area");
            *row = *column = 0;
            return 0;
        }
        // The square of side 2d + 1 around the wanted cell, inside the grid,
        // row by row from the top, each row from the left.
        const int top = std::max(r - d, 1), bottom = std::min(r + d, VW_LAST_ROW);
        const int left = std::max(c - d, 0), right = std::min(c + d, VW_LAST_COLUMN);
        for (int i = top; i <= bottom; ++i)
            for (int j = left; j <= right; ++j)
                if (VwCheckGridMapEntry(object, i, j, table)) {
                    *row = i;
                    *column = j;
                    return 1;
                }
    }
    return 0;
}
