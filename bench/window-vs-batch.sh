#!/usr/bin/env bash
# The window's stamp run against the same batch on the command line: COUNT copies (300) of a
# small PDF stamped by the real window (build/run_driver: the window opens, the files go into
# its list, "Start Stamping" is clicked, the closing message is awaited) and by
# `velatrix --stamp` with the same stamp, output folder and --jobs. Both are whole processes,
# start and window included. The sides alternate for ROUNDS rounds (3), the first side of a
# round changing from round to round, so they see the same machine load; the medians and the
# ratio window / command line come last, for each number of jobs in JOBS ("1 2"): for the whole
# window program, and for its run alone, from "Start Stamping" to the closing message (the
# run_driver's own clock), against the whole command-line process.
# Target: the window's run <= 1.0 x command line.
#
#   bench/window-vs-batch.sh            (after a build into build/ with the tests' targets)
#   ROUNDS=5 COUNT=300 JOBS="1 2" bench/window-vs-batch.sh
#   SAMPLE=path/to/small.pdf BUILD=path/to/build bench/window-vs-batch.sh
#   BEFORE=path/to/other-build bench/window-vs-batch.sh   # adds that build's run_driver as the
#                                                         # side "before"
#
# SAMPLE defaults to tests/data/corpus/pdflatex-4-pages.pdf. The window runs on Qt's offscreen
# platform unless DISPLAY is set. It keeps its settings in the work folder from one run to the
# next, as a user's window does; the first run, which is not counted, is its first start. The
# command line's settings are kept there too. Before the figures count, all sides must have
# written the same result names, each with the sample's page count and the stamp's text.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
rounds=${ROUNDS:-3}
count=${COUNT:-300}
jobs_list=${JOBS:-1 2}
sample=${SAMPLE:-tests/data/corpus/pdflatex-4-pages.pdf}
text="Paid %Page of %EndPage"
shown_text="Paid 1 of"
position=bottom
font=helvetica-bold
size=24

sides="window batch"
drivers=("$build/run_driver")
if [ -n "${BEFORE:-}" ]; then
    sides="window batch before"
    drivers+=("$BEFORE/run_driver")
fi
for program in "$build/velatrix" "${drivers[@]}"; do
    [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build --target velatrix run_driver)" >&2; exit 1; }
done
[ -f "$sample" ] || { echo "missing $sample" >&2; exit 1; }
for tool in qpdf pdftotext; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/window" "$work/batch" "$work/before" "$work/config" "$work/cache" \
    "$work/temp" "$work/window-settings" "$work/before-settings"
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
export TEMP="$work/temp"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
for i in $(seq 1 "$count"); do cp "$sample" "$work/in/f$i.pdf"; done
files=("$work/in"/f*.pdf)
pages=$(qpdf --show-npages "$sample")

