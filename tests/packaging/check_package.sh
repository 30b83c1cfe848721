#!/bin/sh
# Builds the Debian package into a temporary folder with cpack and checks its control data
# (name, version, the dependencies of the program, of the tool inside it and of the fonts it
# falls back to) and its contents. Exits 77 (skipped) where cpack or the Debian tools are missing.
# Usage: check_package.sh BUILD_DIR APP_ID VERSION CPACK
set -eu
build=$1 id=$2 version=$3 cpack=$4

for tool in "$cpack" dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (dpkg-dev has dpkg-shlibdeps); no package is built"
        exit 77
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log" >&2; fail "cpack -G DEB failed"; }
set -- "$out"/velatrix_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single velatrix_*.deb: $*"
deb=$1

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velatrix ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] \
    || fail "package version is '$(field Version)', not $version-1"
# The changelog names the package's version.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velatrix/changelog.Debian.gz | gzip -dc \
    | head -n1 | grep -qF "velatrix ($version-1)" || fail "changelog.Debian.gz is not for $version-1"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] \
    || fail "package architecture is '$(field Architecture)'"

depends=$(field Depends)
# Names in Depends, one a line, without versions.
names=$(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g')
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 \
           libharfbuzz0b libharfbuzz-subset0 libfribidi0 libfontconfig1 \
           libpng16-16 librsvg2-2 libcairo2 \
           fonts-liberation fonts-urw-base35 fonts-dejavu-core; do
    echo "$names" | grep -qxF "$pkg" || fail "Depends lacks $pkg: $depends"
done
# The tool links qpdf statically where the archives exist and then takes its digests and
# ciphers from Nettle; a build that links qpdf dynamically (the sanitizer build) needs libqpdf.
# librsvg and cairo, loaded only for an SVG stamp, are named by the package itself since
# dpkg-shlibdeps cannot see them.
echo "$names" | grep -qxE 'libnettle8|libqpdf[0-9]+' \
    || fail "Depends lacks libnettle8 (or libqpdf): $depends"
# A tool built with mimalloc as its allocator does not start without it.
if command -v readelf >/dev/null && [ -x "$build/cpdf" ] \
    && readelf -d "$build/cpdf" | grep -q 'NEEDED.*libmimalloc'; then
    echo "$names" | grep -qE '^libmimalloc[0-9.]+$' || fail "Depends lacks libmimalloc: $depends"
fi
echo "$depends" | grep -qE 'librsvg2-2 \(>= 2\.52' || fail "Depends lacks librsvg2-2 (>= 2.52): $depends"
echo "$(field Recommends)" | grep -qw fonts-wqy-microhei || fail "Recommends lacks fonts-wqy-microhei"

dpkg -c "$deb" | awk '{ for (i = 6; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : "\n") }' \
    >"$out/contents"
for path in ./usr/bin/velatrix \
            "./usr/share/applications/$id.desktop" \
            "./usr/share/metainfo/$id.metainfo.xml" \
            "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
            "./usr/share/icons/hicolor/48x48/apps/$id.png" \
            ./usr/share/velatrix/drag.ico \
            ./usr/share/velatrix/HAND-M.CUR \
            "./usr/share/velatrix/Samples/Sample A4 portrait.pdf" \
            ./usr/share/man/man1/velatrix.1.gz \
            ./usr/share/bash-completion/completions/velatrix \
            ./usr/share/zsh/vendor-completions/_velatrix \
            ./usr/share/fish/vendor_completions.d/velatrix.fish \
            ./usr/share/doc/velatrix/copyright \
            ./usr/share/doc/velatrix/changelog.Debian.gz \
            ./usr/share/lintian/overrides/velatrix \
            "./usr/lib/systemd/user/velatrix-watch@.service"; do
    grep -qxF "$path" "$out/contents" || fail "the package lacks $path"
done
# Nothing from the build tree or the tests goes into the package.
if grep -vE '^\./usr/(bin/velatrix|share/(applications|metainfo|icons|velatrix|man|bash-completion|zsh|fish|doc|lintian)(/|$)|lib/(systemd/(user/(velatrix-watch@\.service)?)?)?/?$)|^\./usr/(bin|share)?/?$|^\./$' \
        "$out/contents" >"$out/extra"; then
    fail "the package holds unexpected files: $(cat "$out/extra")"
fi
# lintian where it is installed: no errors, and no warnings but the ones the README explains:
# the overrides file names the embedded libraries; initial-upload-closes-no-bugs cannot be
# overridden in a binary package, and a package never uploaded to Debian closes no bug.
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" \
        >"$out/lintian.log" 2>&1 \
        || { cat "$out/lintian.log" >&2; fail "lintian reports problems"; }
else
    echo "note: lintian is not installed; the package was not checked with it"
fi
echo "package $(basename "$deb") checked"
