// The reader's loop over a run of records stored straight from the file
// (ZkdReader::StoreRunOf), shared by the reader and the store engine, which
// stores a run of model process records in one frame through it.
#pragma once

#include "zkd_reader_framework.h"

[[gnu::always_inline]] inline bool ZkdReader::LiesWithin(const std::size_t *fixedFirst, const std::size_t *fixedLast,
                                                         std::size_t fixedAfter, const unsigned char *body,
                                                         std::size_t length) {
    // Every field is at least a byte wide, so the fields all fit when the
    // last ends within the record; a text's length byte is read only
    // where it lies within.
    std::size_t at = 0;
    for (const std::size_t *fixed = fixedFirst; fixed != fixedLast; ++fixed) {
        at += *fixed;
        if (at >= length) return false;
        at += 1 + std::size_t{body[at]};
    }
    return at + fixedAfter <= length;
}

// What StoreRunOf settled of the run's first record holds (the type's index
// and rule, the table set, a read for a window into the context): this loop
// judges each record, holds it for `store` and checks after the store what
// it could change. Every way of storing a run goes through it, so that the
// run is broken off in the same places whatever stores its records.
template <ZkdByteOrder Order, typename Store>
[[gnu::always_inline]] inline std::int64_t ZkdReader::EachOfRun(ZkdBlockFile &file, std::int64_t at, TypeIndex &index,
                                                                Store &&store) {
    const int type = run_.type;
    const int row = run_.row;
    const rec_info *const set = set_;
    prm_info *const fields = set[row].prm;
    const std::uint64_t generation = index.generation;
    // Where the layout's texts lie, kept while the index is.
    const std::size_t *const fixedFirst = index.fixedBeforeText.data();
    const std::size_t *const fixedLast = fixedFirst + index.fixedBeforeText.size();
    const std::size_t fixedAfter = index.fixedAfterTexts;
    // Within the file as last measured and before the read's limit.
    const std::int64_t size = cachedSize_;
    const std::int64_t end = readLimit_ >= 0 && readLimit_ < size ? readLimit_ : size;
    // The records are looked at where the file's block holds them; the one
    // that runs past the block goes to ReadRecord, which reads on.
    const unsigned char *held = nullptr;
    const std::size_t heldLength = file.Held(at, &held);
    std::size_t off = 0;   // from `at`
    bool noted = false;
    inPlace_ = InPlace{fields, nullptr, nullptr, 0, row, type};
    while (at + static_cast<std::int64_t>(off) < end && heldLength - off >= ZKD_RECORD_HEAD) {
        const std::int64_t here = at + static_cast<std::int64_t>(off);
        const unsigned char *head = held + off;
        if (static_cast<std::int32_t>(ZkdLoad32(head + 4, Order)) != type) break;
        const std::int64_t length = static_cast<std::int32_t>(ZkdLoad32(head, Order));
        // A record with a field, within the file as last measured; any
        // other length ReadRecord judges.
        if (length <= ZKD_RECORD_HEAD || length > ZKD_RECORD_LIMIT || length - ZKD_RECORD_HEAD > size - here - ZKD_RECORD_HEAD)
            break;
        if (static_cast<std::size_t>(length) > heldLength - off) break;
        const auto bodyLength = static_cast<std::size_t>(length - ZKD_RECORD_HEAD);
        const unsigned char *body = head + ZKD_RECORD_HEAD;
        if (!LiesWithin(fixedFirst, fixedLast, fixedAfter, body, bodyLength)) break;
        // From here on as ReadRecord and ProcessRecord (the file is left at
        // the next record below).
        recordAt_ = here;
        if (!noted) {
            NoteDumpKind(type);
            noted = true;
        }
        ++dataTaken_;
        // (A store that decoded its record after all left the field table
        // to be cleared again.)
        if (clearedFields_ != fields) {
            for (prm_info *f = fields; f->id != ZKD_TABLE_END; ++f) f->present = 0;
            clearedFields_ = fields;
        }
        // (The record's table, row and type stay for the run: a store leaves
        // them, and the record held is told by its index.)
        inPlace_.index = &index;
        inPlace_.body = body;
        inPlace_.length = bodyLength;
        store(body);
        inPlace_.index = nullptr;
        off += static_cast<std::size_t>(length);
        if (const int status = basic_.status; status != ZKD_OK) {
            if (status != 0) break;
            basic_.status = ZKD_OK;
        }
        // What a store could change of the above, for all this loop knows
        // (the index stays while the table set and the lists do).
        if (changedVersion_ || set_ != set || zkdListGeneration() != generation) break;
    }
    inPlace_ = InPlace{};
    if (off == 0) return at;
    nextAt_ = at + static_cast<std::int64_t>(off);
    file.position = nextAt_;
    return nextAt_;
}
