#!/usr/bin/env bash
# Compares the stamping tool with a plain qpdf rewrite of the same files, side by side:
# median wall time over several runs (process start included) and peak resident memory. The
# tool is measured twice: as it writes by default (an appended update) and with -rewrite (a
# full copy).
#
#   bench/tool-vs-qpdf.sh [LARGE.pdf [SMALL.pdf]]
#   RUNS=11 CPDF=/path/to/cpdf bench/tool-vs-qpdf.sh LARGE.pdf
#
# Uses build/cpdf; build it first (not a sanitizer build). LARGE is a long document (the
# figures in bench/README.md are for GeoTopo-komprimiert.pdf of the py-pdf sample files);
# without it the script joins 250 copies of tests/data/corpus/pdflatex-4-pages.pdf into a
# 1,000-page file instead. SMALL defaults to tests/data/corpus/minimal-document.pdf.
#
# Needs qpdf and GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cpdf=${CPDF:-$root/build/cpdf}
runs=${RUNS:-7}
large=${1:-}
small=${2:-$root/tests/data/corpus/minimal-document.pdf}

for need in "$cpdf" /usr/bin/time "$(command -v qpdf || true)"; do
    if [ -z "$need" ] || [ ! -x "$need" ]; then
        echo "missing: ${need:-qpdf}" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for input in "$large" "$small"; do
    if [ -n "$input" ] && [ ! -f "$input" ]; then
        echo "missing: $input" >&2
        exit 1
    fi
done

# The cases: one list of input files each.
if [ -z "$large" ]; then
    # Copies under their own names, so that every page keeps its own content.
    copies=()
    for i in $(seq 1 250); do
        cp "$root/tests/data/corpus/pdflatex-4-pages.pdf" "$work/pages$i.pdf"
        copies+=("$work/pages$i.pdf")
    done
    qpdf --empty --pages "${copies[@]}" -- "$work/joined.pdf"
    rm "${copies[@]}"
    echo "no large PDF given (first argument): using 250 x pdflatex-4-pages.pdf"
    large="$work/joined.pdf"
fi
cases="book huge small"
if true; then
    echo "$large" > "$work/book.list"
    # Nine copies under their own names, so that every page keeps its own content and images
    # (the same file named twice would share them).
    copies=()
    for i in $(seq 1 9); do
        cp "$large" "$work/copy$i.pdf"
        copies+=("$work/copy$i.pdf")
    done
    qpdf --empty --pages "${copies[@]}" -- "$work/huge.pdf"
    rm "${copies[@]}"
    echo "$work/huge.pdf" > "$work/huge.list"
fi
mkdir "$work/small"
for i in $(seq 1 200); do
    cp "$small" "$work/small/$i.pdf"
    echo "$work/small/$i.pdf"
done > "$work/small.list"

# The measured commands; with measure_memory set, each runs under GNU time.
measure_memory=
run() {
    if [ -n "$measure_memory" ]; then
        /usr/bin/time -f %M -o "$work/mem" "$@"
    else
        "$@"
    fi
}
stamp() { run "$cpdf" -add-text "Page %Page of %EndPage" -top 50 -font Helvetica -font-size 36 \
    -color "1 0 0" "$1" -o "$2"; }
stamp_rewrite() { run "$cpdf" -rewrite -add-text "Page %Page of %EndPage" -top 50 -font Helvetica \
    -font-size 36 -color "1 0 0" "$1" -o "$2"; }
# qpdf exits with 3 when it wrote the file with warnings.
rewrite() { run qpdf "$1" "$2" || [ $? -eq 3 ]; }

# Milliseconds for one pass over a list with one tool.
one_pass() {
    local tool=$1 list=$2 start end input
    start=$(date +%s%N)
    while read -r input; do
        "$tool" "$input" "$work/out.pdf"
    done < "$list"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# Largest peak resident set (KB) of any process of a pass.
peak_kb() {
    local tool=$1 list=$2 input peak=0 kb
    measure_memory=1
    while read -r input; do
        "$tool" "$input" "$work/out.pdf"
        kb=$(tail -1 "$work/mem")
        [ "$kb" -gt "$peak" ] && peak=$kb
    done < "$list"
    measure_memory=
    echo "$peak"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-36s %10s %10s %7s %10s %10s %7s  %s\n' case "cpdf ms" "qpdf ms" time "cpdf KB" "qpdf KB" memory targets
for case in $cases; do
    list="$work/$case.list"
    : > "$work/t.stamp"
    : > "$work/t.stamp_rewrite"
    : > "$work/t.rewrite"
    # Warm the page cache, then alternate the tools so all see the same conditions.
    one_pass rewrite "$list" >/dev/null
    for _ in $(seq 1 "$runs"); do
        one_pass stamp "$list" >> "$work/t.stamp"
        one_pass stamp_rewrite "$list" >> "$work/t.stamp_rewrite"
        one_pass rewrite "$list" >> "$work/t.rewrite"
    done
    t_rewrite=$(median < "$work/t.rewrite")
    m_rewrite=$(peak_kb rewrite "$list")
    case $case in
        book) label="${large##*/} ($(qpdf --show-npages "$large") pages)" ;;
        huge) label="the same x9 ($(qpdf --show-npages "$work/huge.pdf") pages)" ;;
        small) label="200 x ${small##*/}" ;;
    esac
    for mode in stamp stamp_rewrite; do
        t=$(median < "$work/t.$mode")
        m=$(peak_kb "$mode" "$list")
        case $case/$mode in
            small/*) targets="time <= 1.5, memory <= 1.5" ;;
            */stamp) targets="time <= 0.6, memory <= 1.0" ;;
            */stamp_rewrite) targets="time <= 1.25, memory <= 1.5" ;;
        esac
        what="update"
        [ "$mode" = stamp_rewrite ] && what="-rewrite"
        awk -v l="$label, $what" -v ts="$t" -v tr="$t_rewrite" -v ms="$m" -v mr="$m_rewrite" -v tg="$targets" \
            'BEGIN { printf "%-36s %10.1f %10.1f %6.2fx %10d %10d %6.2fx  %s\n", l, ts / 1000, tr / 1000, ts / tr, ms, mr, ms / mr, tg }'
    done
done
echo "(median of $runs runs; wall time includes process start; memory is the largest peak of any one process)"
