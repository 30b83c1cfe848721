#!/usr/bin/env bash
# What one more file costs a batch worker that has stamped the same stamp before, in
# instructions (callgrind counts them exactly, whatever else the machine runs): `cpdf -batch`
# fed N+1 identical jobs against one fed one job, for a stamp in a standard font and in
# other scripts, the font look-ups remembered from a first run.
#
#   bench/further-job.sh                 # uses build/cpdf; needs valgrind
#   N=4 CPDF=/path/to/cpdf bench/further-job.sh
#   ANNOTATE=cjk bench/further-job.sh    # also prints where the further jobs of that case go
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cpdf=${CPDF:-$root/build/cpdf}
corpus=${VELATRIX_CORPUS:-$root/tests/data/corpus}
small=${SMALL_FILE:-minimal-document.pdf}
further=${N:-2}

if [ ! -x "$cpdf" ]; then
    echo "missing: $cpdf" >&2
    exit 1
fi
command -v valgrind > /dev/null || {
    echo "needs valgrind" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"
cp "$corpus/$small" "$work/in.pdf"

. "$root/bench/script-texts.sh"

# count JOBS TEXT: the instructions of one worker given that many jobs.
count() {
    local jobs=$1 text i
    text=$(json_string "$2")
    : > "$work/jobs"
    for i in $(seq 1 "$jobs"); do
        printf '{"v":1,"id":"%d","args":["-add-text",%s,"-top","50","-font","Helvetica","-font-size","36","-color","1 0 0","%s","-o","%s"]}\n' \
            "$i" "$text" "$work/in.pdf" "$work/out.pdf" >> "$work/jobs"
    done
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.$jobs" "$cpdf" -batch \
        < "$work/jobs" > "$work/results" 2> /dev/null
    if grep -qv '"exit":0' "$work/results"; then
        echo "a job failed: $(grep -v '"exit":0' "$work/results" | head -1)" >&2
        exit 1
    fi
    callgrind_annotate "$work/cg.$jobs" 2> /dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}

printf '%-10s %16s %10s\n' case "per further job" ratio
base=""
for c in "${cases[@]}"; do
    count 1 "${texts[$c]}" > /dev/null # the font look-ups remembered
    one=$(count 1 "${texts[$c]}")
    more=$(count $((further + 1)) "${texts[$c]}")
    per=$(((more - one) / further))
    [ -z "$base" ] && base=$per
    awk -v c="$c" -v p="$per" -v b="$base" 'BEGIN { printf "%-10s %14.2f M %9.2fx\n", c, p / 1e6, p / b }'
    if [ "${ANNOTATE:-}" = "$c" ]; then
        callgrind_annotate --inclusive=yes "$work/cg.$((further + 1))" 2> /dev/null | head -60
        callgrind_annotate --inclusive=yes "$work/cg.1" 2> /dev/null | head -60
    fi
done
echo "(instructions of $further further identical jobs of one cpdf -batch on $small, divided by $further)"
