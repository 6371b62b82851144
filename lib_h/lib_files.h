// File names, directories and file lists: the open test, suffixes,
// directory and version parts, permissions, directory listings, path
// splitting, file sizes and the flElement list of named values.
//
// A suffix is the part of a name from its last '.' on. Some functions also
// know the notations '[dir]name.ext;3' (a directory part ended by ']' and a
// version after ';'). Nothing here reports except LibOpenFile.
#pragma once

#include <sys/stat.h>

#include <cstdint>

// Longest name the trimming, path and permission functions handle; longer
// names are cut to it.
inline constexpr int LIB_FILENAME_MAX = 1023;

// One element of a file list, newest first. Elements and names come from
// LibValloc; flFreeList frees a whole list.
struct flElement {
    char *name;
    std::int64_t value;
    flElement *next;
};

// Opens and at once closes the file in the mode: 1 when it opened; otherwise
// 0 and, unless `quiet`, the message "NOOPEN" with the path. Note that a
// writing mode creates or empties the file, as fopen does.
int LibOpenFile(const char *path, const char *mode, int quiet);

// Appends the suffix when the name has none; the name's buffer must hold the
// name and the suffix.
void LibPutSuffix(char *name, const char *suffix);

// Cuts the name at its last '.', unless a ']' stands after that '.'.
void LibRemoveSuffix(char *name);

// Writes into `destination` the name trimmed, without its directory part (up
// to the last '/') and without a version part (from the first ';'), trimmed
// again. The result is never longer than the name nor than LIB_FILENAME_MAX
// characters. 1, or 0 for a null argument.
int LibTrimFilename(const char *source, char *destination);

// LibTrimFilename of the name back into itself.
int LibRemovePath(char *name);

// New 1024-byte string: the name trimmed, without a bracketed directory part
// (up to the first ']') and without a version part, trimmed again; null when
// nothing is left or the name is null.
char *LibTrimFname(const char *name);

// Copies the name into the destination and appends the default suffix when
// the name has no '.' after its first character. The destination must hold
// the name and the suffix. 1, or 0 for a null name or destination.
int LibProcessFilename(const char *name, char *destination, const char *default_suffix);

// 1 when the process runs as the superuser or as the file's owner.
int LibDirUidCheck(const struct stat *status);
// 0 when readable (writable), 1 when not; 0 for a null status. The owner's
// bit is needed, and either LibDirUidCheck or both the group's and the
// others' bits.
int LibDirPermissionRd(const struct stat *status);
int LibDirPermissionWt(const struct stat *status);

// Null when the path is usable; otherwise a new string naming what failed:
// "Directory/File" (no such path), "File" (a regular file not readable or,
// with `write_check`, not writable), "Directory" (a directory not writable).
// For a directory *file_wanted is set to 0.
char *LibDirPermission(const char *path, int write_check, int *file_wanted);

int LibParseDirName();   // always 1

// Copies the characters before the text's first ']' (or all of it when there
// is none) into the destination, without a terminator; answers ']', or 0 when
// the text has no ']' or an argument is null.
int formatDir(const char *text, char *destination);

// 1 when the name's suffix, lower-cased, equals `suffix` (given with its dot,
// in lower case); 0 when not, when the name has no '.' or for null.
int LibCheckFilenameSuffix(const char *name, const char *suffix);
// 1 when the name's suffix, lower-cased, contains the text.
int LibCheckFilenameSuffixSubstr(const char *name, const char *text);

// Pointer at the name's last '.', or null (no '.', or null name).
char *LibGetFileSuffix(char *name);
const char *LibGetFileSuffix(const char *name);

// New string list of "<directory>/<entry>" for each entry, in the order the
// directory lists them, whose name is longer than `min_length` and, with a
// suffix, whose suffix matches it without regard to case (contains it with
// `substring` set, equals it otherwise). Trailing white space is removed from
// entry names; entries whose path would pass LIB_FILENAME_MAX characters are
// left out. Null when the directory is null or cannot be opened or nothing
// matches. The suffix itself is not written to.
char **LibGetDirFiles(const char *directory, const char *suffix, int substring, int min_length);

// Pointer after the path's last '/', or the whole path; null for a null or
// empty path.
char *LibFileFromFilePath(char *path);
const char *LibFileFromFilePath(const char *path);

// New string with the path before its last '/' ("" when there is none); null
// for a null path.
char *LibDirFromFilePath(const char *path);

// Size in bytes; 0 for a null or empty path or when the status cannot be read.
std::int64_t LibGetFileSize(const char *path);

flElement *flAllocElement();
// Puts the element at the head: 1, or 0 when the list address is null.
int flInsertElement(flElement **list, flElement *element);
// A new element with a copy of the name, put at the head; null for a null or
// empty name or a null list address.
flElement *flAllocateAndInsertElement(flElement **list, const char *name, std::int64_t value);
// The first (newest) element holding the value, or null.
flElement *flFindElement(flElement *list, std::int64_t value);
// Frees every element and name and clears the owner's pointer.
void flFreeList(flElement **list);
