#!/usr/bin/env bash
# Installs the Debian packages that tools/make-audio needs.
# Run as root; otherwise prints the command to run.
set -euo pipefail

PACKAGES=(
    festival            # speech synthesizer
    festvox-us-slt-hts  # US English female HTS voice (the voice used for all speech)
    fluidsynth          # General MIDI synthesizer
    fluid-soundfont-gm  # Fluid R3 General MIDI sound font
    sox                 # mixing, pitch, fades, measuring
    ffmpeg              # EBU R128 loudness normalization (loudnorm)
    vorbis-tools        # oggenc, ogginfo
    python3             # the tool itself (standard library only)
)
# Optional: a recognizer used by tools/check-audio to check intelligibility.
OPTIONAL=(pocketsphinx pocketsphinx-en-us)

if [[ "${1:-}" == "--with-check" ]]; then
    PACKAGES+=("${OPTIONAL[@]}")
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "Run as root:"
    echo "  apt-get update && apt-get install -y --no-install-recommends ${PACKAGES[*]}"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${PACKAGES[@]}"
