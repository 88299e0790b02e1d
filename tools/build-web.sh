#!/bin/sh
# Builds the web app into build/web: the core with emscripten, then the page, the content, the
# icons and the service worker around it. Debian: emscripten node-acorn node-terser (and nodejs).
set -eu
cd "$(dirname "$0")/.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if ! command -v em++ >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
    echo "build-web: needs emscripten, node-acorn, node-terser and nodejs (apt-get install emscripten node-acorn node-terser nodejs)" >&2
    exit 1
fi
cmake --preset web
cmake --build --preset web -j "${JOBS:-4}"
