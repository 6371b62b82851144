// The reader framework: reads a collector file series record by record and
// interval by interval. Every number a file gives is checked before it is
// used: record lengths against the bytes left, fields against their record.
#include "reader_run.h"
#include "zkd_reader_framework.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "zkd_reader.h"

namespace {

bool framework_in(const int *list, int value) {
    for (const int *p = list; p && *p; ++p)
        if (*p == value) return true;
    return false;
}

void framework_copy(char *dest, std::size_t room, const char *text, std::size_t length) {
    if (!dest || room == 0) return;
    const std::size_t n = std::min(length, room - 1);
    if (n) std::memcpy(dest, text, n);
    dest[n] = '\0';
}

// A time from a file, held where arithmetic on it cannot overflow (about
// 35000 years either side of 1970).
std::time_t framework_time(std::int64_t v) {
    constexpr std::int64_t limit = std::int64_t{1} << 40;
    return static_cast<std::time_t>(std::clamp(v, -limit, limit));
}

std::string framework_text(const prm_info &field) {
    return std::string(field.text ? field.text : "", field.text ? static_cast<std::size_t>(field.textLength) : 0);
}

// Decodes a field of `size` bytes (1: a length byte and a text) at `p` into
// `field`, with `left` bytes left in the record; answers the bytes it took,
// 0 when it runs past the record.
template <ZkdByteOrder Order>
std::size_t framework_decode(prm_info &field, std::uint32_t size, const unsigned char *p, std::size_t left) {
    std::size_t width = size;
    if (size == 1) {
        width = 1 + std::size_t{p[0]};
        if (width > left) return 0;
        field.text = reinterpret_cast<const char *>(p + 1);
        field.textLength = static_cast<std::int32_t>(p[0]);
        field.value = 0;
    } else {
        if (width > left) return 0;
        field.value = size == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(ZkdLoad32(p, Order)))
                                : static_cast<std::int64_t>(ZkdLoad64(p, Order));
        field.text = nullptr;
        field.textLength = 0;
    }
    field.length = static_cast<std::int32_t>(width);
    field.present = 1;
    return width;
}

}  // namespace

// ---- Fields of a record -----------------------------------------------------------

std::vector<int> ZkdRecordRows(const prm_info *fields, const int *ids, bool tableOrder) {
    std::vector<int> order;
    if (!fields) return order;
    // A field id's first row.
    int rows = 0;
    std::unordered_map<int, int> rowOf;
    for (; fields[rows].id != ZKD_TABLE_END; ++rows) rowOf.try_emplace(fields[rows].id, rows);
    // Up to the first field whose width is unknown (a field the table does
    // not know, or of no width it reads): the rest of the record cannot be
    // placed. At most one position for each row of the table is read.
    for (int p = 0; p < rows && (tableOrder || (ids && ids[p] != ZKD_TABLE_END)); ++p) {
        int row = p;
        if (!tableOrder) {
            const auto found = rowOf.find(ids[p]);
            if (found == rowOf.end()) break;
            row = found->second;
        }
        const std::int32_t size = fields[row].elementSize;
        if (size != 1 && size != 4 && size != 8) break;
        order.push_back(row);
    }
    return order;
}

namespace {

template <ZkdByteOrder Order>
bool framework_decode_record(const prm_info *fields, const std::vector<int> &rows, const unsigned char *body,
                             std::size_t length, std::vector<ZkdRecordField> *out, std::string *damage) {
    std::size_t at = 0;
    for (const int row : rows) {
        if (at >= length) break;
        // A copy: the readers' tables keep what their own reads put there.
        prm_info field = fields[row];
        const std::size_t width =
            framework_decode<Order>(field, static_cast<std::uint32_t>(field.elementSize), body + at, length - at);
        if (width == 0) {
            if (damage) {
                char detail[160];
                if (field.elementSize == 1)
                    std::snprintf(detail, sizeof detail, "field %d states a text of %zu characters, %zu bytes are left",
                                  field.id, std::size_t{body[at]}, length - at - 1);
                else
                    std::snprintf(detail, sizeof detail, "field %d runs past the record's end", field.id);
                *damage = detail;
            }
            return false;
        }
        at += width;
        const bool text = field.elementSize == 1;
        out->push_back(ZkdRecordField{
            field.id, text, field.value,
            text ? std::string_view(field.text, static_cast<std::size_t>(field.textLength)) : std::string_view()});
    }
    return true;
}

}  // namespace

bool ZkdDecodeRecord(const prm_info *fields, const std::vector<int> &rows, ZkdByteOrder order,
                     const unsigned char *body, std::size_t length, std::vector<ZkdRecordField> *out,
                     std::string *damage) {
    out->clear();
    if (!fields) return true;
    return order == ZKD_BIG_ENDIAN ? framework_decode_record<ZKD_BIG_ENDIAN>(fields, rows, body, length, out, damage)
                                   : framework_decode_record<ZKD_LITTLE_ENDIAN>(fields, rows, body, length, out, damage);
}

// ---- The block file --------------------------------------------------------------

bool ZkdBlockFile::Open(const char *path) {
    Close();
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    block_.resize(kBlock);
    blockAt_ = 0;
    blockLength_ = 0;
    position = 0;
    return true;
}

void ZkdBlockFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    blockAt_ = 0;
    blockLength_ = 0;
    position = 0;
}

std::int64_t ZkdBlockFile::Size() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

