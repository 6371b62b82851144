// CPU time normalised to the reference processor and back, with the Alpha
// migration factor, and process priorities between an operating system's
// own scale and the planner's internal scale of 0 to 32.
#include <cstring>
#include <vector>

#include "di_refdb.h"
#include "lib_codes.h"

// Scales CPU seconds by a processor's speed and maps priorities between scales; on Alpha nodes the
// way back also applies a migration factor and the ratio of two processor speeds. LibAlphaTimesSet
// has to run before LibUnnormalizeCpu can use a factor: until then this pointer is null and the
// plain unnormalised time is returned. LibInternalizePriority overwrites a class's priorities in
// place, and LibGetPriority computes the external value without changing the class.
double *alpha_p_time = nullptr;

namespace {

std::vector<double> normalize_alpha_times;   // backing store of alpha_p_time, index 0 unused

// The speed starts at 1.0, so a lookup that stores nothing leaves times unscaled.
double normalize_speed(int os_code, int index) {
    double speed = 1.0;
    LibGetCpuDbData(os_code, index, CPUDB_VALUE, &speed);
    return speed;
}

// Top of the external scale, or 0 for systems whose priorities are already
// internal.
double normalize_scale_top(int os_code) {
    switch (os_code) {
    case 1:
    case 4:
    case 5:
    case 15:
    case 17:
        return 0.0;
    case 2:
        return 128.0;
    default:
        return 20.0;
    }
}

// Turns the scale round: with top 128, external 64 gives (128 - 64) / 4 = 16, and external 0 gives
// 32. The caller must rule out a top of 0, which would divide by zero.
double normalize_internal(double top, double priority) {
    const double internal = (top - priority) / (top / 32.0);
    if (internal < 0.0) return 0.0;
    if (internal > 32.0) return 32.0;
    return internal;
}

}  // namespace

void LibAlphaTimesSet(const double *times, int count) {
    // Slot 0 is filler, so times[0] lands in slot 1. A count of zero or less leaves just the
    // filler and never reads times.
    normalize_alpha_times.assign(static_cast<std::size_t>(count > 0 ? count : 0) + 1, 1.0);
    for (int i = 1; i <= count; ++i) normalize_alpha_times[static_cast<std::size_t>(i)] = times[i - 1];
    // Taken again after each assign, which may move the storage.
    alpha_p_time = normalize_alpha_times.data();
}

double LibNormalizeCpu(const CsCpuNode *node, double time) {
    if (time == 0.0) return 0.0;
    if (!node) return time;
    return time * normalize_speed(node->os_code, node->cpu_model);
}

double LibUnnormalizeVAXCpu(const CsCpuNode *node, double time) {
    if (time <= 0.0) return 0.0;
    if (!node) return time;
    const double speed = normalize_speed(node->os_code, node->cpu_model);
    return speed > 0.0 ? time / speed : time;
}

// With t = 10, a factor of 1.5, destination speed 4 and source speed 2 the result is 10 * 1.5 * 4
// / 2 = 30. Each test that rules out a migration returns t.
double LibUnnormalizeCpu(const CsCpuNode *node, const CsCpuClass *cls, double time) {
    if (time <= 0.0) return 0.0;
    const double t = LibUnnormalizeVAXCpu(node, time);
    if (!node) return t;
    const char *model = nullptr;
    LibGetCpuDbData(node->os_code, node->cpu_model, CPUDB_MODEL, &model);
    if (!model || (std::strncmp(model, "DEC", 3) != 0 && !std::strstr(model, "Alpha"))) return t;
    if (!cls || !cls->has_definition || !alpha_appl_type || no_alphas <= 0) return t;
    if (cls->appl_type < 0 || cls->appl_type > no_alphas) return t;
    char path[64] = {};
    LibDecodeMigrationType(cls->migration_type, path);
    const int i = GetAlphaMatch(alpha_appl_type[cls->appl_type], path, "", "");
    // The index must fit the stored factors as well as no_alphas, since the two are set
    // separately.
    const int times = alpha_p_time ? static_cast<int>(normalize_alpha_times.size()) - 1 : 0;
    if (i < 1 || i > no_alphas || i > times) return t;
    const int dest = LibGetCpuDbCpuId(node->os_code, alpha_dest_cpu[i]);
    const int source = LibGetCpuDbCpuId(1, alpha_source_cpu[i]);
    const double source_speed = normalize_speed(1, source);
    if (source_speed == 0.0) return 0.0;
    return t * alpha_p_time[i] * normalize_speed(node->os_code, dest) / source_speed;
}

// Call it once per class: on the 128 scale 64 becomes 16, and a second call would turn that into
// 28.
void LibInternalizePriority(const CsCpuNode *node, CsCpuClass *cls) {
    if (!node || !cls) return;
    const double top = normalize_scale_top(node->os_code);
    if (top == 0.0) return;
    cls->priority = normalize_internal(top, cls->priority);
    cls->priority_b = normalize_internal(top, cls->priority_b);
}

// Inverse of normalize_internal for external values from 0 to top: internal 16 on the 128 scale
// gives 128 - 16 * 4 = 64.
double LibGetPriority(const CsCpuNode *node, const CsCpuClass *cls) {
    if (!node || !cls) return 0.0;
    const double top = normalize_scale_top(node->os_code);
    if (top == 0.0) return cls->priority;
    const double external = top - cls->priority * (top / 32.0);
    if (external > top) return top;
    if (external < -top) return -top;
    return external;
}
