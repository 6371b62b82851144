// The chart widget of the Motif programs: an Xt widget class whose chart is
// set and read through resources, drawn through GNU libplot on a pixmap.
#pragma once

#include <X11/Intrinsic.h>

#include "xrt_geometry.h"

extern WidgetClass xtXrtGraphWidgetClass;

// Resource names: name, Xt representation, field type, default.
// clang-format off
#define XRT_GRAPH_RESOURCES(R) \
    R(xrtData, "XrtData", XtRPointer, XrtData *, nullptr) \
    R(xrtData2, "XrtData", XtRPointer, XrtData *, nullptr) \
    R(xrtType, "XrtType", XtRInt, int, XRT_TYPE_PLOT) \
    R(xrtType2, "XrtType", XtRInt, int, XRT_TYPE_PLOT) \
    R(xrtFrontDataset, "XrtFrontDataset", XtRInt, int, 1) \
    R(xrtDataStyles, "XrtDataStyles", XtRPointer, const XrtDataStyle **, nullptr) \
    R(xrtDataStyles2, "XrtDataStyles", XtRPointer, const XrtDataStyle **, nullptr) \
    R(xrtDataStylesUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtDataStyles2UseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtSetLabels, "XrtLabels", XtRPointer, char **, nullptr) \
    R(xrtSetLabels2, "XrtLabels", XtRPointer, char **, nullptr) \
    R(xrtPointLabels, "XrtLabels", XtRPointer, char **, nullptr) \
    R(xrtPointLabels2, "XrtLabels", XtRPointer, char **, nullptr) \
    R(xrtInvertOrientation, "XrtFlag", XtRInt, int, 0) \
    R(xrtBarClusterOverlap, "XrtPercent", XtRInt, int, 0) \
    R(xrtBarClusterWidth, "XrtPercent", XtRInt, int, 80) \
    R(xrtOtherLabel, "XrtLabel", XtRString, char *, nullptr) \
    R(xrtPieMinSlices, "XrtInt", XtRInt, int, 1) \
    R(xrtPieOrder, "XrtInt", XtRInt, int, 3) \
    R(xrtPieThresholdMethod, "XrtInt", XtRInt, int, 1) \
    R(xrtPieThresholdValue, "XrtFloat", XtRFloat, float, 0) \
    R(xrtOtherDataStyleUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtTimeBase, "XrtTimeBase", "Long", long, 0) \
    R(xrtTimeUnit, "XrtTimeUnit", XtRInt, int, XRT_TMUNIT_MINUTES) \
    R(xrtTimeFormat, "XrtTimeFormat", XtRString, char *, nullptr) \
    R(xrtTimeFormatUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXAxisMin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXAxisMax, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXAxisMinUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXAxisMaxUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXMin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXMax, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXMinUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXMaxUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXOrigin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXOriginUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXNum, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXNumUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXTick, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXTickUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXGrid, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXGridUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXGridDataStyleUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXPrecision, "XrtInt", XtRInt, int, 0) \
    R(xrtXPrecisionUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtXAnnoPlacement, "XrtInt", XtRInt, int, 0) \
    R(xrtXAnnotationMethod, "XrtInt", XtRInt, int, XRT_ANNO_VALUES) \
    R(xrtXAnnotationRotation, "XrtInt", XtRInt, int, 1) \
    R(xrtXAxisLogarithmic, "XrtFlag", XtRInt, int, 0) \
    R(xrtXAxisReversed, "XrtFlag", XtRInt, int, 0) \
    R(xrtXAxisShow, "XrtFlag", XtRInt, int, 1) \
    R(xrtXNumMethod, "XrtInt", XtRInt, int, 0) \
    R(xrtXOriginPlacement, "XrtInt", XtRInt, int, 0) \
    R(xrtXTitle, "XrtLabel", XtRString, char *, nullptr) \
    R(xrtXTitleRotation, "XrtInt", XtRInt, int, 1) \
    R(xrtYAxisMin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYAxisMax, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYAxisMinUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYAxisMaxUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYMin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYMax, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYMinUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYMaxUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYOrigin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYOriginUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYNum, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYNumUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYTick, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYTickUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYGrid, "XrtFloat", XtRFloat, float, 0) \
    R(xrtYGridUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYGridDataStyleUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYPrecision, "XrtInt", XtRInt, int, 0) \
    R(xrtYPrecisionUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtYAnnoPlacement, "XrtInt", XtRInt, int, 0) \
    R(xrtYAnnotationMethod, "XrtInt", XtRInt, int, XRT_ANNO_VALUES) \
    R(xrtYAnnotationRotation, "XrtInt", XtRInt, int, 1) \
    R(xrtYAxisLogarithmic, "XrtFlag", XtRInt, int, 0) \
    R(xrtYAxisReversed, "XrtFlag", XtRInt, int, 0) \
    R(xrtYAxisShow, "XrtFlag", XtRInt, int, 1) \
    R(xrtYNumMethod, "XrtInt", XtRInt, int, 0) \
    R(xrtYOriginPlacement, "XrtInt", XtRInt, int, 0) \
    R(xrtYTitle, "XrtLabel", XtRString, char *, nullptr) \
    R(xrtYTitleRotation, "XrtInt", XtRInt, int, 2) \
    R(xrtY2AxisMin, "XrtFloat", XtRFloat, float, 0) \
    R(xrtY2AxisMax, "XrtFloat", XtRFloat, float, 0) \
    R(xrtY2AxisMinUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2AxisMaxUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2Min, "XrtFloat", XtRFloat, float, 0) \
    R(xrtY2Max, "XrtFloat", XtRFloat, float, 0) \
    R(xrtY2MinUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2MaxUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2NumUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2PrecisionUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2TickUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtY2AnnotationMethod, "XrtInt", XtRInt, int, XRT_ANNO_VALUES) \
    R(xrtY2AnnotationRotation, "XrtInt", XtRInt, int, 1) \
    R(xrtY2AxisLogarithmic, "XrtFlag", XtRInt, int, 0) \
    R(xrtY2AxisReversed, "XrtFlag", XtRInt, int, 0) \
    R(xrtY2AxisShow, "XrtFlag", XtRInt, int, 0) \
    R(xrtY2NumMethod, "XrtInt", XtRInt, int, 0) \
    R(xrtY2Title, "XrtLabel", XtRString, char *, nullptr) \
    R(xrtY2TitleRotation, "XrtInt", XtRInt, int, 3) \
    R(xrtXMarker, "XrtFloat", XtRFloat, float, 0) \
    R(xrtXMarkerShow, "XrtFlag", XtRInt, int, 0) \
    R(xrtXMarkerMethod, "XrtInt", XtRInt, int, 0) \
    R(xrtMarkerDataStyle, "XrtDataStyle", XtRPointer, const XrtDataStyle *, nullptr) \
    R(xrtMarkerDataStyleUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtHeaderStrings, "XrtLabels", XtRPointer, char **, nullptr) \
    R(xrtFooterStrings, "XrtLabels", XtRPointer, char **, nullptr) \
    R(xrtFooterAdjust, "XrtInt", XtRInt, int, 3) \
    R(xrtAxisFont, "XrtFont", XtRPointer, XtPointer, nullptr) \
    R(xrtFooterFont, "XrtFont", XtRPointer, XtPointer, nullptr) \
    R(xrtLegendFont, "XrtFont", XtRPointer, XtPointer, nullptr) \
    R(xrtForegroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtBackgroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtGraphForegroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtGraphBackgroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtHeaderForegroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtHeaderBackgroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtFooterForegroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtFooterBackgroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtLegendForegroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtLegendBackgroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtDataAreaForegroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtDataAreaBackgroundColor, "XrtColor", XtRString, char *, nullptr) \
    R(xrtGraphBorder, "XrtBorder", XtRInt, int, 0) \
    R(xrtHeaderBorder, "XrtBorder", XtRInt, int, 0) \
    R(xrtFooterBorder, "XrtBorder", XtRInt, int, 0) \
    R(xrtLegendBorder, "XrtBorder", XtRInt, int, 0) \
    R(xrtGraphBorderWidth, "XrtBorderWidth", XtRInt, int, 2) \
    R(xrtHeaderBorderWidth, "XrtBorderWidth", XtRInt, int, 2) \
    R(xrtFooterBorderWidth, "XrtBorderWidth", XtRInt, int, 2) \
    R(xrtLegendBorderWidth, "XrtBorderWidth", XtRInt, int, 2) \
    R(xrtLegendShow, "XrtFlag", XtRInt, int, 1) \
    R(xrtLegendAnchor, "XrtInt", XtRInt, int, 32) \
    R(xrtLegendOrientation, "XrtInt", XtRInt, int, 2) \
    R(xrtLegendXUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtLegendYUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtHeaderXUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtHeaderYUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtFooterXUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtFooterYUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphX, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphY, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphWidth, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphHeight, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphYUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphWidthUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphHeightUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphMarginTop, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphMarginBottom, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphMarginLeft, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphMarginRight, "XrtPosition", XtRInt, int, 0) \
    R(xrtGraphMarginTopUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphMarginBottomUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphMarginLeftUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtGraphMarginRightUseDefault, "XrtUseDefault", XtRInt, int, 1) \
    R(xrtAxisBoundingBox, "XrtFlag", XtRInt, int, 0) \
    R(xrtGraphDepth, "XrtInt", XtRInt, int, 0) \
    R(xrtGraphInclination, "XrtInt", XtRInt, int, 0) \
    R(xrtGraphRotation, "XrtInt", XtRInt, int, 0) \
    R(xrtRepaint, "XrtFlag", XtRInt, int, 1) \
    R(xrtDoubleBuffer, "XrtFlag", XtRInt, int, 1)
