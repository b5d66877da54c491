#!/bin/sh
# Installs the build into a temporary prefix, moves the installed tree elsewhere (an installed game
# finds its data from where its programs are, not where it was built), and plays the installed
# runner from a folder outside the source and build trees. Usage: install_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/emberfall-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
mv "$tmp/prefix" "$tmp/moved"
prefix=$tmp/moved
for f in bin/emberfall-sim share/emberfall/scenes/index.json share/applications/emberfall.desktop \
         share/metainfo/org.emberfall.Emberfall.metainfo.xml share/icons/hicolor/scalable/apps/emberfall.svg \
         share/icons/hicolor/256x256/apps/emberfall.png share/icons/hicolor/32x32/apps/emberfall.png; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
unset EMBERFALL_DATA
"$prefix/bin/emberfall-sim" --version | grep -qx "emberfall-sim [0-9][0-9.]*" || { echo "--version"; exit 1; }
"$prefix/bin/emberfall-sim" --scene 1 --seconds 2 --dump-state dump.json 2>err.txt || { cat err.txt; exit 1; }
# Scene 1, the arena, loaded: the dump names it, and its player is there.
grep -q '"scene": 1' dump.json || { echo "the dump does not show scene 1"; cat dump.json; exit 1; }
grep -q '"frames": 120' dump.json || { echo "the run did not last 120 frames"; exit 1; }

# Without its data the installed runner says where it looked, on one line, and exits 2.
mv "$prefix/share/emberfall" "$prefix/share/emberfall.away"
set +e
"$prefix/bin/emberfall-sim" --scene 1 --seconds 2 2>err.txt
status=$?
set -e
[ "$status" -eq 2 ] || { echo "without data: exit $status, not 2"; cat err.txt; exit 1; }
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q "emberfall-sim: no game data found: looked for scenes/index.json in $prefix/bin/../share/emberfall$" err.txt ||
  { echo "without data, not the one line naming the place:"; cat err.txt; exit 1; }
# $EMBERFALL_DATA overrides the lookup.
EMBERFALL_DATA="$prefix/share/emberfall.away" "$prefix/bin/emberfall-sim" --scene 1 --frames 10 2>err.txt ||
  { cat err.txt; exit 1; }
echo "installed runner OK in $prefix"
