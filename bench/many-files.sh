#!/usr/bin/env bash
# Many files through the stamp run's tool workers, against the physical floor of "a new file
# per source": one `cp` process per file.
#
#   bench/many-files.sh small     COUNT copies (500) of a small PDF: a cp loop, then
#                                 `velatrix --stamp --jobs 1` and `--jobs 2` over the folder.
#                                 Targets: jobs 1 <= 1.0 x cp loop, jobs 2 <= 0.6 x cp loop.
#   bench/many-files.sh book      BOOKS copies (16) of a book of about 1,000 pages:
#                                 `--jobs 2` against `--jobs 1`. Target: <= 0.55.
#
#   ROUNDS=5 COUNT=500 bench/many-files.sh small
#   SAMPLE=path/to/small.pdf BOOK=path/to/long.pdf bench/many-files.sh book
#   BEFORE=path/to/other-build bench/many-files.sh small   # adds that build's jobs 1 and 2 as
#                                                          # sides "before1" and "before2"
#
# SAMPLE defaults to tests/data/corpus/pdflatex-4-pages.pdf. BOOK defaults to nine copies of
# GeoTopo-komprimiert.pdf joined with qpdf (1,053 pages, each with its own content and images)
# where VELATRIX_CORPUS names a folder of real-world PDFs holding it, else 250 copies of the
# small sample joined (1,000 pages). The sides alternate for ROUNDS
# rounds (3) so they see the same machine load; the medians and their ratios come last. Wall
# time of whole processes, velatrix's start included.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-small}
build=${BUILD:-build}
rounds=${ROUNDS:-3}
count=${COUNT:-500}
books=${BOOKS:-16}
sample=${SAMPLE:-tests/data/corpus/pdflatex-4-pages.pdf}

[ -x "$build/velatrix" ] || { echo "missing $build/velatrix: build first" >&2; exit 1; }
command -v qpdf >/dev/null || { echo "needs qpdf" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/config" "$work/temp" "$work/cache"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" TEMP="$work/temp"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY

seconds() { # command... ; prints the wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

copy_loop() {
    local f
    for f in "$work"/in/*.pdf; do
        cp "$f" "$work/out/${f##*/}"
    done
}
stamp() { # jobs [build]
    "${2:-$build}/velatrix" --stamp --text "Paid %Page of %EndPage" --position bottom \
        --output-folder "$work/out" --jobs "$1" "$work/in"
}
fresh() { rm -f "$work"/out/*; }

case $mode in
small)
    for i in $(seq 1 "$count"); do cp "$sample" "$work/in/f$i.pdf"; done
    what="$count x ${sample##*/}"
    names=(cp jobs1 jobs2)
    ;;
book)
    geotopo=${VELATRIX_CORPUS:-/nonexistent}/GeoTopo-komprimiert.pdf
    book=${BOOK:-}
    if [ -z "$book" ]; then
        book=$work/book.pdf
        parts=()
        if [ -f "$geotopo" ]; then
            for _ in $(seq 1 9); do parts+=("$geotopo"); done
        else
            for _ in $(seq 1 250); do parts+=("$sample"); done
        fi
        qpdf --empty --pages "${parts[@]}" -- "$book"
    fi
    for i in $(seq 1 "$books"); do cp "$book" "$work/in/b$i.pdf"; done
    what="$books x a book of $(qpdf --show-npages "$book") pages"
    names=(jobs1 jobs2)
    ;;
*)
    echo "usage: $0 small|book" >&2
    exit 2
    ;;
esac

measure() { # name
    fresh
    case $1 in
    cp) seconds copy_loop ;;
    jobs1) seconds stamp 1 ;;
    jobs2) seconds stamp 2 ;;
    before1) seconds stamp 1 "$BEFORE" ;;
    before2) seconds stamp 2 "$BEFORE" ;;
    esac
}

if [ -n "${BEFORE:-}" ]; then
    [ -x "$BEFORE/velatrix" ] || { echo "missing $BEFORE/velatrix" >&2; exit 1; }
    names+=(before1 before2)
fi

stamp 1 >/dev/null 2>&1 # warms the page cache and the font look-ups
declare -A times
for name in "${names[@]}"; do times[$name]=""; done
for r in $(seq 1 "$rounds"); do
    line="round $r:"
    for name in "${names[@]}"; do
        t=$(measure "$name")
        times[$name]+="$t "
        line+=" $name ${t}s"
    done
    echo "$line"
done
expected=$(ls "$work/in" | wc -l)
stamp 2 >/dev/null 2>&1 || true
[ "$(ls "$work/out" | wc -l)" -eq "$expected" ] || { echo "the run stamped $(ls "$work/out" | wc -l) of $expected" >&2; exit 1; }

echo "$what, $rounds rounds, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
declare -A med
for name in "${names[@]}"; do
    med[$name]=$(printf '%s\n' ${times[$name]} | median)
    printf '%-6s median %8.3f s\n' "$name" "${med[$name]}"
done
if [ -n "${BEFORE:-}" ]; then
    awk -v a="${med[jobs1]}" -v b="${med[jobs2]}" -v c="${med[before1]}" -v d="${med[before2]}" 'BEGIN {
        printf "jobs 1 / before = %.3f, jobs 2 / before = %.3f\n", a / c, b / d }'
fi
if [ "$mode" = small ]; then
    awk -v a="${med[jobs1]}" -v b="${med[jobs2]}" -v c="${med[cp]}" 'BEGIN {
        printf "jobs 1 / cp loop = %.3f (target <= 1.0)\n", a / c
        printf "jobs 2 / cp loop = %.3f (target <= 0.6)\n", b / c }'
else
    awk -v a="${med[jobs1]}" -v b="${med[jobs2]}" 'BEGIN {
        printf "jobs 2 / jobs 1 = %.3f (target <= 0.55)\n", b / a }'
fi
