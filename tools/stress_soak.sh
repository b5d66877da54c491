#!/usr/bin/env bash
# The bot plays the stress arena (data/scenes/stress_arena.json: 300 enemies, crates twice as
# often), continuing after each death, for SECONDS of game time on each seed, in the release build
# and in the AddressSanitizer + UndefinedBehaviorSanitizer build, with the floating-point
# invalid-operation trap on for the frames (EMBERFALL_FP_TRAP=1: the first NaN made stops the run
# with SIGFPE where it was made). One line per run; exits 1 if any run failed.
#
#   tools/stress_soak.sh [SECONDS [SEEDS [BUILDS]]]    defaults: 600 "1 2 3 4 5 6 7 8" "release asan"
#   e.g. tools/stress_soak.sh 220 "1 2" asan           (the slice that scripts/test runs)
#
# Runs go $EMBERFALL_SOAK_JOBS at a time (default: half the processors). Builds a missing
# runner first. Logs, dumps and the stderr of each run stay in $EMBERFALL_SOAK_DIR (default:
# build/stress-soak/ in the repository).
set -euo pipefail

seconds=${1:-600}
seeds=${2:-"1 2 3 4 5 6 7 8"}
builds=${3:-"release asan"}
if [[ ! $seconds =~ ^[0-9]+$ || $seconds -lt 1 || $# -gt 3 ]]; then
  echo "usage: $0 [SECONDS [SEEDS [BUILDS]]]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=${EMBERFALL_SOAK_DIR:-$root/build/stress-soak}
jobs=${EMBERFALL_SOAK_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
for build in $builds; do
  if [[ ! -x $root/build/$build/src/app/emberfall-sim ]]; then
    (cd "$root" && cmake --preset "$build" >/dev/null && cmake --build --preset "$build" -j "$(nproc)" --target emberfall-sim)
  fi
done
rm -rf "$out"
mkdir -p "$out"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy EMBERFALL_FP_TRAP=1
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tools/lsan.supp"

# One run: writes its result line to $out/BUILD-SEED.result.
run() {
  local build=$1 seed=$2 base="$out/$1-seed$2" status=0 start=$SECONDS
  (cd "$root" && "$root/build/$build/src/app/emberfall-sim" --scene-file data/scenes/stress_arena.json \
    --bot-continue --seconds "$seconds" --seed "$seed" --log "$base.log" --dump-state "$base.json") \
    2>"$base.stderr" || status=$?
  local took=$((SECONDS - start)) verdict=clean
  if [[ $status -ne 0 ]]; then
    verdict="FAILED (exit $status$([[ $status -eq 136 ]] && echo ", SIGFPE: an invalid floating-point operation"))"
  elif grep -qE "runtime error|AddressSanitizer|LeakSanitizer|non-finite" "$base.stderr" "$base.log"; then
    verdict="FAILED (a sanitizer or non-finite report)"
  fi
  local continues deaths
  continues=$(grep -c "bot: continued the run" "$base.log" || true)
  printf '%-7s seed %s: %s; %s s of game time in %s s, %s continues after deaths\n' "$build" "$seed" "$verdict" \
    "$seconds" "$took" "${continues:-0}" >"$base.result"
}

echo "stress soak: ${seconds} s of game time per run; seeds ${seeds}; builds ${builds}; ${jobs} at a time"
pids=()
for build in $builds; do
  for seed in $seeds; do
    while (($(jobs -rp | wc -l) >= jobs)); do sleep 1; done
    run "$build" "$seed" &
    pids+=($!)
  done
done
wait "${pids[@]}" || true

failed=0
for build in $builds; do
  for seed in $seeds; do
    line=$(cat "$out/$build-seed$seed.result" 2>/dev/null || echo "$build seed $seed: FAILED (no result)")
    echo "$line"
    [[ $line == *FAILED* ]] && failed=1
  done
done
if ((failed)); then
  echo "stress soak: FAILED; see $out" >&2
  exit 1
fi
echo "stress soak: clean"
