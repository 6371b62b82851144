// The label catalogue <root>/db/vantrel_labels.msg: label texts by key, the
// key of a label shown in a window, and the help page named beside a label.
//
// A catalogue line is a key, a blank, the label text in double quotes and
// optionally a help page; a line whose text is a window's title is followed
// by the lines of the labels shown in that window; '!' starts a comment.
// Every lookup reads the catalogue afresh. A missing catalogue is reported
// as "NOREAD", a missing label as "NO_LABEL_NO"; both answer 0 and leave the
// output untouched. Outputs are cut at room - 1 characters.
#pragma once

#include <cstddef>

#include "lib_text.h"

// The label text of `key` (upper case; the catalogue may write keys in any
// case). 1 when found.
int LibGetLabelString(const char *key, char *buffer, std::size_t room = LIB_LINE_SIZE);

// The key of the line whose text is `label` in the window titled `title`
// (the title line's own key when `label` is empty). 1 when found.
int LibGetLabelConstant(const char *title, char *buffer, const char *label, std::size_t room = LIB_LINE_SIZE);

// What follows that line's label text up to the next double quote, tab or
// line end: the name of its help page (callers trim it; empty when the line
// names none). 1 when the line was found.
int LibGetLabelHTML(const char *title, char *buffer, const char *label, std::size_t room = LIB_LINE_SIZE);
