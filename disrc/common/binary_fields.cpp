// Binary field reader: records into one shared buffer, fields by descriptor.
#include "lib_binread.h"

#include <sys/stat.h>

#include <cstring>
#include <type_traits>

#include "lib_intlist.h"
#include "lib_memory.h"
#include "lib_strings.h"

namespace {

// Reads records of a binary file into one buffer kept for the whole process and decodes their
// bytes into text, 32-bit or 64-bit values as a field descriptor asks. A caller fills the buffer
// with LibBinFileReadToBuf, then hands positions inside it to the process functions, which
// allocate the field value, decode into it, offer it to the store callback and free it. The
// buffer, its capacity and the sizes behind the end and progress checks are unlocked shared state,
// so threads must take turns.
char *binread_buffer = nullptr;
std::size_t binread_capacity = 0;
// Size found at the last refresh in LibBinCheckEOF. One value serves every caller, so moving to
// another file needs a refresh first.
std::int64_t binread_eof_size = 0;
std::int64_t binread_percent_size = 0;
std::int64_t binread_percent_position = 0;

// The widths that can be allocated, copied and freed. A new width also needs a case in
// LibBinFileGetData and in LibBinFileDataCopy, whose default branch treats the rest as 8-byte
// values.
bool binread_known_size(std::int32_t element_size) {
    return element_size == 1 || element_size == 4 || element_size == 8;
}

// Bytes left after the current position of a regular file; -1 when unknown.
std::int64_t binread_bytes_left(FILE *file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    // ftello gives the stream's logical position; the descriptor's own offset may already be
    // further on because stdio reads ahead.
    const off_t position = ftello(file);
    if (position < 0) return -1;
    return status.st_size > position ? static_cast<std::int64_t>(status.st_size - position) : 0;
}

std::int64_t binread_size_of(const char *path) {
    struct stat status {};
    return stat(path, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

// With native_order zero the first byte is the most significant, so 00 00 01 02 becomes 258. The
// result is the number of bytes consumed, which callers add up, or 0 for a null pointer.
template <typename T>
int binread_assemble(int native_order, const void *source, T *destination) {
    if (!source || !destination) return 0;
    const auto *bytes = static_cast<const unsigned char *>(source);
    if (native_order) {
        // memcpy lets a field start at any byte of the record; reading through a cast pointer
        // would need alignment.
        std::memcpy(destination, bytes, sizeof(T));
    } else {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) value = (value << 8) | bytes[i];
        const auto narrowed = static_cast<std::make_unsigned_t<T>>(value);
        std::memcpy(destination, &narrowed, sizeof(T));
    }
    return static_cast<int>(sizeof(T));
}

}  // namespace

// Returns the bytes actually read, possibly fewer than requested, or -1 for bad arguments or a
// failed seek. An offset of 0 or less does not seek but reads on from the current position.
// request->buffer is only lent: the next read may overwrite or move it.
int LibBinFileReadToBuf(FILE *file, LibBinReadRequest *request) {
    if (!file || !request || request->size < 0) return -1;
    if (request->offset > 0 && fseeko(file, static_cast<off_t>(request->offset), SEEK_SET) != 0) return -1;

    // A record size from a damaged file must not make the buffer huge: grow
    // only to what the file still holds.
    std::size_t wanted = static_cast<std::size_t>(request->size);
    const std::int64_t left = binread_bytes_left(file);
    // A size of 5000 with 120 bytes left asks for 120. When the remainder is unknown (-1), the
    // full size stands.
    if (left >= 0 && static_cast<std::uint64_t>(left) < wanted) wanted = static_cast<std::size_t>(left);
    if (!binread_buffer) {
        binread_capacity = wanted > binread_capacity ? wanted : binread_capacity;
        if (binread_capacity == 0) binread_capacity = 1;   // a block to grow from later
        binread_buffer = static_cast<char *>(LibValloc(binread_capacity));
    } else if (wanted > binread_capacity) {
        // The call needs the old capacity too, so binread_capacity may change only afterwards.
        binread_buffer = static_cast<char *>(LibVrealloc(binread_buffer, wanted, binread_capacity));
        binread_capacity = wanted;
    }
    request->buffer = binread_buffer;

    const std::size_t got = wanted ? std::fread(binread_buffer, 1, wanted, file) : 0;
    // What a short read did not fill must not pass for this record's bytes.
    const std::size_t span = static_cast<std::size_t>(request->size) < binread_capacity
                                 ? static_cast<std::size_t>(request->size)
                                 : binread_capacity;
    // With capacity 1000, size 400 and 120 bytes read, bytes 120 to 399 are cleared. A size above
    // the capacity is cleared only up to the capacity, so callers must go by the returned count.
    if (got < span) std::memset(binread_buffer + got, 0, span - got);
    return static_cast<int>(got);
}

int LibBinFileBytesToInt(int native_order, const void *source, std::int32_t *destination) {
    return binread_assemble(native_order, source, destination);
}

int LibBinFileBytesToLong(int native_order, const void *source, std::int64_t *destination) {
    return binread_assemble(native_order, source, destination);
}

int LibBinFileGetData(const void *record, LibBinFileData *field) {
    if (!record || !field || !field->value || field->length < 0) return 0;
    const auto *bytes = static_cast<const unsigned char *>(record);
    const auto length = static_cast<std::size_t>(field->length);
    switch (field->elementSize) {
    case 1: {
        auto *text = static_cast<char *>(field->value);
        std::memcpy(text, bytes, length);
        text[length] = '\0';
        LibStrRemoveTrailBlanks(text);
        // Reports the width of the field in the record, not of the trimmed text, so an all-blank
        // field still counts as data.
        return field->length;
    }
    case 4: {
        auto *values = static_cast<std::int32_t *>(field->value);
        int total = 0;
        // A trailing partial element is ignored: length 10 gives two values and a total of 8.
        for (std::size_t i = 0; i < length / 4; ++i) total += LibBinFileBytesToInt(field->nativeOrder, bytes + 4 * i, &values[i]);
        return total;
    }
    case 8: {
        auto *values = static_cast<std::int64_t *>(field->value);
        int total = 0;
        for (std::size_t i = 0; i < length / 8; ++i) total += LibBinFileBytesToLong(field->nativeOrder, bytes + 8 * i, &values[i]);
        return total;
    }
    default:
        return 0;
    }
}

int LibBinFileDataMemAlloc(LibBinFileData *field) {
    if (!field || !binread_known_size(field->elementSize) || field->length < 0) return 0;
    const auto length = static_cast<std::size_t>(field->length);
    // Text needs one byte more for the terminator that LibBinFileGetData writes at text[length].
    field->value = LibValloc(field->elementSize == 1 ? length + 1 : length);
    return 1;
}

int LibBinFileDataMemFree(LibBinFileData *field) {
    if (!field || !binread_known_size(field->elementSize)) return 0;
    LibVfree(&field->value);
    return 1;
}

// Clears without freeing, so a value still owned must be released first.
int LibBinFileDataInit(LibBinFileData *field) {
    if (!field) return 0;
    field->elementSize = 0;
    field->length = 0;
    field->value = nullptr;
    return 0;
}

// destination->value is overwritten, not freed. A source that cannot be copied leaves the
// destination untouched.
int LibBinFileDataCopy(const LibBinFileData *source, LibBinFileData *destination) {
    if (!source || !destination || !source->value || !binread_known_size(source->elementSize) || source->length < 0)
        return 0;
    destination->elementSize = source->elementSize;
    destination->length = source->length;
    switch (source->elementSize) {
    case 1: {
        const auto room = static_cast<std::size_t>(source->length) + 1;
        destination->value = LibValloc(room);
        std::memcpy(destination->value, source->value, room);
        break;
    }
    case 4:
        // The list copy takes a count of elements, not bytes: length 12 means 3 values.
        destination->value = LibIntListCopy(static_cast<const int *>(source->value), source->length / 4);
        break;
    default:
        destination->value = LibLongListCopy(static_cast<const std::int64_t *>(source->value), source->length / 8);
        break;
    }
    return 1;
}

// The value lives only during the store callback, which must copy what it wants to keep. The
// result is the decoded byte count plus whatever store returns.
int LibBinFileProcessData(const void *record, int remaining, LibBinFileData *field, LibBinStoreCallback store,
                          int first, int second) {
    if (!record || !field || remaining < field->length || field->elementSize < 1) return 0;
    if (!LibBinFileDataMemAlloc(field)) return 0;
    int total = LibBinFileGetData(record, field);
    if (total && store) total += store(field, first, second);
    LibBinFileDataMemFree(field);
    return total;
}

// Handles text preceded by a one-byte length. Empty text returns 0 without calling store, but
// still sets the length to 1 for the prefix.
int LibBinFileProcessDataStr(const void *record, int remaining, LibBinFileData *field, LibBinStoreCallback store,
                             int first, int second) {
    if (!record || !field || remaining < field->length || remaining < 1 || field->elementSize < 1) return 0;
    const int text_length = *static_cast<const unsigned char *>(record);
    if (1 + text_length > remaining) {
        // The prefix claims more than is left: with 4 bytes remaining and a prefix of 9, the
        // length becomes 4 and the result -1.
        field->length = remaining;
        return -1;
    }
    field->length = text_length;
    int total = 0;
    bool allocated = false;
    if (text_length > 0 && LibBinFileDataMemAlloc(field)) {
        allocated = true;
        total = LibBinFileGetData(static_cast<const unsigned char *>(record) + 1, field);
    }
    // From here the length includes the prefix, so store and the caller see 6 for a text of 5.
    field->length = text_length + 1;
    if (total && store) total += store(field, first, second);
    if (allocated) LibBinFileDataMemFree(field);
    return total;
}

// Returns 1 while there is still something to read and 0 at the recorded end or on failure. Growth
// of the file goes unnoticed until a call with *refresh set, which this function then clears.
int LibBinCheckEOF(const char *path, FILE *file, int *refresh) {
    if (!path || !file) return 0;
    if (refresh && *refresh) {
        binread_eof_size = binread_size_of(path);
        *refresh = 0;
    }
    const off_t position = ftello(file);
    return (position >= 0 && position < binread_eof_size) ? 1 : 0;
}

void LibBinFilePercentRead(const char *path, FILE *file, int *percent) {
    if (!path || !file || !percent) return;
    // A negative percent marks the start of a file and takes its size; later calls reuse that
    // size.
    if (*percent < 0) binread_percent_size = binread_size_of(path);
    // Avoids dividing by zero. The percent stays as it was, so a negative one makes the next call
    // try the size again.
    if (binread_percent_size < 1) return;
    const off_t position = ftello(file);
    if (position < 0) return;
    // Multiplying before dividing keeps the fraction: position 50 of 200 gives 25, where dividing
    // first would give 0.
    binread_percent_position = position;
    *percent = static_cast<int>(binread_percent_position * 100 / binread_percent_size);
}

std::size_t LibBinReadBufferCapacity() { return binread_capacity; }

// Pointers handed out through request->buffer are invalid after this. The capacity must drop to 0
// with the buffer, since the next read sizes its new block from it.
void LibBinReadReset() {
    LibVfree(&binread_buffer);
    binread_capacity = 0;
    binread_eof_size = 0;
    binread_percent_size = 0;
    binread_percent_position = 0;
}
