// Chart data, the named data styles, the tree walks that fill gaps and stack
// traces, and the title lookup.
#include <algorithm>
#include <cctype>

#include "di_graphs.h"

// ---- Styles ---------------------------------------------------------------------

#define DI_STYLE(name, colour, fill, width) const DiDataStyle name = {colour, fill, 2, width, 1, "magenta", 5}
// Provides the constant styles and palettes, allocates charts, and rewrites chart values in place.
// A chart has a capacity of sets, which either exist from the start or appear one by one through
// NewSet. The menu walks go through arrays ended by an entry with an empty code, descend into
// submenus and touch only charts hung on a descriptor. Gaps have to be filled before stacking,
// because stacking overwrites the marks of missing points.
DI_STYLE(DiBlue, "Blue", 2, 2);
DI_STYLE(DiRed, "Red", 2, 2);
DI_STYLE(DiGreen, "Green", 2, 2);
DI_STYLE(DiLimeGreen, "LimeGreen", 2, 2);
DI_STYLE(DiLightBlue, "LightBlue", 2, 2);
DI_STYLE(DiDarkBlue, "DarkBlue", 2, 2);
DI_STYLE(DiPurple, "Purple", 2, 2);
DI_STYLE(DiCyan, "Cyan", 2, 2);
DI_STYLE(DiOrange, "Orange", 2, 2);
DI_STYLE(DiHotPink, "HotPink", 2, 2);
DI_STYLE(DiWheat, "Wheat", 2, 2);
DI_STYLE(DiDarkSeaGreen, "DarkSeaGreen", 2, 2);
DI_STYLE(DiDeepSkyBlue, "DeepSkyBlue", 2, 2);
DI_STYLE(DiGold, "Gold", 2, 2);
DI_STYLE(DiSalmon, "Salmon", 2, 2);
DI_STYLE(DiForestGreen, "ForestGreen", 2, 2);
DI_STYLE(DiMaroon, "Maroon", 2, 2);
DI_STYLE(DiWhite, "White", 2, 1);
DI_STYLE(DiBlack, "Black", 2, 1);
DI_STYLE(DiDarkSlateGrey, "DarkSlateGrey", 2, 1);
DI_STYLE(pDiBlue, "DarkBlue", 0, 1);
#undef DI_STYLE

const std::array<const DiDataStyle *, 16> DiPalette16 = {
    &DiLimeGreen, &DiLightBlue, &DiPurple, &DiRed,          &DiCyan,        &DiOrange, &DiDarkBlue,     &DiGreen,
    &DiHotPink,   &DiWheat,     &DiDarkSeaGreen, &DiDeepSkyBlue, &DiGold, &DiSalmon, &DiForestGreen, &DiMaroon};
const std::array<const DiDataStyle *, 11> DiPalette11 = {&DiLimeGreen, &DiLightBlue, &DiPurple, &DiRed,
                                                         &DiCyan,      &DiOrange,    &DiDarkBlue, &DiGreen,
                                                         &DiHotPink,   &DiWheat,     &DiGold};

// ---- Chart data -----------------------------------------------------------------

float *DiChartData::NewSet(int k, float first, float last) {
    // An index outside the capacity gives null, so a caller that indexes the result directly must
    // keep k in range.
    if (k < 0 || k >= capacity) return nullptr;
    if (static_cast<int>(y.size()) < capacity) y.resize(capacity);
    // A chart without points still gets one element, so a valid k never returns null. Calling this
    // again for the same set discards its values.
    y[k].assign(static_cast<std::size_t>(std::max(npoints, 1)), first);
    // The last point has its own value, so a set can start as missing throughout and still end on
    // 0.
    if (npoints > 0) y[k][npoints - 1] = last;
    nsets = std::max(nsets, k + 1);
    return y[k].data();
}

namespace {

// The rows stay empty here: MakeData fills them at once, while MakeDataNull leaves that to NewSet.
// A negative count of sets gives null.
std::unique_ptr<DiChartData> chart_head(int sets, int points, std::shared_ptr<std::vector<float>> x) {
    if (sets < 0) return nullptr;
    auto chart = std::make_unique<DiChartData>();
    chart->capacity = sets;
    chart->npoints = std::max(points, 0);
    chart->x = std::move(x);
    chart->y.resize(sets);
    return chart;
}

}  // namespace

std::unique_ptr<DiChartData> MakeData(int sets, int points, std::shared_ptr<std::vector<float>> x) {
    auto chart = chart_head(sets, points, std::move(x));
    if (!chart) return chart;
    for (int k = 0; k < sets; ++k) chart->y[k].assign(static_cast<std::size_t>(std::max(points, 1)), 0.0f);
    chart->nsets = sets;
    return chart;
}

std::unique_ptr<DiChartData> MakeDataNull(int sets, int points, std::shared_ptr<std::vector<float>> x) {
    return chart_head(sets, points, std::move(x));
}

// The set keeps ownership, so the returned pointer must not be freed or outlive it.
DiChartData *DiGraphSet::Own(std::unique_ptr<DiChartData> chart) {
    charts.push_back(std::move(chart));
    return charts.back().get();
}

// ---- Tree walks -------------------------------------------------------------------

