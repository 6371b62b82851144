// Reading the reference databases' shared syntax: the count line, comment
// lines, ':'-separated records with "\" continuation, and KEY=value fields
// recognised by abbreviation.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Counts larger than this are taken as damage, not as a database size.
inline constexpr long DBA_MAX_COUNT = 100000;

// <root>/db/vantrel_<name>, the root from LibGetLibrary64.
std::string DbaPath(const std::string &name);

// Opens a database the run needs; on failure reports "NOOPEN" and
// "FATAL_OPEN" with the path and the reason, and answers null.
FILE *DbaOpen(const std::string &path);

// Opens a database the run can do without; on failure answers null after
// the warning "DBA_ASSUMED" with the path, the reason and what the run
// assumes instead (`assumed`), given once per path in a process.
FILE *DbaOpenOrAssume(const std::string &path, const char *assumed);

// Reads up to the count line of `key`; true with its second word in *count
// (held within 0 to DBA_MAX_COUNT), false at the end of the file.
bool DbaFindCount(FILE *file, const char *key, long *count);

enum class DbaStatus { Record, End, Broken, Malformed };

// The next record: comment and empty lines skipped, fields trimmed, empty
// fields (runs of ':') dropped, continuation lines joined. Broken when a "\"
// field is not the last of its line or the file ends after one. A record
// whose first field is not a record number (or that has no field at all,
// ":") is Malformed: "DBA_MALFORMED" names the file (`path`) and the line,
// the fields are emptied and the caller goes on with the next record. A
// Record always has at least its number field.
DbaStatus DbaNextRecord(FILE *file, std::vector<std::string> &fields, const std::string &path = {});

// Number at the start of a text, 0 when it does not begin with one.
long DbaLong(const std::string &text);
double DbaDouble(const std::string &text);

// Key abbreviation: `key` is a leading part of `keyword` at least `minimum`
// characters long (case-sensitive).
bool DbaKeyMatches(const std::string &key, const char *keyword, std::size_t minimum);

// Copies a text into a fixed field, cut at room - 1 characters.
void DbaCopyText(char *dest, std::size_t room, const std::string &text);
// A separately allocated copy (LibValloc).
char *DbaDup(const std::string &text);
std::string DbaTrim(const std::string &text);
std::string DbaUpper(std::string text);
