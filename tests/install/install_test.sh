#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what landed there, then packs it
# as a Debian package and checks the package's contents.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

files=(bin/vexoplay bin/vexotool
       share/applications/vexoplay.desktop
       share/mime/packages/vexoplay.xml
       share/icons/hicolor/32x32/apps/vexoplay.png
       share/icons/hicolor/48x48/apps/vexoplay.png
       share/icons/hicolor/scalable/apps/vexoplay.svg
       share/man/man1/vexoplay.1.gz share/man/man1/vexotool.1.gz
       share/doc/vexoplay/copyright share/doc/vexoplay/changelog.gz
       share/bash-completion/completions/vexoplay share/bash-completion/completions/vexotool)
for f in "${files[@]}"; do [ -f "$prefix/$f" ] || fail "$f not installed"; done
for f in bin/vexoplay bin/vexotool; do [ -x "$prefix/$f" ] || fail "$f not executable"; done
"$prefix/bin/vexotool" selfplay --inspect "$prefix/bin/vexoplay" | grep -q "a player, not a self-playing copy" ||
  fail "the installed player lost its blocks"
# The installed completions define themselves when sourced.
for c in vexoplay vexotool; do
  bash -c "source '$prefix/share/bash-completion/completions/$c' && complete -p $c" >/dev/null ||
    fail "completion for $c"
done

# Desktop entry: valid, and the player's application for Vexo files.
desktop=$prefix/share/applications/vexoplay.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'MimeType=video/x-vexo;' "$desktop" || fail "desktop entry MimeType"
grep -qx 'Exec=vexoplay %F' "$desktop" || fail "desktop entry Exec"

# MIME package: well formed, and the database built from it knows the signatures and the extension.
xmllint --noout "$prefix/share/mime/packages/vexoplay.xml" || fail "MIME package"
XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" || fail "update-mime-database"
[ -f "$prefix/share/mime/video/x-vexo.xml" ] || fail "MIME type not in the database"
grep -q ':video/x-vexo:\*\.vxo' "$prefix/share/mime/globs2" || fail "*.vxo glob"
for signature in VXO2 VXO4; do
  grep -qa "$signature" "$prefix/share/mime/magic" || fail "$signature magic"
done

# Icons: the pictures have their sizes, the SVG is well formed.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
for size in 32 48; do
  got=$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/vexoplay.png")
  [ "$got" = "${size}x${size}" ] || fail "icon of $size pixels is $got"
done
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/vexoplay.svg" || fail "SVG icon"

# Manual pages and the changelog are compressed as Debian wants them (no name, no time stamp).
for f in share/man/man1/vexoplay.1.gz share/man/man1/vexotool.1.gz share/doc/vexoplay/changelog.gz; do
  gzip -t "$prefix/$f" || fail "$f is not gzip"
  [ "$(od -An -tu1 -j4 -N4 "$prefix/$f" | tr -d ' ')" = 0000 ] || fail "$f has a time stamp"
done
changelog_version=$(zcat "$prefix/share/doc/vexoplay/changelog.gz" | sed -n '1s/^vexoplay (\([^)]*\)) .*/\1/p')
[ -n "$changelog_version" ] || fail "the changelog does not start with an entry of vexoplay"

# Manual pages render without warnings; vexoplay(1) names every switch of the help text.
for page in vexoplay vexotool; do
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.err" ||
    fail "man $page"
  [ ! -s "$work/$page.err" ] || fail "man $page: $(cat "$work/$page.err")"
  [ -s "$work/$page.txt" ] || fail "man $page rendered nothing"
done
switches=$(grep -o 'SWITCH_LINE("/[^ "]*' "$source/app/help_text.cpp" | sed 's/SWITCH_LINE("//; s/#*$//')
[ -n "$switches" ] || fail "no switches found in the help text"
for s in $switches; do grep -qF -- "$s" "$work/vexoplay.txt" || fail "vexoplay(1) lacks $s"; done
for section in KEYS ENVIRONMENT; do grep -qx "$section" "$work/vexoplay.txt" || fail "vexoplay(1) lacks $section"; done
for v in VEXO_DESKTOP VEXO_SCREEN VEXO_STATIC_COLOURS VEXO_MISSING VEXO_SOUND VEXO_CAPTURE_AUDIO \
         VEXO_CAPTURE_SCREEN VEXO_INPUT VEXO_PROFILE VEXO_CURSOR VEXO_DEBUG; do
  grep -q "$v" "$work/vexoplay.txt" || fail "vexoplay(1) lacks $v"
done
for c in info frames audio bench encode selfplay; do grep -qE "^ +$c " "$work/vexotool.txt" || fail "vexotool(1) lacks $c"; done

# The Debian package holds the same files under /usr and declares what the programs link.
cpack -G DEB -B "$work/pack" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/pack/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in "${files[@]}"; do grep -qx "./usr/$f" "$work/contents" || fail "package lacks /usr/$f"; done
[ "$(dpkg-deb -f "$deb" Version)" = "$changelog_version" ] || fail "changelog version $changelog_version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2 libpng libsndfile; do
  [[ $depends == *$lib* ]] || fail "package does not depend on $lib: $depends"
done
# Its programs are stripped and still work: the player keeps its blocks.
dpkg-deb -x "$deb" "$work/unpacked"
for f in usr/bin/vexoplay usr/bin/vexotool; do
  ! readelf -S "$work/unpacked/$f" | grep -q '\.symtab' || fail "/$f is not stripped"
done
"$work/unpacked/usr/bin/vexotool" selfplay --inspect "$work/unpacked/usr/bin/vexoplay" | grep -q "a player, not a self-playing copy" ||
  fail "the packed player lost its blocks"
# No errors from lintian, where it is installed.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
  ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian: $(grep '^E: ' "$work/lintian.txt")"
fi
echo "installed and packed: ${#files[@]} files, depends on $depends"
