#!/usr/bin/env bash
# The bot plays the arena for MINUTES minutes of game time in the AddressSanitizer +
# UndefinedBehaviorSanitizer build, continuing after each death, with a software-drawn picture
# every game minute; fails on any sanitizer report or a failed run.
#
#   tools/bot_soak.sh MINUTES [SCENE_FILE]    e.g. tools/bot_soak.sh 30
#
# Builds the asan preset first when its runner is missing. The log and pictures stay in
# $EMBERFALL_SOAK_DIR (default: build/bot-soak/ in the repository).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! $1 =~ ^[0-9]+$ || $1 -lt 1 ]]; then
  echo "usage: $0 MINUTES [SCENE_FILE]" >&2
  exit 2
fi
minutes=$1
root=$(cd "$(dirname "$0")/.." && pwd)
out=${EMBERFALL_SOAK_DIR:-$root/build/bot-soak}
sim="$root/build/asan/src/app/emberfall-sim"
if [[ ! -x $sim ]]; then
  (cd "$root" && cmake --preset asan >/dev/null && cmake --build --preset asan -j "$(nproc)" --target emberfall-sim)
fi
rm -rf "$out"
mkdir -p "$out"

scene=(--scene 4)
[[ $# -eq 2 ]] && scene=(--scene-file "$2")
shots=()
for ((m = 1; m <= minutes; ++m)); do shots+=(--screenshot "$out/minute-$m.png@$((m * 60))"); done

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tools/lsan.supp"
echo "bot soak: ${minutes} min of game time in ${scene[*]}"
status=0
"$sim" "${scene[@]}" --bot-continue --seconds $((minutes * 60)) --seed 7 --log "$out/game.log" \
  "${shots[@]}" --dump-state "$out/state.json" 2>"$out/stderr.txt" || status=$?
if [[ $status -ne 0 ]] || grep -qE "runtime error|AddressSanitizer|LeakSanitizer" "$out/stderr.txt"; then
  cat "$out/stderr.txt" >&2
  echo "bot soak: FAILED (exit $status); see $out" >&2
  exit 1
fi
continued=$(grep -cE "bot: (pressed continue|continued the run)" "$out/game.log" || true)
kills=$(sed -n 's/.*"text": " : \([0-9]*\)".*/\1/p' "$out/state.json" | head -1)
echo "bot soak: clean; ${continued} continues after deaths, ${kills:-?} kills in the last run, $(ls "$out"/*.png | wc -l) pictures"
