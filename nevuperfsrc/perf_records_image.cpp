// Image details: the processes of a slot summed by image, and the detail
// records 4000-4006 of the images chosen for them.
#include <string>
#include <string_view>

#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// The result is handed to PerfFindInTree by saveImageDetail. A platform without a case of its own,
// ESX among them, falls to the Linux kind.
int image_kind(int platform) {
    switch (platform) {
    case PERF_TRU64: return PERF_KIND_IMAGE_TRU;
    case PERF_SOLARIS: return PERF_KIND_IMAGE_SUN;
    case PERF_HPUX: return PERF_KIND_IMAGE_HPUX;
    case PERF_AIX: return PERF_KIND_IMAGE_AIX;
    default: return PERF_KIND_IMAGE_LINUX;
    }
}

// The slot's sums of one image, as the detail records print them.
struct ImageSlot {
    // Not a stored series: image_slot derives it from the image's CPU sum, the slot's process
    // total and the system's busy figure. The other fields are copied from the series.
    double cpu_percent = 0;
    double block_in = 0, block_out = 0, minor = 0, major = 0;
    double resident = 0, virtual_size = 0, data = 0, stack = 0, text = 0, extra = 0;
    double priority_sum = 0, count = 0;
};

// A null image leaves each field at 0, so writeImageDetail can still print a row for an image it
// did not find. The slot must have passed slot_ok before the call: here s is compared just with
// the upper ends of the two slot tables.
ImageSlot image_slot(const PerfSummaryContext *ctx, const PerfImageData *image, int s) {
    ImageSlot v;
    if (!image) return v;
    auto at = [&](int k) -> double { return PerfValue(image->at(k), s); };
    const double total = static_cast<std::size_t>(s) < ctx->proc_cpu_total.size() ? ctx->proc_cpu_total[s] : 0.0;
    const double busy = static_cast<std::size_t>(s) < ctx->sys_slots.size() ? ctx->sys_slots[s].cpu_busy : 0.0;
    // The image gets its part of the busy figure: with 60 busy, an image sum of 2 and a total of
    // 8, the result is 60 * 2 / 8 = 15. A total of 0 gives 0 instead of a division by zero.
    v.cpu_percent = total > 0 ? busy * at(PERF_IMG_CPU) / total : 0.0;
    v.block_in = at(PERF_IMG_BLOCK_IN);
    v.block_out = at(PERF_IMG_BLOCK_OUT);
    v.minor = at(PERF_IMG_MINOR_FAULTS);
    v.major = at(PERF_IMG_MAJOR_FAULTS);
    v.resident = at(PERF_IMG_RESIDENT);
    v.virtual_size = at(PERF_IMG_VIRTUAL);
    v.data = at(PERF_IMG_DATA);
    v.stack = at(PERF_IMG_STACK);
    v.text = at(PERF_IMG_TEXT);
    v.extra = at(PERF_IMG_EXTRA);
    // Still the sum over the image's processes; image_mean divides it when the record is printed.
    v.priority_sum = at(PERF_IMG_PRIORITY);
    v.count = at(PERF_IMG_COUNT);
    return v;
}

// Priority sum over the process count, a count below 1 taken as 1.
double image_mean(double sum, double count) { return sum / (count < 1 ? 1.0 : count); }

}  // namespace

// Finds the image's entry by name and leaves the adding to addImageDetail, which returns 0 when
// the lookup gave no entry.
int saveImageDetail(PerfSummaryContext *ctx, const ZkdCtxProc *process, std::string_view image, int s, float cpu) {
    if (!ctx || !process || !ctx->slot_ok(s)) return 0;
    PerfImageData *detail = nullptr;
    PerfFindInTree(ctx->image_detail_tree, image, &detail, 1, ctx->slot_count + 1, image_kind(ctx->platform));
    return addImageDetail(ctx, detail, process, s, cpu);
}

// Adds one process to the slot's sums, so it must run once per process and slot: a second call
// would count the process twice. The sums belong to a slot, but command, pid, parent pid and uid
// are held once per image, and the last process added sets them.
int addImageDetail(PerfSummaryContext *ctx, PerfImageData *detail, const ZkdCtxProc *process, int s, float cpu) {
    if (!ctx || !detail || !process || !ctx->slot_ok(s)) return 0;
    // A std::string must not be assigned a null pointer, so a process without a command gives an
    // empty text.
    detail->command = process->command ? process->command : "";
    detail->pid = process->pid;
    detail->parent_pid = process->parentPid;
    detail->uid = process->uid;
    const double extra = ctx->platform == PERF_SOLARIS ? process->ioCharRate : 0.0;   // field 418
    const std::pair<int, double> sums[] = {
        {PERF_IMG_CPU, cpu},
        {PERF_IMG_BLOCK_IN, process->blockReadRate},
        {PERF_IMG_BLOCK_OUT, process->blockWriteRate},
        {PERF_IMG_MINOR_FAULTS, process->minorFaultRate},
        {PERF_IMG_MAJOR_FAULTS, process->majorFaultRate},
        {PERF_IMG_RESIDENT, static_cast<double>(process->residentSizeKB)},
        {PERF_IMG_VIRTUAL, static_cast<double>(process->virtualSizeKB)},
        {PERF_IMG_PRIORITY, static_cast<double>(process->priority)},
        {PERF_IMG_COUNT, 1.0},
        {PERF_IMG_DATA, static_cast<double>(process->dataResidentSize)},
        {PERF_IMG_STACK, static_cast<double>(process->stackResidentSize)},
        {PERF_IMG_TEXT, static_cast<double>(process->textResidentSize)},
        {PERF_IMG_EXTRA, extra},
    };
    // PERF_IMG_COUNT grows by 1.0 per call and so counts the processes. The addition runs in
    // double and is narrowed to float when stored. A series that is null or too short for the slot
    // is skipped, and the method still returns 1.
    for (const auto &[k, value] : sums)
        if (float *series = detail->at(k); series && static_cast<std::size_t>(s) < detail->series[k].size())
            series[s] = static_cast<float>(series[s] + value);
    return 1;
}

