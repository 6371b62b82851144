#!/bin/sh
# Runs each test of the window test programs under valgrind's memcheck, one
# process per test as CTest runs them, and names every test with a memcheck
# error (an invalid read or write among them) or a failure.
#
#   tests/valgrind/run_window_tests.sh BUILD [JOBS [PROGRAM...]]
#
# BUILD is a build tree with tests, best an optimised one without the
# sanitizers (it shows what ASan cannot: freed widgets used inside libXt);
# PROGRAM (relative to BUILD) defaults to the window test programs of the
# planner and the analyzer. Logs go to BUILD/valgrind/<test>.log.
set -u
build=${1:?usage: run_window_tests.sh BUILD [JOBS [PROGRAM...]]}
jobs=${2:-2}
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
programs=${*:-"tests/whatif/test_whatif tests/view/test_view tests/plshell/test_plshell tests/digui/test_digui tests/digraph/test_digraph tests/mx/test_mx"}
supp=$(cd "$(dirname "$0")" && pwd)/x_libraries.supp
build=$(cd "$build" && pwd)
out=$build/valgrind
mkdir -p "$out"
list=$out/tests.txt
: > "$list"
for p in $programs; do
    [ -x "$build/$p" ] || { echo "no $build/$p" >&2; continue; }
    "$build/$p" --gtest_list_tests | awk -v p="$p" '
        /^[^ ]/ { suite = $1; next }
        /^  / { if ($1 !~ /^DISABLED_/ && suite !~ /^DISABLED_/) print p, suite $1 }' >> "$list"
done
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C OUT="$out" SUPP="$supp" BUILD="$build"
xargs -P "$jobs" -L 1 sh -c '
    log="$OUT/$1.log"
    valgrind --error-exitcode=99 --suppressions="$SUPP" --num-callers=30 "$BUILD/$0" --gtest_filter="$1" > "$log" 2>&1
    rc=$?
    if [ $rc -eq 99 ]; then echo "memcheck: $1"; elif [ $rc -ne 0 ]; then echo "failed ($rc): $1"; fi
' < "$list"
echo "$(wc -l < "$list") tests run; logs in $out"
