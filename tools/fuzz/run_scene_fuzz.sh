#!/usr/bin/env bash
# Fuzzes the data loader (scene and template JSON) for SECONDS seconds with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on a finding; the crashing input
# is kept in $EMBERFALL_FUZZ_ARTIFACTS (default: build/scene-fuzz-artifacts/ in the repository).
# The engine (src/platform) is built with clang in build/fuzz/ (kept, so that later runs build
# only what changed). Needs clang++ and libclang-rt-14-dev (or the runtime of the installed
# clang).
set -euo pipefail

source "$(dirname "$0")/fuzz_setup.sh"
fuzz_setup scene "$@"

# The target as CMake builds it with EMBERFALL_FUZZ: the engine is built with clang, instrumented.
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
