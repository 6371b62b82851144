// The Edit Server Load window's data without a display: the titles of the
// grid of classes (or class:subclass pairs) against software servers (or
// server:subclass pairs), the figures of one node's entries loaded into it
// and applied back, all matched by name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cs_model.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "load_table_parts.h"
#include "pl_load_tables.h"
#include "table_ranges.h"

EslMetric esl_metric;
int esl_data_type = ESL_SYNC_VISITS;
CsNode *esl_node = nullptr;

namespace {

load_tables::TitleStorage loadr_titles;
// Per column: its software server and the position of its subclass
// definition (0 for a server's own column or the first of its pairs).
struct LoadrColumn {
    std::string server;
    int subclass = 0;
};
std::vector<LoadrColumn> loadr_columns;

// A row title split at its first colon.
struct LoadrRowName {
    std::string cls, sub;
    bool pair = false;
};
LoadrRowName loadr_row_name(const char *title) {
    const std::string t = title ? title : "";
    const auto colon = t.find(':');
    if (colon == std::string::npos) return {t, "", false};
    return {t.substr(0, colon), t.substr(colon + 1), true};
}

bool loadr_has_subclass_defs() { return cur_list && cur_list->subclass_defs; }

// The entry list of the row's record on the node (null when missing).
CsNodeSserver *loadr_entries(const CsNode *node, const LoadrRowName &row) {
    CsClass *cls = node && !row.cls.empty() ? CsFind(node->classes, row.cls.c_str()) : nullptr;
    if (!cls) return nullptr;
    if (!row.pair) return cls->sservers;
    CsSubclass *sub = CsFind(cls->subclasses, row.sub.c_str());
    return sub ? sub->sservers : nullptr;
}

// The name of the entry of the row's record that column c shows: the
// column's title, or for a whole-class row among subclass pairs the server
// itself in the server's first column (empty: the cell shows no entry).
std::string loadr_entry_name(const MxTableState *state, const LoadrRowName &row, int c) {
    if (row.pair || !loadr_has_subclass_defs()) return state->column_titles[c];
    const LoadrColumn &col = loadr_columns[static_cast<std::size_t>(c)];
    return col.subclass == 0 ? col.server : std::string();
}

double *loadr_field(CsCallBlock *b, int type) {
    switch (type) {
    case ESL_SYNC_VISITS: return &b->sync_visits;
    case ESL_ASYNC_VISITS: return &b->async_visits;
    case ESL_TX_PACKETS: return &b->tx_packets;
    case ESL_TX_SIZE: return &b->tx_size;
    case ESL_RX_PACKETS: return &b->rx_packets;
    case ESL_RX_SIZE: return &b->rx_size;
    default: return nullptr;
    }
}

EslCell *loadr_cell(EslMetric &metric, int column, int row) {
    if (column < 0 || row < 0 || static_cast<std::size_t>(column) >= metric.size()) return nullptr;
    auto &cells = metric[static_cast<std::size_t>(column)];
    return static_cast<std::size_t>(row) < cells.size() ? &cells[static_cast<std::size_t>(row)] : nullptr;
}

// Calls `fn`(column, row, figures) for every cell of the grid whose record
// on the node has an entry of the cell's name: every column, every row but
// the empty last one.
template <typename Fn>
void loadr_for_each_entry(const MxTableState *state, const CsNode *node, Fn fn) {
    for (int r = 1; r < state->row_count; ++r) {
        const LoadrRowName row = loadr_row_name(state->row_titles[r]);
        CsNodeSserver *entries = row.cls.empty() ? nullptr : loadr_entries(node, row);
        for (int c = 1; entries && c <= state->column_count; ++c) {
            const std::string name = loadr_entry_name(state, row, c);
            CsNodeSserver *entry = name.empty() ? nullptr : CsFind(entries, name.c_str());
            if (CsCallBlock *b = entry ? entry->Call() : nullptr) fn(c, r, b);
        }
    }
}

}  // namespace

double EslGetValue(const EslMetric &metric, int type, int column, int row) {
    const EslCell *cell = loadr_cell(const_cast<EslMetric &>(metric), column, row);
    if (!cell || type < ESL_SYNC_VISITS || type > ESL_PROTOCOL_CODE) return 0.0;
    return type == ESL_PROTOCOL_CODE ? cell->protocol : cell->figures[type - ESL_SYNC_VISITS];
}

void EslSetValue(EslMetric &metric, int type, int column, int row, double value) {
    EslCell *cell = loadr_cell(metric, column, row);
    if (!cell || type < ESL_SYNC_VISITS || type > ESL_PROTOCOL_CODE) return;
    if (!std::isfinite(value)) value = 0.0;
    if (type == ESL_PROTOCOL_CODE)
        cell->protocol = static_cast<int>(std::trunc(std::clamp(value, -1e9, 1e9)));
    else
        cell->figures[type - ESL_SYNC_VISITS] = value;
}

