#!/bin/sh
# The CPU a process scan of the collector costs beside what sysstat's sadc
# (-S XALL) and pidstat (-u -r -d -p ALL) cost for the same sampling, run side
# by side on this machine. Installs sysstat when it is missing (as root).
#
#   bench/platform/scan_vs_sysstat.sh [samples]     (2-second interval)
set -eu
samples=${1:-15}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/rel"
if ! command -v pidstat >/dev/null 2>&1; then
    apt-get install -y sysstat >/dev/null
fi
sadc=/usr/lib/sysstat/sadc
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target kstat_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cpu COMMAND...: user + system CPU seconds of the command.
cpu() {
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%.4f", $1 + $2 }' "$work/time"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), processes: $(ls -d /proc/[0-9]* 2>/dev/null | wc -l)"
sa=$(cpu "$sadc" -S XALL 2 "$samples" "$work/sa")
pid=$(cpu pidstat -u -r -d -p ALL 2 "$samples")
"$build/bench/platform/kstat_bench" | tail -1
awk -v s="$sa" -v p="$pid" -v n="$samples" 'BEGIN {
    printf "sadc -S XALL: %.2f ms of CPU a sample; pidstat -u -r -d -p ALL: %.2f ms a sample; together %.2f ms\n",
           s / n * 1000, p / n * 1000, (s + p) / n * 1000 }'