// clang-format on

#define XRT_RESOURCE_NAME(name, cls, rep, type, def) inline char name[] = #name;
XRT_GRAPH_RESOURCES(XRT_RESOURCE_NAME)
#undef XRT_RESOURCE_NAME
inline char xrtMapCallback[] = "xrtMapCallback";
inline char xrtResizeCallback[] = "xrtResizeCallback";
inline char xrtExposeCallback[] = "xrtExposeCallback";

// What the map callback receives: the pointer and the values under it.
struct XrtMapCallbackStruct {
    int reason;
    XEvent *event;
    int x, y;        // pixel
    int region;      // XRT_RGN_*
    double xvalue, yvalue;
};

// The map record of XrtMap and XrtUnmap: pixel and values of group 1 or 2.
struct XrtMapResult {
    int pix_x = 0, pix_y = 0;
    double x = 0, y = 0;
};

// A float passed through an argument list to a float resource.
XtArgVal XrtFloatToArgVal(float value);
// A chart-data record of `sets` sets of `points` zeroed points; with_x gives
// it x values 0, 1, 2 ... Free with XrtDestroyData.
XrtData *XrtMakeData(int type, int sets, int points, bool with_x);
void XrtDestroyData(XrtData *data, bool with_x);
// The style set n of group 1 or 2 is drawn with.
const XrtDataStyle *XrtGetNthDataStyle(Widget graph, int group, int n);

