#!/bin/sh
# Times tezo_export, built for speed, on one full day of 60-second dumps of
# a Solaris server (written by perf_day), on a series of about 256 MB (copies
# of that day as the files .zkd-1, .zkd-2, ... of one day), beside
# tezo_rivovav dumping the same day file, and on a Linux and an HP-UX day of
# the 64-bit layout (written by export_day).
#
#   bench/export/export_bench.sh [runs]
set -eu
runs=${1:-3}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/bench"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON \
      -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target tezo_export tezo_rivovav perf_day export_day vantrel_stage >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C
mkdir "$work/day" "$work/series" "$work/other"
day=$("$build/bench/nevuperf/perf_day" "$work/day")
"$build/bench/export/export_day" "$work/other" >/dev/null
size=$(stat -c %s "$day")
n=1
while [ $((n * size)) -lt $((256 * 1024 * 1024)) ]; do n=$((n + 1)); done
i=1
while [ "$i" -le "$n" ]; do
    ln "$day" "$work/series/wqhsx_mercury_2026Dec02.zkd-$i" 2>/dev/null || cp "$day" "$work/series/wqhsx_mercury_2026Dec02.zkd-$i"
    i=$((i + 1))
done

# seconds COMMAND...: average seconds of a run.
seconds() {
    t0=$(date +%s.%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$@" >/dev/null || { echo "$1 failed" >&2; exit 1; }
        i=$((i + 1))
    done
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v r="$runs" 'BEGIN { printf "%.4f", (b - a) / r }'
}

# report NAME BYTES SECONDS
report() {
    awk -v n="$1" -v b="$2" -v s="$3" 'BEGIN {
        printf "%-40s %8.1f MB %8.3f s %8.1f MB/s\n", n, b / 1048576, s, (s > 0 ? b / 1048576 / s : 0) }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
t=$(seconds "$build/export/tezo_export" -path "$work/day" -host mercury -begin 02-Dec-2026:00:00 \
    -end 02-Dec-2026:23:59 -csv "$work/day.csv")
report "tezo_export, full day" "$size" "$t"
t=$(seconds "$build/export/tezo_export" -format -path "$work/day" -host mercury -begin 02-Dec-2026:00:00 \
    -end 02-Dec-2026:23:59 -csv "$work/day.csv")
report "tezo_export -format, full day" "$size" "$t"
t=$(seconds "$build/disrc/tezo_rivovav" -zkdunix "$day" -begin 02-Dec-2026:00:00 -end 02-Dec-2026:23:59 \
    -dump "$work/dump.csv" -class cpu,dsk,prc)
report "tezo_rivovav -dump cpu,dsk,prc, full day" "$size" "$t"
t=$(seconds "$build/export/tezo_export" -path "$work/series" -host mercury -begin 02-Dec-2026:00:00 \
    -end 02-Dec-2026:23:59 -csv "$work/series.csv")
report "tezo_export, series of $n files" "$((n * size))" "$t"
for host in venus mars; do
    file=$(ls "$work/other"/*_"$host"_2026Dec02.zkd-1)
    t=$(seconds "$build/export/tezo_export" -path "$work/other" -host "$host" -begin 02-Dec-2026:00:00 \
        -end 02-Dec-2026:23:59 -csv "$work/$host.csv")
    report "tezo_export, $(basename "$file" | cut -c1-4)_ 64-bit day" "$(stat -c %s "$file")" "$t"
done
