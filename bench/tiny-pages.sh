#!/usr/bin/env bash
# The appended update on a document of many tiny pages with object streams, against a plain
# qpdf rewrite of the same file: CPU time (user + system, summed over a loop of runs so that
# the clock's 10 ms steps do not matter), peak resident memory, instruction counts (where
# valgrind is installed) and how much the output grows per page.
#
#   bench/tiny-pages.sh [SMALL.pdf]
#   COPIES=250 LOOP=20 ROUNDS=5 CPDF=/path/to/cpdf bench/tiny-pages.sh
#
# The document is SMALL (by default tests/data/corpus/pdflatex-4-pages.pdf) joined with itself
# COPIES times by qpdf with object streams (by default 1,000 pages in 34 KB): pages share
# their content streams and resource dictionaries, as in files made by joining copies of one
# file. Two stamps are
# measured: one text on every page (all pages can share one stamp stream) and page numbers
# (every page needs a stamp stream of its own).
#
# Needs qpdf and GNU time (/usr/bin/time, Debian package "time"); valgrind is optional.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cpdf=${CPDF:-$root/build/cpdf}
small=${1:-$root/tests/data/corpus/pdflatex-4-pages.pdf}
copies_wanted=${COPIES:-250}
loop=${LOOP:-20}
rounds=${ROUNDS:-5}

for need in "$cpdf" /usr/bin/time "$(command -v qpdf || true)"; do
    if [ -z "$need" ] || [ ! -x "$need" ]; then
        echo "missing: ${need:-qpdf}" >&2
        exit 1
    fi
done
if [ ! -f "$small" ]; then
    echo "missing: $small" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copies=()
for _ in $(seq 1 "$copies_wanted"); do
    copies+=("$small")
done
qpdf --empty --pages "${copies[@]}" -- --object-streams=generate "$work/tiny.pdf"
input="$work/tiny.pdf"
input_bytes=$(stat -c %s "$input")
pages=$(qpdf --show-npages "$input")
echo "input: ${small##*/} joined $copies_wanted times, $pages pages, $input_bytes bytes," \
    "object streams"

# One script a side, so that a loop of runs and a single run measure the same commands.
printf '%s\n' "exec '$cpdf' -add-text 'Confidential' -top 50 -font Helvetica -font-size 36 \
-color '1 0 0' '$input' -o '$work/fixed.pdf'" > "$work/fixed.sh"
printf '%s\n' "exec '$cpdf' -add-text 'Page %Page of %EndPage' -top 50 -font Helvetica \
-font-size 36 -color '1 0 0' '$input' -o '$work/paged.pdf'" > "$work/paged.sh"
# qpdf exits with 3 when it wrote the file with warnings.
printf '%s\n' "qpdf '$input' '$work/qpdf.pdf' || [ \$? -eq 3 ]" > "$work/qpdf.sh"

# CPU seconds (user + system) of LOOP runs of one side, as GNU time reports them for the shell
# that runs them (its figures include the children it waited for).
cpu_of_loop() {
    /usr/bin/time -f "%U %S" -o "$work/cpu" \
        bash -c "for _ in \$(seq 1 $loop); do bash '$work/$1.sh'; done" > /dev/null
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/cpu"
}

# The largest peak resident set (KB) of three runs.
peak_kb() {
    local peak=0 kb
    for _ in 1 2 3; do
        /usr/bin/time -f %M -o "$work/mem" bash "$work/$1.sh" > /dev/null
        kb=$(tail -1 "$work/mem")
        if [ "$kb" -gt "$peak" ]; then
            peak=$kb
        fi
    done
    echo "$peak"
}

# Instructions of the side's one process under callgrind ("-" without valgrind).
instructions() {
    if ! command -v valgrind > /dev/null; then
        echo "-"
        return
    fi
    valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/cg.%p" \
        bash "$work/$1.sh" > /dev/null 2> "$work/cg.log" || true
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log" | sort -n | tail -1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm the page cache, then alternate the sides so that all see the same machine.
for side in fixed paged qpdf; do
    bash "$work/$side.sh" > /dev/null
    : > "$work/t.$side"
done
for _ in $(seq 1 "$rounds"); do
    for side in fixed paged qpdf; do
        cpu_of_loop "$side" >> "$work/t.$side"
    done
done
q_cpu=$(median < "$work/t.qpdf")
q_kb=$(peak_kb qpdf)
q_ir=$(instructions qpdf)

printf '%-14s %8s %8s %6s %8s %8s %6s %11s %11s %6s %10s\n' stamp "cpdf s" "qpdf s" cpu \
    "cpdf KB" "qpdf KB" memory "cpdf Ir" "qpdf Ir" Ir "bytes/page"
for side in fixed paged; do
    t=$(median < "$work/t.$side")
    kb=$(peak_kb "$side")
    ir=$(instructions "$side")
    growth=$(($(stat -c %s "$work/$side.pdf") - input_bytes))
    label="one text"
    if [ "$side" = paged ]; then
        label="page numbers"
    fi
    awk -v l="$label" -v t="$t" -v q="$q_cpu" -v kb="$kb" -v qkb="$q_kb" -v ir="$ir" \
        -v qir="$q_ir" -v g="$growth" -v p="$pages" 'BEGIN {
            irr = (ir == "-" || qir == "-") ? "-" : sprintf("%.2fx", ir / qir)
            printf "%-14s %8.3f %8.3f %5.2fx %8d %8d %5.2fx %11s %11s %6s %10.1f\n",
                   l, t, q, t / q, kb, qkb, kb / qkb, ir, qir, irr, g / p }'
done
echo "(cpu: seconds for $loop runs, median of $rounds rounds; memory: largest peak of 3 runs;"
echo " Ir: instructions under callgrind; bytes/page: output size minus input size, per page)"
echo "goals for one text: cpu <= 0.6x, memory <= 1.0x, at most 40 bytes a page"
