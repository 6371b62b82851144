// Value labels: a text area above each non-zero point of a chart.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "di_graph_tools.h"
#include "xrt_graph.h"

namespace {

// Whether the format holds exactly one conversion, of a double: flags,
// width, precision and an optional "l" before one of f F e E g G a A;
// "%%" prints a percent sign and counts for nothing.
bool labels_format_ok(std::string_view format) {
    // The format is later given to snprintf with one double and nothing else, so a second
    // conversion, or one of another type, would read an argument that is not there. "%5.1f%%"
    // counts one and passes; "%d", "%*f" and plain text are refused.
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i < format.size() && format[i] == 'l') ++i;
        // A "%" at the very end also stops here, since nothing follows it.
        if (i >= format.size() || !std::strchr("fFeEgGaA", format[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

std::string diValueLabel(const char *format, double value) {
    if (!format || !labels_format_ok(format)) return {};
    // The first call only measures. For "%.1f" and 2.5 it answers 3; the buffer gets 4 characters,
    // one for the closing null, and is then cut back to "2.5".
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

Widget graphAddTextAreas(Widget graph, const char *format) {
    // Checked before the loop, so a bad format adds nothing instead of a row of empty labels. The
    // chart is answered in any case.
    if (!graph || !format || !labels_format_ok(format)) return graph;
    XrtData *data = nullptr;
    XtVaGetValues(graph, xrtData, &data, nullptr);
    if (!data) return graph;
    // One redraw for all the labels, not one each.
    int repaint = 1;
    // The former setting is put back at the end, so a caller who had repainting off keeps it off.
    XtVaGetValues(graph, xrtRepaint, &repaint, nullptr);
    XtVaSetValues(graph, xrtRepaint, False, nullptr);
    for (int set = 0; set < data->nsets; ++set) {
        const float *values = data->Set(set);
        if (!values) continue;
        for (int point = 0; point < data->Points(set); ++point) {
            const float value = values[point];
            if (value == 0.0f || XrtIsHole(*data, value)) continue;
            std::string text = diValueLabel(format, static_cast<double>(value));
            // The list of lines ends with a null pointer, and it points into text, which lives for
            // this one round.
            char *lines[] = {text.data(), nullptr};
            XrtTextDesc desc{};
            desc.position = 2;
            desc.attach_type = XRT_TEXT_ATTACH_DATA;
            desc.set = set;
            desc.point = point;
            desc.strings = lines;
            desc.anchor = 256;
            desc.offset = 0;
            desc.connected = 1;
            desc.adjust = 3;
            XrtTextCreate(graph, &desc);
        }
    }
    XtVaSetValues(graph, xrtRepaint, repaint, nullptr);
    return graph;
}

Boolean graphRemoveTextAreas(Widget graph) {
    XrtTextHandle *handles = graph ? XrtGetTextHandles(graph) : nullptr;
    if (!handles) return False;
    int repaint = 1;
    XtVaGetValues(graph, xrtRepaint, &repaint, nullptr);
    XtVaSetValues(graph, xrtRepaint, False, nullptr);
    // Goes through every text area of the chart, including those that graphAddTextAreas did not
    // make. The handle list ends with a null and is freed here once the areas are gone.
    for (XrtTextHandle *h = handles; *h; ++h) XrtTextDestroy(*h);
    XtFree(reinterpret_cast<char *>(handles));
    XtVaSetValues(graph, xrtRepaint, repaint, nullptr);
    return True;
}
