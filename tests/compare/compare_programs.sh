#!/usr/bin/env bash
# Runs two builds of orvika on the same cases and compares what they leave,
# byte for byte: standard output, standard error, the exit status, and every
# file left in the run's directory (names, types, permission bits, bytes).
#
#   tests/compare/compare_programs.sh OLD_BIN NEW_BIN
#   e.g. tests/compare/compare_programs.sh /work/ref/build/orvika build/orvika
#
# make_cases.py (beside this script) writes the cases into a temporary
# directory: every run-time error and check message, the free-form spellings
# of scenario records, console dialogues, the fuzz corpus of the record loop,
# the example scenarios, and files of 20,000 to 100,000 records with one line
# of another kind put in at a chunk edge of the read-ahead or elsewhere.
#
# Each case runs under each of its CPU settings: "all" (every CPU the script
# may use: the record workers), "one" (taskset -c 0: the sequential path)
# and, for the large files, "two" (taskset -c 0,1). For each setting the old
# and then the new program run, one after the other, in the same freshly laid
# scratch directory (so even an absolute path in a message would match), with
# the case's dialogue on standard input.
#
# Prints one line per differing run (case, CPU setting, what differs) and
# "N runs, M differ", where a run is one case under one CPU setting, both
# programs. Exits 1 when any differ, 2 on bad usage.
set -u

if [[ $# -ne 2 ]]; then
    echo "usage: $0 OLD_BIN NEW_BIN" >&2
    exit 2
fi
old_bin=$(realpath -e "$1") || exit 2
new_bin=$(realpath -e "$2") || exit 2
for bin in "$old_bin" "$new_bin"; do
    [[ -x $bin ]] || { echo "$0: $bin is not executable" >&2; exit 2; }
done
here=$(dirname "$(realpath "$0")")
repo=$(realpath "$here/../..")

work=$(mktemp -d "${TMPDIR:-/tmp}/orvika-compare.XXXXXX")
# Permission cases leave unreadable files and folders behind.
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

/usr/bin/python3 "$here/make_cases.py" "$repo" "$work/cases" || { echo "$0: making the cases failed" >&2; exit 2; }

# The CPU settings this machine allows ("two" needs CPUs 0 and 1).
settings=(all)
taskset -c 0 true 2>/dev/null && settings+=(one) || echo "$0: cannot pin to CPU 0; runs on one CPU skipped" >&2
taskset -c 0,1 true 2>/dev/null && [[ $(taskset -c 0,1 nproc) -eq 2 ]] && settings+=(two) ||
    echo "$0: cannot pin to CPUs 0 and 1; runs on two CPUs skipped" >&2
scratch="$work/scratch"

# What a run left in the scratch directory, one line per entry: the path
# (quoted as the shell would, since names may hold blanks and tabs), then
# type, permission bits, size and, for a file, its bytes' SHA-256.
list_files() {
    (cd "$scratch" && find . -mindepth 1 -print0 | LC_ALL=C sort -z |
        while IFS= read -r -d '' path; do
            local about sum=
            about=$(stat -c '%F %a %s' -- "$path")
            if [[ -f $path && ! -L $path ]]; then
                sum=$(sha256sum < "$path" 2>/dev/null | cut -d' ' -f1)
                sum=" ${sum:-unreadable}"
            fi
            printf '%q\t%s%s\n' "${path#./}" "$about" "$sum"
        done)
}

# run_program BIN CASE_DIR CPU_SETTING RESULT_DIR
run_program() {
    local bin=$1 case_dir=$2 cpu=$3 result=$4
    local -a pin=()
    case $cpu in
        one) pin=(taskset -c 0) ;;
        two) pin=(taskset -c 0,1) ;;
    esac
    chmod -R u+rwx "$scratch" 2>/dev/null
    rm -rf "$scratch"
    cp -a "$case_dir/files" "$scratch"
    if [[ -f $case_dir/modes ]]; then
        while read -r mode path; do chmod "$mode" "$scratch/$path"; done < "$case_dir/modes"
    fi
    mkdir -p "$result"
    (cd "$scratch" && exec "${pin[@]}" timeout 120 "$bin" < "$case_dir/stdin" > "$result/stdout" 2> "$result/stderr")
    echo $? > "$result/status"
    list_files > "$result/files"
}

runs=0
differ=0
started=$SECONDS
for case_dir in "$work"/cases/*/; do
    case_dir=${case_dir%/}
    name=$(basename "$case_dir")
    for cpu in $(cat "$case_dir/cpus"); do
        [[ " ${settings[*]} " == *" $cpu "* ]] || continue
        runs=$((runs + 1))
        run_program "$old_bin" "$case_dir" "$cpu" "$work/old"
        run_program "$new_bin" "$case_dir" "$cpu" "$work/new"
        what=()
        cmp -s "$work/old/stdout" "$work/new/stdout" || what+=("stdout")
        cmp -s "$work/old/stderr" "$work/new/stderr" || what+=("stderr")
        old_status=$(cat "$work/old/status") new_status=$(cat "$work/new/status")
        [[ $old_status == "$new_status" ]] || what+=("exit status $old_status vs $new_status")
        if ! cmp -s "$work/old/files" "$work/new/files"; then
            while IFS= read -r path; do
                what+=("file $path")
            done < <(diff "$work/old/files" "$work/new/files" | sed -n 's/^[<>] //p' | cut -f1 | LC_ALL=C sort -u)
        fi
        if [[ ${#what[@]} -gt 0 ]]; then
            differ=$((differ + 1))
            line="$name [$cpu]:" sep=" "
            for w in "${what[@]}"; do line+="$sep$w" sep=", "; done
            echo "$line"
        fi
        rm -rf "$work/old" "$work/new"
    done
done

echo "$runs runs, $differ differ ($((SECONDS - started)) s)"
[[ $differ -eq 0 ]]
