#!/usr/bin/env bash
# verify_front_end_faults_are_caught.sh SOURCE_DIR: the front ends' include
# check fails on a copy of their sources with one planted include past the
# public headers, for each front end and each way of reaching past them, and
# passes on the copy as it is.
set -euo pipefail
source_dir=$(cd "${1:?usage: verify_front_end_faults_are_caught.sh SOURCE_DIR}" && pwd)
check="$source_dir/tests/layers/verify_front_ends_use_public_headers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/layers/planted_faults.sh"

# The front ends' C++ sources only (not the page's node_modules).
fresh_copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    local folder
    (cd "$source_dir" &&
     for folder in python sites report web tool_io; do
         if [ -d "$folder" ]; then
             find "$folder" -name node_modules -prune -o -type f \
                 \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print
         fi
     done |
     while IFS= read -r file; do
         mkdir -p "$work/tree/$(dirname "$file")"
         cp "$file" "$work/tree/$file"
     done)
}

# file|line planted at its end
faults=(
    'python/src/evaluate_columns.cpp|#include "core/vector_batch.hpp"'
    'python/src/module.cpp|#include "model/coefficient_table.hpp"'
    'sites/command_line.cpp|#include "textio/number_conversion.hpp"'
    'report/log_axis.cpp|#include "textio/powers_of_ten.hpp"'
    'web/orvika_web.cpp|#include "base/fl.hpp"'
    'web/map_glue.cpp|#include <core/line_reader.hpp>'
    'web/agreement/maths_agreement.cpp|#include "core/report_lines.hpp"'
    'web/tests/print_map.cpp|#include "../../runtime/channel.hpp"'
    'python/tests/batch_reference.cpp|#include "driver/dialogue.hpp"'
    'sites/scenario_text.cpp|#include "vector_batch.hpp"'
    'sites/run_sites.cpp|#include "sites/../core/record_step.hpp"'
)
run_planted_faults "the front ends as they are" "${faults[@]}"
