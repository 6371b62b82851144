#!/bin/sh
# Times the Solaris graph-series builder and tezo_graph's writers, built for
# speed, on a full day of 60-second dumps (perf_day) and on the shipped
# sample, beside tezo_rivovav reducing the same files.
#
#   bench/graph/graph_bench.sh
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/bench"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON \
      -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target graph_bench perf_day tezo_rivovav tezo_graph vantrel_stage >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C
day=$("$build/bench/nevuperf/perf_day" "$work")

# run NAME FILE BEGIN END
run() {
    name=$1 file=$2 begin=$3 end=$4
    printf '%-30s ' "$name"
    "$build/bench/graph/graph_bench" "$file" "$begin" "$end" "$work" 2>/dev/null | tail -1
    t0=$(date +%s.%N)
    "$build/disrc/tezo_rivovav" -zkdunix "$file" -begin "$begin" -end "$end" -merg "$work/out.merg" \
        >/dev/null 2>&1 || true
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v n="$name" 'BEGIN { printf "%-30s tezo_rivovav %.3f s\n", "", b - a }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
run "full day, 60 s dumps" "$day" 02-Dec-2026:00:00 02-Dec-2026:23:59
run "sample saturn (4 h)" "$src/data/sample/wqhsx_saturn_2026Dec01.zkd-1" 01-Dec-2026:08:00 01-Dec-2026:12:00
