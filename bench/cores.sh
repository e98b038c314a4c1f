#!/usr/bin/env bash
# cores.sh N [BUILD_DIR] [CPU_LISTS...]: the real program end to end on N
# generated records, on each set of CPUs (taskset -c; default 0, 0-1, 0-3,
# 0-7 and every CPU the shell may use), with the report on /dev/shm.
#
# For each set: the best and the median of three runs in records per second,
# the speed-up over one CPU against the number of CPUs, the peak resident
# memory (/usr/bin/time -v), and, from perf's task-clock samples of one more
# run, the CPU time of the writing (main) thread per record: the ceiling, as
# no run can go faster than that thread's own work. The reports of every set
# must be the same bytes as the one-CPU report.
set -euo pipefail

N=${1:?usage: cores.sh N [BUILD_DIR] [CPU_LISTS...]}
BUILD=${2:-build-bench}
shift $(( $# >= 2 ? 2 : 1 ))
RUNS=3
ORVIKA=$(realpath "$BUILD/orvika")
for tool in /usr/bin/time taskset python3; do
    command -v "$tool" >/dev/null || { echo "cores.sh: $tool is missing" >&2; exit 2; }
done
all=$(python3 -c 'import os; s = sorted(os.sched_getaffinity(0)); print(f"{s[0]}-{s[-1]}" if s == list(range(s[0], s[-1] + 1)) else ",".join(map(str, s)))')
sets=("$@")
[[ ${#sets[@]} -gt 0 ]] || sets=(0 0-1 0-3 0-7 "$all")

work=$(mktemp -d /dev/shm/cores.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$BUILD/bench/make_scenarios" "$N" > "$work/in"
printf 'in\nout\nq\n' > "$work/dialogue"

count() { python3 -c "import os; print(len(os.sched_getaffinity(0)))"; }
one_rate=""
printf '%-8s %5s %12s %12s %8s %8s %10s %12s\n' cpus n 'best rec/s' 'median' speedup 'x linear' 'peak KiB' 'main ns/rec'
for set in "${sets[@]}"; do
    n=$(taskset -c "$set" python3 -c "import os; print(len(os.sched_getaffinity(0)))")
    rates=()
    for ((run = 0; run < RUNS; ++run)); do
        start=$EPOCHREALTIME
        (cd "$work" && taskset -c "$set" "$ORVIKA" < dialogue > /dev/null)
        stop=$EPOCHREALTIME
        rates+=("$(python3 -c "print(round($N / ($stop - $start)))")")
    done
    if [[ -f "$work/reference" ]]; then
        cmp -s "$work/out" "$work/reference" || { echo "cores.sh: the report on CPUs $set differs" >&2; exit 1; }
    else
        mv "$work/out" "$work/reference"
    fi
    best=$(printf '%s\n' "${rates[@]}" | sort -g | tail -1)
    median=$(printf '%s\n' "${rates[@]}" | sort -g | sed -n 2p)
    (cd "$work" && taskset -c "$set" /usr/bin/time -v "$ORVIKA" < dialogue > /dev/null 2> time.txt)
    peak=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")
    main_ns=-
    if command -v perf >/dev/null; then
        (cd "$work" && taskset -c "$set" perf record -q -e task-clock -o perf.data "$ORVIKA" < dialogue > /dev/null 2>&1)
        # The main thread is the one whose id is the process's.
        main_ns=$(perf report -i "$work/perf.data" -s pid --stdio -g none 2>/dev/null | python3 -c "
import re, sys
rows = [re.match(r'\s*([\d.]+)%\s+(\d+):', l) for l in sys.stdin]
rows = [(float(m.group(1)), int(m.group(2))) for m in rows if m]
total = sum(p for p, _ in rows)
main = min(rows, key=lambda r: r[1])
print(main[0] / total if total else 0)")
        # Task-clock samples are CPU time: the main thread's share of the
        # run's CPU time (user + system from the time -v run).
        cpu=$(sed -n -e 's/^\s*User time (seconds): //p' -e 's/^\s*System time (seconds): //p' "$work/time.txt" | paste -sd+ | bc)
        main_ns=$(python3 -c "print(round($main_ns * $cpu * 1e9 / $N, 1))")
    fi
    [[ -n "$one_rate" ]] || one_rate=$best
    speedup=$(python3 -c "print(round($best / $one_rate, 2))")
    linear=$(python3 -c "print(round($best / $one_rate / $n, 2))")
    printf '%-8s %5s %12s %12s %8s %8s %10s %12s\n' "$set" "$n" "$best" "$median" "$speedup" "$linear" "$peak" "$main_ns"
    rm -f "$work/out" "$work/perf.data"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
