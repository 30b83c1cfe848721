#!/usr/bin/env bash
# The preview's time from an option change to the new picture painted, for a one-page file and
# for a long book, through the real window (build/preview_driver): ROUNDS changes of the
# custom text each, one at a time. Prints the driver's own measure (from the change to the
# paint of the new picture) and the steps the preview logs itself (VELATRIX_PREVIEW_LOG):
# the pause after the change, the tool's call, opening and drawing the result, painting it.
# Under Xvfb it then measures from outside the program as well: the window waits
# (preview_driver FILE 0) while bench/preview-screen-probe.c, built here with cc against Xlib
# and libXtst, types keys into the custom text box through the X test extension and grabs the
# preview's rectangle of the screen until its pixels change.
# Targets: <= 100 ms for the one-page file, <= 150 ms for the book.
#
#   bench/preview-latency.sh [LARGE.pdf]      (after a build into build/)
#   ROUNDS=30 bench/preview-latency.sh GeoTopo-komprimiert.pdf
#
# The book is nine copies of LARGE joined with qpdf (1,053 pages for GeoTopo-komprimiert.pdf);
# without LARGE, 250 copies of tests/data/corpus/pdflatex-4-pages.pdf (1,000 pages). Under
# Xvfb (used when it is installed and DISPLAY is not set) the window is really on a screen;
# otherwise it uses Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
rounds=${ROUNDS:-20}
small=tests/data/corpus/minimal-document.pdf
driver="$build/preview_driver"
[ -x "$driver" ] || { echo "missing $driver: build first (cmake --build build)" >&2; exit 1; }
command -v qpdf >/dev/null || { echo "needs qpdf" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ $# -ge 1 ]; then
    copies=()
    for _ in $(seq 9); do copies+=("$1"); done
else
    copies=()
    for _ in $(seq 250); do copies+=(tests/data/corpus/pdflatex-4-pages.pdf); done
fi
qpdf --empty --pages "${copies[@]}" -- "$work/book.pdf"
book_pages=$(qpdf --show-npages "$work/book.pdf")

export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" TEMP="$work/temp"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/temp" "$work/runtime"
chmod 700 "$work/runtime"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 2560x1440x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
    platform="Xvfb"
else
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    platform=$QT_QPA_PLATFORM
fi

# Medians of the logged steps of every round: change (first of a round) -> call -> answer ->
# drawn -> painted.
steps() {
    awk '
        $2 == "change" && !c { c = $1 }
        $2 == "call" { k = $1 }
        $2 == "answer" { a = $1 }
        $2 == "drawn" { d = $1 }
        $2 == "painted" && c { n++; p[n] = k - c; t[n] = a - k; r[n] = d - a; s[n] = $1 - d; w[n] = $1 - c; c = 0 }
        function median(v,   i, j, x, m) {
            for (i = 1; i <= n; i++) m[i] = v[i]
            for (i = 2; i <= n; i++) { x = m[i]; for (j = i - 1; j >= 1 && m[j] > x; j--) m[j + 1] = m[j]; m[j + 1] = x }
            return m[int((n + 1) / 2)]
        }
        END {
            if (n == 0) { print "  (no rounds logged)"; exit }
            printf "  logged steps (median of %d): pause %.1f ms, tool %.1f ms, open and draw %.1f ms, paint %.1f ms; change to paint %.1f ms\n",
                n, median(p), median(t), median(r), median(s), median(w)
        }' "$1"
}

# From outside: keys typed through the X server, the screen watched for the new picture.
probe=
libxtst=$(ls /usr/lib/*/libXtst.so.6 /usr/lib/libXtst.so.6 2>/dev/null | head -1 || true)
if [ "$platform" = Xvfb ] && command -v cc >/dev/null && [ -n "$libxtst" ] &&
    cc -O2 -o "$work/probe" bench/preview-screen-probe.c -lX11 "$libxtst" 2>/dev/null; then
    probe="$work/probe"
fi

from_outside() {
    local file=$1 log=$2 out="$work/serve.out" pid
    VELATRIX_PREVIEW_LOG="$log" "$driver" "$file" 0 >"$out" 2>/dev/null &
    pid=$!
    for _ in $(seq 120); do grep -q '^picture' "$out" && break; sleep 0.5; done
    read -r _ tx ty tw th < <(grep '^textbox' "$out")
    read -r _ px py pw ph < <(grep '^picture' "$out")
    # Only the part of the picture on the screen can be watched.
    [ $((px + pw)) -le 2560 ] || pw=$((2560 - px))
    [ $((py + ph)) -le 1440 ] || ph=$((1440 - py))
    "$probe" $((tx + tw / 2)) $((ty + th / 2)) "$px" "$py" "$pw" "$ph" "$rounds" | tail -1 |
        sed 's/^/  from outside (key to screen): /'
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

measure() {
    local name=$1 file=$2 goal=$3 log="$work/$RANDOM.log"
    echo "$name (goal <= $goal ms):"
    VELATRIX_PREVIEW_LOG="$log" "$driver" "$file" "$rounds" | tail -1 | sed 's/^/  driver: /'
    # The first picture, before the rounds, is not a change.
    steps "$log"
    if [ -n "$probe" ]; then
        log="$work/$RANDOM.log"
        from_outside "$file" "$log"
        steps "$log" | sed 's/logged steps/logged steps, from outside/'
    fi
}

echo "preview latency on $platform, $rounds rounds each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "1-page file ($(basename "$small"))" "$small" 100
measure "book of $book_pages pages" "$work/book.pdf" 150
