#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, side by side,
# starting from the seed corpus in fuzz/corpus/<target>/ (new finds go to a
# scratch copy, so the repository's corpus stays small). Fails on the first crash, leak, sanitizer
# report or time-out; the input that shows it is kept in BUILD/fuzz-artifacts/.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

targets=(fuzz_read_free_values fuzz_format_fixed fuzz_record_loop fuzz_rupture_distances
         fuzz_report_reader fuzz_sites_file)
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "fuzz/run.sh: $build/fuzz/$target is not built" >&2; exit 2; }
done

# One target's run; its log in $artifacts/<target>.log.
fuzz_one() {
  local target=$1
  local work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  # Standard output and error of the code under test go nowhere; libFuzzer
  # and the sanitizers keep their own copy of standard error for reports.
  "$build/fuzz/$target" "$work" "$here/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" >"$artifacts/$target.log" 2>&1
}

# The targets side by side, one process each, so the stage takes SECONDS and
# not SECONDS for every target; their accounts follow in order.
pids=()
for target in "${targets[@]}"; do
  echo "== $target: ${seconds}s"
  fuzz_one "$target" &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  binary="$build/fuzz/$target"
  log="$artifacts/$target.log"
  if ! wait "${pids[$i]}"; then
    status=1
    echo "fuzz/run.sh: $target failed; see $log" >&2
    tail -n 60 "$log" >&2
    # Once more on the kept input with standard error open, for the target's
    # own account of what it found.
    for found in "$artifacts/$target-"*; do
      [ -f "$found" ] || continue
      echo "== $target on $found" >&2
      "$binary" "$found" 2>&1 | grep -v '^INFO:' | head -n 40 >&2 || true
    done
  fi
  echo "== $target:"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$log" || true
done
exit $status
