#!/bin/sh
# The saturation benchmark, small, as a test: a base model of 2 nodes, 4
# classes and 5 disks per node, run for 5 growth steps; the run must end
# well and write its step reports and DTR file. No time is checked.
#
#   saturation_smoke.sh TEZO_PLANNER
set -eu
planner=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"
cd "$work"
"$here/make_growth_base.sh" gen.base 2 4 5
"$planner" -s -maxstep 6 -satfile b gen.base -LOG run.log || { cat run.log >&2; exit 1; }
for f in b.csv b.rpt_00000 b.rpt_00001 b.rpt_00005; do
    [ -s "$f" ] || { echo "missing $f" >&2; cat run.log >&2; exit 1; }
done
