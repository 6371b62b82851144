// The configuration records of the AIX and HP-UX collectors, read through
// the platform reader's own field tables and in the order the file's header
// list gives, so that the exporter and the analyzer read one layout.
#include <algorithm>

#include "export_fields.h"
#include "zkd_reader.h"

namespace {

constexpr int kUnixConfigType = 5;
constexpr int kUnixVersionField = 501;

// The reader's field table of the configuration class for a collector
// version (null: the table the reader starts a file with).
const prm_info *unix_config_table(int platform, const char *version, bool *table_order) {
    return platform == EXPORT_AIX ? zkdaixRecordFields(version, kUnixConfigType, table_order)
                                  : zkdhpuxRecordFields(version, kUnixConfigType, table_order);
}

// Decodes the record with the table of `version`: its fields in the order of
// the header list, or, without one, in the order of their ids (the order the
// collectors write them in).
bool unix_config_decode(int platform, const char *version, int byte_order, const std::vector<int> &ids,
                        const ZkdRecord &rec, std::vector<ZkdRecordField> *fields, std::string *damage) {
    bool table_order = false;
    const prm_info *table = unix_config_table(platform, version, &table_order);
    if (!table) {
        fields->clear();
        return true;
    }
    std::vector<int> order = ids;
    if (order.empty() && !table_order) {
        for (const prm_info *f = table; f->id != ZKD_TABLE_END; ++f) order.push_back(f->id);
        std::sort(order.begin(), order.end());
        order.push_back(ZKD_TABLE_END);
    }
    const std::vector<int> rows = ZkdRecordRows(table, order.empty() ? nullptr : order.data(), table_order);
    return ZkdDecodeRecord(table, rows, byte_order == 1 ? ZKD_BIG_ENDIAN : ZKD_LITTLE_ENDIAN, rec.bytes.data(),
                           static_cast<std::size_t>(std::max(rec.length, 0)), fields, damage);
}

// The version text among decoded fields.
std::string unix_config_version_of(const std::vector<ZkdRecordField> &fields) {
    for (const ZkdRecordField &f : fields)
        if (f.id == kUnixVersionField && f.isText) return std::string(f.text);
    return {};
}

// A text cut to `room` - 1 characters, as the exporter's rooms hold it.
std::string unix_config_text(std::string_view text, std::size_t room) {
    return std::string(text.substr(0, std::min(text.size(), room - 1)));
}

}  // namespace

std::string export_unix_config_version(int platform, int byte_order, const std::vector<int> &ids,
                                       const ZkdRecord &rec) {
    std::vector<ZkdRecordField> fields;
    std::string damage;
    // The version text stands before every field whose width depends on the
    // version (the reader switches its table set there), so the reader's
    // first table places it.
    unix_config_decode(platform, nullptr, byte_order, ids, rec, &fields, &damage);
    return unix_config_version_of(fields);
}

bool export_read_unix_config(int platform, int byte_order, const std::vector<int> &ids, const ZkdRecord &rec,
                             ExportConfig *c, std::string *damage) {
    const std::string version = export_unix_config_version(platform, byte_order, ids, rec);
    std::vector<ZkdRecordField> fields;
    if (!unix_config_decode(platform, version.c_str(), byte_order, ids, rec, &fields, damage)) return false;
    const std::size_t netname_room = platform == EXPORT_HPUX ? 56 : 50;
    for (const ZkdRecordField &f : fields) {
        const auto number = static_cast<std::int32_t>(f.value);
        switch (f.id) {
        case 501: c->collvers = unix_config_text(f.text, 50); break;
        case 502: c->collname = unix_config_text(f.text, 50); break;
        case 503: c->memsize = f.value; break;
        case 504: c->platform = unix_config_text(f.text, 50); break;
        case 506: c->ncpus = number; break;
        case 507: c->sysname = unix_config_text(f.text, 50); break;
        case 508: c->gmt = number; break;
        case 509: c->osname = unix_config_text(f.text, 50); break;
        case 510: c->osvers = unix_config_text(f.text, 50); break;
        case 511: c->netname = unix_config_text(f.text, netname_room); break;
        case 512: c->isdst = number; break;
        case 513: c->scan_rate = number; break;
        case 514: c->dump_rate = number; break;
        case 515: c->peak_rate = number; break;
        default: break;   // 505, an address: read, not exported
        }
    }
    return true;
}

int export_read_unix_config_record(ZkdExportContext *ctx, ExportConfig *c) {
    const ZkdFileEntry *entry = ctx->current();
    if (!entry) return 0;
    std::string damage;
    if (!export_read_unix_config(entry->platform, entry->byte_order, entry->config_ids, ctx->record, c, &damage)) {
        export_record_damaged(ctx, damage.c_str());
        return 0;
    }
    return 1;
}

bool export_config_ids(const ZkdFieldReaders &readers, const ZkdRecord &rec, std::vector<int> *ids) {
    if (rec.length < 0 || rec.length % 4 != 0) return false;
    ids->clear();
    int pos = 0;
    for (int i = 0; i < rec.length / 4; ++i) {
        std::int32_t id = 0;
        readers.read_int(rec, &pos, 4, &id);
        ids->push_back(id);
    }
    ids->push_back(ZKD_TABLE_END);
    return true;
}

int unix_read_config_header(ZkdExportContext *ctx) {
    ZkdFileEntry *entry = ctx->current();
    if (!entry) return 0;
    if (!export_config_ids(ctx->readers, ctx->record, &entry->config_ids)) {
        export_record_damaged(ctx, "the field list of the configuration is not a whole number of fields");
        return 0;
    }
    return 1;
}
