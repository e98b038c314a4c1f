#!/usr/bin/env bash
# verify_core_layering.sh SOURCE_DIR: each layer includes only itself and the
# layers below it, and nothing below the program's layer holds process state.
#
#   base/                     nothing of the tree
#   textio/, model/           base/
#   core/                     base/, textio/, model/
#   runtime/, driver/         the layers above, and each other (the program)
#
# Every layer may include the public headers <orvika/...>, which include
# only each other and the standard library. Below the program (base/,
# textio/, model/, core/, include/orvika/) nothing ends the process, installs
# a handler, touches a signal mask or an alternate stack, or sets the
# rounding mode.
set -euo pipefail
cd "${1:?usage: verify_core_layering.sh SOURCE_DIR}"
status=0
complain() { echo "verify_core_layering: $*" >&2; status=1; }

sources_of() {
    local folder
    for folder in "$@"; do
        [ -d "$folder" ] && find "$folder" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \)
    done
    return 0
}

# layer: the folders it may include from, itself among them.
check_includes() {
    local layer=$1 allowed=$2 file hit
    while IFS= read -r file; do
        while IFS= read -r hit; do
            complain "$layer includes upward or sideways: $file:$hit"
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
                 grep -vE "#[[:space:]]*include[[:space:]]+\"($allowed)/" || true)
    done < <(sources_of "$layer")
}

check_includes base 'base'
check_includes textio 'base|textio'
check_includes model 'base|model'
check_includes core 'base|textio|model|core'
check_includes runtime 'base|textio|model|core|runtime|driver'
check_includes driver 'base|textio|model|core|runtime|driver'

while IFS= read -r hit; do
    complain "a public header includes a private one: $hit"
done < <(grep -nE '#[[:space:]]*include[[:space:]]+"' $(sources_of include/orvika) /dev/null || true)

# Calls only: a comment that names one is not a call.
process_state='(^|[^A-Za-z_])(_exit|_Exit|exit|abort|quick_exit|sigaction|signal|sigprocmask|pthread_sigmask|sigaltstack|fesetround|fesetenv|__builtin_trap|report_error|end_run)[[:space:]]*\('
while IFS= read -r hit; do
    complain "below the program's layer, process state: $hit"
done < <(grep -nE "$process_state" $(sources_of base textio model core include/orvika) /dev/null |
         grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)

exit $status
