// The collector-file readers: one per collector platform, each delivering a
// file series one recording interval at a time into a caller-owned
// ZkdDataContext.
//
// Calling order: optionally GetFileDataAll in mode 1 (or GetFileDataBasic);
// OpenDataContext with the context's file path, interval start and interval
// end set to a file of the series and the period; ReadDataContext while it
// answers 1; CloseDataContext. The caller owns and frees the context itself.
#pragma once

#include <cstdint>
#include <ctime>

#include "zkd_context.h"
#include "zkd_format.h"
#include "zkd_tables.h"

// ---- Solaris -----------------------------------------------------------------

// Node name (into a buffer of 1025 bytes) and first interval time (local) of
// a file: 1, or 0 when the file's basic data cannot be read.
int zkdsolGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime);
// Mode 1 reads the file's basic data; mode 0 reads the window start..end (local
// times) of the series file that ReadDataContext has open. 1; -1 end of the
// file; -1206 the file's data end before the window; another negative code.
int zkdsolGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
// Builds the period's file list; answers its count (0: nothing to read).
int zkdsolOpenDataContext(ZkdDataContext *ctx);
// 1 an interval was read into the context; -1 the list is used up; -1206 the
// next file begins at or after the period's end; -1208 the last file of the
// list was damaged.
int zkdsolReadDataContext(ZkdDataContext *ctx);
// Frees the context's records and the reader's lists. 1, or 0 for null.
int zkdsolCloseDataContext(ZkdDataContext *ctx);
// The basic data of the file the Solaris reader read last.
const ZkdBasicData *zkdsolBasicData();
// Back to the state of start-up (tests).
void zkdsolResetReader();

// ---- AIX -------------------------------------------------------------------------

// As their Solaris counterparts, for the AIX collector's files. An unknown collector
// version is reported on standard output and reading goes on.
int zkdaixGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime);
int zkdaixGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
int zkdaixOpenDataContext(ZkdDataContext *ctx);
int zkdaixReadDataContext(ZkdDataContext *ctx);
int zkdaixCloseDataContext(ZkdDataContext *ctx);
const ZkdBasicData *zkdaixBasicData();
// 1 when the file read last has the "_64" layout.
int zkdaixIs64();
void zkdaixResetReader();
// The field table the AIX reader decodes records of `type` with in a file of
// the collector version `version` (ZkdReader::FieldsFor): null when its
// table set has no such type. `tableOrder` tells whether the fields come in
// the table's order rather than in that of the class's header list.
const prm_info *zkdaixRecordFields(const char *version, int type, bool *tableOrder);

// ---- HP-UX -----------------------------------------------------------------------

// As their Solaris counterparts, for the HP-UX collector's files. An unknown collector
// version ends the program with status 1.
int zkdhpuxGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime);
int zkdhpuxGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
int zkdhpuxOpenDataContext(ZkdDataContext *ctx);
int zkdhpuxReadDataContext(ZkdDataContext *ctx);
int zkdhpuxCloseDataContext(ZkdDataContext *ctx);
const ZkdBasicData *zkdhpuxBasicData();
// 1 when the file read last has 64-bit counters; 1 when its collector is
// older than P720 (no derived disk times).
int zkdhpuxIs64();
int zkdhpuxBefore720();
void zkdhpuxResetReader();
// As zkdaixRecordFields, for the HP-UX reader.
const prm_info *zkdhpuxRecordFields(const char *version, int type, bool *tableOrder);

// ---- Linux -------------------------------------------------------------------
//
// Files of the Linux collector (little-endian). The calls and answers are
// those of the Solaris reader; the period's last interval (ending exactly at
// the period's end) is read, and so is a file whose first interval time equals
// the period's end. An unknown collector version ends the program (status 1).

int zkdlinuxGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime);
int zkdlinuxGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
int zkdlinuxOpenDataContext(ZkdDataContext *ctx);
int zkdlinuxReadDataContext(ZkdDataContext *ctx);
int zkdlinuxCloseDataContext(ZkdDataContext *ctx);
const ZkdBasicData *zkdlinuxBasicData();
// 1 when the file's version chose a set with 8-byte counters.
int zkdlinuxIs64();
// The text of the version record of the file read last ("" without one).
const char *zkdlinuxVersionRecord();
void zkdlinuxResetReader();

// ---- Tru64 -------------------------------------------------------------------
//
// Files of any prefix the other readers do not claim (little-endian). As the
// Linux reader for the period's bounds; interval times are local times like
// the window's.

// The first interval time is written as a 32-bit count of seconds.
int zkdunixGetFileDataBasic(const char *path, char *nodeName, std::int32_t *firstTime);
int zkdunixGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
int zkdunixOpenDataContext(ZkdDataContext *ctx);
int zkdunixReadDataContext(ZkdDataContext *ctx);
int zkdunixCloseDataContext(ZkdDataContext *ctx);
const ZkdBasicData *zkdunixBasicData();
void zkdunixResetReader();
// 1 once a configuration of an OSF1 V5.0 system was stored; never reset by
// the reader.
extern int tru64_50;

// ---- Shared ------------------------------------------------------------------

// How every reader ends the program on a collector version it cannot read:
// "\n Unrecognized data collector version %s\n" on standard error, status 1.
[[noreturn]] void zkdUnknownVersionExit(const char *version);

// ---- VMware ESX --------------------------------------------------------------
// Files of the ESX collector, always little-endian. The entry points
// answer as their Solaris counterparts; rates divide by the interval of the
// file's configuration, and the context's processorCount takes its CPU count.

int zkdesxGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime);
int zkdesxGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
int zkdesxOpenDataContext(ZkdDataContext *ctx);
int zkdesxReadDataContext(ZkdDataContext *ctx);
int zkdesxCloseDataContext(ZkdDataContext *ctx);
const ZkdBasicData *zkdesxBasicData();
// Text of the version record of the file read (it chooses the guest layout).
const char *zkdesxVersionRecord();
void zkdesxResetReader();

// ---- Windows NT collector text files -------------------------------------------
// Files 'wqh_<node>_<YYYYMonDD>_<n>.zkd' of a directory, one series per node.

// Reads the file up to its first interval mark: the header gives the node
// name and start time (local), a configuration section the context's
// configuration; with a context its interval becomes the first mark's.
// 1 when the first mark was reached; -1 when the file ended first or cannot
// be opened.
int zkdNTGetCtxDataBasic(const char *path, ZkdDataContext *ctx, char *nodeName, std::time_t *startTime);
// Lists the period's files (the context's interval start and end); answers
// their count, 0 for a null context.
int zkdNTOpenDataContext(ZkdDataContext *ctx);
// 1 an interval was read (or the list moved on to its next file); 0 the
// period end was reached; -1 the last file ended; -1206 the next file begins
// after the period end. A last line without its line end (a torn tail) ends
// its file with the warning ZKD_TORN_TAIL, and the interval it belongs to is
// dropped. A line of an unknown kind between interval marks is damage: the
// message ZKD_DAMAGED with the file and the line's offset, and this and every
// further read answer ZKD_ERR_DAMAGED.
int zkdNTReadDataContext(ZkdDataContext *ctx, std::time_t periodStart, std::time_t periodEnd);
int zkdNTCloseDataContext(ZkdDataContext *ctx);
// Back to the state of start-up (tests).
void zkdNTResetReader();
