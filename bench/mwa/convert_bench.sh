#!/bin/sh
# Times the MeasureWare conversion (tezo_rivovav -mwa_to_zkd, Release) on
# the export set of tests/data/repro/mwa_export_set: 2.7 KB of one day whose
# configuration line asks for 9000 processors, none of which has a processor
# line. Beside it, as the yardstick, the same set with 4 processors. Prints
# seconds, the exit status and the size of what was written.
#
#   bench/mwa/convert_bench.sh [runs]
set -eu
runs=${1:-3}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/bench"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON \
      -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target tezo_rivovav vantrel_stage >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C

# The set is the day's .cfg, .gbl, .prc, .dsk and .net exports, each after
# the text FUZZ-NEXT-FILE.
split_set() {
    mkdir -p "$2"
    awk -v dir="$2" 'BEGIN { RS = "FUZZ-NEXT-FILE"; split("cfg gbl prc dsk net", ext, " ") }
        NR <= 5 { printf "%s", $0 > (dir "/wqhs_mwa_mwhost_2011Mar07." ext[NR]) }' "$1"
}
split_set "$src/tests/data/repro/mwa_export_set" "$work/found"
split_set "$src/tests/data/repro/mwa_export_set" "$work/four"
# The yardstick: processor count (the configuration line's tenth field) 4.
sed -i 's/^\(CONF\(,[^,]*\)\{8\}\),[^,]*/\1,4/' "$work/four/wqhs_mwa_mwhost_2011Mar07.cfg"

# run NAME: the conversion of set NAME, `runs` times; average seconds, the
# status and the bytes written.
run() {
    t0=$(date +%s.%N)
    i=0
    status=0
    while [ "$i" -lt "$runs" ]; do
        rm -rf "$work/out" && mkdir "$work/out"
        "$build/disrc/tezo_rivovav" -mwa "$work/$1" -mwa_to_zkd -zkdunix "$work/out" -host mwhost \
            -begin 07-Mar-2011:00:00 -end 07-Mar-2011:23:59 >/dev/null 2>&1 || status=$?
        i=$((i + 1))
    done
    t1=$(date +%s.%N)
    bytes=$(find "$work/out" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }')
    awk -v a="$t0" -v b="$t1" -v r="$runs" -v n="$1" -v s="$status" -v w="$bytes" \
        'BEGIN { printf "%-36s %8.3f s  exit %d  %d bytes written\n", n, (b - a) / r, s, w }'
}
run four
run found
