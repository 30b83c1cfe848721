#!/usr/bin/env bash
# What a stamp in any script costs against one in a standard font, over a batch of small
# files, one tool process per file as the stamp run starts it: median wall time of a pass,
# and how much the stamp adds to a file.
#
#   bench/any-script.sh              # uses build/cpdf; build it first (not a sanitizer build)
#   RUNS=11 FILES=200 CPDF=/path/to/cpdf bench/any-script.sh
#   BATCH=1 bench/any-script.sh      # all files of a pass as jobs of one `cpdf -batch`, as the
#                                    # stamp run's workers take them
#
# The font look-ups are remembered between runs (~/.cache/velatrix/cpdf-fonts); the script
# uses a cache folder of its own. Warm: the first file of the batch fills it, as in a real run.
# Cold: it is emptied before every file, so each one loads fontconfig's configuration.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cpdf=${CPDF:-$root/build/cpdf}
corpus=${VELATRIX_CORPUS:-$root/tests/data/corpus}
runs=${RUNS:-7}
files=${FILES:-100}
small=${SMALL_FILE:-minimal-document.pdf}

if [ ! -x "$cpdf" ]; then
    echo "missing: $cpdf" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"

mkdir "$work/in"
for i in $(seq 1 "$files"); do
    cp "$corpus/$small" "$work/in/$i.pdf"
done

. "$root/bench/script-texts.sh"

# The job lines of one pass in batch mode.
job_lines() {
    local text input i=0
    text=$(json_string "$1")
    for input in "$work"/in/*.pdf; do
        i=$((i + 1))
        printf '{"v":1,"id":"%d","args":["-add-text",%s,"-top","50","-font","Helvetica","-font-size","36","-color","1 0 0","%s","-o","%s"]}\n' \
            "$i" "$text" "$input" "$work/out.pdf"
    done
}

# Microseconds for one pass over the batch with one text; with "cold", the font look-ups are
# forgotten before every file (in batch mode: before the pass's one process).
one_pass() {
    local text=$1 cold=${2:-} start end input
    if [ -n "${BATCH:-}" ]; then
        job_lines "$text" > "$work/jobs"
        [ -n "$cold" ] && rm -rf "$XDG_CACHE_HOME/velatrix"
        start=$(date +%s%N)
        "$cpdf" -batch < "$work/jobs" > "$work/results"
        end=$(date +%s%N)
        if grep -qv '"exit":0' "$work/results"; then
            echo "a job failed: $(grep -v '"exit":0' "$work/results" | head -1)" >&2
            exit 1
        fi
        echo $(((end - start) / 1000))
        return
    fi
    start=$(date +%s%N)
    for input in "$work"/in/*.pdf; do
        [ -n "$cold" ] && rm -rf "$XDG_CACHE_HOME/velatrix"
        "$cpdf" -add-text "$text" -top 50 -font Helvetica -font-size 36 -color "1 0 0" \
            "$input" -o "$work/out.pdf"
    done
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm the page cache, then alternate the cases so all see the same conditions.
for c in "${cases[@]}"; do
    one_pass "${texts[$c]}" > /dev/null
    : > "$work/t.$c"
    : > "$work/c.$c"
done
for _ in $(seq 1 "$runs"); do
    for c in "${cases[@]}"; do
        one_pass "${texts[$c]}" >> "$work/t.$c"
        one_pass "${texts[$c]}" cold >> "$work/c.$c"
    done
done

growth() {
    "$cpdf" -add-text "$1" -top 50 -font Helvetica -font-size 36 -color "1 0 0" \
        "$work/in/1.pdf" -o "$work/out.pdf"
    echo $(($(stat -c %s "$work/out.pdf") - $(stat -c %s "$work/in/1.pdf")))
}

base=$(median < "$work/t.standard")
cold_base=$(median < "$work/c.standard")
printf '%-10s %12s %10s %12s %10s %10s  %s\n' case "warm ms" ratio "cold ms" ratio "bytes" target
for c in "${cases[@]}"; do
    t=$(median < "$work/t.$c")
    u=$(median < "$work/c.$c")
    awk -v c="$c" -v t="$t" -v b="$base" -v u="$u" -v cb="$cold_base" -v n="$files" -v g="$(growth "${texts[$c]}")" \
        'BEGIN { printf "%-10s %12.2f %9.2fx %12.2f %9.2fx %10d  %s\n", c, t / 1000 / n, t / b, u / 1000 / n, u / cb, g, (c == "standard") ? "" : "warm <= 1.3" }'
done
if [ -n "${BATCH:-}" ]; then
    echo "(median of $runs passes over $files copies of $small; one batch process per pass; ms per file;"
else
    echo "(median of $runs passes over $files copies of $small; one process per file; ms per file;"
fi
echo " cold ratios against the standard-font stamp, which looks up no font; bytes added to a file)"
