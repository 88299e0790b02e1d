#!/usr/bin/env bash
# Checks that the Debian packages needed to build and test Little Lessons are installed. As root it
# installs the missing ones; otherwise it prints the command to run and fails.
#   tools/install-deps.sh            the native build, its tests and lint (clang-format, clang-tidy)
#   tools/install-deps.sh web        also the web app's build (emscripten, node)
#   tools/install-deps.sh web-test   also its end-to-end tests (Chromium, Firefox ESR, WebKit, npm)
set -euo pipefail

packages=(
    make cmake ninja-build g++ clang libclang-rt-14-dev pkg-config clang-format clang-tidy
    libgtest-dev libgmock-dev libbenchmark-dev
    rapidjson-dev libsndfile1-dev libcairo2-dev libfreetype-dev libstb-dev
    python3 python3-pil
)
case "${1:-}" in
    web) packages+=(emscripten node-acorn node-terser nodejs) ;;
    web-test) packages+=(emscripten node-acorn node-terser nodejs npm chromium firefox-esr webkit2gtk-driver xvfb xauth) ;;
esac

missing=()
for p in "${packages[@]}"; do
    # Node.js and npm may come from another build of Node.js (one that bundles npm and conflicts
    # with Debian's npm package): a working command is enough for them.
    case "$p" in
        nodejs) command -v node >/dev/null 2>&1 && continue ;;
        npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
