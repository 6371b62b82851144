// The store engine: puts the decoded fields of a record into a context record
// by a field map.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "reader_run.h"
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

namespace {

// A decoded field as the stores read it.
struct StoreValue {
    std::int64_t value;
    const char *text;            // null for a number
    std::size_t textLength;
    std::int32_t scale;
    std::int32_t elementSize;
};

// Stores one field by its plan step (not a special one); `rate` is what rates
// divide by, `nanos` whether the file keeps times in nanoseconds.
inline void store_value(void *record, const ZkdReader::StoreStep &m, const StoreValue &f, double rate, bool nanos) {
    unsigned char *at = static_cast<unsigned char *>(record) + m.offset;
    // A scale of 1 divides nothing (exactly so, in integers and in floating
    // point), and most fields have that scale.
    const bool scaled = (m.conv & ZKD_CV_SCALE) && f.scale > 1;
    switch (m.target) {
    case ZKD_TO_COUNT:
    case ZKD_TO_SPECIAL: break;
    case ZKD_TO_TEXT: {
        char *buffer;
        std::memcpy(&buffer, at, sizeof buffer);
        zkdCopyCtxText(buffer, f.text, f.text ? f.textLength : 0);
        break;
    }
    case ZKD_TO_INLINE_TEXT: {
        const std::size_t n = f.text ? std::min<std::size_t>(f.textLength, m.conv) : 0;
        zkdCopyCtxText(reinterpret_cast<char *>(at), f.text, n);
        break;
    }
    case ZKD_TO_I32: {
        auto v = static_cast<std::int32_t>(f.value);
        if (scaled) v /= f.scale;
        store_put(at, v);
        break;
    }
    case ZKD_TO_I64: {
        auto v = f.elementSize == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(f.value)) : f.value;
        if (scaled) v /= f.scale;
        store_put(at, v);
        break;
    }
    case ZKD_TO_U64: {
        auto v = static_cast<std::uint64_t>(f.value);
        if (scaled) v /= static_cast<std::uint64_t>(f.scale);
        store_put(at, v);
        break;
    }
    case ZKD_TO_F32:
    case ZKD_TO_F64: {
        // As ZkdFieldNumber reads it.
        double v = f.elementSize == 4 ? static_cast<double>(static_cast<std::int32_t>(f.value))
                                      : static_cast<double>(static_cast<std::uint64_t>(f.value));
        if (m.conv & ZKD_CV_INTERVAL) v /= rate;
        if ((m.conv & ZKD_CV_NANO) && nanos) v /= 1e9;
        if (scaled) v /= f.scale;
        if (m.conv & ZKD_CV_HUNDREDTH) v /= 100;
        if ((m.conv & ZKD_CV_NOT_NEGATIVE) && v < 0) v = 0;
        if (m.target == ZKD_TO_F32) store_put(at, static_cast<float>(v));
        else store_put(at, v);
        break;
    }
    }
}

}  // namespace

namespace {

// How a field is stored straight from the record (an op's code): the usual
// pairs of width and target have their own; any other goes through
// store_value as a decoded field would.
enum StoreCode : std::uint8_t {
    kStoreSkipText,   // a text stored nowhere: only passed
    kStoreSpecial,
    kStoreText,
    kStoreReal4,      // an int32 stored as a float or double
    kStoreReal8,      // an int64 stored as a float or double
    kStoreInt4,       // an int32 stored as an int32
    kStoreUnsigned4,  // an int32 stored as a uint64
    kStoreUnsigned8,  // an int64 stored as a uint64
    kStoreGeneric,
    kStoreNothing,    // counted only, or a special row without a routine
    kStoreInlineText, // a text into the record's own buffer, cut to its room
};

// The conversions of a real (an op's flags), as store_value makes them.
enum StoreRealFlag : std::uint8_t {
    kRealInterval = 1,
    kRealScaled = 2,
    kRealHundredth = 4,
    kRealNotNegative = 8,
    kRealFloat = 16,
    kRealNano = 32,
};

std::uint8_t store_code(const ZkdReader::StoreStep &step, std::uint32_t size) {
    switch (step.target) {
    case ZKD_TO_COUNT: return kStoreNothing;
    case ZKD_TO_SPECIAL: return step.special ? kStoreSpecial : kStoreNothing;
    case ZKD_TO_TEXT: return size == 1 ? kStoreText : kStoreGeneric;
    case ZKD_TO_INLINE_TEXT: return size == 1 ? kStoreInlineText : kStoreGeneric;
    case ZKD_TO_F32:
    case ZKD_TO_F64: return size == 4 ? kStoreReal4 : size == 8 ? kStoreReal8 : kStoreGeneric;
    case ZKD_TO_I32: return size == 4 ? kStoreInt4 : kStoreGeneric;
    case ZKD_TO_U64: return size == 4 ? kStoreUnsigned4 : size == 8 ? kStoreUnsigned8 : kStoreGeneric;
    default: return kStoreGeneric;
    }
}

std::uint8_t store_real_flags(const ZkdReader::StoreStep &step, std::int32_t scale) {
    std::uint8_t flags = 0;
    if (step.conv & ZKD_CV_INTERVAL) flags |= kRealInterval;
    if ((step.conv & ZKD_CV_SCALE) && scale > 1) flags |= kRealScaled;
    if (step.conv & ZKD_CV_HUNDREDTH) flags |= kRealHundredth;
    if (step.conv & ZKD_CV_NOT_NEGATIVE) flags |= kRealNotNegative;
    if (step.target == ZKD_TO_F32) flags |= kRealFloat;
    if (step.conv & ZKD_CV_NANO) flags |= kRealNano;
    return flags;
}

}  // namespace

