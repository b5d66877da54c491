#!/usr/bin/env bash
# Fuzzes the data loader (scene and template JSON) for SECONDS seconds with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on a finding; the crashing input
# is kept in $EMBERFALL_FUZZ_ARTIFACTS (default: build/scene-fuzz-artifacts/ in the repository).
# The engine (src/platform) is built with clang in build/fuzz/ (kept, so that later runs build
# only what changed). Needs clang++ and libclang-rt-14-dev (or the runtime of the installed
# clang).
set -euo pipefail

if [[ $# -ne 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
artifacts=${EMBERFALL_FUZZ_ARTIFACTS:-$root/build/scene-fuzz-artifacts}
work=$(mktemp -d "${TMPDIR:-/tmp}/emberfall-scene-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts" "$work/corpus"

# The target as CMake builds it with EMBERFALL_FUZZ: the engine is built with clang, instrumented.
source "$root/tools/fuzz/configure.sh"
cmake --build "$build" -j "$(nproc)" --target scene_loader_fuzz
fuzzer="$build/tools/scene_loader_fuzz"

# Seeds: the checked-in scenes of engine types and the probe, and the game's own scenes and
# templates (whose game types are unknown here; their structure still serves).
cp "$root"/tools/fuzz/scene_corpus/*.json "$root"/data/scenes/*.json "$root"/data/templates/*.json "$work/corpus/"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# -malloc_limit_mb: a scene of a few KiB must not make the loader allocate gigabytes.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=65536 -malloc_limit_mb=512 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"
echo "scene fuzz: no finding in $seconds s"
