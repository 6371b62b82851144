// The Workload Mix window's data without a display: the table of each
// class's subclass transactions of one node, matched by name, and the rule
// that moves transactions between subclasses of one class.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cs_model.h"
#include "lib_message.h"
#include "load_table_parts.h"
#include "pl_load_tables.h"

// Holds the numbers behind the mix table and moves transactions along one of its rows, with no
// widget calls. WmSetupTable sizes the matrix from the class and subclass definitions and binds it
// to the table state. WmCreateMatrixData then loads it from wm_node, and WmExtract writes it back.
// A move by WmDistributeSelection changes the matrix alone, so it reaches the model only through
// WmExtract. The matrix lives in variables shared by these functions, so a new WmSetupTable
// replaces what an earlier state pointed at.
CsNode *wm_node = nullptr;
// A fraction when wm_move_flag is 1, so 10 percent is held as 0.1, and a count of transactions
// when it is 0.
float wm_move_amount = 0.0f;
int wm_move_flag = 1;

namespace {

// What the table's pointers point into, made anew for the current counts.
load_tables::TitleStorage mixr_titles;
// Indexed by column first and then by row; slot 0 of both is padding, so indexes match the table's
// cells, which count from 1.
std::vector<std::vector<double>> mixr_values;
std::vector<double *> mixr_value_columns;

// The table shows values rounded to four decimals; the rule compares and
// moves what is shown.
double mixr_shown(double value) { return std::round(value * 10000.0) / 10000.0; }

// Rows count from 1, so row 0 and the empty last row find no definition and give nullptr.
CsClassDef *mixr_class_def(int row) {
    int i = 0;
    for (CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next())
        if (++i == row) return d;
    return nullptr;
}

// The node's class of the row's class definition, and its subclass of the
// column's subclass definition.
CsClass *mixr_class(const MxTableState *state, int row) {
    const CsClassDef *def = mixr_class_def(row);
    (void)state;
    return def && def->name && wm_node ? CsFind(wm_node->classes, def->name) : nullptr;
}

CsSubclass *mixr_subclass(const MxTableState *state, CsClass *cls, int column) {
    if (!cls || column < 1 || column > state->column_count || !state->column_titles[column]) return nullptr;
    return CsFind(cls->subclasses, state->column_titles[column]);
}

}  // namespace

// Each target takes one share from each source column in the range. A percentage is taken from
// sources, which stays fixed while row changes, so the targets get equal shares: with a source of
// 200, amount 0.1 and two targets, each share is 10 and the cell goes 200, 190, 180.
WmDistribution WmDistributeRow(std::vector<double> &row, const std::vector<std::optional<double>> &sources, int first,
                               int last, const std::vector<int> &targets, float amount, bool percentage, int parts) {
    WmDistribution result;
    const int columns = static_cast<int>(row.size()) - 1;
    // Leaving on an empty target list also keeps the divisor n from being zero.
    if (targets.empty() || amount <= 0.0f) return result;
    const float n = static_cast<float>(parts > 0 ? parts : static_cast<int>(targets.size()));
    for (int target : targets) {
        if (target < 1 || target > columns) continue;
        for (int c = std::max(first, 1); c <= std::min(last, columns); ++c) {
            const auto index = static_cast<std::size_t>(c);
            // A column without a source value is a subclass the class does not have, so it gives
            // nothing.
            if (index >= sources.size() || !sources[index]) continue;
            const float share = percentage ? static_cast<float>(*sources[index] * (amount / n)) : amount / n;
            const double a = share;
            double &from = row[index];
            double &to = row[static_cast<std::size_t>(target)];
            const double source = mixr_shown(from);
            // A share moves whole or not at all: a cell showing 5 keeps its 5 when the share is 8,
            // and the result then reports that not everything moved.
            if (source >= a) {
                const double destination = mixr_shown(to);
                from = source - a;
                to = destination + a;
                result.moves.push_back({c, target, a});
            } else {
                result.all_moved = false;
            }
        }
    }
    return result;
}

// Returns the key of the message to show, or nullptr when the selection lies in one row. A last
// row of 0 counts as not set and passes.
const char *WmSelectionProblem(const MxTableState *state) {
    if (!state || (state->selection_first_row <= 0 && state->selection_first_column <= 0)) return "SELECT_TRANS";
    if (state->selection_last_row != state->selection_first_row && state->selection_last_row > 0)
        return "CANT_DISTB_BETCLASS";
    return nullptr;
}