// What the ops of one record's store share, and the ops' routines: each
// converts as store_value does, step by step, with the steps its op takes
// chosen when the plan is made.
struct ZkdStoreRun {
    using Plan = ZkdReader::TypeIndex::InPlacePlan;
    using Fast = Plan::Fast;

    ZkdReader &reader;
    ZkdStoreEnv &env;
    const Plan &plan;
    unsigned char *base;  // the record stored into (the ops hand it on in a register)
    double rate;          // what rates divide by
    bool nanos;           // the file keeps times in nanoseconds
    // The field a special row's routine is handed, made once a record: each
    // special op sets what differs from one field to the next.
    prm_info special = SpecialField();
    // Where the ops go on after a special row's routine: the next op and the
    // record's place after the field, kept here across the call (with
    // `base`, only the run itself is kept in a register there).
    const Fast *resume = nullptr;
    const unsigned char *resumeAt = nullptr;

    static prm_info SpecialField() {
        prm_info field = ZkdPrm(0, 0);
        field.present = 1;
        return field;
    }

    template <ZkdByteOrder Order, std::uint32_t Width>
    static std::int64_t Load(const unsigned char *p) {
        if constexpr (Width == 4) return static_cast<std::int32_t>(ZkdLoad32(p, Order));
        else return static_cast<std::int64_t>(ZkdLoad64(p, Order));
    }

    // Every routine ends by going on to the next op of the plan (the last is
    // End): a jump from one routine to the next instead of a return to a
    // loop and a call from it. The record stored into (`base`) goes from
    // one to the next in a register.
    static const unsigned char *Next(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        const Fast &next = (&f)[1];
        return next.run(next, p + next.skip, base, run);
    }

    // Goes on to the next op after a call of a special row's routine, from
    // what the op kept in the run before it.
    static const unsigned char *Resume(ZkdStoreRun &run) {
        const Fast &next = *run.resume;
        return next.run(next, run.resumeAt + next.skip, run.base, run);
    }

    static const unsigned char *End(const Fast &, const unsigned char *p, unsigned char *, ZkdStoreRun &) {
        return p;
    }

    // A number stored as a real: an int32 read signed, an int64 unsigned.
    template <ZkdByteOrder Order, std::uint32_t Width, std::uint8_t Flags>
    static const unsigned char *Real(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        const std::int64_t raw = Load<Order, Width>(p);
        double v = Width == 4 ? static_cast<double>(raw) : static_cast<double>(static_cast<std::uint64_t>(raw));
        if constexpr ((Flags & kRealInterval) != 0) v /= run.rate;
        // (Nanoseconds: the op's list is the one for files that keep them.)
        if constexpr ((Flags & kRealNano) != 0) v /= 1e9;
        if constexpr ((Flags & kRealScaled) != 0) v /= f.scale;
        if constexpr ((Flags & kRealHundredth) != 0) v /= 100;
        if constexpr ((Flags & kRealNotNegative) != 0)
            if (v < 0) v = 0;
        if constexpr ((Flags & kRealFloat) != 0) store_put(base + f.offset, static_cast<float>(v));
        else store_put(base + f.offset, v);
        return Next(f, p + Width, base, run);
    }

