#!/usr/bin/env bash
# How long the window takes from its start to its first presented frame, under Xvfb with the
# X11 video driver (software GL where there is no GPU): RUNS starts of each scene, each line as
# `emberfall --startup-time` prints it, then the median and the worst. "after start" is counted
# from the program's own start; "from launch" by this script, from just before it starts the
# process to the wall clock time the program printed (so it includes loading the program).
#
#   tools/startup_time.sh [GAME] [RUNS] [DISPLAY_NUMBER] [SCENES]   defaults: the release game, 9, 42, "0 4"
#
# An X server already on that display is used; otherwise Xvfb is started there and stopped after.
# EMBERFALL_RENDERER=software|gpu in the environment picks how the window is drawn (automatic
# without it); each line names the one used.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/release/src/app/emberfall}
runs=${2:-9}
display=${3:-42}
scenes=${4:-0 4}
if [[ ! -x $game ]]; then
  echo "no game at $game (build the release preset first)" >&2
  exit 2
fi

xvfb=""
if ! xdpyinfo -display ":$display" >/dev/null 2>&1; then
  Xvfb ":$display" -screen 0 1280x720x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    xdpyinfo -display ":$display" >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
# Sound as a player's start has it: SDL picks the audio driver unless SDL_AUDIODRIVER is set (with
# no sound card, the failed device open is part of every start).
export DISPLAY=":$display" SDL_VIDEODRIVER=x11

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] }'; }
worst() { sort -n | tail -1; }

for scene in $scenes; do
  after=() launch=()
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s.%N)
    line=$("$game" --scene "$scene" --startup-time)
    echo "$line"
    after+=("$(grep -o 'presented [0-9.]* ms' <<<"$line" | grep -o '[0-9.]*')")
    wall=$(grep -o 'wall clock [0-9.]*' <<<"$line" | grep -o '[0-9.]*$')
    launch+=("$(awk -v a="$start" -v b="$wall" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
  done
  printf 'scene %s, %d starts: first frame presented %s ms after start (median; worst %s), %s ms from launch (median; worst %s)\n' \
    "$scene" "$runs" "$(printf '%s\n' "${after[@]}" | median)" "$(printf '%s\n' "${after[@]}" | worst)" \
    "$(printf '%s\n' "${launch[@]}" | median)" "$(printf '%s\n' "${launch[@]}" | worst)"
done
