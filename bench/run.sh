#!/usr/bin/env bash
# run.sh [BUILD_DIR]: every micro-benchmark program, then the end-to-end
# throughput on 5,000,000 records (THROUGHPUT_N overrides the count).
set -euo pipefail
BUILD=${1:-build-bench}
here=$(dirname "$0")
for program in "$BUILD"/bench/bench_*; do
    [[ -x "$program" ]] || continue
    echo "== $(basename "$program")"
    "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
echo "== fields (bench/FIELDS.md)"
"$BUILD"/bench/time_fields 10000 1000 1000 100 5
echo "== throughput"
"$here/throughput.sh" "${THROUGHPUT_N:-5000000}" "$BUILD"
