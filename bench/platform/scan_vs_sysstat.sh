#!/bin/sh
# The CPU a process scan of the collector costs beside what sysstat's sadc
# (-S XALL) and pidstat (-u -r -d -p ALL) cost for the same sampling, run side
# by side on this machine. Installs sysstat when it is missing (as root).
# Then the collector itself, every class at its default scan (2 s), runs
# beside sadc and pidstat for the same samples, with the machine brought to
# `processes` processes (300 unless given; idle ones started for the run and
# ended after it), and the CPU each used a scan is printed (the collector's
# from its second scan on, start-up left out, with the times it woke).
#
#   bench/platform/scan_vs_sysstat.sh [samples [processes]]   (2-second interval)
#
# COLLECTOR=<tezo_ruzidoz> runs that collector instead of the one built here
# and KSTAT_BENCH=<kstat_bench> that statistics bench (builds of another
# revision, to take before and after in turn).
set -eu
samples=${1:-15}
target=${2:-300}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/rel"
if ! command -v pidstat >/dev/null 2>&1; then
    apt-get install -y sysstat >/dev/null
fi
sadc=/usr/lib/sysstat/sadc
collector_bin=${COLLECTOR:-$build/ruzidoz/tezo_ruzidoz}
bench_bin=${KSTAT_BENCH:-$build/bench/platform/kstat_bench}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target kstat_bench tezo_ruzidoz >/dev/null
work=$(mktemp -d)
idle=""
cleanup() {
    for p in $idle; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# cpu COMMAND...: user + system CPU seconds of the command.
cpu() {
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%.4f", $1 + $2 }' "$work/time"
}

# processes: how many the machine runs now.
processes() { ls -d /proc/[0-9]* 2>/dev/null | wc -l; }
# Idle processes up to the target (others' processes come and go), for
# every part of the run.
n=0
top_up() {
    have=$(processes)
    while [ "$have" -lt "$target" ]; do
        sleep 3600 &
        idle="$idle $!"
        n=$((n + 1))
        have=$((have + 1))
    done
}
top_up

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), processes: $(processes) with $n idle ones started"
sa=$(cpu "$sadc" -S XALL 2 "$samples" "$work/sa")
pid=$(cpu pidstat -u -r -d -p ALL 2 "$samples")
"$bench_bin" | tail -2
awk -v s="$sa" -v p="$pid" -v n="$samples" 'BEGIN {
    printf "sadc -S XALL: %.2f ms of CPU a sample; pidstat -u -r -d -p ALL: %.2f ms a sample; together %.2f ms\n",
           s / n * 1000, p / n * 1000, (s + p) / n * 1000 }'

# The whole collector beside sadc and pidstat.
top_up
# ran PID: nanoseconds the process has run and the times it was put on a
# processor (its wake-ups, near enough), from its schedstat.
ran() { cat "/proc/$1/schedstat"; }
user=$(id -un)
root="$work/root"
mkdir -p "$root/data" "$root/logs" "$root/tmp" "$root/settings" "$root/bin"
"$collector_bin" -rootdir "$root" -nofork -user "$user" -retain 0 >"$work/collector.out" 2>&1 &
collector=$!
sleep 3
first=$(ran "$collector")
/usr/bin/time -f '%U %S' -o "$work/sa2" "$sadc" -S XALL 2 "$samples" "$work/sa.2" >/dev/null 2>&1 &
sadc_job=$!
at_start=$(processes)
/usr/bin/time -f '%U %S' -o "$work/pid2" pidstat -u -r -d -p ALL 2 "$samples" >/dev/null 2>&1 &
pid_job=$!
wait "$sadc_job" "$pid_job" || true
last=$(ran "$collector")
"$collector_bin" -rootdir "$root" -silent -stop -user "$user" >/dev/null 2>&1 || kill "$collector"
wait "$collector" 2>/dev/null || true
echo "side by side, $at_start processes at the start and $(processes) at the end, $n idle ones started, load average $(cut -d' ' -f1-3 /proc/loadavg):"
awk -v a="$first" -v b="$last" -v n="$samples" \
    -v s="$(awk '{ print $1 + $2 }' "$work/sa2")" -v p="$(awk '{ print $1 + $2 }' "$work/pid2")" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    c = (y[1] - x[1]) / 1e6 / n
    printf "collector, every class: %.2f ms of CPU a scan (%.2f %% of a core at its 2-second scan), %.1f wake-ups a second\n",
           c, c / 20, (y[3] - x[3]) / (2 * n)
    printf "sadc -S XALL + pidstat -u -r -d -p ALL: %.2f ms a sample; collector / sysstat %.2f\n",
           (s + p) / n * 1000, c / ((s + p) / n * 1000) }'