    template <ZkdByteOrder Order, bool Scaled>
    static const unsigned char *Int4(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        auto v = static_cast<std::int32_t>(Load<Order, 4>(p));
        if constexpr (Scaled) v /= f.scale;
        store_put(base + f.offset, v);
        return Next(f, p + 4, base, run);
    }

    template <ZkdByteOrder Order, std::uint32_t Width, bool Scaled>
    static const unsigned char *Unsigned(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        auto v = static_cast<std::uint64_t>(Load<Order, Width>(p));
        if constexpr (Scaled) v /= static_cast<std::uint64_t>(f.scale);
        store_put(base + f.offset, v);
        return Next(f, p + Width, base, run);
    }

    static const unsigned char *Text(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        const std::size_t n = p[0];
        char *buffer;
        std::memcpy(&buffer, base + f.offset, sizeof buffer);
        // A length byte holds at most ZKD_TEXT_MAX.
        if (buffer) zkdCopyCtxTextShort(buffer, reinterpret_cast<const char *>(p + 1), n);
        return Next(f, p + 1 + n, base, run);
    }

    // (The op's scale holds the buffer's room in characters.)
    static const unsigned char *InlineText(const Fast &f, const unsigned char *p, unsigned char *base,
                                           ZkdStoreRun &run) {
        const std::size_t n = p[0];
        const auto room = static_cast<std::size_t>(f.scale);
        zkdCopyCtxTextShort(reinterpret_cast<char *>(base + f.offset), reinterpret_cast<const char *>(p + 1),
                            n < room ? n : room);
        return Next(f, p + 1 + n, base, run);
    }

    // Fields of the host's byte order stored as they stand into members one
    // after the other (CopyableWidth): their bytes moved together.
    template <std::uint32_t Bytes>
    static const unsigned char *Copy(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        std::memcpy(base + f.offset, p, Bytes);
        return Next(f, p + Bytes, base, run);
    }

    // The width of a field whose op stores its bytes as they stand in a
    // file of the host's byte order (an int32 as an int32, an int64 as a
    // uint64, neither scaled); 0 for any other.
    static std::uint32_t CopyableWidth(const Plan::Op &op) {
        const bool scaled = (op.step.conv & ZKD_CV_SCALE) && op.slot.scale > 1;
        if (scaled) return 0;
        if (op.code == kStoreInt4) return 4;
        if (op.code == kStoreUnsigned8) return 8;
        return 0;
    }

    template <std::size_t... Words>
    static constexpr std::array<Fast::Run, sizeof...(Words)> CopyTable(std::index_sequence<Words...>) {
        return {&Copy<static_cast<std::uint32_t>(4 * (Words + 1))>...};
    }

    // The routine that moves `bytes` (a multiple of 4, at most kCopyMost).
    static constexpr std::uint32_t kCopyMost = 32;
    static Fast::Run CopyOf(std::uint32_t bytes) {
        static constexpr auto copies = CopyTable(std::make_index_sequence<kCopyMost / 4>());
        return copies[bytes / 4 - 1];
    }

    static const unsigned char *SkipText(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        return Next(f, p + 1 + std::size_t{p[0]}, base, run);
    }

    // A special row's number: the field as decoding gives it, handed to the
    // row's routine.
    template <ZkdByteOrder Order, std::uint32_t Width>
    static const unsigned char *Special(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        prm_info &field = run.special;
        field.id = f.id;
        field.elementSize = static_cast<std::int32_t>(Width);
        field.scale = f.scale;
        field.length = static_cast<std::int32_t>(Width);
        field.value = Load<Order, Width>(p);
        run.resume = &f + 1;
        run.resumeAt = p + Width;
        f.special(run.env, base, field);
        return Resume(run);
    }

