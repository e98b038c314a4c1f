#!/usr/bin/env bash
# verify_layering_faults_are_caught.sh SOURCE_DIR: the layering check fails
# on a copy of the tree with one planted fault, for each kind of fault, and
# passes on the copy as it is.
set -euo pipefail
source_dir=$(cd "${1:?usage: verify_layering_faults_are_caught.sh SOURCE_DIR}" && pwd)
check="$source_dir/tests/layers/verify_core_layering.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

fresh_copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    for folder in base textio model core runtime driver include; do
        cp -r "$source_dir/$folder" "$work/tree/"
    done
}

fresh_copy
if ! "$check" "$work/tree" 2>"$work/err"; then
    echo "the check fails on the tree as it is:" >&2
    cat "$work/err" >&2
    status=1
fi

# file|line planted at its end
faults=(
    'model/evaluate_model.cpp|#include "core/scenario_checks.hpp"'
    'textio/format_fixed.cpp|#include "model/coefficient_table.hpp"'
    'base/fl.hpp|#include "textio/read_result.hpp"'
    'core/record_step.cpp|#include "runtime/channel.hpp"'
    'include/orvika/model.hpp|#include "base/fl.hpp"'
    'core/thread_pool.cpp|static void planted() { sigset_t s; pthread_sigmask(SIG_BLOCK, &s, nullptr); }'
    'core/record_workers.cpp|static void planted() { stack_t s{}; sigaltstack(&s, nullptr); }'
    'model/evaluate_model.cpp|static void planted() { std::fesetround(0); }'
    'textio/format_fixed.cpp|static void planted() { __builtin_trap(); }'
    'core/record_step.cpp|static void planted() { _exit(1); }'
    'core/vector_batch.cpp|static void planted() { struct sigaction a{}; sigaction(SIGINT, &a, nullptr); }'
)
for fault in "${faults[@]}"; do
    fresh_copy
    file=${fault%%|*}
    printf '%s\n' "${fault#*|}" >>"$work/tree/$file"
    if "$check" "$work/tree" 2>/dev/null; then
        echo "not caught: ${fault#*|} in $file" >&2
        status=1
    fi
done
exit $status
