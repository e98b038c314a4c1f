#!/usr/bin/env bash
# verify_front_ends_use_public_headers.sh SOURCE_DIR: the front ends (the
# Python package, the page's C++ and its test programs, the two tools and
# the tools' shared files) include of the library only its public headers,
# <orvika/...>, and otherwise only their own files: a quoted include names a
# front end's folder, and no include, quoted or not, reaches into a layer's
# private folder (base/, textio/, model/, core/, runtime/, driver/).
set -euo pipefail
cd "${1:?usage: verify_front_ends_use_public_headers.sh SOURCE_DIR}"
front_ends='python|sites|report|web|tool_io'
private='base|textio|model|core|runtime|driver'
status=0

sources() {
    local folder
    for folder in python sites report web tool_io; do
        [ -d "$folder" ] && find "$folder" -name node_modules -prune -o -type f \
            \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -print
    done
    return 0
}

# An include line is a fault when it names a private folder (quoted or in
# angle brackets), climbs with "..", or is quoted but names no front end.
is_fault() {
    local line=$1
    [[ $line =~ \#[[:space:]]*include[[:space:]]*[\"\<](\./)*($private)/ ]] && return 0
    [[ $line =~ \#[[:space:]]*include.*\.\./ ]] && return 0
    [[ $line =~ \#[[:space:]]*include[[:space:]]*\" ]] || return 1
    [[ $line =~ \#[[:space:]]*include[[:space:]]*\"($front_ends)/ ]] && return 1
    return 0
}

while IFS= read -r file; do
    while IFS= read -r hit; do
        if is_fault "$hit"; then
            echo "verify_front_ends_use_public_headers: a front end includes past the public headers: $file:$hit" >&2
            status=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(sources)
exit $status
