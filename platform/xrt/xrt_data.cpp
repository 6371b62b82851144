// Chart-data records, float arguments and data styles of the chart widget.
#include <cstdint>
#include <cstring>
#include <memory>

#include "xrt_graph.h"
#include "xrt_graph_draw.h"

XtArgVal XrtFloatToArgVal(float value) {
    // Xt copies a four-byte resource from the low bits of the argument.
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<XtArgVal>(bits);
}

XrtData *XrtMakeData(int type, int sets, int points, bool with_x) {
    if (sets < 0 || points < 0) return nullptr;
    auto d = std::make_unique<XrtData>();
    d->type = type;
    d->nsets = d->capacity = sets;
    d->npoints = points;
    d->y.assign(sets, std::vector<float>(points, 0.0f));
    if (with_x) {
        d->x = std::make_shared<std::vector<float>>(points);
        for (int p = 0; p < points; ++p) (*d->x)[p] = static_cast<float>(p);
    }
    return d.release();   // the caller frees it with XrtDestroyData
}

void XrtDestroyData(XrtData *data, bool) { std::unique_ptr<XrtData> owned(data); }

const XrtDataStyle *XrtGetNthDataStyle(Widget graph, int group, int n) {
    return XrtGraphStyleOf(XrtGraphViewOf(graph), group == 2 ? 1 : 0, n);
}

