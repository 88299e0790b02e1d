#!/bin/sh
# Makes the web app's font: the app's TrueType font cut down to the Latin letters, digits and
# punctuation that the lessons show, as WOFF2 (about a thirtieth of the size). The cut-down font is
# a modified version under the SIL Open Font License, so it carries a name of its own, not the
# original's reserved name. Debian: fonttools python3-brotli. The result is committed; every run
# gives the same bytes.
#   tools/make-web-font.sh [FONT.ttf] [OUT.woff2]
set -eu
cd "$(dirname "$0")/.."
font="${1:-content/fonts/Andika-Bold.ttf}"
out="${2:-content/fonts/web/LittleLessonsSans-Bold.woff2}"
family="Little Lessons Sans"
mkdir -p "$(dirname "$out")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
pyftsubset "$font" --unicodes="U+0020-007E,U+00A0-00FF,U+2018-201F,U+2026" --layout-features='*' \
    --output-file="$tmp/subset.ttf" 2> "$tmp/log" || { cat "$tmp/log" >&2; exit 1; }
/usr/bin/python3 - "$tmp/subset.ttf" "$out" "$family" "$font" <<'PY'
import sys
from fontTools.ttLib import TTFont
src, out, family, original = sys.argv[1:]
font = TTFont(src)
# The cut-down font carries the original's modification date, not the time it was made, so every
# run gives the same bytes.
font.recalcTimestamp = False
font["head"].modified = TTFont(original)["head"].modified
style = font["name"].getDebugName(2) or "Bold"
names = {1: family, 3: f"{family} {style}; web subset", 4: f"{family} {style}",
         6: (family + "-" + style).replace(" ", ""), 16: family, 17: style}
for record in list(font["name"].names):
    if record.nameID in names:
        record.string = names[record.nameID]
    elif record.nameID in (18, 21, 22):
        font["name"].removeNames(nameID=record.nameID)
font.flavor = "woff2"
font.save(out)
PY
echo "wrote $out ($(wc -c < "$out") bytes)"
