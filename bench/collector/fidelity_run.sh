#!/bin/sh
# The fidelity run: a load of two classes of short processes on this machine
# (fidelity_load: a CPU class whose transactions burn CPU_MS of processor,
# an I/O class whose transactions make IO_READS reads of 64 KiB past the page
# cache; each transaction a child process of its user, users running them
# back to back), recorded by the collector (-poll 200 -dump DUMP) from a root
# of its own, reduced by the analyzer and made into a base model by the
# planner (classes by command: "cpu", "io" and the rest of the machine).
# Then each class's population is doubled in the model (a growth step of
# 100 %) and then really run, recorded the same way. Prints each figure of
# the model beside what was measured:
#
#   baseline: the machine's CPU and disk utilisation (from /proc/stat and
#   /proc/diskstats over the recorded intervals; within 2 points), each
#   class's throughput (the load's own transactions a second, those reaped
#   within the recorded intervals; within 5 %) and response time (the mean
#   life of its processes as the kernel times one, from its fork's return to
#   its last step, as the load timed them; within 15 %). The user's whole
#   fork and reaping around each process are printed beside it ("fork to
#   reap"): a process record cannot hold its parent's work;
#   each class doubled: the utilisations (within 10 %) and each class's
#   response time (the busiest class's within 15 %).
#
#   bench/collector/fidelity_run.sh [seconds [dump]]
#
# SECONDS of each run (default 120) are whole dumps of DUMP seconds (10).
# KEEP=1 keeps the working folder (the MERG files, base model, step reports).
# WORK=FOLDER REMODEL=1 builds the models again from a kept folder's
# measurements (its MERG files and the load's accounts), without a new load:
# a change to the model is then compared on the same measured day.
# CPU_USERS (3), CPU_MS (150), IO_USERS (2) and IO_READS (30) shape the load.
# The programs are the release build's (build/rel), or those of BUILD. Runs
# as root (the collector's exit accounting asks for it; the kernel's delay
# accounting is turned on for the run and back off after). The working
# folder (WORK, default a new one below build/) must be on a disk.
set -eu
seconds=${1:-120}
dump=${2:-10}
cpu_users=${CPU_USERS:-3}
cpu_ms=${CPU_MS:-150}
io_users=${IO_USERS:-2}
io_reads=${IO_READS:-30}
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$src/build/rel}
if [ -z "${BUILD:-}" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF \
        -DVANTREL_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" -j3 --target vantrel_stage tezo_ruzidoz tezo_rivovav tezo_planner fidelity_load >/dev/null
fi
mkdir -p "$src/build"
work=${WORK:-$(mktemp -d -p "$src/build" fidelity.XXXXXX)}
mkdir -p "$work"
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C HOME="$work"

. "$src/bench/collector/bench_session.sh"
if [ -n "${REMODEL:-}" ]; then
    [ -n "${WORK:-}" ] && [ -s "$work/base.merg" ] || { echo "REMODEL needs WORK, a kept folder" >&2; exit 2; }
    KEEP=1
else
    delay_accounting_on
fi

# The file the I/O class reads, and the whole disk it lies on.
iofile=$work/iofile
if [ -z "${REMODEL:-}" ]; then
    head -c $((256 * 1024 * 1024)) /dev/urandom >"$iofile"
    sync
fi
part=$(basename "$(df --output=source "$work" | tail -1)")
disk=$part
[ -e "/sys/class/block/$part/partition" ] && disk=$(basename "$(readlink -f "/sys/class/block/$part/..")")
node=$(hostname -s)

# Busy and all processor ticks, the disk's milliseconds at work, and now in
# milliseconds.
snapshot() {
    awk '/^cpu / { print $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat
    awk -v d="$disk" '$3 == d { print $13 }' /proc/diskstats
    echo $(($(date +%s%N) / 1000000))
}

# run NAME CPU_USERS IO_USERS: the load, recorded; NAME.load holds the
# load's accounts, NAME.merg the model's input, NAME.util the measured
# processor and disk utilisation (percent).
run() {
    name=$1
    [ -n "${REMODEL:-}" ] && return 0
    root=$work/$name
    mkdir -p "$root/data" "$root/logs" "$root/tmp" "$root/settings" "$root/bin"
    FIDELITY_LOG="$work/$name.tx" "$build/bench/collector/fidelity_load" $((seconds + 3 * dump + 10)) "$iofile" "$2" "$cpu_ms" "$3" "$io_reads" \
        >"$work/$name.load" &
    load=$!
    pids="$pids $load"
    sleep 3
    "$build/ruzidoz/tezo_ruzidoz" -rootdir "$root" -nofork -user root -poll 200 -dump "$dump" -retain 0 \
        -hostname "$node" -verbose >/dev/null 2>&1 &
    collector=$!
    pids="$pids $collector"
    dumps() { cat "$root"/logs/*.log 2>/dev/null | grep -c 'INTERVAL time:' || true; }
    # The first pass, then the first dump starts the intervals the
    # reduction reads.
    until [ "$(dumps)" -ge 2 ]; do sleep 0.2; done
    first=$(snapshot | tr '\n' ' ')
    until [ "$(dumps)" -ge $((2 + seconds / dump)) ]; do sleep 0.2; done
    last=$(snapshot | tr '\n' ' ')
    kill -INT "$collector"
    wait "$collector" || true
    wait "$load" || echo "the load of $name reported failed transactions" >&2
    echo "$first $last" | awk '{ printf "%.2f %.2f\n", 100 * ($5 - $1) / ($6 - $2), 100 * ($7 - $3) / ($8 - $4) }' \
        >"$work/$name.util"
    echo "$first $last" | awk '{ print $4, $8 }' >"$work/$name.window"
    begin=$(date -u -d '-2 hours' +%d-%b-%Y:%H:%M)
    end=$(date -u -d '+1 hour' +%d-%b-%Y:%H:%M)
    "$build/disrc/tezo_rivovav" -zkdunix "$(ls "$root"/data/*.zkd-1)" -begin "$begin" -end "$end" \
        -merg "$work/$name.merg" >"$work/$name.reduce" 2>&1
}

# The classes: the load's by command, the rest of the machine beside them.
classes() {
    printf 'WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\n'
    printf 'class_name 1 "cpu"\nclass_type 1 "Interactive"\nclass_ptype 1 "Closed"\nclass_command 1 "vtfc*"\n'
    [ "$1" = cpu ] && printf 'class_growth 1 "100"\n'
    printf 'class_name 2 "io"\nclass_type 2 "Interactive"\nclass_ptype 2 "Closed"\nclass_command 2 "vtfi*"\n'
    [ "$1" = io ] && printf 'class_growth 2 "100"\n'
    printf 'class_name 3 "rest"\nclass_type 3 "Single-Threaded Server"\nclass_ptype 3 "Open"\n'
    printf 'class_catch_all 3 "1"\n'
}

# A model summary's processor utilisation, and its disk's.
model_cpu() { awk '/^System Statistics/ { f = 1 } f && /^------/ { getline; print $2; exit }' "$1"; }
model_disk() {
    awk -v d="_/dev/$disk" '/^Disk Statistics/ { f = 1 }
        f && index($2, d) && substr($2, length($2) - length(d) + 1) == d { sub("%", "", $3); print $3; exit }' "$1"
}
# A class's response time (seconds) and throughput at a growth step.
model_class() { awk -F, -v c="$2" -v s="$3" '$3 == c && $4 + 0 == s { printf "%.4f %.4f\n", $5 / 1000, $7 }' "$1"; }
# The load's own throughput and mean lifetime of a class.
# The load's own throughput of a class, the mean life of its processes and
# the mean from fork to reaping: of the transactions reaped within the
# recorded intervals where the load logged them, else of its whole run.
measured_class() {
    name=${1%.load}
    if [ -s "$name.window" ] && ls "$name".tx.* >/dev/null 2>&1; then
        read -r from to <"$name.window"
        cat "$name".tx.* | awk -v c="$2" -v from="$from" -v to="$to" '
            $1 == c && $2 >= from && $2 < to { n++; lived += $3; own += $4 }
            END { if (n) printf "%.4f %.5f %.5f\n", n / ((to - from) / 1000), own / n, lived / n; else print 0, 0, 0 }'
    else
        awk -v c="$2" '$1 == "class" && $2 == c { print $12, ($20 == "" ? $14 : $20), $14 }' "$1"
    fi
}

line() { printf '  %-34s %10s %10s   %s\n' "$1" "$2" "$3" "$4"; }
diff_points() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f points", a - b }'; }
diff_share() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%+.1f %%", 100 * (a - b) / b; else print "-" }'; }

echo "fidelity run: $seconds s at -dump $dump; cpu class $cpu_users users x $cpu_ms ms, io class $io_users users x" \
    "$io_reads reads of 64 KiB; load average at start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

run base "$cpu_users" "$io_users"
(cd "$work" && classes none >fid.memory && "$build/planner/tezo_planner" -R fid.memory base.merg -LOG base.plan \
    >/dev/null 2>&1) || echo "the base model was not built (base.plan)" >&2
# Growth runs past any threshold: the doubled load may pass one.
printf 'Tezo.Model.CpuThreshold: 100\nTezo.Model.DiskThreshold: 100\n' >"$work/.cprc"
for class in cpu io; do
    (cd "$work" && classes "$class" >"grow_$class.memory" &&
        "$build/planner/tezo_planner" -R "grow_$class.memory" -s -maxstep 2 -satfile "grow_$class" _cluster.base \
            -LOG "grow_$class.log" >/dev/null 2>&1) || echo "the growth run of $class failed (grow_$class.log)" >&2
done
run double_cpu $((2 * cpu_users)) "$io_users"
run double_io "$cpu_users" $((2 * io_users))

read -r cpu_measured disk_measured <"$work/base.util"
echo
echo "baseline                                 model   measured   model - measured (yardstick)"
base_report=$work/grow_cpu.rpt_00000
line "processor utilisation %" "$(model_cpu "$base_report")" "$cpu_measured" \
    "$(diff_points "$(model_cpu "$base_report")" "$cpu_measured") (within 2 points)"
line "disk $disk utilisation %" "$(model_disk "$base_report")" "$disk_measured" \
    "$(diff_points "$(model_disk "$base_report")" "$disk_measured") (within 2 points)"
for class in cpu io; do
    set -- $(model_class "$work/grow_cpu.csv" "$class" 0) 0 0
    model_r=$1 model_x=$2
    set -- $(measured_class "$work/base.load" "$class") 0 0
    line "$class throughput /s" "$model_x" "$1" "$(diff_share "$model_x" "$1") (within 5 %)"
    line "$class response (lifetime) s" "$model_r" "$2" "$(diff_share "$model_r" "$2") (within 15 %)"
    line "  fork to reap s" "" "$3" ""
done
for class in cpu io; do
    read -r cpu_measured disk_measured <"$work/double_$class.util"
    step=$work/grow_$class.rpt_00001
    echo
    echo "$class class doubled                       model   measured   model - measured (yardstick)"
    line "processor utilisation %" "$(model_cpu "$step")" "$cpu_measured" \
        "$(diff_share "$(model_cpu "$step")" "$cpu_measured") (within 10 %)"
    line "disk $disk utilisation %" "$(model_disk "$step")" "$disk_measured" \
        "$(diff_share "$(model_disk "$step")" "$disk_measured") (within 10 %)"
    for each in cpu io; do
        set -- $(model_class "$work/grow_$class.csv" "$each" 1) 0 0
        model_r=$1
        set -- $(measured_class "$work/double_$class.load" "$each") 0 0
        line "$each response (lifetime) s" "$model_r" "$2" "$(diff_share "$model_r" "$2") (busiest: within 15 %)"
        line "  fork to reap s" "" "$3" ""
    done
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); files in $work${KEEP:+ (kept)}"
