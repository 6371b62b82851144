// Regular expressions of the classic line-editor kind, one compiled pattern
// at a time.
#pragma once

// Compiles `pattern`; null on success, else a text saying what is wrong.
char *_re_comp(const char *pattern);
// 1 when `text` contains a match of the compiled pattern, 0 when it does
// not, -1 on a matching error.
int _re_exec(const char *text);
