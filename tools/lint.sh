#!/usr/bin/env bash
# The C and C++ sources' formatting (.clang-format) and static checks (.clang-tidy), Debian's
# clang-format-14 and clang-tidy-14.
#   tools/lint.sh format          formats every C and C++ source in place
#   tools/lint.sh format-check    fails, naming each place, when a source is not formatted
#   tools/lint.sh tidy [BUILD]    clang-tidy over the sources of src/ and app/ (and the headers they
#                                 include) that BUILD/compile_commands.json compiles (default
#                                 build/release); any finding fails. LINT_JOBS=N runs N at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every C and C++ source of the project: the vendored and generated ones live elsewhere (the
# packages' headers, build/, node_modules/).
sources() {
    find src app tests bench fuzz tools -name node_modules -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | LC_ALL=C sort
}

case "${1:-}" in
    format)
        sources | xargs clang-format-14 -i
        ;;
    format-check)
        # --dry-run prints every change it would make as a warning, with its file and line.
        if ! sources | xargs clang-format-14 --dry-run --Werror; then
            echo "lint: the sources above are not formatted; 'make format' formats them" >&2
            exit 1
        fi
        ;;
    tidy)
        build="${2:-build/release}"
        [ -f "$build/compile_commands.json" ] || {
            echo "lint: $build/compile_commands.json is missing (make build writes it)" >&2
            exit 1
        }
        # The GCC build's own warning flags (-Wno-restrict) are unknown to clang: they are not
        # findings. The positional pattern keeps the run to the product's translation units. Only
        # the findings are shown, without colours, not each command or the count of warnings left
        # out of system headers.
        if ! run-clang-tidy-14 -quiet -j "${LINT_JOBS:-2}" -p "$build" \
            -extra-arg=-Wno-unknown-warning-option "$PWD/(src|app)/" 2>&1 |
            sed 's/\x1b\[[0-9;]*m//g' | { grep -vE '^(clang-tidy-14 .*|[0-9]+ warnings? generated\.)$' || true; }; then
            echo "lint: clang-tidy's findings are above (.clang-tidy lists its checks)" >&2
            exit 1
        fi
        echo "lint: clang-tidy found nothing in src/ and app/"
        ;;
    *)
        echo "usage: tools/lint.sh format | format-check | tidy [BUILD]" >&2
        exit 2
        ;;
esac