const char *WmAmountProblem(const std::vector<double> &row, int first, int last, float amount, bool percentage) {
    double sum = 0.0;
    for (int c = std::max(first, 1); c <= std::min(last, static_cast<int>(row.size()) - 1); ++c)
        sum += row[static_cast<std::size_t>(c)];
    if (sum == 0.0) return "CANT_DISTB_TRAN";
    // A percentage arrives as a fraction, so only an actual amount can be held against the sum:
    // cells of 40 and 60 allow 100 but refuse 150.
    if (!percentage && amount > sum) return "CANT_DISTB_TRAN";
    return nullptr;
}

void WmSetupTable(MxTableState *state) {
    std::vector<std::string> columns(1), rows(1);
    for (CsSubclassDef *d = cur_list ? cur_list->subclass_defs : nullptr; d; d = d->Next())
        columns.emplace_back(d->name ? d->name : "");
    for (CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next())
        rows.emplace_back(d->name ? d->name : "");
    rows.emplace_back();   // the empty last row
    mixr_titles.Bind(state, std::move(columns), std::move(rows));
    mixr_values.assign(static_cast<std::size_t>(state->column_count) + 1,
                     std::vector<double>(static_cast<std::size_t>(state->row_count) + 1, 0.0));
    // The assignment above can replace the columns' buffers, so each pointer is taken again; an
    // old one could point at freed memory.
    mixr_value_columns.clear();
    for (auto &v : mixr_values) mixr_value_columns.push_back(v.data());
    state->value_columns = mixr_value_columns.data();
}

void WmCreateMatrixData(MxTableState *state) {
    if (!state || !state->value_columns) return;
    // Cells whose class or subclass the node lacks are not written below, so without this they
    // would keep the previous node's numbers.
    for (int c = 0; c <= state->column_count; ++c)
        std::fill_n(state->value_columns[c], state->row_count + 1, 0.0);
    for (int r = 1; r <= state->row_count; ++r) {
        CsClass *cls = mixr_class(state, r);
        for (int c = 1; cls && c <= state->column_count; ++c)
            if (const CsSubclass *sub = mixr_subclass(state, cls, c)) state->value_columns[c][r] = sub->w.transactions;
    }
}

void WmExtract(MxTableState *state, void *) {
    if (!state || !state->value_columns) return;
    for (int r = 1; r <= state->row_count; ++r) {
        CsClass *cls = mixr_class(state, r);
        for (int c = 1; cls && c <= state->column_count; ++c)
            if (CsSubclass *sub = mixr_subclass(state, cls, c)) sub->w.transactions = state->value_columns[c][r];
    }
}

WmDistribution WmDistributeSelection(MxTableState *state, const std::vector<std::string> &targets, float amount,
                                     bool percentage) {
    WmDistribution result;
    if (!state || !state->value_columns || amount <= 0.0f) return result;
    const int r = state->selection_first_row;
    if (r < 1 || r > state->row_count) return result;
    CsClass *cls = mixr_class(state, r);
    std::vector<int> columns;
    for (const std::string &name : targets) {
        LibMessage("BALANCE_TRANS", name.c_str());
        if (!cls || !CsFind(cls->subclasses, name.c_str())) continue;
        for (int c = 1; c <= state->column_count; ++c)
            if (name == state->column_titles[c]) columns.push_back(c);
    }
    std::vector<double> row(static_cast<std::size_t>(state->column_count) + 1, 0.0);
    // Sources come from the model while row comes from the table, so a percentage ignores moves
    // not yet written back: 10 percent of a model value of 200 is still 20 when the table already
    // shows 180.
    std::vector<std::optional<double>> sources(row.size());
    for (int c = 1; c <= state->column_count; ++c) {
        row[static_cast<std::size_t>(c)] = state->value_columns[c][r];
        if (const CsSubclass *sub = mixr_subclass(state, cls, c)) sources[static_cast<std::size_t>(c)] = sub->w.transactions;
    }
    // A selection dragged to the left ends in a smaller column than it began, so the two ends are
    // put in order.
    const int first = std::min(state->selection_first_column, state->selection_last_column);
    const int last = std::max(state->selection_first_column, state->selection_last_column);
    // The shares divide among every name chosen, a name the class lacks
    // included.
    result = WmDistributeRow(row, sources, first, last, columns, amount, percentage, static_cast<int>(targets.size()));
    for (const WmMove &m : result.moves) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", m.amount);
        LibMessage("TRANSACTIONS_MOVE", text, state->column_titles[m.source], state->column_titles[m.target]);
    }
    for (int c = 1; c <= state->column_count; ++c) state->value_columns[c][r] = row[static_cast<std::size_t>(c)];
    if (!result.all_moved) LibMessage("NOT_ALLTRAN_DISTB");
    return result;
}
