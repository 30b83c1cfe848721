#!/usr/bin/env bash
# Several tool processes at once against one at a time: `velatrix --stamp --jobs 2` against
# `--jobs 1` over COUNT large PDFs (8 by default, PAGES pages each, 300 by default, joined
# with qpdf from copies of tests/data/corpus/pdflatex-4-pages.pdf). Both sides alternate for
# ROUNDS rounds (3 by default), so they see the same machine load; the medians and their
# ratio come last. Target on a 2-core machine: jobs 2 <= 0.65 x jobs 1.
#
#   bench/jobs.sh                     (after ./test or a build into build/)
#   COUNT=12 PAGES=600 ROUNDS=5 JOBS=4 bench/jobs.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
count=${COUNT:-8}
pages=${PAGES:-300}
rounds=${ROUNDS:-3}
jobs=${JOBS:-2}
sample=tests/data/corpus/pdflatex-4-pages.pdf

[ -x "$build/velatrix" ] || { echo "missing $build/velatrix: build first" >&2; exit 1; }
command -v qpdf >/dev/null || { echo "needs qpdf" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/config" "$work/temp"
copies=()
for _ in $(seq 1 $(( (pages + 3) / 4 ))); do copies+=("$sample"); done
qpdf --empty --pages "${copies[@]}" -- "$work/large.pdf"
for i in $(seq 1 "$count"); do cp "$work/large.pdf" "$work/in/f$i.pdf"; done
export XDG_CONFIG_HOME="$work/config" TEMP="$work/temp"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY

# One batch; prints its wall time in seconds.
batch() {
    rm -f "$work/out"/*
    local start end
    start=$(date +%s.%N)
    "$build/velatrix" --stamp --text "Page %Page of %EndPage" --position bottom \
        --output-folder "$work/out" --jobs "$1" "$work/in" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

one=() many=()
for _ in $(seq 1 "$rounds"); do
    one+=("$(batch 1)")
    many+=("$(batch "$jobs")")
done
m1=$(printf '%s\n' "${one[@]}" | median)
mn=$(printf '%s\n' "${many[@]}" | median)
printf '%d files of %d pages, %d rounds, %s cores\n' "$count" "$pages" "$rounds" "$(nproc)"
printf 'jobs 1:  %.2f s   (%s)\n' "$m1" "${one[*]}"
printf 'jobs %d:  %.2f s   (%s)\n' "$jobs" "$mn" "${many[*]}"
printf 'ratio:   %.3f  (target <= 0.65)\n' "$(echo "$mn / $m1" | bc -l)"
