// String helpers: trimming, keyword abbreviations, pattern lists, character
// filters, digit runs, growable texts, and the LibStrList string list with
// its search, splitting and column layout. Case changes and LibTrim are in
// lib_text.h; reading words and lines from files in lib_textfile.h.
//
// All functions work on single-byte ASCII text. Integer results are 1 for
// success and 0 for failure unless said otherwise; new strings and lists
// belong to the caller (free them with LibVfree and LibStrListMemFree).
#pragma once

#include <cstddef>
#include <string_view>

// A null-terminated array of separately allocated strings; a null pointer is
// the empty list. Functions that grow or free a list take its address.
using LibStrList = char **;

// Removes every blank (only ' ') anywhere in the text; answers the new length.
int LibTrimSpaces(char *text);
// Removes trailing white space (blank, tab, LF, VT, FF, CR).
int LibStrRemoveTrailBlanks(char *text);

// Keyword abbreviation: 1 when `text` is at least `min_len` characters, no
// longer than `keyword`, and equal to the keyword's first characters
// (case-sensitive). "inter" matches "interactive" with minimum 5.
int LibMatch(const char *text, const char *keyword, int min_len);
// The same for a text that need not end with a NUL.
int LibMatch(std::string_view text, const char *keyword, int min_len);

// Matches `text` against the regular expression `pattern`: 1 match, 0 no
// match, -1 for an anchored pattern whose matching failed.
int LibMatchExp(const char *pattern, const char *text);
// Tries the entries first..last (both included) of a pattern list against
// `name`: "*" matches at once, an empty entry is skipped, any other entry is
// a comma-, blank- or tab-separated list of regular expressions. Answers the
// first non-zero LibMatchExp answer, else 0.
int LibMatchImageString(int first, int last, char **entries, const char *name);

// Replaces in place every occurrence of any of `chars` by `replacement`.
int lib_filter_buffer(char *text, const char *chars, char replacement);
// New string holding `text` without any of `chars`; null when either is null
// or the text is empty.
char *LibStrFilter(const char *text, const char *chars);
int LibIsdigit(int c);
// Writes `c` count times and a terminator (count < 0 counts as 0).
int LibStrFillBuff(char *buffer, int count, char c);

// Value of the run of decimal digits that begins ("12abc" gives 12) or ends
// ("NET12" gives 12) the text; 0 when there is none. Values beyond the int
// range are held at INT_MAX.
int LibGetPrefixInteger(const char *text);
int LibGetSuffixInteger(const char *text);

// Appends `first` and then `second` (either may be null, but a null `first`
// changes nothing and answers 0) to the allocated text *text, reallocating
// it to exactly the joined length; a null *text is allocated.
int LibStrBufferAdd(char **text, const char *first, const char *second);
// Appends `item` to the comma-separated list text *list, with a comma first
// when the text is not empty and does not already end in one. The text is
// reallocated to fit; a null *list is allocated.
int LibAppendString(char **list, const char *item);

// String lists.
int LibStrListSize(char *const *list);
int LibStrListMaxStrLen(char *const *list);
// Appends a copy of `text`; 0 (list unchanged) for a null text.
int LibStrListAdd(char ***list, const char *text);
// Appends a copy of at most `len` characters of `text` in an entry with room
// for exactly `len` characters; 0 for a null text or a negative length.
int LibStrListAddWithLen(char ***list, const char *text, int len);
// Frees every entry and the array and clears the owner's pointer.
int LibStrListMemFree(char ***list);
// Index of the first entry that matches `text`: mode 0, the entry equals the
// text; any other mode, either one contains the other. -1 when none matches
// or the list or the text is null.
int LibStrListFindItem(char *const *list, const char *text, int mode);
int LibStrListFindItemIgnoreCase(char *const *list, const char *text, int mode);

// New list of the pieces of `text` between runs of `delimiters`, at most
// limit + 1 of them; null when there is no piece or an argument is null.
LibStrList LibExtractSubstrs(const char *text, const char *delimiters, int limit);

// Splits every entry at `delimiters` into `columns` column lists. With `pad`
// set every column gets a text for every entry that gives pieces (an empty
// one where the entry has fewer pieces); without it each existing piece goes
// to its column. Pieces beyond the last column are dropped. Answers an array
// of columns + 1 list pointers (the last null, a column with nothing is null
// too); free each column with LibStrListMemFree and the array with LibVfree.
LibStrList *LibStrListFormatFromList(char *const *list, const char *delimiters, int columns, int pad);

// Lays the entries out as one report row of fixed-width columns in `out`:
// entry i in a column of widths[i] + extra characters (widths ends with 0),
// until an entry or width runs out or the row would pass `max_width`. A '%'
// is doubled (the row is later a print format) and the column gets one more
// character for it. With a separator each column ends in it and a blank; with
// `prefix_mode` 1 or other non-zero values the row starts with the separator,
// or the separator and a blank. `out` needs room for max_width characters,
// one more per column holding a '%', and the terminator; pass `out_size` to
// have the row cut at a smaller room. 1, or 0 when the list, the widths or
// the output is null (the output untouched).
int LibStrFormatFromList(char *const *list, char separator, const int *widths, int extra, int max_width,
                         int prefix_mode, char *out, std::size_t out_size = 0);
