#!/usr/bin/env bash
# verify_core_layering.sh SOURCE_DIR: the core (core/, model/, textio/ and the
# public headers) includes nothing of the program's layer (runtime/, driver/)
# and calls nothing that ends the process or installs a handler; a public
# header includes only other public headers and the standard library.
set -euo pipefail
cd "${1:?usage: verify_core_layering.sh SOURCE_DIR}"
status=0
complain() { echo "verify_core_layering: $*" >&2; status=1; }

while IFS= read -r hit; do
    complain "the core includes the program's layer: $hit"
done < <(grep -nE '#include +"(runtime|driver)/' core/* model/* textio/* include/orvika/* || true)

while IFS= read -r hit; do
    complain "the core ends the process or handles signals: $hit"
done < <(grep -nE '(^|[^A-Za-z_])(_exit|exit|abort|quick_exit|sigaction|signal|report_error|end_run)\(' \
             core/* model/* textio/* include/orvika/* | grep -vE '^[^:]+:[0-9]+: *//' || true)

while IFS= read -r hit; do
    complain "a public header includes a private one: $hit"
done < <(grep -nE '#include +"' include/orvika/* || true)

exit $status