void EslClearValues(EslMetric &metric, const MxTableState *state) {
    const std::size_t columns = static_cast<std::size_t>(std::max(state ? state->column_count : 0, 0)) + 1;
    const std::size_t rows = static_cast<std::size_t>(std::max(state ? state->row_count : 0, 0)) + 1;
    metric.assign(columns, std::vector<EslCell>(rows, EslCell{}));
}

void EslSetupColumnTitles(MxTableState *state) {
    loadr_columns.assign(1, LoadrColumn{});
    for (CsSserver *s = cur_list ? cur_list->sservers : nullptr; s; s = s->Next()) {
        const std::string server = s->name ? s->name : "";
        int k = 0;
        for (CsSubclassDef *d = cur_list->subclass_defs; d; d = d->Next()) loadr_columns.push_back({server, k++});
        if (k == 0) loadr_columns.push_back({server, 0});
    }
    (void)state;
}

void EslSetupRowTitles(MxTableState *state, const CsNode *node) {
    std::vector<std::string> columns(1), rows(1);
    std::vector<std::string> subs;
    for (CsSubclassDef *d = cur_list ? cur_list->subclass_defs : nullptr; d; d = d->Next())
        subs.emplace_back(d->name ? d->name : "");
    for (std::size_t c = 1; c < loadr_columns.size(); ++c) {
        const LoadrColumn &col = loadr_columns[c];
        columns.push_back(subs.empty() ? col.server : col.server + ":" + subs[static_cast<std::size_t>(col.subclass)]);
    }
    for (CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next()) {
        const std::string cls = d->name ? d->name : "";
        const CsClass *record = node ? CsFind(node->classes, cls.c_str()) : nullptr;
        // A class without subclass records shows its own entries in a row
        // of its own.
        if (subs.empty() || (record && !record->subclasses)) rows.push_back(cls);
        if (!record || record->subclasses)
            for (const std::string &sub : subs) rows.push_back(cls + ":" + sub);
    }
    rows.emplace_back();   // the empty last row
    loadr_titles.Bind(state, std::move(columns), std::move(rows));
}

void EslSetupTable(MxTableState *state, const CsNode *node) {
    EslSetupColumnTitles(state);
    EslSetupRowTitles(state, node);
    state->first_visible_column = state->first_visible_row = 1;
    state->active_column = 0;
    state->active_row = 1;
    EslClearValues(esl_metric, state);
}

void EslLoadValues(MxTableState *state, const CsNode *node) {
    EslClearValues(esl_metric, state);
    loadr_for_each_entry(state, node, [](int c, int r, CsCallBlock *b) {
        for (int type = ESL_SYNC_VISITS; type < ESL_PROTOCOL_CODE; ++type)
            EslSetValue(esl_metric, type, c, r, *loadr_field(b, type));
        EslSetValue(esl_metric, ESL_PROTOCOL_CODE, c, r, b->protocol);
    });
}

void EslApplyValues(const MxTableState *state, CsNode *node) {
    if (!state || !state->row_titles) return;
    loadr_for_each_entry(state, node, [](int c, int r, CsCallBlock *b) {
        for (int type = ESL_SYNC_VISITS; type < ESL_PROTOCOL_CODE; ++type)
            *loadr_field(b, type) = EslGetValue(esl_metric, type, c, r);
        b->protocol = static_cast<int>(EslGetValue(esl_metric, ESL_PROTOCOL_CODE, c, r));
    });
    if (CpVeditTransaction) CsRecomputeSserverTxns(cur_list);
}

std::string EslCellText(const EslMetric &metric, int type, int column, int row) {
    const double value = EslGetValue(metric, type, column, row);
    if (type == ESL_PROTOCOL_CODE) {
        char name[64] = "";
        LibDecodeProtocol(static_cast<int>(value), name);
        return name;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%10.4f", value);
    return text;
}

void EslStoreText(EslMetric &metric, int type, int column, int row, const std::string &text) {
    if (type == ESL_PROTOCOL_CODE) {
        std::string upper = text;
        EslSetValue(metric, type, column, row, LibEncodeProtocol(upper.data()));
    } else {
        // Digits and points only reach here: a text such as "1.2.3" or one
        // past the largest amount is not stored.
        double value = 0.0;
        if (!text.empty() && !tblRefusal(text.c_str(), kTblAmount, &value).empty()) return;
        EslSetValue(metric, type, column, row, value);
    }
}
