#!/usr/bin/env bash
# run.sh [BUILD_DIR]: every micro-benchmark program, then the end-to-end
# throughput on 5,000,000 records (THROUGHPUT_N overrides the count), then
# the figures the tests leave to the bench, each checked against its bound:
# how soon the program ends where a stop or a FIFO's end should end it
# (stop_latency.sh), how soon Ctrl-C ends a Python call (python_bounds.py,
# where the build has the Python module) and the page's timings
# (web_page.mjs, where the page is built in BUILD_DIR/web). A bound missed
# fails the run, after every figure is printed.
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

failed=()
echo "== stop latency"
"$here/stop_latency.sh" "$BUILD" || failed+=(stop_latency)
if compgen -G "$BUILD/python/orvika/_orvika*.so" > /dev/null; then
    echo "== Python: Ctrl-C and the GIL"
    PYTHONPATH="$BUILD/python" /usr/bin/python3 "$here/python_bounds.py" || failed+=(python_bounds)
else
    echo "== Python: skipped, no Python module in $BUILD"
fi
if [[ -f "$BUILD/web/index.html" && -f "$here/../web/node_modules/playwright-core/package.json" ]]; then
    echo "== the page"
    node "$here/web_page.mjs" "$BUILD/web" || failed+=(web_page)
else
    echo "== the page: skipped, no page in $BUILD/web (make bench builds it where emscripten, chromium and npm ci are at hand)"
fi
if ((${#failed[@]})); then
    echo "bench/run.sh: bounds missed in ${failed[*]}"
    exit 1
fi
