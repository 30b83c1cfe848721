#!/usr/bin/env bash
# The watched folder against the batch on the same files: FILES copies (200 by default) of
# tests/data/corpus/minimal-document.pdf land in the watched folder at once, and the time from
# their arrival to the last "file" event is compared with `velatrix --stamp` on the same files.
# Both use the same --jobs; the watch's settle time is SETTLE seconds (0.5 by default), which
# it waits once before the first file. Target: watch <= batch + SETTLE + 1.5 s.
#
#   bench/watch-burst.sh             (after ./test or a build into build/)
#   FILES=500 JOBS=2 SETTLE=1 bench/watch-burst.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
files=${FILES:-200}
jobs=${JOBS:-2}
settle=${SETTLE:-0.5}
program="$build/velatrix"
[ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
pdf=tests/data/corpus/minimal-document.pdf

work=$(mktemp -d)
trap 'kill "${watch_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work"/{batch-in,batch-out,watch-in,watch-out,stage,config}
export XDG_CONFIG_HOME="$work/config"
for i in $(seq -w 1 "$files"); do cp "$pdf" "$work/stage/f$i.pdf"; done
now_ms() { date +%s%3N; }

cp "$work"/stage/*.pdf "$work/batch-in/"
start=$(now_ms)
"$program" --stamp --no-settings --text Bench --jobs "$jobs" --quiet \
    --output-folder "$work/batch-out" "$work/batch-in" >/dev/null
batch=$(( $(now_ms) - start ))

"$program" --watch "$work/watch-in" --no-settings --text Bench --jobs "$jobs" --json \
    --settle "$settle" --output-folder "$work/watch-out" >"$work/events" 2>/dev/null &
watch_pid=$!
sleep 1 # the watch is up and has looked at the empty folder
# Into the folder by one rename of a folder's worth of files: all of them land at once.
mv "$work"/stage/*.pdf "$work/watch-in/"
start=$(now_ms)
while [ "$(grep -c '"event":"file"' "$work/events" || true)" -lt "$files" ]; do sleep 0.05; done
watch=$(( $(now_ms) - start ))
kill -TERM "$watch_pid"; wait "$watch_pid" || true

results=$(find "$work/watch-out" -name '*_Stamped.pdf' | wc -l)
echo "files: $files, jobs: $jobs, settle: ${settle}s"
echo "batch (--stamp):  ${batch} ms"
echo "watch (--watch):  ${watch} ms from their arrival to the last file event ($results results)"
awk -v w="$watch" -v b="$batch" -v s="$settle" \
    'BEGIN { printf "watch - batch: %.0f ms (target <= %.0f ms)\n", w - b, s * 1000 + 1500 }'
