#!/bin/sh
# Renders the web app's icons from app/web/icon.svg (Debian: librsvg2-bin). The PNGs are
# committed, so building the app needs no image tools.
set -eu
cd "$(dirname "$0")/../app/web"
mkdir -p icons
for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" icon.svg -o "icons/icon-$size.png"
done
cp icons/icon-512.png icons/maskable-512.png
