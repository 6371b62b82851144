#!/bin/sh
# Times nevuperf, built for speed, on one full day of 60-second dumps
# (written by perf_day) and on the shipped sample series.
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

# bench NAME FILE BEGIN END DAYS: average seconds of a run, and per day of data.
bench() {
    name=$1 file=$2 begin=$3 end=$4 days=$5
    t0=$(date +%s.%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$build/nevuperfsrc/nevuperf" -zkdunix "$file" -begin "$begin" -end "$end" -perf "$work/out.perf" \
            || { echo "$name: nevuperf failed" >&2; exit 1; }
        i=$((i + 1))
    done
    t1=$(date +%s.%N)
    awk -v n="$name" -v a="$t0" -v b="$t1" -v r="$runs" -v d="$days" -v l="$(wc -l <"$work/out.perf")" \
        'BEGIN { s = (b - a) / r; printf "%-34s %8.3f s a run  %8.3f s a day of data  (%d lines)\n", n, s, s / d, l }'
}

bench "full day, 60 s dumps, 120 procs" "$day" 02-Dec-2026:00:00 02-Dec-2026:23:59 1
bench "sample saturn (4 h, 300 s dumps)" "$src/data/sample/wqhsx_saturn_2026Dec01.zkd-1" \
    01-Dec-2026:00:00 01-Dec-2026:23:59 "$(echo 'scale=6; 4/24' | bc)"
bench "sample vm (25 min, 60 s dumps)" "$src/data/sample/wqhsx_vm_2026Dec16.zkd-1" \
    16-Dec-2026:00:00 16-Dec-2026:23:59 "$(echo 'scale=6; 25/1440' | bc)"