std::size_t ZkdBlockFile::Refill(std::int64_t offset, std::size_t n, const unsigned char **bytes) {
    *bytes = block_.data();
    if (fd_ < 0 || offset < 0) return 0;
    if (offset >= blockAt_ && static_cast<std::uint64_t>(offset - blockAt_) <= blockLength_) {
        const auto from = static_cast<std::size_t>(offset - blockAt_);
        if (blockLength_ - from >= n) {
            *bytes = block_.data() + from;
            return n;
        }
        // What the block holds of it moves to the front.
        std::memmove(block_.data(), block_.data() + from, blockLength_ - from);
        blockLength_ -= from;
    } else {
        blockLength_ = 0;
    }
    blockAt_ = offset;
    if (block_.size() < std::max(n, kBlock)) block_.resize(std::max(n, kBlock));
    while (blockLength_ < block_.size()) {
        const ssize_t got = ::pread(fd_, block_.data() + blockLength_, block_.size() - blockLength_,
                                    static_cast<off_t>(blockAt_ + static_cast<std::int64_t>(blockLength_)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        blockLength_ += static_cast<std::size_t>(got);
    }
    *bytes = block_.data();
    return std::min(n, blockLength_);
}

// ---- The reader -------------------------------------------------------------------

void zkdUnknownVersionExit(const char *version) {
    std::fflush(stdout);
    std::fprintf(stderr, "\n Unrecognized data collector version %s\n", version ? version : "");
    std::fflush(stderr);
    LibFatalExit(1);
}

ZkdReader::ZkdReader(const ZkdReaderTraits &traits)
    : traits_(traits), set_(traits.initialSet), tag_(traits.initialTag) {
    Reset();
}

ZkdReader::~ZkdReader() {
    FreeLists(false);
    zkdFreeListFree(&procFree, ZKD_KIND_PROC);
    zkdFreeModelProcList(&modelProcFree);
    zkdFreeListFree(&guestFree, ZKD_KIND_GUEST);
}

void ZkdReader::Reset() {
    file_.Close();
    tornPath_.clear();
    tornAt_ = -1;
    FreeLists(false);
    zkdFreeListFree(&procFree, ZKD_KIND_PROC);
    zkdFreeModelProcList(&modelProcFree);
    zkdFreeListFree(&guestFree, ZKD_KIND_GUEST);
    basic_ = ZkdBasicData{};
    basic_.gmtOffset = -18000;
    basic_.interval = 60;
    set_ = traits_.initialSet;
    tag_ = traits_.initialTag;
    is64_ = 0;
    changedVersion_ = false;
    defaultInterval_ = traits_.fallbackInterval > 0 ? traits_.fallbackInterval : ZKD_FALLBACK_INTERVAL;
    dumpInterval_ = 0;
    NoteInterval();
    takenSeconds_ = pendingSeconds_ = 0;
    takenDumps_ = 0;
    ctx_ = nullptr;
    ctxMemAlloc_ = true;
    files_.clear();
    index_ = 0;
    savedEnd_ = 0;
    rereadSize_ = true;
    cachedSize_ = 0;
    stampTime_ = 0;
    dataTaken_ = 0;
    damaged_ = false;
    damage_.clear();
    versionRecord_.clear();
    typeIndex_.clear();
    forModel_ = false;   // (the plans are gone with the index)
    lastIndex_ = nullptr;
    run_ = Run{};
    clearedFields_ = nullptr;
    mapIndex_.clear();
    lastMapIndex_ = nullptr;
}

int ZkdReader::FindRow(int type) {
    if (type < 0 || type >= kRowCacheTypes) return zkdProcDataFindListRecItem(set_, type);
    if (rowCacheSet_ != set_) {
        rowCache_.assign(kRowCacheTypes, ZKD_NOT_FOUND);
        for (int i = 0; set_ && set_[i].type != ZKD_TABLE_END; ++i) {
            const int t = set_[i].type;
            if (t >= 0 && t < kRowCacheTypes && rowCache_[static_cast<std::size_t>(t)] == ZKD_NOT_FOUND)
                rowCache_[static_cast<std::size_t>(t)] = i;
        }
        rowCacheSet_ = set_;
    }
    return rowCache_[static_cast<std::size_t>(type)];
}

bool ZkdReader::TableOrder(int type) const { return framework_in(traits_.tableOrderTypes, type); }

const ZkdStoreRule *ZkdReader::RuleOf(int type) const {
    for (const ZkdStoreRule *r = traits_.stores; r && r->type; ++r)
        if (r->type == type) return r;
    return nullptr;
}

// Frees the header lists (types in whole hundreds) or all header and scale
// lists of every table set the reader knows.
void ZkdReader::FreeLists(bool headersOnly) {
    auto free_set = [&](rec_info *set) {
        for (rec_info *r = set; r && r->type != ZKD_TABLE_END; ++r)
            if (r->kind == 1 && (!headersOnly || r->type % 100 == 0)) zkdProcDataPrmListMemFree(set, r->type);
    };
    if (headersOnly) {
        free_set(set_);
        return;
    }
    free_set(traits_.initialSet);
    for (const ZkdVersionRule *v = traits_.versions; v && v->text; ++v) free_set(v->set);
}

// ---- Reading records -----------------------------------------------------------

void ZkdReader::InitBasic(const char *path, int mode, std::time_t start, std::time_t end) {
    basic_.basicMode = mode;
    basic_.windowStart = start;
    basic_.windowEnd = end;
    basic_.recordTime = 0;
    basic_.status = ZKD_OK;
    dataTaken_ = 0;
    damage_.clear();
    run_ = Run{};
    if (mode != 1) {
        dumpAt_ = -1;
        takenBeforeDump_ = 0;
        takenSeconds_ = pendingSeconds_;
        takenDumps_ = pendingSeconds_ > 0 ? 1 : 0;
        pendingSeconds_ = 0;
        return;
    }
    versionRecord_.clear();
    basic_.interval = 60;
    basic_.firstTime = 0;
    basic_.gmtOffset = -18000;
    basic_.summerTime = 0;
    basic_.version[0] = '\0';
    basic_.nodeName[0] = '\0';
    framework_copy(basic_.fileName, sizeof basic_.fileName, path, std::strlen(path));
    // A new file brings its own layout: nothing of the file read before
    // (its table set, long width or configured interval) carries over.
    set_ = traits_.initialSet;
    tag_ = traits_.initialTag;
    is64_ = 0;
    defaultInterval_ = traits_.fallbackInterval > 0 ? traits_.fallbackInterval : ZKD_FALLBACK_INTERVAL;
    NoteInterval();
}

int ZkdReader::Damaged(const std::string &detail) {
    damage_ = detail;
    if (detail.find("offset") == std::string::npos)
        damage_ += " (the record at offset " + std::to_string(static_cast<long long>(recordAt_)) + ")";
    basic_.status = ZKD_ERR_DAMAGED;
    return ZKD_ERR_DAMAGED;
}

int ZkdReader::TornTail(ZkdBlockFile &file, std::int64_t at, bool *done) {
    *done = true;
    // The next read of this file begins at the cut record again: the file
    // ends there, unless its collector has since finished writing it.
    file.position = at;
    if (readingPath_ != tornPath_ || at != tornAt_) {
        tornPath_ = readingPath_;
        tornAt_ = at;
        const std::string offset = std::to_string(static_cast<long long>(at));
        LibMessage("ZKD_TORN_TAIL", readingPath_.c_str(), offset.c_str());
    }
    return ZKD_END;
}

std::int64_t ZkdReader::FileSize(const ZkdBlockFile &file, const char *path) {
    struct stat st {};
    if (path && ::stat(path, &st) == 0) return st.st_size;
    return file.Size();
}

int ZkdReader::ReadAll(ZkdBlockFile &file, const char *path, int mode, std::time_t start, std::time_t end) {
    const WindowStart entry{basic_,     pendingSeconds_, stampTime_,   dumpKinds_,
                            fileKinds_, fileKindsKnown_, sawInterval_, file.position};
    InitBasic(path, mode, start, end);
    readingPath_ = path ? path : "";
    int result = 0;
    bool atEnd = false;
    // Where the last reading of the file stopped; then each record read says
    // where the next one begins.
    std::int64_t at = file.position;
    for (;;) {
        if (rereadSize_) {
            cachedSize_ = FileSize(file, path);
            rereadSize_ = false;
        }
        if (at >= cachedSize_ || (readLimit_ >= 0 && at >= readLimit_)) {
            atEnd = true;
            result = ZKD_END;
            break;
        }
        bool done = false;
        file.position = at;
        if (run_.type != 0) {
            const std::int64_t after = StoreRun(file, at);
            if (after != at) {
                at = after;
                continue;
            }
        }
        result = ReadRecord(file, at, &done);
        if (done) {
            atEnd = result == ZKD_END;
            break;
        }
        at = nextAt_;
    }
    if (atEnd) rereadSize_ = true;
    readToEnd_ = atEnd;
    if (mode != 0 || basic_.status != ZKD_OK) return result;
    // A window read again stops before the cut last dump: what it took
    // belongs to whole dumps.
    if (readLimit_ >= 0) {
        readLimit_ = -1;
        return atEnd && dataTaken_ > 0 ? ZKD_OK : result;
    }
    // The last dump of a file: the file ended after records of this window.
    // A dump cut short (its collector killed or out of disk space) is not a
    // sample: it is dropped with a warning and the series goes on.
    if (atEnd && dataTaken_ > 0) {
        // Records of this window that came before its last interval record
        // belong to dumps already closed.
        if (dumpKinds_.empty() || DumpComplete()) return ZKD_OK;
        // The window took whole dumps before the cut one: it is read again
        // from its start up to the cut dump, which the next window then
        // meets alone.
        if (takenBeforeDump_ > 0 && dumpAt_ > entry.position && ctx_) {
            basic_ = entry.basic;
            NoteInterval();
            pendingSeconds_ = entry.pendingSeconds;
            stampTime_ = entry.stampTime;
            dumpKinds_ = entry.dumpKinds;
            fileKinds_ = entry.fileKinds;
            fileKindsKnown_ = entry.fileKindsKnown;
            sawInterval_ = entry.sawInterval;
            file.position = entry.position;
            zkdFreeListAdd(ctx_, &procFree);
            zkdModelProcFreeListAdd(ctx_, &modelProcFree);
            zkdFreeListAdd_VM(ctx_, &guestFree);
            zkdMemFreeDataContext(ctx_, 0);
            readLimit_ = dumpAt_;
            return ReadAll(file, path, mode, start, end);
        }
        char detail[160];
        std::snprintf(detail, sizeof detail, "%d of its %d kinds of records", static_cast<int>(dumpKinds_.size()),
                      static_cast<int>(fileKinds_.size()));
        LibMessage("ZKD_PARTIAL_DUMP", path, detail);
        return ZKD_END;
    }
    return result;
}

bool ZkdReader::DumpComplete() {
    std::sort(dumpKinds_.begin(), dumpKinds_.end());
    dumpKinds_.erase(std::unique(dumpKinds_.begin(), dumpKinds_.end()), dumpKinds_.end());
    return !fileKindsKnown_ ||
           std::includes(dumpKinds_.begin(), dumpKinds_.end(), fileKinds_.begin(), fileKinds_.end());
}

void ZkdReader::CloseDump() {
    if (dumpKinds_.empty()) return;   // the interval record alone is not a dump
    std::sort(dumpKinds_.begin(), dumpKinds_.end());
    dumpKinds_.erase(std::unique(dumpKinds_.begin(), dumpKinds_.end()), dumpKinds_.end());
    if (!fileKindsKnown_) {
        fileKinds_.swap(dumpKinds_);
        fileKindsKnown_ = true;
    } else {
        // The kinds every dump held so far.
        std::vector<int> common;
        std::set_intersection(fileKinds_.begin(), fileKinds_.end(), dumpKinds_.begin(), dumpKinds_.end(),
                              std::back_inserter(common));
        fileKinds_.swap(common);
    }
    dumpKinds_.clear();
}

// ReadRecord, ProcessRecord and FitsInPlace run for every record and are
// called from one place each: they are put in line there (out of line, each
// call saved and restored the registers of the one around it).
[[gnu::always_inline]] inline int ZkdReader::ReadRecord(ZkdBlockFile &file, std::int64_t start, bool *done) {
    const unsigned char *head = nullptr;
    recordAt_ = start;
    std::size_t got = file.At(start, ZKD_RECORD_HEAD, &head);
    // Files converted from MeasureWare exports begin with the four bytes
    // "P720" ahead of their first record.
    if (start == 0 && got >= 4 && std::memcmp(head, "P720", 4) == 0) {
        start = 4;
        recordAt_ = start;
        got = file.At(start, ZKD_RECORD_HEAD, &head);
    }
    if (got == 0) {
        *done = true;
        return ZKD_END;
    }
    char detail[160];
    // The file ends inside the head of its last record: a torn tail.
    if (got < ZKD_RECORD_HEAD) return TornTail(file, start, done);
    const std::int64_t length = static_cast<std::int32_t>(ZkdLoad32(head, order_));
    const int type = static_cast<std::int32_t>(ZkdLoad32(head + 4, order_));
    // A length no record can have is damage wherever it stands: shorter than
    // its head, longer than any record, or no field at all in a data record
    // (only a list may be empty).
    const int row = RowOf(type);
    const bool list = row != ZKD_NOT_FOUND && set_[row].kind == 1;
    if (length < ZKD_RECORD_HEAD || length > ZKD_RECORD_LIMIT || (length == ZKD_RECORD_HEAD && !list)) {
        std::snprintf(detail, sizeof detail, "the record at offset %lld states a length of %lld bytes",
                      static_cast<long long>(start), static_cast<long long>(length));
        *done = true;
        return Damaged(detail);
    }
    std::int64_t left = cachedSize_ - start - ZKD_RECORD_HEAD;
    if (length - ZKD_RECORD_HEAD > left) left = FileSize(file, nullptr) - start - ZKD_RECORD_HEAD;
    // A record of a possible length that runs past the file's end is its
    // last, cut short: a torn tail.
    if (length - ZKD_RECORD_HEAD > left) return TornTail(file, start, done);
    const std::size_t bodyLength = static_cast<std::size_t>(length - ZKD_RECORD_HEAD);
    // Unless the reading stops here, the file is left at the next record.
    nextAt_ = start + length;
    file.position = nextAt_;

    if (type == ZKD_VERSION_RECORD && traits_.keepVersionRecord) {
        // A length byte and the collector's version text.
        const unsigned char *body = nullptr;
        if (bodyLength > 0 && file.At(start + ZKD_RECORD_HEAD, bodyLength, &body) != bodyLength)
            return TornTail(file, start, done);
        const std::size_t n = bodyLength > 0 ? body[0] : 0;
        if (bodyLength == 0 || 1 + n > bodyLength) {
            std::snprintf(detail, sizeof detail, "the version record at offset %lld states a text longer than the record",
                          static_cast<long long>(start));
            *done = true;
            return Damaged(detail);
        }
        versionRecord_.assign(reinterpret_cast<const char *>(body) + 1, n);
        if (traits_.versionTextLimit > 0 && versionRecord_.size() > static_cast<std::size_t>(traits_.versionTextLimit))
            versionRecord_.resize(static_cast<std::size_t>(traits_.versionTextLimit));
        return ZKD_OK;
    }
    bool take;
    if (type == ZKD_VERSION_RECORD) take = false;
    else if (basic_.basicMode == 1)
        take = type == traits_.configType || type == traits_.intervalType || (type > 0 && type % 100 == 0);
    else
        take = type == traits_.intervalType || basic_.recordTime <= 0 ||
               (basic_.windowStart <= basic_.recordTime && basic_.recordTime <= basic_.windowEnd);
    // (A record of the kind noted last adds nothing: records come in runs
    // of a kind.)
    if (!DumpKindNoted(type) && basic_.basicMode != 1 && type != traits_.intervalType && type != traits_.configType &&
        type != ZKD_VERSION_RECORD && row != ZKD_NOT_FOUND && set_[row].kind != 1 && set_[row].prm)
        NoteDumpKind(type);
    if (!take) return ZKD_OK;
    // The record is decoded in place, in the file's block.
    const unsigned char *body = nullptr;
    if (file.At(start + ZKD_RECORD_HEAD, bodyLength, &body) != bodyLength) return TornTail(file, start, done);
    const int answer = ProcessRecord(type, row, body, bodyLength);
    if (basic_.status == 0) basic_.status = ZKD_OK;
    if (answer < 1 || (basic_.basicMode == 1 && CheckBasic(false) == ZKD_OK)) *done = true;
    return answer;
}

[[gnu::always_inline]] inline int ZkdReader::ProcessRecord(int type, int row, const unsigned char *body,
                                                           std::size_t length) {
    if (row == ZKD_NOT_FOUND || !set_[row].prm) return 0;
    if (set_[row].kind == 1) return DecodeList(row, body, length);
    TypeIndex &index = IndexOf(row, type);
    const ZkdStoreRule *rule = index.rule;
    // A plain data record of a map-only store whose fields all lie whole
    // within it is stored straight from the record (it cannot be damaged);
    // any other is decoded into its field table first.
    TypeIndex *inPlace = nullptr;
    int answer = 0;
    if (rule && rule->mapOnly && rule->store && ctx_ && basic_.basicMode != 1 && basic_.status == ZKD_OK &&
        type != traits_.intervalType && !changedVersion_) {
        answer = FitsInPlace(index, body, length);
        if (answer > 0) inPlace = &index;
    }
    if (!inPlace) answer = DecodeData(row, type, body, length);
    if (answer < 1 || basic_.basicMode == 1 || basic_.status != ZKD_OK) return answer;
    if (type != traits_.intervalType && type != traits_.configType) ++dataTaken_;
    if (rule && rule->store && ctx_) {
        // Decoding may have moved the reader to another table set.
        const int storeRow = inPlace ? row : RowOf(type);
        if (storeRow != ZKD_NOT_FOUND) {
            if (inPlace) {
                // No value of an earlier record shows as present meanwhile.
                if (clearedFields_ != set_[row].prm) {
                    for (prm_info *f = set_[row].prm; f->id != ZKD_TABLE_END; ++f) f->present = 0;
                    clearedFields_ = set_[row].prm;
                }
                inPlace_ = InPlace{set_[row].prm, inPlace, body, length, row, type};
            }
            rule->store(*this, ctx_, storeRow);
            inPlace_ = InPlace{};
            // The records of its kind that follow go by StoreRun.
            if (inPlace && type != traits_.configType && type != ZKD_VERSION_RECORD) run_ = Run{type, row, set_};
        }
    }
    return answer;
}

[[gnu::always_inline]] inline std::int64_t ZkdReader::StoreRun(ZkdBlockFile &file, std::int64_t at) {
    return order_ == ZKD_BIG_ENDIAN ? StoreRunOf<ZKD_BIG_ENDIAN>(file, at) : StoreRunOf<ZKD_LITTLE_ENDIAN>(file, at);
}

// (Out of line: a call per run, and the loop's locals keep to registers
// instead of ReadAll's stack.)
template <ZkdByteOrder Order>
[[gnu::noinline]] std::int64_t ZkdReader::StoreRunOf(ZkdBlockFile &file, std::int64_t at) {
    const int type = run_.type;
    const int row = run_.row;
    const rec_info *const set = set_;
    // What ReadRecord and ProcessRecord found true of the run's first
    // record and no record of the run changes: a plain data record of the
    // table set in force (neither an interval, a configuration nor a
    // version record), read for a window into the context. (A file's first
    // record may follow its "P720": ReadRecord's.)
    if (run_.set != set || !ctx_ || at <= 0 || basic_.status != ZKD_OK || changedVersion_) return at;
    // Taken by the window (ReadRecord notes the kind of one it passes): the
    // window and the dump's time change at interval records only.
    if (basic_.recordTime > 0 && (basic_.windowStart > basic_.recordTime || basic_.recordTime > basic_.windowEnd))
        return at;
    TypeIndex &index = IndexOf(row, type);
    const ZkdStoreRule *rule = index.rule;
    // (FitsInPlace of a layout without a field answers 0.)
    if (!rule || !rule->mapOnly || !rule->store || index.slots.empty()) return at;
    const ZkdStoreFn store = rule->store;
    // A rule that stores the run's records into model process records
    // through the type's first plan stores them in one frame; any other,
    // or one whose plan is not yet made for its map, by its call for each.
    if (rule->modelRun) {
        const ZkdModelRun how = rule->modelRun(*this, row);
        if (how.map && !index.plans.empty()) {
            const TypeIndex::InPlacePlan &plan = index.plans.front();
            if (plan.map == how.map && plan.usable && plan.kept > 0)
                return StoreModelRunOf<Order>(file, at, index, plan, how);
        }
    }
    return EachOfRun<Order>(file, at, index, [this, store, row](const unsigned char *) { store(*this, ctx_, row); });
}

[[gnu::always_inline]] inline int ZkdReader::FitsInPlace(const TypeIndex &index, const unsigned char *body,
                                                         std::size_t length) {
    const std::size_t *fixed = index.fixedBeforeText.data();
    return LiesWithin(fixed, fixed + index.fixedBeforeText.size(), index.fixedAfterTexts, body, length)
               ? static_cast<int>(index.slots.size())
               : 0;
}

// A header or scale record: one int32 list, kept as a list ended by -9999.
int ZkdReader::DecodeList(int row, const unsigned char *body, std::size_t length) {
    if (length % 4 != 0) {
        char detail[120];
        std::snprintf(detail, sizeof detail, "the list record of type %d has %zu bytes, not a whole number of fields",
                      set_[row].type, length);
        return Damaged(detail);
    }
    const int n = static_cast<int>(length / 4);
    prm_info &field = set_[row].prm[0];
    field.length = static_cast<std::int32_t>(length);
    // Files repeat their lists; a list as kept already stays, with all that
    // was worked out from it.
    auto value = [&](int i) { return static_cast<std::int32_t>(ZkdLoad32(body + 4 * i, order_)); };
    if (field.list) {
        int i = 0;
        while (i < n && field.list[i] != ZKD_TABLE_END && field.list[i] == value(i)) ++i;
        if (i == n && field.list[n] == ZKD_TABLE_END) return 1;
    }
    std::vector<int> values(static_cast<std::size_t>(n) + 1);   // never empty: an empty list is still a list
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = value(i);
    LibIntListFree(&field.list);
    field.list = LibIntListCopy(values.data(), n);
    LibIntListTerm(&field.list, n);
    zkdListChanged();
    return 1;
}

// A data record: its fields in the order of the class's header record (or of
// the table for the types that say so), each checked against the record.
int ZkdReader::DecodeData(int row, int type, const unsigned char *body, std::size_t length) {
    return order_ == ZKD_BIG_ENDIAN ? DecodeFields<ZKD_BIG_ENDIAN>(row, type, body, length)
                                    : DecodeFields<ZKD_LITTLE_ENDIAN>(row, type, body, length);
}

template <ZkdByteOrder Order>
int ZkdReader::DecodeFields(int row, int type, const unsigned char *body, std::size_t length) {
    prm_info *fields = set_[row].prm;
    clearedFields_ = nullptr;
    for (prm_info *f = fields; f->id != ZKD_TABLE_END; ++f) f->present = 0;
    const TypeIndex *index = &IndexOf(row, type);
    std::size_t at = 0;
    int sum = 0;
    // Damage: the field at `at` runs past the record.
    auto damaged = [&](const prm_info &field) {
        char detail[160];
        if (field.elementSize == 1)
            std::snprintf(detail, sizeof detail,
                          "field %d of a record of type %d states a text of %zu characters, %zu bytes are left",
                          field.id, type, std::size_t{body[at]}, length - at - 1);
        else
            std::snprintf(detail, sizeof detail, "field %d of a record of type %d runs past the record's end",
                          field.id, type);
        return Damaged(detail);
    };
    // A data record other than the interval record, read for its interval:
    // its fields only take their scales (all KeepValue does for them), so
    // this loop does that itself. (Most records are of this kind.)
    if (basic_.basicMode != 1 && type != traits_.intervalType && !changedVersion_) {
        if (basic_.status != ZKD_OK) return basic_.status;
        for (const TypeIndex::Slot &slot : index->slots) {
            if (at >= length) break;
            prm_info &field = fields[slot.row];
            const std::size_t width = framework_decode<Order>(field, slot.size, body + at, length - at);
            if (width == 0) return damaged(field);
            field.scale = slot.scale;
            at += width;
            ++sum;
        }
        return sum;
    }
    for (std::size_t i = 0; i < index->slots.size() && basic_.status == ZKD_OK && at < length && sum >= 0; ++i) {
        const TypeIndex::Slot slot = index->slots[i];
        prm_info &field = fields[slot.row];
        const std::size_t width = framework_decode<Order>(field, slot.size, body + at, length - at);
        if (width == 0) return damaged(field);
        at += width;
        sum += KeepValue(type, field, slot.scale);
        if (changedVersion_) {
            changedVersion_ = false;
            const int newRow = zkdProcDataFindListRecItem(set_, type);
            if (newRow == ZKD_NOT_FOUND || !set_[newRow].prm) break;
            fields = set_[newRow].prm;
            index = &IndexOf(newRow, type);
        }
    }
    return basic_.status == ZKD_OK ? sum : basic_.status;
}

ZkdReader::TypeIndex &ZkdReader::MakeIndex(int row, int type) {
    if (!lastIndex_ || lastIndexType_ != type) {
        lastIndex_ = &typeIndex_[type];
        lastIndexType_ = type;
    }
    TypeIndex &index = *lastIndex_;
    const prm_info *fields = set_[row].prm;
    const std::uint64_t generation = zkdListGeneration();
    if (index.set == set_ && index.fields == fields && index.generation == generation) return index;
    index.set = set_;
    index.fields = fields;
    index.generation = generation;
    index.slots.clear();
    index.fixedBeforeText.clear();
    index.fixedAfterTexts = 0;
    index.rule = RuleOf(type);
    index.plans.clear();
    auto listOf = [&](int listType) -> const int * {
        const int at = zkdProcDataFindListRecItem(set_, listType);
        return at == ZKD_NOT_FOUND || !set_[at].prm ? nullptr : set_[at].prm[0].list;
    };
    const int *ids = listOf(100 * type);
    const int *scales = listOf(10 * type);
    // A header id's first position.
    std::unordered_map<int, int> positionOf;
    for (int p = 0; ids && ids[p] != ZKD_TABLE_END; ++p) positionOf.try_emplace(ids[p], p);
    // The scale list may be shorter than the header list.
    int scaleCount = 0;
    while (scales && scales[scaleCount] != ZKD_TABLE_END) ++scaleCount;
    auto scaleOf = [&](int i) {
        if (!ids || !scales) return ZKD_NOT_FOUND;
        const auto found = positionOf.find(fields[i].id);
        return found != positionOf.end() && found->second < scaleCount ? scales[found->second] : ZKD_NOT_FOUND;
    };
    // The fields in the order the record holds them.
    for (const int fi : ZkdRecordRows(fields, ids, TableOrder(type))) {
        const std::int32_t size = fields[fi].elementSize;
        index.slots.push_back({fi, scaleOf(fi), static_cast<std::uint32_t>(size)});
        if (size == 1) {
            index.fixedBeforeText.push_back(index.fixedAfterTexts);
            index.fixedAfterTexts = 0;
        } else {
            index.fixedAfterTexts += static_cast<std::size_t>(size);
        }
    }
    return index;
}

int ZkdReader::KeepValue(int type, prm_info &field, std::int32_t scale) {
    if (type == traits_.intervalType) {
        if (basic_.basicMode == 1) return BasicField(type, field);
        return field.id == traits_.intervalFieldId ? KeepInterval(field) : 1;
    }
    if (basic_.basicMode == 1) return BasicField(type, field);
    field.scale = scale;
    return 1;
}

int ZkdReader::KeepInterval(const prm_info &field) {
    const std::time_t raw = framework_time(field.value);
    if (basic_.prevRawTime != 0) {
        const std::time_t spacing = raw - basic_.prevRawTime;
        basic_.interval = spacing > 0 ? static_cast<int>(std::min<std::time_t>(spacing, 0x7fffffff)) : defaultInterval_;
        NoteInterval();
    }
    basic_.prevRawTime = raw;
    CloseDump();
    sawInterval_ = true;
    dumpAt_ = recordAt_;
    takenBeforeDump_ = dataTaken_;
    basic_.recordTime = traits_.localIntervalTimes ? LibDateAdjustTime(raw, static_cast<long>(basic_.gmtOffset), basic_.summerTime) : raw;
    stampTime_ = basic_.recordTime;
    if (basic_.recordTime > basic_.windowEnd) {
        pendingSeconds_ = RateInterval();
        basic_.status = 0;
        return 0;
    }
    if (basic_.recordTime >= basic_.windowStart) {
        takenSeconds_ += RateInterval();
        ++takenDumps_;
    }
    return 1;
}

// The basic data from the configuration and interval records.
int ZkdReader::BasicField(int type, const prm_info &field) {
    if (type == traits_.intervalType) {
        if (basic_.version[0] == '\0') {
            basic_.status = ZKD_ERR_BASIC;
            return ZKD_ERR_BASIC;
        }
        if (field.id == traits_.intervalFieldId) basic_.firstTime = framework_time(field.value);
        return 1;
    }
    if (type != traits_.configType) return 1;
    for (const ZkdBasicField *b = traits_.basicFields; b && b->id; ++b) {
        if (b->id != field.id) continue;
        const auto v32 = static_cast<std::int32_t>(field.value);
        switch (b->action) {
        case ZKD_BASIC_VERSION: {
            std::string text = framework_text(field);
            if (traits_.versionTextLimit > 0 && text.size() > static_cast<std::size_t>(traits_.versionTextLimit))
                text.resize(static_cast<std::size_t>(traits_.versionTextLimit));
            const int answer = zkdProcDataVersion(&basic_, text.c_str());
            SelectVersion(text.c_str());
            changedVersion_ = true;
            basic_.status = answer;
            return answer;
        }
        case ZKD_BASIC_NODE: {
            const std::string text = framework_text(field);
            framework_copy(basic_.nodeName, sizeof basic_.nodeName, text.data(), text.size());
            break;
        }
        case ZKD_BASIC_GMT: basic_.gmtOffset = v32; break;
        case ZKD_BASIC_SUMMER: basic_.summerTime = v32; break;
        case ZKD_BASIC_INTERVAL:
            // A configuration without a usable interval keeps the fallback.
            basic_.interval = v32 > 0 ? v32 : defaultInterval_;
            dumpInterval_ = v32 > 0 ? v32 : 0;
            if (v32 > 0 && traits_.configIntervalIsFallback) defaultInterval_ = v32;
            NoteInterval();
            break;
        case ZKD_BASIC_PEAK: basic_.peakInterval = traits_.peakDivisor > 0 ? v32 / traits_.peakDivisor : v32; break;
        case ZKD_BASIC_CPUS: basic_.cpuCount = v32; break;
        }
        return 1;
    }
    return 1;
}

void ZkdReader::SelectVersion(const char *text) {
    if (traits_.versionNotice) {
        traits_.versionNotice(basic_.fileName, text);
    } else {
        std::printf("Reading data file %s : ", basic_.fileName);
        std::printf("Collector Version %s\n", text);
    }
    if (const ZkdVersionRule *v = VersionRuleOf(text)) {
        set_ = v->set;
        tag_ = v->tag;
        is64_ = v->is64;
        return;
    }
    if (traits_.unknownVersionFatal) {
        if (traits_.unknownVersion) traits_.unknownVersion(text);
        zkdUnknownVersionExit(text);
    }
    std::printf("\nUnrecognized data collector version %s\n", text);
    std::fflush(stdout);
}

const ZkdVersionRule *ZkdReader::VersionRuleOf(const char *text) const {
    for (const ZkdVersionRule *v = traits_.versions; text && v && v->text; ++v) {
        const bool exact = v->match == ZKD_MATCH_TRAITS ? traits_.versionExact : v->match == ZKD_MATCH_EQUALS;
        const bool match = exact ? std::strcmp(text, v->text) == 0 : std::strstr(text, v->text) != nullptr;
        if (match) return v;
    }
    return nullptr;
}

const prm_info *ZkdReader::FieldsFor(const char *version, int type, bool *tableOrder) const {
    std::string text = version ? version : "";
    if (traits_.versionTextLimit > 0 && text.size() > static_cast<std::size_t>(traits_.versionTextLimit))
        text.resize(static_cast<std::size_t>(traits_.versionTextLimit));
    const ZkdVersionRule *rule = version ? VersionRuleOf(text.c_str()) : nullptr;
    const rec_info *set = rule ? rule->set : traits_.initialSet;
    if (tableOrder) *tableOrder = TableOrder(type);
    const int row = zkdProcDataFindListRecItem(set, type);
    return row == ZKD_NOT_FOUND ? nullptr : set[row].prm;
}

int ZkdReader::CheckBasic(bool shift) {
    if (basic_.status == ZKD_ERR_BASIC) return ZKD_ERR_BASIC;
    if (basic_.version[0] == '\0' || basic_.status == ZKD_ERR_VERSION) return ZKD_ERR_VERSION;
    if (basic_.firstTime <= 0 || basic_.nodeName[0] == '\0') return ZKD_ERR_BASIC;
    if (shift && traits_.localIntervalTimes)
        basic_.firstTime = LibDateAdjustTime(basic_.firstTime, static_cast<long>(basic_.gmtOffset), basic_.summerTime);
    return ZKD_OK;
}

int ZkdReader::ReportErrors(const char *path, int code) {
    if (basic_.basicMode == 1 && code != ZKD_ERR_NOOPEN && code != ZKD_ERR_DAMAGED) code = CheckBasic(true);
    // A collector started shortly before midnight (or stopped before its
    // first dump) leaves a whole file of head records only: not an error,
    // the series goes on with its next file.
    if (basic_.basicMode == 1 && code == ZKD_ERR_BASIC && readToEnd_ && basic_.version[0] && basic_.nodeName[0] &&
        basic_.firstTime <= 0)
        return ZKD_HEAD_ONLY;
    if (basic_.basicMode == 0 && code != ZKD_ERR_UNSUPPORTED && code != ZKD_ERR_DAMAGED && code != ZKD_ERR_NOOPEN &&
        basic_.recordTime > 0 && basic_.recordTime < basic_.windowStart)
        code = ZKD_ERR_OUTSIDE;
    switch (code) {
    case ZKD_OK:
    case ZKD_END:
    case ZKD_ERR_NOPATH:
    case ZKD_ERR_OUTSIDE: break;
    case ZKD_ERR_VERSION: LibMessage("MW_VERSION", basic_.version[0] ? basic_.version : "???", path); break;
    case ZKD_ERR_NOOPEN: LibMessage("NOOPEN", path); break;
    case ZKD_ERR_UNSUPPORTED: LibMessage("MW_UNSUPPORTED"); break;
    case ZKD_ERR_BASIC: LibMessage("MW_BASIC_DATA", path); break;
    case ZKD_ERR_NO_CLASS: LibMessage("NO_REC_DATA_IN_INTERVAL", "CONFIGURATION"); break;
    case ZKD_ERR_DAMAGED: LibMessage("ZKD_DAMAGED", path, damage_.c_str()); break;
    default: LibMessage("MW_FILE_PROC", path); break;
    }
    if (code == ZKD_ERR_DAMAGED) damaged_ = true;
    return code;
}

// ---- Entry points --------------------------------------------------------------

int ZkdReader::GetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    if (!path) return ZKD_ERR_NOPATH;
    auto seconds = [](const std::tm *t) -> std::time_t {
        if (!t) return 0;
        std::tm copy = *t;
        return std::mktime(&copy);
    };
    ZkdBlockFile own;   // a basic read reads the file on its own
    if (mode == 1) {
        order_ = ZkdByteOrderOfPath(path);
        own.Open(path);
    }
    ZkdBlockFile &file = mode == 1 ? own : file_;
    if (!file.IsOpen()) {
        const int why = errno;
        basic_.basicMode = mode == 1 ? 1 : 0;
        if (mode != 1) return ReportErrors(path, ZKD_ERR_NOOPEN);
        LibMessage("ZKD_NOOPEN", path, std::strerror(why));
        return ZKD_ERR_NOOPEN;
    }
    int result = ReadAll(file, path, mode == 1 ? 1 : 0, seconds(start), seconds(end));
    if (mode == 1) {
        own.Close();
        FreeLists(true);
        rereadSize_ = true;
    }
    if (basic_.status != ZKD_OK) result = basic_.status;
    else if (result >= 0) result = ZKD_OK;
    return ReportErrors(path, result);
}

int ZkdReader::GetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime) {
    if (!path || !nodeName) return 0;
    set_ = traits_.initialSet;
    tag_ = traits_.initialTag;
    if (GetFileDataAll(path, 1, nullptr, nullptr) != ZKD_OK) return 0;
    framework_copy(nodeName, ZKD_BASIC_TEXT, basic_.nodeName, std::strlen(basic_.nodeName));
    if (firstTime) *firstTime = basic_.firstTime;
    return 1;
}

