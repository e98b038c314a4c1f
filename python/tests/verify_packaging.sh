#!/usr/bin/env bash
# The package as users install it, offline: pip install . in a venv that sees
# Debian's numpy and pandas, and a wheel from python3 -m build installed in a
# fresh venv; each imports and evaluates. Then mypy on the package, its
# examples and its tests.
#
#   python/tests/verify_packaging.sh [PYTHON]     (default /usr/bin/python3)
set -euo pipefail
cd "$(dirname "$0")/../.."
python=${1:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
  (cd "$work" && "$1" -c '
import orvika
r = orvika.evaluate(PERIOD=0.2, M=6.5, F_RV=1, F_NM=0, Z_TOR=3, DIP=45, V_S30=760, F_VS=0,
                    R_Rup=20, R_JB=18.5, R_x=18.5)
assert str(r.PSA) == "0.32721582", r.PSA
assert orvika.__file__.startswith("'"$2"'"), orvika.__file__
print("orvika", orvika.__version__, "from", orvika.__file__)
')
  # The console scripts are the project's programs.
  local bin
  bin=$(dirname "$1")
  "$bin/orvika-sites" --help | grep -q '^usage: orvika-sites'
  "$bin/orvika-report" --help >/dev/null
  printf 'q\n' | "$bin/orvika" | grep -q 'Give Input File Name'
}

"$python" -m venv --system-site-packages "$work/pip"
"$work/pip/bin/pip" install --quiet --no-index --no-build-isolation .
check "$work/pip/bin/python" "$work/pip/"

"$python" -m build --wheel --no-isolation --outdir "$work/dist" . >"$work/build.log" \
  || { cat "$work/build.log"; exit 1; }
"$python" -m venv --system-site-packages "$work/wheel"
"$work/wheel/bin/pip" install --quiet --no-index "$work"/dist/orvika-*.whl
check "$work/wheel/bin/python" "$work/wheel/"

"$python" -m mypy python/orvika examples
"$python" -m mypy --disable-error-code arg-type --disable-error-code call-overload python/tests
