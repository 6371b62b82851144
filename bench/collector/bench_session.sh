# The session of a collector benchmark, sourced by its scripts after they
# set `work` (their working folder): the processes it starts ($pids) are
# ended when it ends, the kernel's delay accounting is put back as it was,
# and the working folder is removed unless KEEP is set.
delayacct=/proc/sys/kernel/task_delayacct
delay_was=$(cat "$delayacct" 2>/dev/null || echo "")
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "$delay_was" ]; then echo "$delay_was" >"$delayacct" 2>/dev/null || true; fi
    if [ -z "${KEEP:-}" ]; then rm -rf "$work"; else echo "kept in $work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Turns the delay accounting on for the session (exact CPU times and the
# waits for the disk in the exit accounts).
delay_accounting_on() {
    if [ -n "$delay_was" ]; then echo 1 >"$delayacct"; fi
}
