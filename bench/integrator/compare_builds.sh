#!/bin/sh
# Compares what two builds of the analyzer write, byte for byte: that a
# change made for speed leaves every output as it was. Both trees must be
# built with the benchmarks (-DVANTREL_BUILD_BENCH=ON: tezo_rivovav,
# perf_day and the stage).
#
#   bench/integrator/compare_builds.sh BEFORE-TREE AFTER-TREE
#
# The inputs: the busy day of `perf_day --busy` (Solaris, 8 processors,
# 20 disks, 300 processes, 1,440 dumps), whole, cut in the middle of a
# record and with a run of bytes overwritten in its middle, a three-hour
# window of it, and the two shipped samples (data/sample). Each is reduced
# four times: for the MERG file alone (the read for the model), for the
# MERG file with the report, for the tabular report, and for the dump with
# the CSV files.
# Compared: every file written, the standard output and error, the exit
# status. Lines holding the time of the run are masked.
#
# Prints one line per difference and a count; exits 1 when any differ.
set -eu
[ $# -eq 2 ] || { echo "usage: compare_builds.sh BEFORE-TREE AFTER-TREE" >&2; exit 2; }
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
for tree in "$before" "$after"; do
    [ -x "$tree/disrc/tezo_rivovav" ] && [ -d "$tree/stage" ] ||
        { echo "compare_builds.sh: $tree has no tezo_rivovav or stage (build it with the benchmarks)" >&2; exit 2; }
done
work=$(mktemp -d)
[ -n "${COMPARE_KEEP:-}" ] && echo "kept in $work" >&2 || trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C

mkdir -p "$work/in"
busy=$(VANTREL_LIBRARY="$before/stage" "$before/bench/nevuperf/perf_day" --busy "$work/in")
size=$(wc -c < "$busy")
cut="$work/in/wqhsx_cut_2026Dec02.zkd-1"
head -c $((size / 2 + 37)) "$busy" > "$cut"
damaged="$work/in/wqhsx_damaged_2026Dec02.zkd-1"
cp "$busy" "$damaged"
# Four kilobytes of a pattern: record heads among them.
awk 'BEGIN { for (i = 0; i < 4096; ++i) printf "%c", (i * 37 + 11) % 256 }' |
    dd of="$damaged" bs=1 seek=$((size / 3 + 11)) conv=notrunc 2>/dev/null
day="02-Dec-2026:00:00 02-Dec-2026:23:59"
cases="busy|$busy|$day
cut|$cut|$day
damaged|$damaged|$day
window|$busy|02-Dec-2026:09:30 02-Dec-2026:12:30
saturn|$src/data/sample/wqhsx_saturn_2026Dec01.zkd-1|01-Dec-2026:08:00 01-Dec-2026:12:00
vm|$src/data/sample/wqhsx_vm_2026Dec16.zkd-1|16-Dec-2026:22:00 16-Dec-2026:23:59"

# run TREE OUT FILE BEGIN END OPTIONS...: one reduction in its own folder.
run() {
    tree=$1 out=$2 file=$3 begin=$4 end=$5
    shift 5
    mkdir -p "$out"
    status=0
    (cd "$out" && VANTREL_LIBRARY="$tree/stage" "$tree/disrc/tezo_rivovav" -zkdunix "$file" \
        -begin "$begin" -end "$end" "$@" > stdout 2> stderr) || status=$?
    echo "$status" > "$out/status"
}

echo "$cases" | while IFS='|' read -r name file period; do
    begin=${period% *}
    end=${period#* }
    for side in before after; do
        eval tree=\$$side
        run "$tree" "$work/$side/$name/merg" "$file" "$begin" "$end" -merg n.merg
        run "$tree" "$work/$side/$name/report" "$file" "$begin" "$end" -merg n.merg -report n.rpt
        run "$tree" "$work/$side/$name/tabular" "$file" "$begin" "$end" -tabrpt
        run "$tree" "$work/$side/$name/dump" "$file" "$begin" "$end" -dump n.dmp -csv_io io.csv \
            -csv_utilization u.csv -csv_per_processor p.csv -csv_page_fault f.csv -csv_memory_utilization m.csv
    done
done

# The time of the run, wherever an output prints it.
mask() {
    sed -E -e 's/(Run|Created|Report|Generated|Written)( on| at)?:? .*[0-9]{2}:[0-9]{2}.*/\1 <when>/' \
        -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<date>/g' "$1"
}

differ=0
cd "$work/before"
for f in $(find . -type f | sort); do
    if [ ! -f "$work/after/$f" ]; then
        echo "only before: $f"
        differ=$((differ + 1))
    elif ! cmp -s "$f" "$work/after/$f" && [ "$(mask "$f" | sha256sum)" != "$(mask "$work/after/$f" | sha256sum)" ]; then
        echo "differs: $f"
        differ=$((differ + 1))
    fi
done
cd "$work/after"
for f in $(find . -type f | sort); do
    [ -f "$work/before/$f" ] || { echo "only after: $f"; differ=$((differ + 1)); }
done
outputs=$(find "$work/before" -type f | wc -l)
echo "$outputs outputs compared, $differ different"
[ "$differ" -eq 0 ]
