#!/usr/bin/env bash
# How the built-in bot fares in the arena: one run per seed (no CONTINUE), each until the
# death screen or SECONDS of game time; prints each run's survival and kills, then the median
# survival and the kills per minute over all runs (kills / minutes survived, summed).
#
#   tools/bot_figures.sh [SIM] [SEEDS] [SECONDS] [SCENE]    defaults: the release runner, 20, 300, 4
#
# A run that reaches SECONDS counts as surviving SECONDS.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
sim=${1:-$root/build/release/src/app/emberfall-sim}
seeds=${2:-20}
seconds=${3:-300}
scene=${4:-4}  # the open arena
if [[ ! -x $sim ]]; then
  echo "no runner at $sim (build the release preset first)" >&2
  exit 2
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

survivals=()
total_kills=0
total_seconds=0
for ((seed = 1; seed <= seeds; ++seed)); do
  dump=$("$sim" --scene "$scene" --bot --seconds "$seconds" --seed "$seed" --dump-state - 2>/dev/null)
  # The death screen's numbers when the bot died, else the whole run.
  died=$(grep -o '"deathScreen": *true' <<<"$dump" || true)
  kills=$(grep -o '"point": *[0-9]*' <<<"$dump" | head -1 | grep -o '[0-9]*$')
  if [[ -n $died ]]; then
    survived=$(grep -o '"timeStart": *[0-9.e+-]*' <<<"$dump" | head -1 | sed 's/.*: *//')
  else
    survived=$seconds
  fi
  survived=$(awk -v s="$survived" 'BEGIN { printf "%.1f", s }')
  printf 'seed %2d: survived %6.1f s, %3d kills%s\n' "$seed" "$survived" "$kills" "${died:+ (died)}"
  survivals+=("$survived")
  total_kills=$((total_kills + kills))
  total_seconds=$(awk -v a="$total_seconds" -v b="$survived" 'BEGIN { print a + b }')
done
median=$(printf '%s\n' "${survivals[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
kpm=$(awk -v k="$total_kills" -v s="$total_seconds" 'BEGIN { printf "%.1f", (s > 0 ? k * 60 / s : 0) }')
echo "bot over $seeds seeds (up to $seconds s each): median survival $median s, $kpm kills/min"
