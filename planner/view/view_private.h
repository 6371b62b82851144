// What the views' sources share beyond pl_view.h.
#pragma once

#include "pl_view.h"

// The bar or ring colour name of a kind; null for other kinds.
const char *VwKindColour(int kind);

// The pixel of a named colour in the default colour map (allocated once
// per name).
Pixel VwColourPixel(Display *dpy, const char *name);

// The text's width in pixels with the views' label font.
int VwTextWidth(const char *text);
// A name label of the views (unmanaged) at x, y of the parent.
Widget VwCreateLabel(Widget parent, const char *name, const char *text, int x, int y);

// Shows the X font cursor of the shape on the widget's window.
void VwDefineCursor(Widget w, unsigned shape);

// Whether the views can draw: the drawing area exists and is realized.
bool VwCanDraw(Widget area);

// A ring's outline around its bar, where the object now lies.
void VwDrawRingOutline(VwObject *ring);
// Draws again what a view draws on its area itself (ring outlines and
// connection lines), as after an expose.
void VwRedrawTable(const VwRowTable *table);
// Clears the area and has it exposed: what was drawn for objects now gone
// (their lines, a ring's outline) goes, the rest is drawn anew.
void VwRepaint(Widget area);

// The row table that holds the object (by pointer, over the five views),
// or null.
VwRowTable *VwTableOf(const VwObject *object);

// Takes the object out of its row of the table (false when in none).
bool VwUnlinkObject(VwObject *object, VwRowTable *table);

// Frees the object as VwFreeViewObject does, clearing its grid cells in
// the table given (the object must already be out of its row).
VwObject *VwFreeObjectIn(VwObject *object, VwRowTable *table);

// The views' hook for the store: frees every object that shows the record.
void VwReleaseRecord(LibStorageRecord *record);

// Whether the views have what drawing needs (a display and the UID
// hierarchy), so pixmaps can be loaded.
bool VwHaveDisplay();
