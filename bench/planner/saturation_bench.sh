#!/bin/sh
# Times the planner's batch saturation run, built for speed, as a whole: a
# base model of 10 nodes, 20 classes per node (half Closed, half Open) and
# 10 disks per node on one Ethernet (make_growth_base.sh), every class with
# growth 1, so 100 steps of one percent after the base load. Each variant
# runs RUNS times; the best and mean wall and CPU (user + system) seconds are
# printed. "with step reports" is
#   tezo_planner -s -maxstep 101 -satfile b gen.base
# (a step report per step and the DTR file); "without step reports" is the
# central-server form, -s -nevu b -maxstep 101 gen.base, which writes the
# plan file only. Every run must reach step 100 without passing a threshold.
# "base solution" is the model run alone, `tezo_planner gen.base` (one
# solution and the prediction reports). Then saturation_timing runs each
# variant once in process and prints the time of a step and of a model
# solution. Every line gives the peak resident size of the runs (the largest).
#
#   bench/planner/saturation_bench.sh [runs [nodes classes disks]]
#   SATURATION_BENCH_PARTS="base reports" bench/planner/saturation_bench.sh 1 20 40 20
#
# The second form is the cluster size: 20 nodes of 40 classes and 20 disks,
# the base solution and the 100 growth steps with step reports.
# SATURATION_BENCH_PARTS picks the parts to run, of "base reports plan
# inprocess" (the default: all of them). SATURATION_BENCH_VARIED=CLOSED:SEED
# takes the base model from make_varied_base.py instead (classes that
# differ, CLOSED percent of them Closed, drawn from SEED), e.g.
#   SATURATION_BENCH_VARIED=65:1 bench/planner/saturation_bench.sh 1 20 40 20
# VANTREL_BENCH_BUILD names a Release tree to use as it is (built with
# -DVANTREL_BUILD_BENCH=ON); by default build/bench is configured and built.
set -eu
runs=${1:-3}
nodes=${2:-10}
classes=${3:-20}
disks=${4:-10}
parts=" ${SATURATION_BENCH_PARTS:-base reports plan inprocess} "
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${VANTREL_BENCH_BUILD:-"$src/build/bench"}
if [ -z "${VANTREL_BENCH_BUILD:-}" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON \
          -DVANTREL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j3 --target tezo_planner saturation_timing vantrel_stage >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C HOME="$work"
if [ -n "${SATURATION_BENCH_VARIED:-}" ]; then
    python3 "$src/bench/planner/make_varied_base.py" "$work/gen.base" "$nodes" "$classes" "$disks" \
        "${SATURATION_BENCH_VARIED%%:*}" "${SATURATION_BENCH_VARIED#*:}"
else
    "$src/bench/planner/make_growth_base.sh" "$work/gen.base" "$nodes" "$classes" "$disks"
fi

# bench NAME ARGS...: runs the planner RUNS times in a fresh folder, checks
# the run, prints best and mean of wall and CPU seconds and the peak
# resident size.
bench() {
    name=$1
    shift
    i=0
    : >"$work/times"
    while [ "$i" -lt "$runs" ]; do
        rm -rf "$work/run" && mkdir "$work/run" && cp "$work/gen.base" "$work/run/"
        (cd "$work/run" && /usr/bin/time -a -o "$work/times" -f '%e %U %S %M' \
            "$build/planner/tezo_planner" "$@" -LOG run.log) || { echo "$name: run failed" >&2; exit 1; }
        if [ "$name" = "base solution" ]; then
            grep -q 'Model run complete' "$work/run/run.log" || { echo "$name: no model run" >&2; exit 1; }
            i=$((i + 1))
            continue
        fi
        if grep -q 'threshold\|saturat' "$work/run/run.log"; then
            echo "$name: a threshold was passed:" >&2
            grep 'threshold\|saturat' "$work/run/run.log" | sort -u >&2
            exit 1
        fi
        grep -q 'growth step 100$' "$work/run/run.log" || { echo "$name: no step 100" >&2; exit 1; }
        i=$((i + 1))
    done
    awk -v n="$name" '{ w = $1; c = $2 + $3; sw += w; sc += c; if ($4 > m) m = $4
                        if (NR == 1 || w < bw) bw = w; if (NR == 1 || c < bc) bc = c }
        END { printf "%-28s wall best %7.2f s mean %7.2f s   cpu best %7.2f s mean %7.2f s   peak %7.1f MB   (%d runs)\n",
                     n, bw, sw / NR, bc, sc / NR, m / 1024, NR }' "$work/times"
}

echo "model${SATURATION_BENCH_VARIED:+ (varied, closed:seed $SATURATION_BENCH_VARIED)}: $nodes nodes x $classes classes, $disks disks per node; $(nproc) processors," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
case $parts in *" base "*) bench "base solution" gen.base ;; esac
case $parts in *" reports "*) bench "with step reports" -s -maxstep 101 -satfile b gen.base ;; esac
case $parts in *" plan "*) bench "without step reports" -s -nevu b -maxstep 101 gen.base ;; esac

# in_process NAME ARGS...: one run of saturation_timing, its totals.
in_process() {
    name=$1
    shift
    rm -rf "$work/run" && mkdir "$work/run" && cp "$work/gen.base" "$work/run/"
    echo "in process, $name:"
    (cd "$work/run" && "$build/bench/planner/saturation_timing" "$@" -LOG run.log) | sed -n '/^steps /,$p'
}
case $parts in
*" inprocess "*)
    in_process "with step reports" -s -maxstep 101 -satfile b gen.base
    in_process "without step reports" -s -nevu b -maxstep 101 gen.base
    ;;
esac
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