    // A special row of a text, or a pair of width and target without a
    // routine of its own: the field as decoding gives it.
    template <ZkdByteOrder Order>
    static const unsigned char *Slow(const Fast &f, const unsigned char *p, unsigned char *base, ZkdStoreRun &run) {
        const Plan::Op &op = run.plan.ops[f.op];
        const std::uint32_t size = op.slot.size;
        StoreValue v{0, nullptr, 0, op.slot.scale, static_cast<std::int32_t>(size)};
        if (size == 1) {
            v.text = reinterpret_cast<const char *>(p + 1);
            v.textLength = p[0];
            p += 1 + v.textLength;
        } else {
            v.value = size == 4 ? std::int64_t{static_cast<std::int32_t>(ZkdLoad32(p, Order))}
                                : static_cast<std::int64_t>(ZkdLoad64(p, Order));
            p += size;
        }
        if (op.code == kStoreGeneric) {
            store_value(base, op.step, v, run.rate, run.nanos);
            return Next(f, p, base, run);
        }
        prm_info field = ZkdPrm(run.reader.inPlace_.fields[op.slot.row].id, v.elementSize);
        field.scale = v.scale;
        field.length = static_cast<std::int32_t>(size == 1 ? 1 + v.textLength : size);
        field.present = 1;
        field.value = v.value;
        field.text = v.text;
        field.textLength = static_cast<std::int32_t>(v.textLength);
        op.step.special(run.env, base, field);
        return Next(f, p, base, run);
    }

    // A real op's conversions as its routine takes them: the division of a
    // time in nanoseconds only in files that keep them.
    static std::uint8_t RealFlags(const Plan::Op &op, bool nanos) {
        return static_cast<std::uint8_t>((nanos ? op.flags : op.flags & ~kRealNano) & 63);
    }

    template <ZkdByteOrder Order, std::uint32_t Width, std::size_t... Flags>
    static constexpr std::array<Fast::Run, sizeof...(Flags)> RealTable(std::index_sequence<Flags...>) {
        return {&Real<Order, Width, static_cast<std::uint8_t>(Flags)>...};
    }

    // The routine of an op for a byte order, in files that keep times in
    // nanoseconds or not.
    template <ZkdByteOrder Order>
    static Fast::Run Pick(const Plan::Op &op, bool nanos) {
        static constexpr auto real4 = RealTable<Order, 4>(std::make_index_sequence<64>());
        static constexpr auto real8 = RealTable<Order, 8>(std::make_index_sequence<64>());
        const bool scaled = (op.step.conv & ZKD_CV_SCALE) && op.slot.scale > 1;
        switch (op.code) {
        case kStoreSkipText: return &SkipText;
        case kStoreText: return &Text;
        case kStoreInlineText: return &InlineText;
        case kStoreReal4: return real4[RealFlags(op, nanos)];
        case kStoreReal8: return real8[RealFlags(op, nanos)];
        case kStoreInt4: return scaled ? &Int4<Order, true> : &Int4<Order, false>;
        case kStoreUnsigned4: return scaled ? &Unsigned<Order, 4, true> : &Unsigned<Order, 4, false>;
        case kStoreUnsigned8: return scaled ? &Unsigned<Order, 8, true> : &Unsigned<Order, 8, false>;
        case kStoreSpecial:
            if (op.slot.size == 4) return &Special<Order, 4>;
            if (op.slot.size == 8) return &Special<Order, 8>;
            return &Slow<Order>;
        default: return &Slow<Order>;
        }
    }
};

