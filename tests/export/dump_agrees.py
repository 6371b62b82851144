# Usage: dump_agrees.py <export csv> <tezo_rivovav -dump csv>
import csv, sys
# Every CPU, disk and process figure of the analyzer's dump is one the export
# holds (the dump labels its intervals by its own rule, so figures are matched
# by processor, disk and process, not by time).
rows = list(csv.reader(open(sys.argv[1], newline=''), skipinitialspace=True))[3:]
dt = next(int(r[-1]) for r in rows if r[0].strip() == 'ZKD_CONFIG')
cpu, disk, pids = {}, {}, set()
for r in rows:
    tag = r[0].strip()
    if tag.startswith('ZKD_PROCESSOR_AVE_'):
        cpu.setdefault(int(r[3]), []).append(tuple(map(int, r[4:8])))
    elif tag == 'ZKD_DISK':
        disk.setdefault(r[3], []).append((int(r[6]), int(r[7])))
    elif tag == 'ZKD_PROCESS':
        pids.add(int(r[3]))
n = [0, 0, 0]
for r in csv.reader(open(sys.argv[2], newline='')):
    if r[1].lower() == 'time stamp': continue
    if r[0] == 'ZKDSOLCPU':
        want = [float(r[i]) for i in (3, 5, 6, 7)]
        assert any(all(abs(w - 100.0 * v / sum(c)) < 1e-3 for w, v in zip(want, c)) for c in cpu[int(r[2])]), r
        n[0] += 1
    elif r[0] == 'ZKDSOLDSK':
        assert any(abs(float(r[4]) * dt - a) < 0.01 and abs(float(r[5]) * dt - b) < 0.01 for a, b in disk[r[2]]), r
        n[1] += 1
    elif r[0] == 'ZKDSOLPRC':
        assert int(r[2]) in pids, r
        n[2] += 1
assert min(n) > 0, n
print('agree')
