#!/usr/bin/env bash
# stop_latency.sh [BUILD_DIR]: how soon the real program ends where the
# tests only check that it ends, each against its bound (exit 1 where one is
# missed, after printing them all):
#   a stop (SIGTERM) while the report's write waits on a FIFO whose reader
#   reads nothing: ended by the signal within 1 s;
#   a stop (SIGTERM) while the open of a scenario FIFO waits for a writer:
#   within 1 s;
#   a scenario FIFO whose writer holds it open after the records: the run
#   over within 3 s of its start, not when the writer lets go.
# A busy machine only adds time: a bound missed is measured again, up to
# five times.
set -euo pipefail
BUILD=${1:-build-bench}
ORVIKA=$(realpath "$BUILD/orvika")
[[ -x "$ORVIKA" ]] || { echo "stop_latency.sh: $ORVIKA is missing" >&2; exit 2; }
work=$(mktemp -d)
holders=()
cleanup() {
    local pid
    for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
missed=()

# Waits until process $1 sleeps in a kernel function named like $2.
sleeps_in() {
    local tries
    for ((tries = 0; tries < 6000; ++tries)); do
        grep -Eq "$2" "/proc/$1/wchan" 2>/dev/null && return 0
        sleep 0.01
    done
    return 1
}

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# One measurement of each; seconds on standard output.
stop_in_write() {
    rm -f r.fifo && mkfifo r.fifo
    awk 'BEGIN { print "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x"; for (i = 0; i < 200000; ++i) print "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5" }' > in.txt
    sleep infinity < r.fifo &  # opens the FIFO and never reads it
    local reader=$!
    holders+=("$reader")
    printf 'in.txt\nr.fifo\nq\n' | "$ORVIKA" > /dev/null 2>&1 &
    local run=$!
    sleeps_in "$run" 'pipe_write|futex' || true
    local sent; sent=$(now)
    kill -TERM "$run"
    wait "$run" || true
    elapsed "$sent" "$(now)"
    kill "$reader" 2>/dev/null || true
    wait "$reader" 2>/dev/null || true
}

stop_in_open() {
    rm -f s.fifo && mkfifo s.fifo
    printf 's.fifo\nout.txt\nq\n' | "$ORVIKA" > /dev/null 2>&1 &
    local run=$!
    sleeps_in "$run" 'wait_for_partner|fifo_open' || true
    local sent; sent=$(now)
    kill -TERM "$run"
    wait "$run" || true
    elapsed "$sent" "$(now)"
}

fifo_held_open() {
    rm -f h.fifo && mkfifo h.fifo
    local started; started=$(now)
    printf 'h.fifo\nout.txt\nq\n' | "$ORVIKA" > /dev/null 2>&1 &
    local run=$!
    # The records, the last one's period ending them, then the FIFO held.
    { printf 'PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n12 7 0 0 2 90 760 0 40 10 8 5\n'; exec sleep 30; } > h.fifo &
    local writer=$!
    holders+=("$writer")
    wait "$run" || true
    elapsed "$started" "$(now)"
    kill "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
}

bounded() {  # name bound function
    local seconds tries=0
    while ((tries < 5)); do
        seconds=$("$3")
        tries=$((tries + 1))
        awk -v s="$seconds" -v b="$2" 'BEGIN { exit !(s < b) }' && break
    done
    if awk -v s="$seconds" -v b="$2" 'BEGIN { exit !(s < b) }'; then
        echo "$1: $seconds s (bound $2 s) ok"
    else
        echo "$1: $seconds s (bound $2 s, after $tries tries) MISSED"
        missed+=("$1")
    fi
}

bounded "a stop while the report's write waits" 1 stop_in_write
bounded "a stop while a FIFO's open waits" 1 stop_in_open
bounded "a scenario FIFO held open after its records" 3 fifo_held_open
if ((${#missed[@]})); then
    echo "stop_latency.sh: missed: ${missed[*]}"
    exit 1
fi