void ZkdReader::StoreBasic(ZkdDataContext *ctx) {
    if (traits_.warnNullBuffers) {
        if (!ctx->nodeName) std::printf("warning zkd context ->node is NULL\n");
        if (!ctx->dataPath) std::printf("warning zkd context->path is NULL\n");
    }
    if (ctx->nodeName) framework_copy(ctx->nodeName, ZKD_CTX_NODE_SIZE, basic_.nodeName, std::strlen(basic_.nodeName));
    if (ctx->dataPath && basic_.fileName[0])
        framework_copy(ctx->dataPath, ZKD_CTX_PATH_SIZE, basic_.fileName, std::strlen(basic_.fileName));
    ctx->gmtOffset = static_cast<std::int32_t>(basic_.gmtOffset);
    ctx->summerTime = basic_.summerTime;
    if (traits_.storeProcessorCount) ctx->processorCount = basic_.cpuCount;
}

int ZkdReader::OpenDataContext(ZkdDataContext *ctx) {
    if (!ctx) return 0;
    if (ctxMemAlloc_) {
        zkdFreeListFree(&procFree, ZKD_KIND_PROC);
        zkdFreeModelProcList(&modelProcFree);
        zkdFreeListFree(&guestFree, ZKD_KIND_GUEST);
        zkdAllDataCtx(ctx);
        StoreBasic(ctx);
        file_.Close();
        basic_.prevRawTime = 0;
        ctxMemAlloc_ = false;
    }
    files_ = ZkdPeriodFileList(ctx->dataPath, ctx->intervalStart, ctx->intervalEnd);
    resumeAt_ = ctx->intervalStart;
    index_ = 0;
    damaged_ = false;
    ctx_ = ctx;
    // The store plans made are of one kind of read: those of the other kind
    // go (made again as records need them).
    if (ctx->forModel != forModel_) {
        forModel_ = ctx->forModel;
        for (auto &[type, index] : typeIndex_) index.plans.clear();
    }
    return static_cast<int>(files_.size());
}

