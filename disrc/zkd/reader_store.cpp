// The store engine: puts the decoded fields of a record into a context record
// by a field map.
#include <cstring>

#include "zkd_reader_framework.h"

double ZkdFieldNumber(const prm_info &field) {
    if (field.elementSize == 4) return static_cast<double>(static_cast<std::int32_t>(field.value));
    return static_cast<double>(static_cast<std::uint64_t>(field.value));
}

double ZkdScaled(const prm_info &field, double v) { return field.scale > 0 ? v / field.scale : v; }

namespace {

const ZkdFieldMap *store_find(const ZkdFieldMap *map, int id) {
    for (const ZkdFieldMap *m = map; m && m->id; ++m)
        if (m->id == id) return m;
    return nullptr;
}

template <typename T>
void store_put(unsigned char *at, T value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

const std::vector<ZkdReader::StoreStep> &ZkdReader::StorePlan(const prm_info *fields, const ZkdFieldMap *map) {
    // Records of one kind come in runs: the index of the last pair is kept
    // at hand (std::map nodes stay where they are).
    if (!lastMapIndex_ || lastMapFields_ != fields || lastMapMap_ != map) {
        lastMapIndex_ = &mapIndex_[{fields, map}];
        lastMapFields_ = fields;
        lastMapMap_ = map;
    }
    MapIndex &index = *lastMapIndex_;
    const std::uint64_t generation = zkdListGeneration();
    if (index.made && index.set == set_ && index.generation == generation) return index.plan;
    index.set = set_;
    index.generation = generation;
    // Checked against the ids it was made from, which costs a walk over the
    // two tables instead of a search of the map for every field.
    std::size_t n = 0, m = 0;
    bool same = index.made;
    for (; same && fields[n].id != ZKD_TABLE_END; ++n)
        if (n >= index.fieldIds.size() || index.fieldIds[n] != fields[n].id) same = false;
    same = same && n == index.fieldIds.size();
    for (; same && map && map[m].id; ++m)
        if (m >= index.mapIds.size() || index.mapIds[m] != map[m].id) same = false;
    if (same && m == index.mapIds.size()) return index.plan;
    index.made = true;
    index.fieldIds.clear();
    index.mapIds.clear();
    index.plan.clear();
    for (const ZkdFieldMap *r = map; r && r->id; ++r) index.mapIds.push_back(r->id);
    for (const prm_info *f = fields; f->id != ZKD_TABLE_END; ++f) {
        index.fieldIds.push_back(f->id);
        if (const ZkdFieldMap *row = store_find(map, f->id))
            index.plan.push_back({static_cast<std::uint32_t>(f - fields), row->offset, row->target, row->conv, row->special});
    }
    return index.plan;
}

int ZkdApplyFieldMap(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map) {
    if (!record || !fields) return 0;
    const double rate = env.reader.RateInterval();
    int kept = 0;
    for (const ZkdReader::StoreStep &m : env.reader.StorePlan(fields, map)) {
        const prm_info *f = fields + m.field;
        if (!f->present) continue;
        ++kept;
        unsigned char *at = static_cast<unsigned char *>(record) + m.offset;
        const bool scaled = (m.conv & ZKD_CV_SCALE) && f->scale > 0;
        switch (m.target) {
        case ZKD_TO_COUNT: break;
        case ZKD_TO_SPECIAL:
            if (m.special) m.special(env, record, *f);
            break;
        case ZKD_TO_TEXT: {
            char *buffer;
            std::memcpy(&buffer, at, sizeof buffer);
            zkdCopyCtxText(buffer, f->text, f->text ? static_cast<std::size_t>(f->textLength) : 0);
            break;
        }
        case ZKD_TO_I32: {
            auto v = static_cast<std::int32_t>(f->value);
            if (scaled) v /= f->scale;
            store_put(at, v);
            break;
        }
        case ZKD_TO_I64: {
            auto v = f->elementSize == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(f->value)) : f->value;
            if (scaled) v /= f->scale;
            store_put(at, v);
            break;
        }
        case ZKD_TO_U64: {
            auto v = static_cast<std::uint64_t>(f->value);
            if (scaled) v /= static_cast<std::uint64_t>(f->scale);
            store_put(at, v);
            break;
        }
        case ZKD_TO_F32:
        case ZKD_TO_F64: {
            double v = ZkdFieldNumber(*f);
            if (m.conv & ZKD_CV_INTERVAL) v /= rate;
            if (scaled) v /= f->scale;
            if (m.conv & ZKD_CV_HUNDREDTH) v /= 100;
            if ((m.conv & ZKD_CV_NOT_NEGATIVE) && v < 0) v = 0;
            if (m.target == ZKD_TO_F32) store_put(at, static_cast<float>(v));
            else store_put(at, v);
            break;
        }
        }
    }
    return kept;
}
