#!/usr/bin/env bash
# `cmake --install` right after scripts/setup.sh: setup builds target `installable`, and in
# a fresh build tree that target alone is all that the install takes.
#   install_after_setup_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

grep -Eq -- '^cmake --build .* --target installable( |$)' "$source/scripts/setup.sh" ||
  fail "scripts/setup.sh does not build target installable"

cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVEXO_TESTS=OFF -DVEXO_BENCH=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target installable >"$work/build.log" 2>&1 ||
  fail "building installable: $(tail -n 20 "$work/build.log")"
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "install after building installable: $(tail -n 5 "$work/install.log")"
count=$(find "$work/prefix" -type f | wc -l)
[ "$count" -ge 11 ] || fail "only $count files installed"
"$work/prefix/bin/vexoplay" --version >/dev/null || fail "the installed player does not start"
echo "installed $count files after building installable alone"
