#!/usr/bin/env bash
# Installs the Debian packages of every content tool (tools/make-content and what it runs).
# As root it installs the missing ones; otherwise it prints the command to run and fails.
#   tools/install-content-deps.sh          everything: the sounds, pictures, font, icons and checks
#   tools/install-content-deps.sh check    only what tools/check-audio needs (as CI runs it)
set -euo pipefail

check=(
    python3             # every tool runs with Debian's own /usr/bin/python3
    sox                 # decoding, trimming, pitch, tempo, mixing, fades
    ffmpeg              # BS.1770 loudness (ebur128), gain and peak limiting
    pocketsphinx        # the recognizer that checks the words can be understood
    pocketsphinx-en-us  # its US English model and dictionary
    python3-numpy       # the syllables' pitch; check-audio's measure of how the songs are sung
)
make=(
    festival            # speech synthesizer
    festvox-us-slt-hts  # US English female HTS voice (the voice used for all speech)
    fluidsynth          # General MIDI synthesizer
    fluid-soundfont-gm  # Fluid R3 General MIDI sound font
    vorbis-tools        # oggenc
    praat               # singing: pitch and duration tiers, overlap-add resynthesis
    python3-pil         # make-pictures, contact-sheet
    fonttools           # make-pictures (the emoji font's bitmaps), make-web-font.sh
    python3-brotli      # make-web-font.sh (WOFF2)
    fonts-noto-color-emoji  # the example pictures
    fonts-sil-andika    # the app's font
    librsvg2-bin        # make-icons.sh
    cmake ninja-build g++ libsndfile1-dev rapidjson-dev  # audio-index, run by make-audio
)
case "${1:-}" in
    check) packages=("${check[@]}") ;;
    "") packages=("${check[@]}" "${make[@]}") ;;
    *) echo "usage: $0 [check]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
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
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
