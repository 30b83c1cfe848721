#!/usr/bin/env bash
# The stamp run's own cost over the tool's: COUNT small PDFs (200 by default) stamped through
# the run, driven without a window (build/stamprun_driver), against the same COUNT tool calls
# in a plain shell loop. Both sides alternate for ROUNDS rounds in one go, so they see the same
# machine load; the medians and their ratio come last. Target: run <= 1.10 x loop.
#
#   bench/run-vs-loop.sh            (after ./test or a build into build/)
#   COUNT=50 ROUNDS=5 bench/run-vs-loop.sh path/to/sample.pdf
#
# The sample is the PDF given as argument, by default tests/data/corpus/minimal-document.pdf.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
count=${COUNT:-200}
rounds=${ROUNDS:-3}
sample=${1:-tests/data/corpus/minimal-document.pdf}

for program in "$build/cpdf" "$build/stamprun_driver"; do
    [ -x "$program" ] || { echo "missing $program: build first (./test or cmake --build build)" >&2; exit 1; }
done
[ -f "$sample" ] || { echo "missing $sample" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/run" "$work/loop" "$work/temp"
for i in $(seq 1 "$count"); do
    cp "$sample" "$work/in/f$i.pdf"
done
files=("$work/in"/f*.pdf)
export TEMP="$work/temp"

# The same arguments the run gives the tool for its settings: custom text "Velatrix", Top Left,
# Helvetica 36, red.
loop() {
    local f name
    for f in "${files[@]}"; do
        name=${f##*/}
        name=${name%.pdf}
        "$build/cpdf" -add-text "Velatrix" -topleft 50 -font "Helvetica" -font-size 36 \
            -color "1 0 0" "$f" -o "$work/loop/${name}_Stamped.pdf"
    done
}
run() {
    "$build/stamprun_driver" --output-folder "$work/run" --text "Velatrix" "${files[@]}" >/dev/null
}
seconds() { # command... ; prints the wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "$count x ${sample##*/}, $rounds rounds"
printf '%-6s %10s %10s\n' round loop run
loops=() runs=()
for r in $(seq 1 "$rounds"); do
    rm -f "$work/loop"/* "$work/run"/*
    l=$(seconds loop)
    rm -f "$work/loop"/* "$work/run"/*
    s=$(seconds run)
    [ "$(ls "$work/run" | wc -l)" -eq "$count" ] || { echo "the run stamped $(ls "$work/run" | wc -l) of $count" >&2; exit 1; }
    loops+=("$l") runs+=("$s")
    printf '%-6s %9.3fs %9.3fs\n' "$r" "$l" "$s"
done
ml=$(printf '%s\n' "${loops[@]}" | median)
mr=$(printf '%s\n' "${runs[@]}" | median)
printf '%-6s %9.3fs %9.3fs\n' median "$ml" "$mr"
awk -v r="$mr" -v l="$ml" 'BEGIN { printf "run / loop = %.3f (target <= 1.10)\n", r / l }'
