// Readers of line-oriented text files (catalogues, reference databases,
// class definitions, model files): words and lines read from an open file,
// the line that starts with a number or carries a quoted text, backslash
// continuation lines, and words taken out of a line already read. None of
// them opens or closes the file except LibStrFileToBuffer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "lib_text.h"

// Words read straight from a file. A word runs up to one of `delimiters`, a
// line feed or the end of the file (the stopping character is consumed);
// a backslash and the character after it are dropped (a backslash before the
// line end joins lines, also before CR LF), other carriage returns are
// dropped. Words longer than room - 1 characters are cut (the rest is read
// and dropped). 1, or 0 when the end of the file was reached; a last word
// without a line end comes with the answer 0.
int LibfGetAsciiWord(FILE *file, const char *delimiters, char *dest, std::size_t room = LIB_LINE_SIZE);
// The word, or null when it is empty.
char *LibfGetAsciiString(FILE *file, const char *delimiters, char *dest, std::size_t room = LIB_LINE_SIZE);
// The word converted as a decimal long or a double; 0 when it is empty.
long LibfGetAsciiLong(FILE *file, const char *delimiters, char *dest, std::size_t room = LIB_LINE_SIZE);
double LibfGetAsciiDouble(FILE *file, const char *delimiters, char *dest, std::size_t room = LIB_LINE_SIZE);

// Reads lines (into a 1024-byte buffer) until one whose first blank- or
// tab-separated word is a decimal number equal to `number`; a word that does
// not begin with a number matches no number. 1 with the line in the buffer,
// 0 at the end of the file.
int LibfGetKeyLine(FILE *file, int number, char *buffer);

// Catalogue lines: a key, a blank or tab, then a text in double quotes.
// Finds the line whose quoted text equals `first` and, when `second` is not
// empty, the first later line whose quoted text equals `second`. Lines that
// are empty or begin with a blank, '!' or a line feed are skipped; a line
// with nothing after its key ends the search. 1 with the found line in the
// 1024-byte buffer, else 0.
int LibfGetStrLine(FILE *file, const char *first, const char *second, char *buffer);

// The next logical line, trimmed: continuation lines still pending behind
// the line in the buffer are read and dropped first. The buffer must hold a
// terminated text (empty before the first call). 1, or 0 at the end of the
// file or for a null buffer.
int LibfGetNewData(FILE *file, char *buffer, int size);
// When the line in the buffer ends with a backslash, reads its continuation
// line into the buffer, trimmed. 1, or 0 when there is none.
int LibfGetMoreData(FILE *file, char *buffer, int size);

// The whole text of a file (CR LF read as LF) in a new string; null when the
// path is null or the file cannot be opened or is empty.
char *LibStrFileToBuffer(const char *path);

// Words of a text already read: the n-th word (n from 1; 1 or less gives the
// first) between runs of `delimiters`, copied into `dest` (cut at room - 1
// characters). Answers the word's offset in the text, or -1 with an empty
// destination when the text has fewer words.
int LibGetNthAsciiWord(const char *text, const char *delimiters, int n, char *dest,
                       std::size_t room = LIB_LINE_SIZE);
// The quoted text after the second blank-separated word ("KEY WORD "text""
// gives text); its offset, or -1 with an empty destination.
int LibGetNthAsciiWordLast(const char *text, char *dest, std::size_t room = LIB_LINE_SIZE);
// The n-th blank- or tab-separated word as a decimal int; 0 when missing.
int LibGetNthAsciiInt(const char *text, int n);

// ---- Bounded line reading ----------------------------------------------------
//
// Outside text files (memory files, settings, catalogues) are read one line at
// a time through LibLineReader, which never lets a line decide how much is
// read: a line longer than the limit, or one holding a NUL byte, is reported
// as such (its bytes skipped up to its end) instead of being cut or
// truncated at the NUL into another line.

enum class LibLineStatus { Text, End, Nul, TooLong };

class LibLineReader {
  public:
    LibLineReader(FILE *file, std::size_t limit) : file_(file), limit_(limit) {}
    // The next line without its end (LF, CR LF) in `line`: Text; End at the
    // end of the file; Nul or TooLong for a line that cannot be taken (line
    // empty, the file read on past it).
    LibLineStatus Next(std::string &line);
    // Number (from 1) of the line Next answered last.
    long number() const { return number_; }
    // Whether the line Next answered last ended with a line end (a file
    // cut short, or one whose writer did not finish it, ends without).
    bool ended() const { return ended_; }

  private:
    FILE *file_;
    std::size_t limit_;
    long number_ = 0;
    bool ended_ = false;
};

// The message for a line that cannot be taken, naming file and line:
// "TEXT_LINE_REFUSED" with the reason ("holds a NUL byte", "is longer than
// N characters", or the `other` reason given for Text).
void LibReportBadLine(const char *path, long number, LibLineStatus status, std::size_t limit,
                      const char *other = nullptr);
