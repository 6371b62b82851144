#!/bin/sh
# Runs every libFuzzer target of tests/fuzz for a while on seed corpora made
# from the test fixtures, and fails when one finds a crash, a hang, a leak or
# a sanitizer report. Builds them with clang first (-DVANTREL_FUZZ=ON).
#
#   bench/fuzz.sh [seconds per target] [target...]
#
# Defaults: 60 seconds, every target. Findings are kept under
# build/fuzz/findings/<target>/; the corpora grow in build/fuzz/corpus/.
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
src=$(cd "$(dirname "$0")/.." && pwd)
build="$src/build/fuzz"
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON -DVANTREL_FUZZ_COVERAGE=ON \
    -DVANTREL_BUILD_TESTS=OFF >/dev/null
# The analyzer too: the seed writer takes the MERG file it writes of the sample.
cmake --build "$build" -j "$(nproc)" --target vantrel_fuzz_all vantrel_stage tezo_rivovav >/dev/null

targets="$*"
if [ -z "$targets" ]; then
    targets=$(cd "$build/tests/fuzz" && ls fuzz_* | grep -v '^fuzz_seeds$' | grep -v '\.' || true)
fi

export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
seeds="$build/seeds"
rm -rf "$seeds"
"$build/tests/fuzz/fuzz_seeds" "$seeds"
# Seeds kept in the tree: the installed reference databases.
mkdir -p "$seeds/fuzz_refdb"
cp "$src"/db/vantrel_scsi.dba "$src"/db/vantrel_disk.dba "$src"/db/vantrel_sunsolariscpu.dba "$seeds/fuzz_refdb/"

failed=""
for t in $targets; do
    corpus="$build/corpus/$t"
    findings="$build/findings/$t"
    work="$build/work/$t"
    mkdir -p "$corpus" "$findings" "$work"
    [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$corpus/" 2>/dev/null || true
    printf '%-28s ' "$t"
    if (cd "$work" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=65536 -artifact_prefix="$findings/" "$corpus" >"$build/findings/$t.log" 2>&1); then
        echo "ok   $(grep -o 'cov: [0-9]*' "$build/findings/$t.log" | tail -1)"
    else
        echo "FAILED: see $build/findings/$t.log"
        failed="$failed $t"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzz targets that failed:$failed" >&2
    exit 1
fi
