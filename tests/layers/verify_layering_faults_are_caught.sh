#!/usr/bin/env bash
# verify_layering_faults_are_caught.sh SOURCE_DIR: the layering check fails
# on a copy of the tree with one planted fault, for each kind of fault, and
# passes on the copy as it is.
set -euo pipefail
source_dir=$(cd "${1:?usage: verify_layering_faults_are_caught.sh SOURCE_DIR}" && pwd)
check="$source_dir/tests/layers/verify_core_layering.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/layers/planted_faults.sh"

fresh_copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    for folder in base textio model core runtime driver include; do
        cp -r "$source_dir/$folder" "$work/tree/"
    done
}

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
run_planted_faults "the tree as it is" "${faults[@]}"
