// The record writer of collector data files and the field tables that the
// suite's writers (the Solaris collector, the MeasureWare converter) use.
//
// Every operation writes to a file the caller opened for binary writing and
// answers 1 on success, 0 when the record could not be written whole. A failed
// record leaves the file as it was before it (the file is cut back to the
// record's start), so the records that follow keep their framing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "zkd_format.h"

// The byte order the writer encodes numbers in: the host's until set. Set it
// from the name of the file being written (ZkdSetWriteByteOrderForPath) so
// that the file's prefix and its contents agree. Both answer the previous order.
ZkdByteOrder ZkdSetWriteByteOrder(ZkdByteOrder order);
ZkdByteOrder ZkdSetWriteByteOrderForPath(const char *path);
ZkdByteOrder ZkdGetWriteByteOrder();

// The text of the last failure ("WriteHeader: fwrite failed: %s\n" and its
// like), empty when the last record was written. The collector logs it.
const char *ZkdWriterLastError();

// Largest record the writer builds; a larger one is refused.
inline constexpr int ZKD_WRITER_RECORD_MAX = 1024;

// Header record (type 100*c): the field id of every row.
int WriteHeaderBinRecord(int type, const ClassFieldDef *table, std::time_t stamp, FILE *file);
// Scale record (type 10*c): the scale of every row.
int WriteScaleBinRecord(int type, const ClassFieldDef *table, std::time_t stamp, FILE *file);
// Data record (type c): the value at every row's place in the sample,
// encoded by the row's type code. A row with an unknown type code is reported
// on standard output and contributes nothing. `spare` is not used.
int WriteDataBinRecord(int type, const void *sample, const ClassFieldDef *table, std::time_t stamp, FILE *file,
                       int spare);

// The entry points the collector and the converter call.
int WriteHeaderRecord(int type, const ClassFieldDef *table, std::time_t stamp, FILE *file);
int WriteScaleRecord(int type, const ClassFieldDef *table, std::time_t stamp, FILE *file);
int WriteDataRecord(int type, const void *sample, const ClassFieldDef *table, std::time_t stamp, FILE *file,
                    int spare);
// The converter's order of arguments; always answer 1.
int write_header_entry(FILE *file, std::time_t stamp, int type, const ClassFieldDef *table);
int write_scale_entry(FILE *file, std::time_t stamp, int type, const ClassFieldDef *table);

// Rows of a table before its terminating row.
int ZkdFieldCount(const ClassFieldDef *table);
// Bytes a sample record laid out by the table needs (the end of its last field).
std::size_t ZkdSampleSize(const ClassFieldDef *table);
// Put one field into a sample laid out by the table; 1, or 0 when the table
// has no such field or the field has another encoding. Texts are cut to the
// field's width less one.
int ZkdSamplePutInt(void *sample, const ClassFieldDef *table, int fieldId, std::int64_t value);   // types 0, 1, 4
int ZkdSamplePutReal(void *sample, const ClassFieldDef *table, int fieldId, double value);        // type 2
int ZkdSamplePutText(void *sample, const ClassFieldDef *table, int fieldId, const char *text);    // type 3

// Field tables. They are the writers' own and may be changed before a scale
// record is written (the converter sets some machine scales to 100).
extern ClassFieldDef *const VersionClass_UNIX;
extern ClassFieldDef *const ConfigClass_SUN;
extern ClassFieldDef *const IntervalClass_SUN;
extern ClassFieldDef *const MachineClass_SUN;
extern ClassFieldDef *const CPUClass_SUN;
extern ClassFieldDef *const MetricClass_SUN;
extern ClassFieldDef *const DiskClass_SUN;
extern ClassFieldDef *const ProcessClass_SUN;
// The process record as the collector writes it: ProcessClass_SUN's fields,
// then 427 (microseconds the process lived in the interval), 428 and 429
// (bytes it read from and wrote to storage).
extern ClassFieldDef *const ProcessClassMeasured_SUN;
extern ClassFieldDef *const NetClass_SUN;
extern ClassFieldDef *const FsStatClass_SUN;
extern ClassFieldDef *const NICClass_UNIX;
extern ClassFieldDef *const HBAClass_UNIX;
extern ClassFieldDef *const SysStatClass;

extern ClassFieldDef *const ConfigClass_HPUX;
extern ClassFieldDef *const IntervalClass_HPUX;
extern ClassFieldDef *const MachineClass_HPUX;
extern ClassFieldDef *const CPUClass_HPUX;
extern ClassFieldDef *const MetricClass_HPUX;
extern ClassFieldDef *const DiskClass_HPUX;
extern ClassFieldDef *const ProcessClass_HPUX;
extern ClassFieldDef *const NetClass_HPUX11;
extern ClassFieldDef *const FsStatClass_HPUX;

extern ClassFieldDef *const ConfigClass_AIX;
extern ClassFieldDef *const IntervalClass_AIX;
extern ClassFieldDef *const MachineClass_AIX;
extern ClassFieldDef *const CPUClass_AIX;
extern ClassFieldDef *const MetricClass_AIX;
extern ClassFieldDef *const DiskClass_AIX;
extern ClassFieldDef *const ProcessClass_AIX;
extern ClassFieldDef *const NetClass_AIX;
extern ClassFieldDef *const FsStatClass_AIX;
