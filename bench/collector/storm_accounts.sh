#!/bin/sh
# A storm of short processes beside the collector: what the exit accounts
# hold of them against the load's own accounting, and the machine's busy time
# against its processes' seconds.
#
#   bench/collector/storm_accounts.sh [seconds [shells]]
#
# SHELLS (default 4) drivers each run true(1) back to back for SECONDS
# (default 20), recorded by the collector (-poll 200 -dump 5) from a root of
# its own. Prints, dump by dump, the processors' busy seconds (user, system)
# beside the seconds of the processes the collector wrote, and then the CPU
# the collector wrote of the true processes beside what the kernel told their
# parents as it reaped them (RUSAGE_CHILDREN: their whole run, with the end
# of each after its account was taken). The programs are the release
# build's (build/rel), or those of BUILD. Runs as root (the exit accounting
# asks for it; the kernel's delay accounting is turned on for the run and
# back off after). KEEP=1 keeps the working folder.
set -eu
seconds=${1:-20}
shells=${2:-${SHELLS:-4}}
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$src/build/rel}
if [ -z "${BUILD:-}" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j3 --target vantrel_stage tezo_ruzidoz >/dev/null
fi
mkdir -p "$src/build"
work=$(mktemp -d -p "$src/build" storm.XXXXXX)
export VANTREL_LIBRARY="$build/stage" TZ=UTC LC_ALL=C

. "$src/bench/collector/bench_session.sh"
delay_accounting_on

root=$work/root
mkdir -p "$root/data" "$root/logs" "$root/tmp" "$root/settings" "$root/bin"
"$build/ruzidoz/tezo_ruzidoz" -rootdir "$root" -nofork -user root -poll 200 -dump 5 -retain 0 \
    -hostname storm -verbose >/dev/null 2>&1 &
collector=$!
pids="$pids $collector"
dumps() { cat "$root"/logs/*.log 2>/dev/null | grep -c 'INTERVAL time:' || true; }
until [ "$(dumps)" -ge 2 ]; do sleep 0.2; done

# The drivers: each prints the seconds the kernel gave it for its reaped
# children, and how many it ran.
drivers=""
for i in $(seq "$shells"); do
    python3 - "$seconds" >"$work/driver.$i" <<'EOF' &
import os, resource, sys, time
end = time.monotonic() + float(sys.argv[1])
count = 0
while time.monotonic() < end:
    pid = os.posix_spawn("/bin/true", ["true"], os.environ)
    os.waitpid(pid, 0)
    count += 1
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(count, used.ru_utime + used.ru_stime)
EOF
    drivers="$drivers $!"
done
pids="$pids $drivers"
# shellcheck disable=SC2086
wait $drivers
# Two more dumps: the last accounts are written.
after=$(($(dumps) + 2))
until [ "$(dumps)" -ge "$after" ]; do sleep 0.2; done
kill -INT "$collector"
wait "$collector" || true

# The file's records as tests/collector/zkd_records.h splits and reads them
# (the system record's first two figures are the interval's user and system
# ticks, a hundredth of a second each).
python3 - "$(ls "$root"/data/*.zkd-1)" "$work"/driver.* <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
ran = count = 0.0
for name in sys.argv[2:]:
    n, seconds = open(name).read().split()
    count += int(n)
    ran += float(seconds)
at = dump = 0
rows = {}
true_cpu = 0.0
while at + 8 <= len(data):
    length, kind = struct.unpack_from("<ii", data, at)
    if length < 8 or at + length > len(data):
        break
    body = data[at + 8:at + length]
    at += length
    if kind == 7:
        dump += 1
        rows[dump] = [0, 0, 0.0, 0.0]
    elif kind == 1 and dump:
        rows[dump][0], rows[dump][1] = struct.unpack_from("<qq", body, 0)   # user, system ticks
    elif kind == 4 and dump:
        texts = []
        o = 0
        for _ in range(2):
            n = body[o]
            texts.append(body[o + 1:o + 1 + n].decode("latin1"))
            o += 1 + n
        user, system = struct.unpack_from("<qq", body, o + 36)
        rows[dump][2] += user / 1e9
        rows[dump][3] += system / 1e9
        if texts[1].split()[:1] == ["true"]:
            true_cpu += (user + system) / 1e9
print("dump  processors' busy s (user, system)   processes' s (user, system)   processes/busy")
for d in sorted(rows)[1:]:
    u, s, pu, ps = rows[d]
    busy = (u + s) / 100.0
    print(f"{d:4}  {busy:8.2f} ({u / 100.0:6.2f}, {s / 100.0:6.2f})        {pu + ps:8.2f} ({pu:6.2f}, {ps:6.2f})"
          f"        {(pu + ps) / busy if busy else 0:.3f}")
print(f"true: {int(count)} processes; the collector wrote {true_cpu:.3f} CPU s, their parents were told "
      f"{ran:.3f} s ({true_cpu / ran if ran else 0:.3f})")
EOF
