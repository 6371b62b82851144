#!/bin/sh
# Compares the solutions of two builds, byte for byte: that a change made for
# speed leaves every printed figure as it was. Both trees must be built with
# the benchmarks (-DVANTREL_BUILD_BENCH=ON: solver_bench, qns_driver,
# tezo_planner and the stage).
#
#   bench/solver/compare_builds.sh BEFORE-TREE AFTER-TREE [SATURATION-SIZE ...]
#
# 1. The solver's networks: the ladder networks of bench/solver/networks and
#    60 random cluster networks (make_clusters.py: nodes whose classes share
#    nothing but, now and then, a network; open and closed classes, priority
#    queues, multi-server processors). For each, `solver_bench --table`
#    (iterations, every class's throughput and response time to 17 digits),
#    the same with `--narrow` (SSE2 loops), and the console report of
#    `qns_driver` (every class at every centre).
# 2. The planner's saturation run on base models of make_growth_base.sh:
#    each SATURATION-SIZE is NODES:CLASSES:DISKS:STEPS (default 3:6:4:101
#    and 10:20:10:101); `tezo_planner -s -maxstep STEPS -satfile b` (step
#    reports, the DTR file and the prediction files) and
#    `tezo_planner -s -nevu b -maxstep STEPS` (the plan file). The report
#    dates and the "complete in N seconds" lines are masked; every other
#    byte is compared. A size written vNODES:CLASSES:DISKS:STEPS[:CLOSED[:SEED]]
#    takes its base model from make_varied_base.py (classes that differ,
#    CLOSED percent Closed, default 65, drawn from SEED, default 1).
#
# Prints one line per difference and a count; exits 1 when any differ. For
# a saturation output that differs, compare_figures.py's summary follows:
# how many figures moved by one unit of their last printed digit, how many
# further, and the largest relative change. Growth steps after the base
# load are solved part by part from the step before (CsSolutionSeriesBegin),
# so they agree with a build that solves every step whole only as closely
# as either comes to the method's fixed point.
set -eu
[ $# -ge 2 ] || { echo "usage: compare_builds.sh BEFORE-TREE AFTER-TREE [N:C:D:STEPS ...]" >&2; exit 2; }
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
shift 2
[ $# -gt 0 ] || set -- 3:6:4:101 10:20:10:101
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C HOME="$work"
compared=0
differ=0

# same LABEL FILE-BEFORE FILE-AFTER
same() {
    compared=$((compared + 1))
    if ! cmp -s "$2" "$3"; then
        differ=$((differ + 1))
        echo "DIFFERENT: $1"
        case $1 in
        sat*) python3 "$here/compare_figures.py" --quiet "$2" "$3" | sed 's/^/    /' || true ;;
        esac
    fi
}

mkdir "$work/net"
cp "$here"/networks/*.RUN "$work/net/"
python3 "$here/networks/make_clusters.py" "$work/net" 60
for f in "$work"/net/*.RUN; do
    name=$(basename "$f" .RUN)
    for side in before after; do
        tree=$before
        [ "$side" = after ] && tree=$after
        out="$work/$side.$name"
        VANTREL_LIBRARY="$tree/stage" "$tree/bench/solver/solver_bench" --table "$f" >"$out.table" 2>&1 || true
        VANTREL_LIBRARY="$tree/stage" "$tree/bench/solver/solver_bench" --narrow --table "$f" >"$out.narrow" 2>&1 || true
        (cd "$work" && VANTREL_LIBRARY="$tree/stage" "$tree/bench/solver/qns_driver" "$f" "$out.report" \
            >/dev/null 2>&1) || echo "qns_driver failed" >>"$out.report"
    done
    for kind in table narrow report; do
        same "$name $kind" "$work/before.$name.$kind" "$work/after.$name.$kind"
    done
done
echo "networks: $(ls "$work"/net/*.RUN | wc -l), $compared outputs compared, $differ different"

# mask FILE: the report dates and run times taken out, in place.
mask() {
    sed -E -e 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<date>/g' \
        -e 's/complete in [0-9]+ seconds/complete in <n> seconds/' "$1" >"$1.masked"
    mv "$1.masked" "$1"
}

for size in "$@"; do
    IFS=: read -r nodes classes disks steps closed seed <<EOF
${size#v}
EOF
    base="$work/sat-$size.base"
    case $size in
    v*) python3 "$src/bench/planner/make_varied_base.py" "$base" "$nodes" "$classes" "$disks" "${closed:-65}" "${seed:-1}" ;;
    *) "$src/bench/planner/make_growth_base.sh" "$base" "$nodes" "$classes" "$disks" ;;
    esac
    for variant in reports plan; do
        for side in before after; do
            tree=$before
            [ "$side" = after ] && tree=$after
            run="$work/$side.sat-$size-$variant"
            mkdir "$run"
            cp "$base" "$run/gen.base"
            if [ "$variant" = reports ]; then
                set -- -s -maxstep "$steps" -satfile b gen.base
            else
                set -- -s -nevu b -maxstep "$steps" gen.base
            fi
            (cd "$run" && VANTREL_LIBRARY="$tree/stage" "$tree/planner/tezo_planner" "$@" -LOG run.log \
                >stdout 2>&1) || echo "exit status $?" >>"$run/stdout"
            for f in "$run"/*; do mask "$f"; done
        done
        files_before=$(cd "$work/before.sat-$size-$variant" && ls)
        files_after=$(cd "$work/after.sat-$size-$variant" && ls)
        [ "$files_before" = "$files_after" ] || { differ=$((differ + 1)); echo "DIFFERENT: sat $size $variant file list"; }
        n=0
        for f in $files_before; do
            same "sat $size $variant $f" "$work/before.sat-$size-$variant/$f" "$work/after.sat-$size-$variant/$f"
            n=$((n + 1))
        done
        echo "saturation $size ($variant): $n files compared"
    done
done
echo "in all: $compared outputs compared, $differ different"
[ "$differ" -eq 0 ]