drive() { # side build jobs
    "$2/run_driver" --output-folder "$work/$1" --jobs "$3" --text "$text" \
        --position "$position" --font "$font" --size "$size" --settings "$work/$1-settings" \
        "${files[@]}" >"$work/said" 2>"$work/steps"
}
window() { drive window "$build" "$1"; }
before() { drive before "$BEFORE" "$1"; }
batch() { # jobs
    "$build/velatrix" --stamp --output-folder "$work/batch" --jobs "$1" --text "$text" \
        --position "$position" --font "$font" --size "$size" "${files[@]}" \
        >"$work/said" 2>&1
}
seconds() { # command... ; prints the wall time in seconds, or fails with what the side said
    local start end
    start=$(date +%s.%N)
    if ! "$@"; then
        echo "$* failed:" >&2
        cat "$work/said" "$work/steps" 2>/dev/null >&2
        return 1
    fi
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fresh() { rm -f "$work"/window/* "$work"/batch/* "$work"/before/*; }
compilers() { pgrep -c cc1plus || true; }

# The comparison is fair only when all sides made the same results: the same names, each with
# the sample's pages and the stamp's text.
same_results() {
    local names side f
    names=$(ls "$work/window")
    [ "$(printf '%s\n' "$names" | grep -c .)" -eq "$count" ] ||
        { echo "the window wrote $(ls "$work/window" | wc -l) of $count results" >&2; return 1; }
    for side in $sides; do
        [ "$names" = "$(ls "$work/$side")" ] ||
            { echo "the window and side $side wrote different result names" >&2; return 1; }
        for f in "$work/$side"/*.pdf; do
            [ "$(qpdf --show-npages "$f")" -eq "$pages" ] ||
                { echo "$f: not $pages pages" >&2; return 1; }
        done
        f=$work/$side/f1_Stamped.pdf
        [[ "$(pdftotext -q "$f" -)" == *"$shown_text"* ]] ||
            { echo "$f: the stamp \"$shown_text\" is missing" >&2; return 1; }
    done
}

# A first pass of each side warms the page cache and the font look-ups, gives the window its
# first start, and checks the results.
for jobs in $jobs_list; do
    fresh
    for side in $sides; do
        "$side" "$jobs" || { echo "side $side failed:" >&2; cat "$work/said" "$work/steps" >&2; exit 1; }
    done
    same_results
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
compilers_before=$(compilers)
declare -A times steps
for r in $(seq 1 "$rounds"); do
    line="round $r:"
    for jobs in $jobs_list; do
        if [ $((r % 2)) -eq 1 ]; then order=$sides; else order=$(printf '%s\n' $sides | tac); fi
        for side in $order; do
            fresh
            t=$(seconds "$side" "$jobs")
            [ "$(ls "$work/$side" | wc -l)" -eq "$count" ] ||
                { echo "$side with $jobs jobs wrote $(ls "$work/$side" | wc -l) of $count" >&2; exit 1; }
            times[$side$jobs]+="$t "
            [ "$side" = batch ] || steps[$side$jobs]+="$(grep '^window ' "$work/steps");"
            line+=" $side/$jobs ${t}s"
        done
    done
    echo "$line"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
compilers_after=$(compilers)

echo "$count x ${sample##*/}, $rounds rounds, $(nproc) cores, load $load_before before, $load_after after"
[ "$compilers_before$compilers_after" = 00 ] ||
    echo "compilers ran during the measurement ($compilers_before before, $compilers_after after): the figures are not from an idle machine"
for jobs in $jobs_list; do
    b=$(printf '%s\n' ${times[batch$jobs]} | median)
    printf 'jobs %s: command line median %.3f s\n' "$jobs" "$b"
    for side in $sides; do
        [ "$side" != batch ] || continue
        m=$(printf '%s\n' ${times[$side$jobs]} | median)
        printf '  %-6s median %.3f s\n' "$side" "$m"
        # The window's own split of its time (the run_driver's steps), medians over the rounds.
        printf '%s' "${steps[$side$jobs]}" | tr ';' '\n' | awk 'NF {
                w[NR] = $2; l[NR] = $5; r[NR] = $8; n = NR }
            function med(a,   i, j, t) {
                for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
            END { if (n) printf "         steps (medians): start and show %d ms, list and stamp %d ms, run to its message %d ms\n", med(w), med(l), med(r) }' \
            | tee "$work/medians"
        awk -v w="$m" -v b="$b" -v s="$side" 'BEGIN {
            printf "  %s / command line = %.3f (the whole program, its start and window included)\n", s, w / b }'
        # The run itself: from "Start Stamping" to the closing message, against the whole
        # command-line process (its own start included).
        run=$(sed -n 's/.*run to its message \([0-9]*\) ms.*/\1/p' "$work/medians")
        [ -z "$run" ] || awk -v r="$run" -v b="$b" -v s="$side" 'BEGIN {
            printf "  %s run / command line = %.3f%s\n", s, r / 1000 / b, s == "window" ? " (target <= 1.0)" : "" }'
    done
done
