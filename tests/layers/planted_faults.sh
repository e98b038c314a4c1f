# Sourced by the fault scripts, which set $check (the check to try), $work (a
# scratch folder) and fresh_copy (copies the sources into $work/tree).
#   run_planted_faults WHAT FAULT...: the check passes on a fresh copy (WHAT
#   names the copy in the message) and fails on the copy with each fault,
#   FILE|LINE, LINE planted at FILE's end; exits 1 where either does not hold.
run_planted_faults() {
    local what=$1 status=0 fault file
    shift
    fresh_copy
    if ! "$check" "$work/tree" 2>"$work/err"; then
        echo "the check fails on $what:" >&2
        cat "$work/err" >&2
        status=1
    fi
    for fault in "$@"; do
        fresh_copy
        file=${fault%%|*}
        printf '%s\n' "${fault#*|}" >>"$work/tree/$file"
        if "$check" "$work/tree" 2>/dev/null; then
            echo "not caught: ${fault#*|} in $file" >&2
            status=1
        fi
    done
    exit $status
}
