// Runs one batch saturation analysis of the planner in process and times
// each step and each model run inside it: the planner's own command line
// (it must ask for -s), its messages passed on as the planner passes them,
// and on standard output one line per step and the totals.
//
//   saturation_timing [--steps] PLANNER-ARGUMENTS...
//   saturation_timing --steps -s -maxstep 101 -satfile b gen.base -LOG run.log
//
// A step runs from the message that starts it (the base load, a reduced
// load, a growth step) to the next one; a model run from "Running the model"
// to "Model run complete". Beside the times: the solutions of the model run
// (its feedback iterations), the solver's Linearizer calls, core calls and
// core iterations. Times are wall and process CPU milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "cs_model_run.h"
#include "cs_session.h"
#include "cs_solver.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"

namespace {

struct Clocks {
    double wall = 0.0, cpu = 0.0;   // seconds
    static Clocks Now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {std::chrono::duration<double>(wall).count(),
                static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec)};
    }
    Clocks operator-(const Clocks &o) const { return {wall - o.wall, cpu - o.cpu}; }
    Clocks &operator+=(const Clocks &o) {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

struct Step {
    std::string label;
    Clocks start, time, model;   // model: the model runs within the step
    int model_runs = 0;
    long solutions = 0, linearizers = 0, cores = 0, core_iterations = 0;
};

struct Timing {
    std::vector<Step> steps;
    Clocks model_start;
    CsSolverStats solver_start;
    bool in_model = false;
} timing;

void timing_close_step(const Clocks &now) {
    if (!timing.steps.empty()) timing.steps.back().time = now - timing.steps.back().start;
}

// Notes the message's moment, then hands it on as the planner's batch run
// does.
int timing_router(void *parent, char *text, const char *key, LibMessageSeverity severity) {
    const Clocks now = Clocks::Now();
    const std::string k = key ? key : "";
    if (k == "MODEL_RUN_LOAD" || k == "RUN_LESS_LOAD" || k == "RUN_STEP_LOAD" || k == "RUN_ADD_LOAD") {
        timing_close_step(now);
        Step step;
        step.label = k == "MODEL_RUN_LOAD" ? std::string("base") : text ? std::string(text) : k;
        if (const std::size_t at = step.label.find_last_of(' '); k != "MODEL_RUN_LOAD" && at != std::string::npos)
            step.label = (k == "RUN_LESS_LOAD" ? "less " : "step ") + step.label.substr(at + 1);
        step.start = now;
        timing.steps.push_back(step);
    } else if (k == "RUNNING_MODEL") {
        timing.model_start = now;
        timing.solver_start = cs_solver_stats;
        timing.in_model = true;
    } else if (k == "MODEL_COMPLETE" && timing.in_model) {
        timing.in_model = false;
        Step &step = timing.steps.back();
        step.model += now - timing.model_start;
        ++step.model_runs;
        const std::vector<int> &solutions = cs_model_run_stats.solutions;
        step.solutions += std::accumulate(solutions.begin(), solutions.end(), 0L);
        step.linearizers += cs_solver_stats.linearizer_calls - timing.solver_start.linearizer_calls;
        step.cores += cs_solver_stats.core_calls - timing.solver_start.core_calls;
        step.core_iterations += cs_solver_stats.core_iterations - timing.solver_start.core_iterations;
    }
    return CsBatchMessageRouter(parent, text, key, severity);
}

void timing_print(bool every_step, const Clocks &whole) {
    Step total;
    for (const Step &s : timing.steps) {
        total.time += s.time;
        total.model += s.model;
        total.model_runs += s.model_runs;
        total.solutions += s.solutions;
        total.linearizers += s.linearizers;
        total.cores += s.cores;
        total.core_iterations += s.core_iterations;
    }
    std::printf("%-16s %10s %10s %10s %10s %5s %9s %6s %7s %9s\n", "step", "wall ms", "cpu ms", "model wall",
                "model cpu", "runs", "solutions", "lnzr", "cores", "core its");
    const auto line = [](const Step &s) {
        std::printf("%-16s %10.1f %10.1f %10.1f %10.1f %5d %9ld %6ld %7ld %9ld\n", s.label.c_str(), 1e3 * s.time.wall,
                    1e3 * s.time.cpu, 1e3 * s.model.wall, 1e3 * s.model.cpu, s.model_runs, s.solutions, s.linearizers,
                    s.cores, s.core_iterations);
    };
    if (every_step)
        for (const Step &s : timing.steps) line(s);
    total.label = "all steps";
    line(total);
    const double steps = static_cast<double>(timing.steps.size());
    const double solutions = static_cast<double>(total.solutions);
    std::printf("steps %zu: %.1f ms wall, %.1f ms cpu a step\n", timing.steps.size(),
                steps > 0 ? 1e3 * total.time.wall / steps : 0.0, steps > 0 ? 1e3 * total.time.cpu / steps : 0.0);
    std::printf("model solutions %ld: %.2f ms wall, %.2f ms cpu a solution (model runs, model input and output "
                "included)\n",
                total.solutions, solutions > 0 ? 1e3 * total.model.wall / solutions : 0.0,
                solutions > 0 ? 1e3 * total.model.cpu / solutions : 0.0);
    std::printf("outside the model runs (reports, DTR rows, history): %.1f ms wall, %.1f ms cpu\n",
                1e3 * (total.time.wall - total.model.wall), 1e3 * (total.time.cpu - total.model.cpu));
    std::printf("whole run: %.3f s wall, %.3f s cpu\n", whole.wall, whole.cpu);
}

// The shape of the last network solved: centres, chains, and the
// centre-chain pairs with a visit.
void timing_print_network() {
    long pairs = 0, closed_pairs = 0;
    int busiest = 0;
    for (int j = 1; j <= ncenter; ++j) {
        int visitors = 0;
        for (int k = 1; k <= nchain; ++k) {
            if (ch_visits[j][k] == 0.0) continue;
            ++pairs;
            if (k <= nclosed) ++closed_pairs;
            ++visitors;
        }
        busiest = std::max(busiest, visitors);
    }
    std::printf("network: %d centres, %d chains (%d closed), %d model classes; %ld centre-chain pairs visited "
                "(%ld closed) of %ld, at most %d chains at a centre\n",
                ncenter, nchain, nclosed, nmodelclass, pairs, closed_pairs, static_cast<long>(ncenter) * nchain,
                busiest);
}

}  // namespace

