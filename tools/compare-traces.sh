#!/usr/bin/env bash
# Runs the simulator natively and compiled to WebAssembly (under node) on the bundled content and
# compares their traces byte for byte: the same script must give the same trace everywhere.
# Needs build/release (native) and build/web-build (tools/build-web.sh).
#   tools/compare-traces.sh [NATIVE_BINARY] [WASM_JS]
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build/release/littlelessons}"
wasm="${2:-build/web-build/littlelessons.js}"
for f in "$native" "$wasm"; do
    [ -e "$f" ] || { echo "compare-traces: $f is missing (build it first)" >&2; exit 1; }
done
out=build/trace-compare
rm -rf "$out"
mkdir -p "$out"

# The runs: every scene idling for a while, and every bundled script. A script names its start
# scene in a comment, as "# start: NAME" or in the command that plays it ("--start NAME" or
# --start "NAME"); the default is the menu.
runs=()
while IFS= read -r scene; do
    runs+=("--start|$scene|--until|45")
done < <(node -e '
  const fs = require("fs"), dir = "content/scenes";
  for (const f of fs.readdirSync(dir).filter((f) => f.endsWith(".json")).sort())
    console.log(JSON.parse(fs.readFileSync(`${dir}/${f}`, "utf8")).scene);')
for script in content/scripts/*.txt tests/scripts/*.txt; do
    [ -e "$script" ] || continue
    start=$(sed -n -e 's/^# start: *//p' -e 's/^#.*--start "\([^"]*\)".*/\1/p' \
                -e 's/^#.*--start \([^" ][^ ]*\).*/\1/p' "$script" | head -n 1)
    runs+=("--start|${start:-Main Menu}|--script|$script|--until|600")
    # Again with background loads that take longer than the loading overlay shows: the parity
    # scripts are timed for that; the bundled tour expects lessons to arrive at once.
    case "$script" in
        tests/scripts/*) runs+=("--start|${start:-Main Menu}|--script|$script|--until|600|--load-delay|3.5") ;;
    esac
done

passed=0
failed=0
for i in "${!runs[@]}"; do
    IFS='|' read -r -a args <<< "${runs[$i]}"
    a="$out/$i.native.jsonl"
    b="$out/$i.wasm.jsonl"
    set +e
    "$native" simulate "${args[@]}" --trace "$a" 2> "$out/$i.native.err"
    rn=$?
    node "$wasm" simulate "${args[@]}" --trace "$b" 2> "$out/$i.wasm.err"
    rw=$?
    set -e
    if [ "$rn" -eq 0 ] && [ "$rw" -eq 0 ] && cmp -s "$a" "$b" && cmp -s "$out/$i.native.err" "$out/$i.wasm.err" && [ -s "$a" ]; then
        passed=$((passed + 1))
        echo "same: simulate ${args[*]} ($(wc -l < "$a") lines, exit $rn)"
    else
        failed=$((failed + 1))
        echo "DIFFERENT: simulate ${args[*]} (exit $rn native, $rw wasm)"
        diff <(cat "$a" "$out/$i.native.err") <(cat "$b" "$out/$i.wasm.err") | head -n 10 || true
    fi
done
echo "traces: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
