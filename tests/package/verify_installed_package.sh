#!/usr/bin/env bash
# verify_installed_package.sh [BUILD_DIR]: installs orvika into a temporary
# prefix, builds examples/cpp-consumer against it with find_package(orvika),
# runs it and checks what it prints: the six results to the last bit, and their
# report fields against the installed program's report of the same scenario.
# Then holds the installed interface to its list: exactly the public headers
# are installed, each compiles on its own through orvika::model (the other
# name of orvika::core), and a private header of the tree cannot be included.
# With BUILD_DIR, installs from that (already configured) build tree; without,
# configures and builds a tree of its own first. Then all of it again for the
# shared libraries, from a tree of its own built with BUILD_SHARED_LIBS=ON.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "verify_installed_package: $*" >&2; exit 1; }

# verify FORM BUILD: the package installed from BUILD, FORM static or shared.
verify() {
local form=$1 build=$2 suffix=a
[[ $form == shared ]] && suffix=so
rm -rf "$work/prefix" "$work/consumer" "$work/run" "$work"/public-* "$work"/private-*
cmake --build "$build" -j "$jobs" >/dev/null
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/orvika bin/orvika-report bin/orvika-sites lib/liborvika_core.$suffix lib/liborvika_model.$suffix \
            lib/liborvika_textio.$suffix; do
    [[ -e "$prefix/$file" ]] || fail "$file was not installed"
done
public=(coefficient_table.hpp column_batch.hpp decimal_number.hpp descriptor_port.hpp fields.hpp file_pair.hpp
        hazard.hpp line_port.hpp memory_port.hpp model.hpp motion_map.hpp motion_stats.hpp number_text.hpp period.hpp
        place.hpp record.hpp report_format.hpp rupture.hpp scenario.hpp scenario_file.hpp sites.hpp thread_pool.hpp
        unit.hpp version.hpp)
installed=$(cd "$prefix/include" && find . -type f | sed 's#^\./##' | sort | tr '\n' ' ')
wanted=$(printf 'orvika/%s\n' "${public[@]}" | sort | tr '\n' ' ')
[[ "$installed" == "$wanted" ]] || fail "installed headers: $installed; the public ones: $wanted"
config=$(find "$prefix" -name orvikaConfig.cmake)
[[ -n "$config" ]] || fail "no orvikaConfig.cmake under the prefix"
[[ -e "$(dirname "$config")/orvikaConfigVersion.cmake" ]] || fail "no orvikaConfigVersion.cmake"

# The consumer sees the package only through the prefix.
cmake -S examples/cpp-consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" -j "$jobs" >/dev/null
"$work/consumer/orvika_consumer" > "$work/consumer.txt" || fail "the consumer failed"
cat "$work/consumer.txt"

# The installed program on the consumer's scenario: the last six fields of its
# result line must be the consumer's report fields, byte for byte.
mkdir "$work/run"
printf 'PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n' > "$work/run/in.txt"
printf '0.2 6.5 1 0 3 45 760 0 40.5 20 18.5 18.5\n' >> "$work/run/in.txt"
(cd "$work/run" && printf 'in.txt\nout.txt\nq\n' | "$prefix/bin/orvika" > /dev/null) \
    || fail "the installed orvika failed"
# Every way the consumer evaluates the scenario must give the same fields.
expected=$(sed -n '3p' "$work/run/out.txt" | tr -d '\r' | cut -c78-125)
[[ -n "$expected" ]] || fail "the installed orvika wrote no result line"
ways=0
while IFS= read -r got; do
    [[ "$got" == "$expected" ]] \
        || fail "the consumer's fields '$got' differ from the report's '$expected'"
    ways=$((ways + 1))
done < <(sed -n 's/^  report fields: //p' "$work/consumer.txt")
[[ $ways -ge 1 ]] || fail "the consumer printed no report fields"
# To the last bit (nine significant digits), as this tree's model gives them
# with glibc's maths functions; the report's four decimals alone would let a
# change of the last few bits through.
declare -A bits=([PSA_Ref]=0.265516192 [PSA]=0.327509254 [NL0]=-0.0114767039
                 [Tau]=0.320724994 [Sigma_N0]=0.534924209 [Total_Sigma]=0.621820629)
results=0
while read -r name value; do
    [[ "$value" == "${bits[$name]:-}" ]] \
        || fail "the consumer's $name is $value, expected ${bits[$name]:-no such result}"
    results=$((results + 1))
done < <(grep -E '^  [A-Za-z_0-9]+ +[-+0-9.e]+$' "$work/consumer.txt")
[[ $ways -eq 3 && $results -eq 12 ]] || fail "the consumer did not print its three evaluations"

# Each public header on its own, through orvika::model; then a private one.
header_project() {  # header_project DIR INCLUDE
    mkdir -p "$1"
    printf '#include <%s>\nint main() { return 0; }\n' "$2" > "$1/main.cpp"
    printf '%s\n' 'cmake_minimum_required(VERSION 3.20)' 'project(header_check LANGUAGES CXX)' \
        'find_package(orvika REQUIRED)' 'add_executable(header_check main.cpp)' \
        'target_link_libraries(header_check PRIVATE orvika::model)' > "$1/CMakeLists.txt"
    cmake -S "$1" -B "$1/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null &&
        cmake --build "$1/build" >/dev/null 2>&1
}
for header in "${public[@]}"; do
    header_project "$work/public-$header" "orvika/$header" || fail "<orvika/$header> does not build on its own"
done
for private in orvika/core/record_workers.hpp orvika/model/coefficient_table.hpp core/record_workers.hpp; do
    ! header_project "$work/private-${private//\//-}" "$private" || fail "a consumer could include <$private>"
done
echo "installed package ($form): orvika::core builds, agrees with the installed orvika, and shows only its public headers"
# The version header says the project's version.
header_project "$work/version" orvika/version.hpp || fail "<orvika/version.hpp> does not build"
version=$(sed -n 's/^project(orvika VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
grep -q "#define ORVIKA_VERSION \"$version\"" "$prefix/include/orvika/version.hpp" \
    || fail "ORVIKA_VERSION is not the project's version $version"
}

build=${1:-}
if [[ -z "$build" ]]; then
    build=$work/build
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
verify static "$build"
cmake -S . -B "$work/build-shared" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=ON \
    -DORVIKA_PYTHON_PACKAGE=OFF >/dev/null
verify shared "$work/build-shared"