int main(int argc, char **argv) {
    bool every_step = false;
    if (argc > 1 && std::strcmp(argv[1], "--steps") == 0) {
        every_step = true;
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: saturation_timing [--steps] -s [planner options] base-file...\n");
        return 2;
    }
    const Clocks begin = Clocks::Now();
    timing.steps.push_back(Step{"read and solve", begin, {}, {}});
    LibSetMessageRouter(timing_router);
    CpPreInit();
    LibSetUI(LIB_UI_TERMINAL);
    CpInit(2);
    if (!LibProcessUnixcommandLine(argc, argv) || !CsBatchRequestReady()) {
        CsCloseBatchLog();
        return 2;
    }
    if (tavmi_cmdline.mode != CS_MODE_SATURATE) {
        std::fprintf(stderr, "saturation_timing: the planner options must ask for a saturation run (-s)\n");
        CsCloseBatchLog();
        return 2;
    }
    is_interactive = 0;
    view_report = 0;
    CsSetDataIntegratorDefaults();
    CsInitWand(LibReadResources(".cprc"));
    CsApplyCommandLineSettings();
    if (CsReadDB() != 1) return CpQuit(1);
    const int status = CsRunModel(tavmi_cmdline.mode) ? 0 : 1;
    timing_close_step(Clocks::Now());
    timing_print(every_step, Clocks::Now() - begin);
    timing_print_network();
    std::fflush(stdout);
    return CpQuit(status);
}