namespace {

template <typename Fn>
void each_chart(GraphMenu *tree, Fn &&fn) {
    // The array carries no length; without the entry that has an empty code the walk would run
    // past its end.
    for (GraphMenu *m = tree; m && !m->code.empty(); ++m) {
        if (m->submenu) {
            each_chart(m->submenu, fn);
            continue;
        }
        if (m->descriptor && m->descriptor->chart_data) fn(*m->descriptor->chart_data);
    }
}

// Straight lines over runs of missing points between two present values at
// most max_gap points apart, looking at the points before points - max_gap.
void fill_gaps(float *v, int points, int max_gap) {
    // With max_gap 6, a 10 at point 5 and a 20 at point 10 give a step of 2, so points 6 to 9
    // become 12, 14, 16 and 18. Values 7 points apart are not joined.
    int last = -1;
    for (int i = 0; i < points - max_gap; ++i) {
        if (v[i] <= DI_GRAPH_HOLE) continue;
        if (last >= 0 && i - last > 0 && i - last <= max_gap) {
            const float step = (v[i] - v[last]) / static_cast<float>(i - last);
            for (int m = last + 1; m < i; ++m) v[m] = v[m - 1] + step;
        }
        last = i;
    }
}

}  // namespace

GraphMenu *correct_drift_bymenus(GraphMenu *tree, int points, int max_gap) {
    if (max_gap <= 0) return tree;
    each_chart(tree, [&](DiChartData &c) {
        const int n = std::min(points, c.npoints);
        for (int k = 0; k < c.nsets; ++k)
            if (float *v = c.Set(k)) fill_gaps(v, n, max_gap);
    });
    return tree;
}

// Each set becomes the sum of itself and the sets after it, worked from the last one down: 1, 2
// and 3 become 6, 5 and 3. Negative values count as 0.
GraphMenu *stack_bymenus(GraphMenu *tree) {
    each_chart(tree, [](DiChartData &c) {
        if (c.nsets < 1 || c.npoints < 1) return;
        for (int p = 0; p < c.npoints; ++p) {
            float *last = c.Set(c.nsets - 1);
            if (last && last[p] < 0) last[p] = 0;
            for (int j = c.nsets - 2; j >= 0; --j) {
                float *s = c.Set(j), *next = c.Set(j + 1);
                if (!s || !next) continue;
                if (s[p] < 0) s[p] = 0;
                s[p] += next[p];
            }
        }
    });
    return tree;
}

// Goes upward because each set needs its successor still stacked: 6, 5 and 3 give back 1, 2 and 3.
// Points that stacking raised to 0 stay 0.
GraphMenu *unstack_bymenus(GraphMenu *tree) {
    each_chart(tree, [](DiChartData &c) {
        for (int j = 0; j + 1 < c.nsets; ++j) {
            float *s = c.Set(j), *next = c.Set(j + 1);
            if (!s || !next) continue;
            for (int p = 0; p < c.npoints; ++p) s[p] -= next[p];
        }
    });
    return tree;
}

DiChartData **correctDataDrift(DiChartData **table, int points, int gap) {
    if (!table || gap <= 0) return table;
    for (int t = 0; t < DI_CHART_TABLE_USED; ++t) {
        if (!table[t]) continue;
        DiChartData &c = *table[t];
        const int n = std::min(points, c.npoints);
        for (int s = 0; s < c.nsets; ++s) {
            float *v = c.Set(s);
            if (!v) continue;
            // The next sample is expected gap points ahead, or one point later when that one is
            // missing. With gap 5, a 10 at point 0 and a 22 at point 6 give a divisor of 6 and a
            // step of 2, so points 1 to 5 become 12, 14, 16, 18 and 20.
            for (int k = 0; k < n - gap; ++k) {
                if (v[k] == DI_GRAPH_HOLE) continue;
                float end = v[k + gap];
                int divisor = gap;
                if (end == DI_GRAPH_HOLE) {
                    if (k + gap + 1 >= n || v[k + gap + 1] == DI_GRAPH_HOLE) continue;
                    end = v[k + gap + 1];
                    divisor = gap + 1;
                }
                const float step = (end - v[k]) / static_cast<float>(divisor);
                int m = k + 1;
                // Filling stops at the first present value, so recorded samples are never
                // overwritten.
                while (m < n && v[m] == DI_GRAPH_HOLE) {
                    v[m] = v[m - 1] + step;
                    ++m;
                }
                k = m - 1;
            }
        }
    }
    return table;
}

// ---- Title lookup ------------------------------------------------------------------

namespace {

// Only the first 1023 characters count, and case, spaces and quotes do not: CPU "Busy" and cpubusy
// have the same key.
std::string title_key(std::string_view text) {
    std::string key;
    for (char ch : text.substr(0, 1023)) {
        if (ch == ' ' || ch == '"' || ch == '\'') continue;
        // tolower is undefined for a negative char, hence the cast to unsigned first.
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
    return key;
}

// The search goes depth first in menu order, so the first of several equal titles wins.
GraphDescriptor *find_title(GraphMenu *menu, const std::string &key) {
    for (GraphMenu *m = menu; m && !m->code.empty(); ++m) {
        if (m->submenu) {
            if (GraphDescriptor *d = find_title(m->submenu, key)) return d;
            continue;
        }
        if (m->descriptor && title_key(m->descriptor->title) == key) return m->descriptor;
    }
    return nullptr;
}

}  // namespace

bool DiTitlesEqual(std::string_view a, std::string_view b) { return title_key(a) == title_key(b); }

GraphDescriptor *DiFindGraphByTitle(GraphMenu *menu, std::string_view title) {
    return find_title(menu, title_key(title));
}