// Pixel (x, y) of the graph to the values of group 1 or 2; answers the region.
int XrtMap(Widget graph, int group, int x, int y, XrtMapResult *map);
// The values map->x, map->y of group 1 or 2 to their pixel; answers the region.
int XrtUnmap(Widget graph, int group, XrtMapResult *map);
// The set and point of group 1 or 2 nearest the pixel; answers the region.
int XrtPick(Widget graph, int group, int x, int y, XrtPickResult *pick, int distance_method);

// The computed layout of a realized graph, for tests and the image writers.
const XrtLayout &XrtGraphLayout(Widget graph);

// A text area: lines of text in the axis font, in a box attached to a data
// point (attach type 1: set and point of group 1) or to axis values (attach
// type 2: x and y), lying at its anchor from that place.
enum { XRT_TEXT_ATTACH_DATA = 1, XRT_TEXT_ATTACH_VALUE = 2 };
struct XrtTextDesc {
    int position;       // kept as given
    int attach_type;
    int set, point;     // attach type 1
    double x, y;        // attach type 2
    char **strings;     // null-ended lines, copied by XrtTextCreate
    int anchor;         // XRT_ANCHOR_*: where the box lies from the place
    int offset;         // pixels between the place and the box, beyond a gap of 4
    int connected;      // a line from the place to the text
    int adjust;         // kept as given (lines are centred)
};
using XrtTextHandle = struct XrtTextArea *;

// Adds a text area to the graph; null without a graph or descriptor.
XrtTextHandle XrtTextCreate(Widget graph, const XrtTextDesc *desc);
// The graph's text areas, null-ended, in a list the caller frees with
// XtFree; null when it has none.
XrtTextHandle *XrtGetTextHandles(Widget graph);
// Removes one text area and redraws.
void XrtTextDestroy(XrtTextHandle handle);
