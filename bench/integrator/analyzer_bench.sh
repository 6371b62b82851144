#!/bin/sh
# Times tezo_rivovav, built for speed, reducing the busy day (written by
# perf_day --busy: eight processors, 20 disks, 300 processes, 1440 dumps of
# 60 seconds) into a MERG file, beside a page-cache read of the same file
# and a run of `cat` on it, and checks the MERG file against its stored
# checksum (busy_day.merg.sha256, taken with the day's folder written as
# "<folder>"), so that work on speed cannot change a figure unseen.
#
#   bench/integrator/analyzer_bench.sh [runs]
#
# VANTREL_BENCH_BUILD names the build folder (default build/bench).
set -eu
runs=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${VANTREL_BENCH_BUILD:-"$src/build/bench"}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON \
      -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target tezo_rivovav perf_day analyzer_bench vantrel_stage >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C
day=$("$build/bench/nevuperf/perf_day" --busy "$work")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/integrator/analyzer_bench" "$build/disrc/tezo_rivovav" "$day" 02-Dec-2026:00:00 02-Dec-2026:23:59 \
    "$work/busy.merg" "$runs"
# The MERG file names the collector file it was made from: its folder is
# taken out before the sum.
sum=$(sed "s|$work/|<folder>/|g" "$work/busy.merg" | sha256sum | cut -d' ' -f1)
if [ "$sum" = "$(cat "$here/busy_day.merg.sha256")" ]; then
    echo "MERG file as stored ($sum)"
else
    echo "MERG file CHANGED: $sum, stored $(cat "$here/busy_day.merg.sha256")" >&2
    exit 1
fi
