#!/bin/sh
# Builds the explorer page with Debian's emscripten in a tree of its own:
#   web/build.sh BUILD_TREE PAGE_DIR
# PAGE_DIR then holds index.html, explorer.js, explorer.css and orvika.js.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
emcmake cmake -S "$here" -B "$1" -DCMAKE_BUILD_TYPE=Release -DORVIKA_WEB_OUT="$2" >/dev/null
cmake --build "$1" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
