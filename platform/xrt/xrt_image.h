// Images and PostScript pages of the chart widget.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdio>

enum { XRT_IMAGE_XWD = 1, XRT_IMAGE_GIF = 2, XRT_IMAGE_JPEG = 3 };

// Enables a save type (kept for the callers; every type above is built in).
void XrtEnableImageType(int type);
// Writes the chart as an image of the widget's size; 1 when written, 0 on
// any failure (unknown type, a file that cannot be created, a failed write).
int XrtSaveImageGeneric(Widget graph, const char *path, int type);
// The same into an open stream (the caller's temporary file, say): 1 when
// every byte was written and flushed, 0 on any failure.
int XrtSaveImageToFile(Widget graph, std::FILE *file, int type);
// The JPEG writer behind type 3.
int XrtPDSJpegImageUtils(Widget graph, const char *path);
// The chart as one PostScript page; 1 when written, 0 on failure.
int XrtGraphWritePostScript(Widget graph, const char *path);
// The pixmap the widget draws on (0 before it is realized).
Drawable XrtGraphPixmap(Widget graph);