const ZkdReader::TypeIndex::InPlacePlan &ZkdReader::PlanOf(TypeIndex &index, const ZkdFieldMap *map) {
    for (const TypeIndex::InPlacePlan &plan : index.plans)
        if (plan.map == map) return plan;
    TypeIndex::InPlacePlan plan;
    plan.map = map;
    plan.usable = true;
    std::vector<bool> seen;
    int lastMapped = -1;
    std::uint32_t skip = 0;
    for (const TypeIndex::Slot &slot : index.slots) {
        const prm_info &field = index.fields[slot.row];
        const auto row = static_cast<std::size_t>(slot.row);
        if (seen.size() <= row) seen.resize(row + 1);
        if (seen[row]) plan.usable = false;
        seen[row] = true;
        TypeIndex::InPlacePlan::Op op{skip, kStoreNothing, 0, slot, {}};
        if (const ZkdFieldMap *m = store_find(map, field.id)) {
            if (slot.row < lastMapped) plan.usable = false;
            lastMapped = slot.row;
            op.step = {static_cast<std::uint32_t>(slot.row), m->offset, m->target, m->conv, m->special};
            op.code = store_code(op.step, slot.size);
            op.flags = store_real_flags(op.step, slot.scale);
            ++plan.kept;
            // Counted, not stored: passed as a field stored nowhere.
            if (forModel_ && ZkdNotForModel(m->target, m->conv)) op.code = kStoreNothing;
        }
        // A field stored nowhere is only passed: a fixed-width one with the
        // next field, a text by its length byte.
        if (op.code == kStoreNothing) {
            if (slot.size != 1) {
                skip += slot.size;
                continue;
            }
            op.code = kStoreSkipText;
        }
        skip = 0;
        plan.ops.push_back(op);
    }
    // Texts after the last mapped field need not be passed.
    while (!plan.ops.empty() && plan.ops.back().code == kStoreSkipText) plan.ops.pop_back();
    // In the host's byte order, fields stored as they stand that lie one
    // after the other in the record and in the record stored into are
    // moved by one op; the other order's list has an op for each.
    constexpr ZkdByteOrder host = std::endian::native == std::endian::big ? ZKD_BIG_ENDIAN : ZKD_LITTLE_ENDIAN;
    for (std::size_t i = 0; i < plan.ops.size();) {
        const TypeIndex::InPlacePlan::Op &op = plan.ops[i];
        TypeIndex::InPlacePlan::Fast fast{};
        fast.skip = op.skip;
        fast.offset = op.step.offset;
        fast.scale = op.code == kStoreInlineText ? static_cast<std::int32_t>(op.step.conv) : op.slot.scale;
        fast.op = static_cast<std::uint32_t>(i);
        fast.special = op.step.special;
        fast.id = index.fields[op.slot.row].id;
        std::size_t next = i + 1;
        std::uint32_t bytes = ZkdStoreRun::CopyableWidth(op);
        if (bytes > 0) {
            for (; next < plan.ops.size(); ++next) {
                const TypeIndex::InPlacePlan::Op &more = plan.ops[next];
                const std::uint32_t width = ZkdStoreRun::CopyableWidth(more);
                if (width == 0 || more.skip != 0 || more.step.offset != op.step.offset + bytes ||
                    bytes + width > ZkdStoreRun::kCopyMost)
                    break;
                bytes += width;
            }
        }
        for (const bool nanos : {false, true}) {
            for (const ZkdByteOrder order : {ZKD_BIG_ENDIAN, ZKD_LITTLE_ENDIAN}) {
                std::vector<TypeIndex::InPlacePlan::Fast> &list = plan.fast[TypeIndex::InPlacePlan::FastList(order, nanos)];
                if (next > i + 1 && order == host) {
                    fast.run = ZkdStoreRun::CopyOf(bytes);
                    list.push_back(fast);
                    continue;
                }
                for (std::size_t k = i; k < next; ++k) {
                    const TypeIndex::InPlacePlan::Op &one = plan.ops[k];
                    TypeIndex::InPlacePlan::Fast each = fast;
                    if (k > i) {
                        each.skip = one.skip;
                        each.offset = one.step.offset;
                        each.scale = one.slot.scale;
                        each.op = static_cast<std::uint32_t>(k);
                        each.special = one.step.special;
                        each.id = index.fields[one.slot.row].id;
                    }
                    each.run = order == ZKD_BIG_ENDIAN ? ZkdStoreRun::Pick<ZKD_BIG_ENDIAN>(one, nanos)
                                                       : ZkdStoreRun::Pick<ZKD_LITTLE_ENDIAN>(one, nanos);
                    list.push_back(each);
                }
            }
        }
        i = next;
    }
    TypeIndex::InPlacePlan::Fast end{};
    end.run = &ZkdStoreRun::End;
    for (std::vector<TypeIndex::InPlacePlan::Fast> &ops : plan.fast) ops.push_back(end);
    index.plans.push_back(std::move(plan));
    return index.plans.back();
}

// The store of every record stored straight from the file: ZkdApplyFieldMap
// (in line in the store rule) checks that the type's first plan stores it
// and calls StoreFromRecord; the frame the ops' run needs is made there.
int ZkdReader::StoreFromRecord(ZkdStoreEnv &env, void *record, const TypeIndex::InPlacePlan &plan) {
    const ZkdByteOrder order = order_ == ZKD_BIG_ENDIAN ? ZKD_BIG_ENDIAN : ZKD_LITTLE_ENDIAN;
    const bool nanos = NanosecondTimes();
    auto *base = static_cast<unsigned char *>(record);
    ZkdStoreRun run{*this, env, plan, base, RateInterval(), nanos};
    // The ops run one after the other, down to the plan's End.
    const TypeIndex::InPlacePlan::Fast &first = plan.fast[TypeIndex::InPlacePlan::FastList(order, nanos)].front();
    first.run(first, inPlace_.body + first.skip, base, run);
    return plan.kept;
}