// An image without an entry still gets its record, with empty texts and zeros, so a return of 1
// does not mean that the image was found.
int writeImageDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view image) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    PerfImageData *detail = nullptr;
    PerfFindInTree(ctx->image_detail_tree, image, &detail, 0, 0, 0);
    const ImageSlot v = image_slot(ctx, detail, s);
    const std::string name(image);
    const char *command = detail ? detail->command.c_str() : "";
    const char *second = detail ? detail->second.c_str() : "";
    const long pid = detail ? static_cast<long>(detail->pid) : 0;
    const long ppid = detail ? static_cast<long>(detail->parent_pid) : 0;
    // Printed as it is, so an image with no processes in the slot shows 0, although image_mean
    // divides by at least 1.
    const int count = PerfToInt(v.count);
    const char *conv = "~%0.3f";
    switch (ctx->platform) {
    case PERF_TRU64: {
        std::fprintf(file, "%d~%s~%s~%s~%d~%d", 4000, name.c_str(), command, second, static_cast<int>(pid),
                     static_cast<int>(ppid));
        for (double value : {v.cpu_percent, v.block_in, v.block_out, v.minor, v.major, v.resident, v.virtual_size})
            std::fprintf(file, conv, value);
        // Priorities are shown shifted by 44.
        const int priority = PerfToInt(image_mean(v.priority_sum + 44.0 * v.count, v.count));
        // Adding 44 per process to the sum moves the mean by 44: priorities 10 and 20 give (30 +
        // 88) / 2 = 59, which is 15 + 44. With no processes the result is 0, not 44.
        std::fprintf(file, "~%d~%d\n", priority, count);
        return 1;
    }
    case PERF_SOLARIS:
        std::fprintf(file, "%d~%s~%s~%s~%d~%d", 4002, name.c_str(), command, second, static_cast<int>(pid),
                     static_cast<int>(ppid));
        // The order of this list is the order of the fields in the record; the closing 0.0 holds a
        // position for which no series is read.
        for (double value : {v.cpu_percent, v.extra, v.block_in, v.block_out, v.minor, v.major, 0.0})
            std::fprintf(file, conv, value);
        std::fprintf(file, "~%0.1f~%.0f~%0.1f~%d\n", v.resident, image_mean(v.priority_sum, v.count), v.virtual_size,
                     count);
        return 1;
    case PERF_HPUX:
        std::fprintf(file, "%d~%s~%s~%s~%ld~%ld", 4003, name.c_str(), command, second, pid, ppid);
        for (double value : {v.cpu_percent, v.block_in, v.block_out, v.minor, v.major, v.extra, v.resident, v.data,
                             v.stack, v.text})
            std::fprintf(file, conv, value);
        std::fprintf(file, "~%.0f~%d\n", image_mean(v.priority_sum, v.count), count);
        return 1;
    case PERF_AIX:
        std::fprintf(file, "%d~%s~%s~%s~%d~%d", 4004, name.c_str(), command, second, static_cast<int>(pid),
                     static_cast<int>(ppid));
        // The sixth and eighth values are fixed zeros that keep the later fields in their
        // positions; the seventh is the sum of text and data.
        for (double value :
             {v.cpu_percent, v.block_in, v.block_out, v.minor, v.major, 0.0, v.text + v.data, 0.0, v.stack, v.text})
            std::fprintf(file, conv, value);
        std::fprintf(file, "~%.0f~%d\n", image_mean(v.priority_sum, v.count), count);
        return 1;
    case PERF_LINUX:
        std::fprintf(file, "%d~%s~%s~%s~%d~%d", 4006, name.c_str(), command, second, static_cast<int>(pid),
                     static_cast<int>(ppid));
        for (double value : {v.cpu_percent, v.minor, v.major, v.resident, v.virtual_size})
            std::fprintf(file, conv, value);
        std::fprintf(file, "~%.0f~%d\n", image_mean(v.priority_sum, v.count), count);
        return 1;
    // A platform without a detail record, such as ESX, writes nothing.
    default: return 0;
    }
}
