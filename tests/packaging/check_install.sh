#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop needs: the program, its
# data where it looks for them, the menu entry, the icon in every size, the AppStream
# description; then both validators. Exits 77 (skipped) only when a validator is missing,
# after the layout has been checked.
# Usage: check_install.sh BUILD_DIR APP_ID VERSION ICON_SIZES...
set -eu
build=$1 id=$2 version=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need_file() { [ -f "$prefix/$1" ] || fail "$1 is not installed"; }
need_line() { grep -qxF "$2" "$prefix/$1" || fail "$1 lacks the line '$2'"; }
# Width and height of a PNG file, from its IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/velatrix" ] || fail "bin/velatrix is not an installed program"
for f in drag.ico HAND-M.CUR "Samples/Sample A4 portrait.pdf" \
         "Samples/Sample Letter landscape.pdf" "Samples/Sample A5 turned.pdf"; do
    need_file "share/velatrix/$f"
done

desktop=share/applications/$id.desktop
need_file "$desktop"
need_line "$desktop" "Exec=velatrix %F"
need_line "$desktop" "MimeType=application/pdf;"
need_line "$desktop" "Icon=$id"

need_file "share/icons/hicolor/scalable/apps/$id.svg"
for size in "$@"; do
    png=share/icons/hicolor/${size}x${size}/apps/$id.png
    need_file "$png"
    [ "$(png_size "$prefix/$png")" = "${size}x${size}" ] \
        || fail "$png is $(png_size "$prefix/$png") pixels, not ${size}x${size}"
done

# The manual page and the completions, as the program prints them from its option list.
need_file share/man/man1/velatrix.1.gz
gzip -dc "$prefix/share/man/man1/velatrix.1.gz" | grep -q '^\.TH VELATRIX 1' \
    || fail "share/man/man1/velatrix.1.gz is no manual page"
gzip -dc "$prefix/share/man/man1/velatrix.1.gz" | grep -qF 'files\-from' \
    || fail "the manual page lacks --files-from"
need_file share/bash-completion/completions/velatrix
need_file share/zsh/vendor-completions/_velatrix
need_file share/fish/vendor_completions.d/velatrix.fish
bash -n "$prefix/share/bash-completion/completions/velatrix" || fail "bash rejects its completion"
need_file share/doc/velatrix/copyright
need_line share/doc/velatrix/copyright \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
need_file share/doc/velatrix/changelog.Debian.gz
unit=lib/systemd/user/velatrix-watch@.service
need_file "$unit"
grep -q '^ExecStart=/usr/bin/env velatrix --watch %f ' "$prefix/$unit" || fail "$unit does not start the watch"
if command -v systemd-analyze >/dev/null; then
    # The unit as an instance for a folder.
    units=$(mktemp -d)
    cp "$prefix/$unit" "$units/velatrix-watch@tmp-inbox.service"
    systemd-analyze verify --man=no \
        "$units/velatrix-watch@tmp-inbox.service" \
        || { rm -rf "$units"; fail "systemd-analyze rejects $unit"; }
    rm -rf "$units"
fi
grep -qF '<project_license>MIT</project_license>' "$prefix/share/metainfo/$id.metainfo.xml" \
    || fail "the metainfo does not state the project's licence"

metainfo=share/metainfo/$id.metainfo.xml
need_file "$metainfo"
grep -qF "<id>$id</id>" "$prefix/$metainfo" || fail "$metainfo does not name $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/$metainfo" \
    || fail "$metainfo does not launch $desktop"
# The newest release listed first must be the version being built.
first_release=$(grep -o '<release version="[^"]*"' "$prefix/$metainfo" | head -n1)
[ "$first_release" = "<release version=\"$version\"" ] \
    || fail "$metainfo lists $first_release first, not version $version"

missing=""
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/$desktop" || fail "desktop-file-validate rejects $desktop"
else
    missing="$missing desktop-file-validate (desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/$metainfo" || fail "appstreamcli rejects $metainfo"
else
    missing="$missing appstreamcli (appstream)"
fi
if [ -n "$missing" ]; then
    echo "SKIP: the layout is right, but these validators are not installed:$missing"
    exit 77
fi
echo "installed layout and both validators pass"
