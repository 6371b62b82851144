// Binary field reader: one record at a time into a shared growing buffer, and
// fields of a record (a text, or a run of 4- or 8-byte integers, big-endian
// or as stored) by field descriptor; the end test and the percentage read.
//
// Reading is bounded: a record read never grows the buffer past what is left
// in a regular file, and a field is extracted only when it lies within the
// remaining length of its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One field of a record.
struct LibBinFileData {
    void *value;               // text (terminated) or integers in the machine's order
    std::int32_t nativeOrder;  // nonzero: integers as stored; 0: big-endian
    std::int32_t elementSize;  // 1 text, 4 or 8 integers; anything else holds nothing
    std::int32_t length;       // bytes of the field in the record
};

// One record read: the buffer is filled in by the read; an offset of 0 or
// less reads at the file's current position.
struct LibBinReadRequest {
    char *buffer;
    std::int32_t size;
    std::int64_t offset;
};

// Store callback of the process operations: descriptor and the caller's two
// arguments; its answer is added to the extraction's.
using LibBinStoreCallback = int (*)(LibBinFileData *field, int first, int second);

// Points request->buffer at the shared buffer (grown to hold the record, but
// never past what is left of a regular file), seeks to the offset when it is
// above 0 and reads `size` bytes. Answers the bytes read (bytes of the buffer
// after them are zero), or -1 for a null file or request, a negative size or
// a failed seek. The contents are valid until the next read.
int LibBinFileReadToBuf(FILE *file, LibBinReadRequest *request);

// 4 (8) bytes into one integer: copied when `native_order` is nonzero,
// assembled big-endian otherwise. Answers 4 (8), or 0 for a null pointer.
int LibBinFileBytesToInt(int native_order, const void *source, std::int32_t *destination);
int LibBinFileBytesToLong(int native_order, const void *source, std::int64_t *destination);

// Extracts the field at `record` into field->value, which LibBinFileDataMemAlloc
// allocated for the same length: integers (answers the bytes converted) or a
// text with trailing blanks removed (answers the length). The caller makes
// sure the record holds `length` bytes; LibBinFileProcessData checks it.
// 0 for a null record, no value, a negative length or another element size.
int LibBinFileGetData(const void *record, LibBinFileData *field);

// Allocates value zero-filled: length + 1 bytes for a text, length bytes for
// integers. 1, or 0 for null, a negative length or another element size.
int LibBinFileDataMemAlloc(LibBinFileData *field);
// Frees value and clears it: 1 for element sizes 1, 4 and 8, else 0.
int LibBinFileDataMemFree(LibBinFileData *field);
// Element size and length 0, value null; the byte-order flag stays. 0.
int LibBinFileDataInit(LibBinFileData *field);
// Copies element size, length and a new copy of the value. 1, or 0 when
// either is null, the source has no value or another element size.
int LibBinFileDataCopy(const LibBinFileData *source, LibBinFileData *destination);

// Allocates, extracts, calls `store` when the extraction answered nonzero,
// frees the value. Answers the extraction's answer plus the callback's; 0
// without doing anything for a null record or field, a remaining length
// below the field's length or an element size below 1.
int LibBinFileProcessData(const void *record, int remaining, LibBinFileData *field, LibBinStoreCallback store,
                          int first, int second);

// The same for a text whose first byte is its length n: extracts the n bytes
// after it (when n > 0), sets field->length to n + 1 (the bytes it occupies)
// and calls `store`. Answers 0 as LibBinFileProcessData does, also when not
// even the length byte is left; -1 when the text runs past the record, with
// field->length set to the remaining length so that nothing past the record
// is stepped into.
int LibBinFileProcessDataStr(const void *record, int remaining, LibBinFileData *field, LibBinStoreCallback store,
                             int first, int second);

// 1 while the file's position is below the size measured when *refresh was
// last nonzero (measuring clears it); 0 at the end or for null path or file.
int LibBinCheckEOF(const char *path, FILE *file, int *refresh);

// With *percent negative measures the file's size; then, when a size of at
// least 1 byte is known, writes position * 100 / size into *percent.
void LibBinFilePercentRead(const char *path, FILE *file, int *percent);

// Tests: the shared buffer's capacity, and a fresh start of the shared state.
std::size_t LibBinReadBufferCapacity();
void LibBinReadReset();
