#!/bin/sh
# Times nevuperf, built for speed, on one full day of 60-second dumps
# (written by perf_day), on the busy day (perf_day --busy: eight processors,
# 20 disks, 300 processes) and on the shipped sample series.
#
#   bench/nevuperf/perf_bench.sh [runs]
set -eu
runs=${1:-5}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/bench"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON \
      -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target nevuperf perf_day vantrel_stage >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C
day=$("$build/bench/nevuperf/perf_day" "$work")
mkdir "$work/busy"
busy=$("$build/bench/nevuperf/perf_day" --busy "$work/busy")

# seconds NAME FILE BEGIN END: average seconds of a run over the period.
seconds() {
    name=$1 file=$2 begin=$3 end=$4
    t0=$(date +%s.%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$build/nevuperfsrc/nevuperf" -zkdunix "$file" -begin "$begin" -end "$end" -perf "$work/out.perf" \
            >/dev/null || { echo "$name: nevuperf failed" >&2; exit 1; }
        i=$((i + 1))
    done
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v r="$runs" 'BEGIN { printf "%.4f", (b - a) / r }'
}

# bench NAME FILE BEGIN END FIRST DAYS: a run over the period, a run over its
# first interval only (start-up, the period's arrays, the file's head), and
# what the data cost beyond that, scaled to a day of data.
bench() {
    name=$1 file=$2 begin=$3 end=$4 first=$5 days=$6
    whole=$(seconds "$name" "$file" "$begin" "$end")
    lines=$(wc -l <"$work/out.perf")
    start=$(seconds "$name" "$file" "$begin" "$first")
    awk -v n="$name" -v w="$whole" -v s="$start" -v d="$days" -v l="$lines" 'BEGIN {
        m = w - s; if (m < 0) m = 0
        printf "%-34s %7.3f s a run (%d lines), %7.3f s start-up, %7.3f s a day of data\n", n, w, l, s, m / d }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
bench "full day, 60 s dumps, 120 procs" "$day" 02-Dec-2026:00:00 02-Dec-2026:23:59 02-Dec-2026:00:05 1
bench "busy day, 8 CPUs, 20 disks, 300 procs" "$busy" 02-Dec-2026:00:00 02-Dec-2026:23:59 02-Dec-2026:00:05 1
bench "sample saturn (4 h, 300 s dumps)" "$src/data/sample/wqhsx_saturn_2026Dec01.zkd-1" \
    01-Dec-2026:00:00 01-Dec-2026:23:59 01-Dec-2026:08:11 "$(echo 'scale=6; 4/24' | bc)"
bench "sample vm (25 min, 60 s dumps)" "$src/data/sample/wqhsx_vm_2026Dec16.zkd-1" \
    16-Dec-2026:00:00 16-Dec-2026:23:59 16-Dec-2026:22:27 "$(echo 'scale=6; 25/1440' | bc)"