// A run's records as the rule's store and StoreFromRecord store each
// (StoreKeptModelProc's steps, the plan known to keep a field), with what
// the run's first record settled taken once: the rule and its map, the
// plan and its ops for the byte order and the file's times, the rate, the
// store env and the ops' run. What differs per record is done per record:
// the model record taken and put at the list's head, what a record's
// special routines keep (env's scratch and seen) made afresh, the ops, the
// id's note and the record's finish. (The ops' special field is made once:
// each special op sets every member that differs from one field to the
// next, whatever ran before it.)
template <ZkdByteOrder Order>
[[gnu::noinline]] std::int64_t ZkdReader::StoreModelRunOf(ZkdBlockFile &file, std::int64_t at, TypeIndex &index,
                                                          const TypeIndex::InPlacePlan &plan, ZkdModelRun how) {
    ZkdDataContext *const ctx = ctx_;
    const bool nanos = NanosecondTimes();
    ZkdStoreEnv env{*this, ctx, false, {}, {}};
    ZkdStoreRun run{*this, env, plan, nullptr, RateInterval(), nanos};
    const TypeIndex::InPlacePlan::Fast &first = plan.fast[TypeIndex::InPlacePlan::FastList(Order, nanos)].front();
    return EachOfRun<Order>(file, at, index, [&](const unsigned char *body) {
        ZkdModelProc *record = zkdNewModelProcIn(&modelProcFree, &ctx->modelProcessList);
        std::fill(std::begin(env.scratch), std::end(env.scratch), 0.0);
        std::fill(std::begin(env.seen), std::end(env.seen), false);
        auto *base = reinterpret_cast<unsigned char *>(record);
        run.base = base;
        first.run(first, body + first.skip, base, run);
        ZkdNoteModelProcId(ctx, record);
        ZkdFinishModelProc(*this, ctx, record, how);
    });
}

template std::int64_t ZkdReader::StoreModelRunOf<ZKD_BIG_ENDIAN>(ZkdBlockFile &, std::int64_t, TypeIndex &,
                                                                 const TypeIndex::InPlacePlan &, ZkdModelRun);
template std::int64_t ZkdReader::StoreModelRunOf<ZKD_LITTLE_ENDIAN>(ZkdBlockFile &, std::int64_t, TypeIndex &,
                                                                    const TypeIndex::InPlacePlan &, ZkdModelRun);

bool ZkdReader::StoreInPlaceByPlanOf(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map,
                                     int *kept) {
    const TypeIndex::InPlacePlan *plan = fields == inPlace_.fields ? &PlanOf(*inPlace_.index, map) : nullptr;
    if (!plan || !plan->usable) {
        // Decoded after all (the record is known to fit); then it is
        // stored from its field table as any other.
        // (Its index taken away says no record is held: the rest stays for
        // the next record of a run.)
        const InPlace held = inPlace_;
        inPlace_.index = nullptr;
        DecodeData(held.row, held.type, held.body, held.length);
        return false;
    }
    *kept = StoreFromRecord(env, record, *plan);
    return true;
}

namespace {

// Stores the fields of a record decoded into its field table.
[[gnu::noinline]] int store_decoded(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map) {
    int kept = 0;
    const double rate = env.reader.RateInterval();
    const bool nanos = env.reader.NanosecondTimes();
    const bool forModel = env.ForModel();
    for (const ZkdReader::StoreStep &m : env.reader.StorePlan(fields, map)) {
        const prm_info &f = fields[m.field];
        if (!f.present) continue;
        ++kept;
        if (forModel && ZkdNotForModel(m.target, m.conv)) continue;
        if (m.target == ZKD_TO_SPECIAL) {
            if (m.special) m.special(env, record, f);
        } else {
            store_value(record, m, {f.value, f.text, static_cast<std::size_t>(f.textLength), f.scale, f.elementSize},
                        rate, nanos);
        }
    }
    return kept;
}

}  // namespace

int ZkdReader::StoreOtherwise(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map) {
    int kept = 0;
    if (inPlace_.index && StoreInPlaceByPlanOf(env, record, fields, map, &kept)) return kept;
    return store_decoded(env, record, fields, map);
}
