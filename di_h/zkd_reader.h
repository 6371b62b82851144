// The collector-file readers: one per collector platform, each delivering a
// file series one recording interval at a time into a caller-owned
// ZkdDataContext.
//
// Calling order: optionally GetFileDataAll in mode 1 (or GetFileDataBasic);
// OpenDataContext with the context's file path, interval start and interval
// end set to a file of the series and the period; ReadDataContext while it
// answers 1; CloseDataContext. The caller owns and frees the context itself.
#pragma once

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

// ---- Shared ------------------------------------------------------------------

// How every reader ends the program on a collector version it cannot read:
// "\n Unrecognized data collector version %s\n" on standard error, status 1.
[[noreturn]] void zkdUnknownVersionExit(const char *version);
