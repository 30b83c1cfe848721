#!/usr/bin/env bash
# The folder scan ("Add All PDF In Folder", dropped folders) against find(1) on a generated
# tree: FOLDERS folders (2,000 by default) four levels deep with FILES files each (20 by default,
# a quarter of them PDFs in mixed letter case). Both sides alternate for ROUNDS rounds on a
# warm cache; the medians and their ratio come last. Target: scan <= 3.5 x find.
#
#   bench/folder-walk.sh            (after ./test or a build into build/)
#   FOLDERS=10000 FILES=10 ROUNDS=3 bench/folder-walk.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
folders=${FOLDERS:-2000}
files=${FILES:-20}
rounds=${ROUNDS:-5}
driver="$build/folderwalk_driver"
[ -x "$driver" ] || { echo "missing $driver: build first (./test or cmake --build build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "making $folders folders with $files files each in $work"
for i in $(seq 1 "$folders"); do
    # four levels: a/b/c/d spread over the folder count
    dir="$work/tree/l$((i % 7))/m$((i % 43))/n$((i % 211))/f$i"
    mkdir -p "$dir"
    for j in $(seq 1 "$files"); do
        case $((j % 4)) in
            0) : >"$dir/doc$j.pdf" ;;
            1) : >"$dir/DOC$j.PDF.txt" ;;
            2) : >"$dir/note$j.txt" ;;
            *) : >"$dir/img$j.png" ;;
        esac
    done
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
now_ms() { date +%s%3N; }

scan_times=()
find_times=()
for round in $(seq 1 "$rounds"); do
    start=$(now_ms)
    scan=$("$driver" "$work/tree" "*.pdf")
    scan_ms=$(( $(now_ms) - start ))
    start=$(now_ms)
    found=$(find "$work/tree" -type f -iname '*.pdf' ! -name '~*' | wc -l)
    find_ms=$(( $(now_ms) - start ))
    echo "round $round: scan $scan_ms ms with process start (driver: $scan), find $find_ms ms ($found files)"
    scan_times+=("$scan_ms")
    find_times+=("$find_ms")
done
scan_median=$(printf '%s\n' "${scan_times[@]}" | median)
find_median=$(printf '%s\n' "${find_times[@]}" | median)
echo "median: scan $scan_median ms, find $find_median ms, ratio $(awk -v a="$scan_median" -v b="$find_median" 'BEGIN {printf "%.2f", a / (b > 0 ? b : 1)}')"
