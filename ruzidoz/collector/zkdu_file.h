// The collector's daily data file: its name, the next free file of the
// day, the records at its head, the roll to a new file at the change of day.
#pragma once

#include <cstdio>
#include <ctime>

#include "zkdu_start.h"

struct ClassFieldDef;

extern FILE *data_file;      // the open data file; null when none is open
extern int current_mday;     // day of the month the current file was opened on

// Builds the day's base name "<data>/wqhsx_<host>_<YYYY><Mon><DD>.zkd" into
// `base` (1024 bytes) and the day's log name into the settings record, then
// purges; 1.
int GenerateFilename(dc_cmdline *cmd, char *base);
// Opens the day's next file ("-1", "-2" ... the first free one; with
// -append the day's last file continued, "-1" when there is none) and
// writes the head records; 1, or 0 when the file cannot be opened.
int OpenFile(dc_cmdline *cmd, const char *base);
// Rolls to the next day's file at a change of day, and retries the open at
// every call while no file is open; 1 when it opened a file, else 0.
int CheckEndOfDay(dc_cmdline *cmd);
void FlushData();
void CloseFile();
// The bounds of one dump: a dump a record of which could not be written is
// cut from the file at its end and logged once.
void ZkduBeginDump();
void ZkduEndDump();

int WriteHeader();
int WriteScale();
int GetConfigInfo();
// The interval record (7) of a dump at `now`.
int WriteIntervalRecord(std::time_t now);

// The record writer on the current data file, stamped with `timestamp`.
// Nothing is written while no file is open (the answer is then 0); a failed
// write is logged.
int ZkduWriteDataRecord(int type, const void *sample, const ClassFieldDef *table);
int ZkduWriteHeaderRecord(int type, const ClassFieldDef *table);
int ZkduWriteScaleRecord(int type, const ClassFieldDef *table);
