// Regular expressions of the classic line-editor kind, one compiled pattern
// per program: '^' and '$' anchors, '.', '*', classes '[...]' and '[^...]',
// groups '\(' '\)' (at most 9) and back-references '\1' to '\9'.
// Compiling and matching are not reentrant.
#pragma once

// Compiles `pattern` into the program's pattern buffer. Null on success,
// otherwise the error text ("No previous regular expression", "Regular
// expression too long", "missing ]", "too many \(\) pairs", "unmatched \)",
// "unmatched \("). A null or empty pattern keeps the pattern compiled
// before; any other error leaves no pattern compiled.
char *_re_comp(const char *pattern);

// 1 when `text` contains a match of the compiled pattern, 0 when it does
// not. An anchored pattern answers -1 when matching meets a back-reference
// to a group that was not closed, or when no pattern is compiled.
int _re_exec(const char *text);

// Forgets the compiled pattern, its anchoring and the group positions
// (tests).
void LibRegexReset();
