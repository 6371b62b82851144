// Case, trimming, tokens and keyword lines: the text operations the message
// catalogue itself rests on. They allocate nothing and report nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Upper- or lower-cases a text in place (ASCII). 1, or 0 for a null text.
int LibUCase(char *text);
int LibLCase(char *text);

// Removes leading blanks and tabs and trailing blanks, tabs, line feeds and
// carriage returns in place; answers the new length (0 for a null text).
int LibTrim(char *text);

// Copies `text` into `dest`, which has room for `room` bytes, cutting it at
// room - 1 characters; `dest` is always ended. Answers the characters copied.
std::size_t LibCopyText(char *dest, std::size_t room, std::string_view text);

// Copies the first word of `text` (words are separated by runs of any of the
// `delimiters`) into `dest`, a 1024-byte buffer that is cleared first.
void LibGetAsciiWord(const char *text, const char *delimiters, char *dest);

// Takes the next token at *cursor: trims the rest in place, skips one leading
// `delimiter`, copies up to the delimiter, a tab, a line feed or the end into
// `dest` (at most 1023 characters) and leaves the cursor on the character
// that stopped the copy. Always 1.
int LibGetToken(char **cursor, char *dest, char delimiter);

// Reads lines (at most 1023 characters into the 1024-byte `buffer`) until one
// whose first blank- or tab-separated word, upper-cased, equals `key`.
// 1 with that line in the buffer, 0 at the end of the file.
int LibfGetKeyWordLine(FILE *file, const char *key, char *buffer);

// Removes a carriage return that ends a line, before or without its line feed.
void LibChompCarriageReturn(char *line);

// Reads one line of at most size - 1 characters into `buffer` (line feed
// kept, a carriage return at its end removed). The rest of a longer line is
// read and dropped, never taken as a line of its own. 1, or 0 at the end of
// the file (or for a null argument or a size below 2).
int LibfReadLine(FILE *file, char *buffer, int size);

// Size of the line and word buffers the text readers use.
inline constexpr int LIB_LINE_SIZE = 1024;
