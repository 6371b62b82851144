// Totals of two- and three-dimensional tables, counts given as a number or
// a share, and user identification codes as text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pl_shell.h"

namespace {

// Index 0 of each dimension takes the totals over the other indexes: every
// inner cell (no index 0) is added to each cell made by setting some of its
// indexes to 0. `sizes` are the dimensions' last indexes.
template <class T>
T *small_tables_add(T *table, const std::vector<int> &sizes) {
    if (!table) return table;
    for (int n : sizes)
        if (n < 0) return table;
    const std::size_t dims = sizes.size();
    std::vector<std::size_t> extent(dims), stride(dims);
    std::size_t cells = 1;
    for (std::size_t d = dims; d-- > 0;) {
        extent[d] = static_cast<std::size_t>(sizes[d]) + 1;
        stride[d] = cells;
        cells *= extent[d];
    }
    std::vector<std::size_t> index(dims);
    auto decompose = [&](std::size_t cell) {
        for (std::size_t d = 0; d < dims; ++d) index[d] = cell / stride[d] % extent[d];
    };
    auto inner = [&] {
        for (std::size_t i : index)
            if (i == 0) return false;
        return true;
    };
    for (std::size_t cell = 0; cell < cells; ++cell) {
        decompose(cell);
        if (!inner()) table[cell] = T{};
    }
    const std::size_t subsets = std::size_t{1} << dims;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        decompose(cell);
        if (!inner()) continue;
        for (std::size_t mask = 1; mask < subsets; ++mask) {
            std::size_t margin = cell;
            for (std::size_t d = 0; d < dims; ++d)
                if (mask & (std::size_t{1} << d)) margin -= index[d] * stride[d];
            table[margin] += table[cell];
        }
    }
    return table;
}

}  // namespace

int *LibAdd2Int(int *table, int rows, int columns) { return small_tables_add(table, {rows, columns}); }

double *LibAdd2(double *table, int rows, int columns) { return small_tables_add(table, {rows, columns}); }

double *LibAdd3(double *table, int first, int second, int third) {
    return small_tables_add(table, {first, second, third});
}

double LibGetCount(const char *text, const char *base, int nearest) {
    std::string t = text ? text : "";
    const auto first = t.find_first_not_of(" \t\r\n");
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
    if (t.empty() || t.back() != '%') return std::atof(t.c_str());
    t.pop_back();
    double count = std::atof(t.c_str()) / 100.0 * std::atof(base ? base : "0");
    if (nearest) count += count > 0.0 ? 0.5 : -0.5;
    return count;
}

int LibBuildUIC(std::vector<std::string> &table, int group, int member, int slot) {
    if (slot < 0) return 0;
    if (table.size() <= static_cast<std::size_t>(slot)) table.resize(static_cast<std::size_t>(slot) + 1);
    char text[32];
    std::snprintf(text, sizeof text, "[%o,%o]", static_cast<unsigned>(static_cast<unsigned short>(group)),
                  static_cast<unsigned>(static_cast<unsigned short>(member)));
    table[static_cast<std::size_t>(slot)] = text;
    return 1;
}
