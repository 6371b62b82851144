#!/bin/sh
# Where the collector's dumps fall with every processor busy: the collector
# at -poll 200 -dump 10 (or the interval given) runs beside one busy loop a
# processor, from a root of its own; the dumps' times come from its log
# (-verbose logs "INTERVAL time: <seconds>" at each dump, the first pass at
# start-up too, which is left out). Prints how far the n-th dump after the
# first fell from the first, beside n times the interval (the yardstick),
# and the largest step between two dumps.
#
#   bench/collector/dump_spacing.sh [dumps [interval [collector]]]
#
# BUSY=n sets the number of busy loops (one a processor unless given; 0 on a
# machine others keep busy already).
# The collector is the release build's unless one is named (an older build,
# for a before figure). Runs as root (the collector's start-up asks for it).
set -eu
dumps=${1:-30}
interval=${2:-10}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build/rel"
collector=${3:-}
if [ -z "$collector" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j3 --target tezo_ruzidoz >/dev/null
    collector="$build/ruzidoz/tezo_ruzidoz"
fi
work=$(mktemp -d)
for d in data logs tmp settings bin; do mkdir "$work/$d"; done
hogs=""
pid=""
cleanup() {
    for p in $hogs $pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

busy=${BUSY:-$(nproc)}
for i in $(seq "$busy"); do
    sh -c 'while :; do :; done' &
    hogs="$hogs $!"
done
"$collector" -rootdir "$work" -nofork -user root -poll 200 -dump "$interval" -retain 0 -hostname bench \
    -verbose >/dev/null 2>&1 &
pid=$!

dump_times() { cat "$work"/logs/*.log 2>/dev/null | sed -n 's/.*INTERVAL time: \([0-9]*\).*/\1/p'; }
limit=$(( (dumps + 3) * interval + 30 ))
waited=0
while [ "$(dump_times | wc -l)" -le $((dumps + 1)) ] && [ "$waited" -lt "$limit" ]; do
    sleep 2
    waited=$((waited + 2))
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $busy busy loops on $(nproc) processors"
dump_times | tail -n +2 | awk -v n="$dumps" -v iv="$interval" '
    { t[NR - 1] = $1 }
    NR > 1 && NR <= n + 1 { step = $1 - t[NR - 2]; if (step > most) most = step }
    END {
        if (NR <= n) { print "only " NR " dumps came"; exit 1 }
        printf "dump %d after the first: %d s (yardstick %d s), largest step %d s\n", n, t[n] - t[0], n * iv, most
    }'