int ZkdReader::NextFile(ZkdDataContext *ctx) {
    if (files_.empty() || index_ + 1 >= files_.size()) {
        savedEnd_ = 0;
        return damaged_ ? ZKD_ERR_DAMAGED : ZKD_END;
    }
    ++index_;
    ctx->intervalStart = resumeAt_;
    ctx->intervalEnd = savedEnd_;
    return ZKD_OK;
}

int ZkdReader::ReadDataContext(ZkdDataContext *ctx) {
    if (!ctx) return ZKD_END;
    ctx_ = ctx;
    for (;;) {
        zkdFreeListAdd(ctx, &procFree);
        zkdModelProcFreeListAdd(ctx, &modelProcFree);
        zkdFreeListAdd_VM(ctx, &guestFree);
        zkdMemFreeDataContext(ctx, 0);
        ctx->dumpSeconds = 0;
        const std::time_t iv = static_cast<std::time_t>(StepInterval());
        if (file_.IsOpen()) {
            ctx->intervalStart += iv;
            ctx->intervalEnd += iv;
        } else {
            if (index_ >= files_.size()) return ZKD_END;
            savedEnd_ = ctx->intervalEnd;
            const std::string &path = files_[index_];
            if (!ctx->dataPath || path != ctx->dataPath) {
                if (ctx->dataPath) framework_copy(ctx->dataPath, ZKD_CTX_PATH_SIZE, path.data(), path.size());
                const int basic = GetFileDataAll(path.c_str(), 1, nullptr, nullptr);
                // Damage fails the series; a file that cannot
                // be read otherwise is passed over.
                if (basic == ZKD_ERR_DAMAGED) return ZKD_ERR_DAMAGED;
                if (basic != ZKD_OK) return NextFile(ctx);
            }
            const bool after = traits_.openFileStartingAtPeriodEnd ? basic_.firstTime > ctx->intervalEnd
                                                                   : basic_.firstTime >= ctx->intervalEnd;
            if (after) return ZKD_ERR_OUTSIDE;
            order_ = ZkdByteOrderOfPath(path.c_str());
            file_.Open(path.c_str());   // none is open here
            const int why = errno;
            pendingSeconds_ = 0;
            fileKinds_.clear();
            dumpKinds_.clear();
            fileKindsKnown_ = false;
            sawInterval_ = false;
            if (!file_.IsOpen()) {
                LibMessage("ZKD_NOOPEN", path.c_str(), std::strerror(why));
                const int next = NextFile(ctx);
                return traits_.noOpenAnswersOutside ? ZKD_ERR_OUTSIDE : next;
            }
            rereadSize_ = true;
            const std::time_t step = static_cast<std::time_t>(StepInterval());
            std::time_t s = std::max(ctx->intervalStart, basic_.firstTime + step);
            s -= ((s % step) + step) % step;
            ctx->intervalStart = s;
            ctx->intervalEnd = s + step;
        }
        const bool past = traits_.readIntervalAtPeriodEnd ? ctx->intervalEnd > savedEnd_
                                                          : ctx->intervalEnd >= savedEnd_;
        int result = 0;
        if (!past) {
            std::tm start{}, end{};
            localtime_r(&ctx->intervalStart, &start);
            localtime_r(&ctx->intervalEnd, &end);
            result = GetFileDataAll(files_[index_].c_str(), 0, &start, &end);
        }
        if (result == ZKD_OK) {
            resumeAt_ = ctx->intervalEnd;
            ctx->dumpSeconds = takenDumps_ > 0 ? takenSeconds_ / takenDumps_ : 0;
            return ZKD_OK;
        }
        file_.Close();
        if (result == ZKD_ERR_DAMAGED) return ZKD_ERR_DAMAGED;
        const int next = NextFile(ctx);
        if (next != ZKD_OK) return next;
    }
}

int ZkdReader::CloseDataContext(ZkdDataContext *ctx) {
    if (!ctx) return 0;
    file_.Close();
    zkdMemFreeDataContext(ctx, 1);
    ctxMemAlloc_ = true;
    files_.clear();
    index_ = 0;
    ctx_ = nullptr;
    FreeLists(false);
    zkdFreeListFree(&procFree, ZKD_KIND_PROC);
    zkdFreeModelProcList(&modelProcFree);
    zkdFreeListFree(&guestFree, ZKD_KIND_GUEST);
    return 1;
}
