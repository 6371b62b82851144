// Reading a collector file series interval by interval through the reader
// that the file's name selects.
#include <cstdio>
#include <cstring>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "di_wip.h"

DiReaderOps di_readers[DI_READER_COUNT];

void DiRegisterReaders() {
    DiRegisterBuiltReaders();
    DiRegisterReductions();
}

int DiWalkSeries(DiCmdLine *request) {
    if (!request || !request->zkdunix_path || !request->start_time_str || !request->end_time_str ||
        !request->start_time || !request->end_time)
        return 0;
    const int reader = DiSetPlatformFlags(request->zkdunix_path);
    const DiReaderOps &ops = di_readers[reader];
    if (!ops.open || !ops.read || !ops.create || !ops.destroy) {
        LibMessage("DI_NO_READER", request->zkdunix_path);
        return 0;
    }
    if (!(request->flags & DI_FLAG_GUI) && ops.get_file_data_all &&
        ops.get_file_data_all(request->zkdunix_path, 1, nullptr, nullptr) <= 0) {
        if (ops.close) ops.close(nullptr);
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }
    merg_fid_rec.period_start = static_cast<std::int64_t>(LibMktime(request->start_time));
    merg_fid_rec.period_end = static_cast<std::int64_t>(LibMktime(request->end_time));
    ZkdDataContext *context = ops.create(request->zkdunix_path, merg_fid_rec.period_start, merg_fid_rec.period_end);
    if (!context) return 0;

    for (MergCpuRec &cpu : merg_cpu_rec) cpu.cpu_id = DI_CPU_FREE;
    merg_host_rec = MergHostRec{};
    std::memset(net_rpt, 0, sizeof net_rpt);
    DiIntervalTotals totals{};
    totals.interval_seconds = 1;
    totals.period_seconds = static_cast<std::int32_t>(merg_fid_rec.period_end - merg_fid_rec.period_start);

    const bool gui = (request->flags & DI_FLAG_GUI) != 0;
    DiWipState progress{};
    if (gui) {
        std::snprintf(progress.label, sizeof progress.label, "%s", request->zkdunix_path);
        progress.start = static_cast<std::time_t>(merg_fid_rec.period_start);
        progress.end = static_cast<std::time_t>(merg_fid_rec.period_end);
        progress.current = progress.start;
        DiCreateWIP(&progress);
    }
    long intervals = 0;
    if (ops.open(context) > 0) {
        while (ops.read(context) > 0) {
            ++intervals;
            if (ops.interval) ops.interval(context, &totals);
            if (gui) {
                if (ops.current_time) progress.current = static_cast<std::time_t>(ops.current_time(context));
                DiUpdateWIP(&progress);
                if (progress.finished) break;   // cancelled
            }
        }
    }
    if (gui) {
        progress.finished = 1;
        DiUpdateWIP(&progress);
    }
    if (ops.close) ops.close(context);
    ops.destroy(context);
    if (intervals == 0) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }
    sorted_root = root;
    return 1;
}
