#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset, clang) and runs every fuzz/*_fuzz.cpp target for
# SECONDS each, on a copy of its seed corpus (fuzz/corpus/NAME, and for the scene loader the bundled
# scene files, for the web's Ogg Vorbis decoder the small bundled clips) under build/fuzz/run/.
# Fails when a target finds a crash, a leak or a sanitizer report; the input that did it is kept in
# build/fuzz/run/NAME/artifacts/.
#
#   fuzz/run.sh 60          JOBS=2 fuzz/run.sh 300
set -euo pipefail

seconds="${1:?usage: fuzz/run.sh SECONDS}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"${JOBS:-4}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/sanitizer/lsan.supp:print_suppressions=0}"

failed=()
for source in fuzz/*_fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    seeds="fuzz/corpus/${name%_fuzz}"
    work="build/fuzz/run/$name"
    rm -rf "$work/artifacts"
    mkdir -p "$work/corpus" "$work/artifacts"
    if [ -d "$seeds" ]; then cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true; fi
    if [ "$name" = scene_loader_fuzz ]; then
        # The bundled scenes too, their sounds and pictures pointed at the fuzzer's own small files.
        for scene in content/scenes/*.json; do
            sed -E 's#"audio/[^"]*"#"audio/a.wav"#g; s#"pictures/[^"]*"#"pictures/p.png"#g' "$scene" \
                >"$work/corpus/bundled-$(basename "$scene")"
        done
    fi
    if [ "$name" = strict_json_fuzz ]; then
        # Every JSON file of the bundled content as it is.
        for file in content/scenes/*.json content/audio/index.json; do
            cp "$file" "$work/corpus/bundled-$(basename "$(dirname "$file")")-$(basename "$file")"
        done
    fi
    if [ "$name" = vorbis_decoder_fuzz ]; then
        # The bundled clips of under 8 KB, whole.
        for clip in content/audio/*/*.ogg; do
            if [ "$(wc -c <"$clip")" -lt 8192 ]; then
                cp "$clip" "$work/corpus/bundled-$(basename "$(dirname "$clip")")-$(basename "$clip")"
            fi
        done
    fi
    options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
             -artifact_prefix="$work/artifacts/")
    if [ -f "fuzz/${name%_fuzz}.dict" ]; then options+=(-dict="fuzz/${name%_fuzz}.dict"); fi
    echo "== $name for $seconds s"
    status=0
    "build/fuzz/$name" "${options[@]}" "$work/corpus" >"$work/log.txt" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
        grep -v '^#[0-9]' "$work/log.txt" | tail -n 80
        failed+=("$name")
    else
        grep -E '^(Done|stat::)' "$work/log.txt" || true
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in build/fuzz/run/*/artifacts/)" >&2
    exit 1
fi
echo "fuzzing found nothing"
