#!/bin/sh
# Remakes the PNG icons from velatrix.svg after the picture changed (needs rsvg-convert, from
# Debian's librsvg2-bin). The PNGs are kept in the repository so that a build needs no renderer.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" velatrix.svg -o "${size}x${size}/velatrix.png"
done
