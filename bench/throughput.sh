#!/usr/bin/env bash
# throughput.sh N [BUILD_DIR]: the real program end to end on N generated
# records, against the sum of its three kernels.
#
# Generates N scenario records (make_scenarios), runs BUILD_DIR/orvika on them
# through its console dialogue five times and prints the median records per
# second, the peak resident memory of one run (/usr/bin/time -v), and the
# ratio of the end-to-end time per record to read_free_values + orvika_wex +
# format_fixed (18 fields) per record, each the median of five repetitions of
# its micro-benchmark. Files go to a temporary folder that is removed at exit.
set -euo pipefail

N=${1:?usage: throughput.sh N [BUILD_DIR]}
BUILD=${2:-build-bench}
RUNS=5
ORVIKA="$BUILD/orvika"
for program in "$ORVIKA" "$BUILD/bench/make_scenarios"; do
    [[ -x "$program" ]] || { echo "throughput.sh: $program is missing; run 'make bench' first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "throughput.sh: /usr/bin/time is missing (Debian package 'time')" >&2; exit 2; }

ORVIKA=$(realpath "$ORVIKA")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD/bench/make_scenarios" "$N" > "$work/in"
printf 'in\nout\nq\n' > "$work/dialogue"

seconds=()
for ((run = 0; run < RUNS; ++run)); do
    start=$EPOCHREALTIME
    (cd "$work" && "$ORVIKA" < dialogue > /dev/null)
    stop=$EPOCHREALTIME
    seconds+=("$(python3 -c "print($stop - $start)")")
done
lines=$(wc -l < "$work/out")
if [[ "$lines" -ne $((N + 2)) ]]; then
    echo "throughput.sh: the report has $lines lines, expected $((N + 2))" >&2
    exit 1
fi
median=$(printf '%s\n' "${seconds[@]}" | sort -g | sed -n "$(((RUNS + 1) / 2))p")

(cd "$work" && /usr/bin/time -v "$ORVIKA" < dialogue > /dev/null 2> time.txt)
peak_kib=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")

# Median real time per iteration (ns) of one benchmark: one record, one call
# or one 18-field line per iteration.
kernel_ns() {
    "$BUILD/bench/$1" --benchmark_filter="^$2\$" --benchmark_repetitions=5 \
        --benchmark_format=json 2>/dev/null |
        python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        print(b["real_time"] * scale)
'
}
read_ns=$(kernel_ns bench_read_free_values BM_read_free_values_blanks)
model_ns=$(kernel_ns bench_model BM_orvika_wex_mixed_rows)
format_ns=$(kernel_ns bench_format_fixed BM_format_fixed_result_fields)

python3 - "$N" "$median" "$peak_kib" "$read_ns" "$model_ns" "$format_ns" "${seconds[@]}" <<'PY'
import sys
n, median, peak_kib = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
read_ns, model_ns, format_ns = map(float, sys.argv[4:7])
runs = [float(s) for s in sys.argv[7:]]
per_record = median * 1e9 / n
kernels = read_ns + model_ns + format_ns
print(f"records:               {n}")
print(f"runs (s):              {' '.join(f'{s:.3f}' for s in runs)}")
print(f"records per second:    {n / median:,.0f} (median of {len(runs)})")
print(f"end to end per record: {per_record:.1f} ns")
print(f"peak resident memory:  {peak_kib} KiB ({peak_kib / 1024:.2f} MiB)")
print(f"kernels per record:    read_free_values {read_ns:.1f} + orvika_wex {model_ns:.1f} "
      f"+ format_fixed x18 {format_ns:.1f} = {kernels:.1f} ns")
print(f"ratio end to end / kernels: {per_record / kernels:.3f}")
PY
