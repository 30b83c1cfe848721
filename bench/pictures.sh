#!/usr/bin/env bash
# Picture stamps and stamp lists against a plain text stamp on a long document: median wall
# time over several runs (process start included), peak resident memory, and the bytes each
# run adds to the input. A picture is embedded once however many pages show it, so what a
# run adds stays near the picture's own size, not the page count times it.
#
#   bench/pictures.sh [LARGE.pdf]
#   RUNS=11 CPDF=/path/to/cpdf bench/pictures.sh
#
# Uses build/cpdf (not a sanitizer build). Without LARGE the script joins 250 copies of
# tests/data/corpus/pdflatex-4-pages.pdf into a 1,000-page file. The PNG and JPEG pictures are
# a page of that file drawn by pdftoppm at 100 dpi (850 x 1100 pixels); the SVG drawing and
# the stamp list are docs/examples/logo.svg and docs/examples/letterhead.stamps.
#
# Needs qpdf, pdftoppm (poppler-utils) and GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cpdf=${CPDF:-$root/build/cpdf}
runs=${RUNS:-7}
large=${1:-}

for need in "$cpdf" /usr/bin/time "$(command -v qpdf || true)" "$(command -v pdftoppm || true)"; do
    if [ -z "$need" ] || [ ! -x "$need" ]; then
        echo "missing: ${need:-qpdf or pdftoppm}" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$large" ]; then
    large=$work/large.pdf
    copies=()
    for _ in $(seq 250); do copies+=("$root/tests/data/corpus/pdflatex-4-pages.pdf"); done
    qpdf --empty --pages "${copies[@]}" -- "$large"
fi
pdftoppm -r 100 -f 1 -l 1 -singlefile -png "$large" "$work/page"
pdftoppm -r 100 -f 1 -l 1 -singlefile -jpeg "$large" "$work/page"

# One measured case: its name and the stamp options.
measure() {
    local name=$1
    shift
    local times=() memory=0
    for _ in $(seq "$runs"); do
        rm -f "$work/out.pdf"
        /usr/bin/time -f "%e %M" -o "$work/time" "$cpdf" "$@" "$large" -o "$work/out.pdf"
        read -r seconds kilobytes <"$work/time"
        times+=("$seconds")
        memory=$((kilobytes > memory ? kilobytes : memory))
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    local added=$(($(stat -c %s "$work/out.pdf") - $(stat -c %s "$large")))
    printf '%-28s %8s s %9s KB %12s bytes added\n' "$name" "$median" "$memory" "$added"
}

echo "$(qpdf --show-npages "$large") pages, $(stat -c %s "$large") bytes; PNG $(stat -c %s "$work/page.png") bytes, JPEG $(stat -c %s "$work/page.jpg") bytes; median of $runs runs"
measure "text (-diagonal)" -add-text DRAFT -diagonal
measure "PNG, 850 x 1100" -add-image "$work/page.png" -scale 0.2 -topright 20
measure "JPEG, 850 x 1100" -add-image "$work/page.jpg" -scale 0.2 -topright 20
measure "SVG logo" -add-image "$root/docs/examples/logo.svg" -width 40mm -topright 20
measure "PDF page" -add-image "$root/tests/data/corpus/minimal-document.pdf" -scale 0.2 -bottomleft 20
measure "three-stamp list" -stamps "$root/docs/examples/letterhead.stamps"
