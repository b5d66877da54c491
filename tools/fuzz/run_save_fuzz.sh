#!/usr/bin/env bash
# Fuzzes the save file reader for SECONDS seconds with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on a finding; the crashing input is kept in
# $EMBERFALL_FUZZ_ARTIFACTS (default: build/save-fuzz-artifacts/ in the repository). The target is
# built in $EMBERFALL_FUZZ_BUILD (default: build/fuzz/).
# Needs clang++ and libclang-rt-14-dev (or the runtime of the installed clang).
set -euo pipefail

source "$(dirname "$0")/fuzz_setup.sh"
fuzz_setup save "$@"

# The target as CMake builds it with EMBERFALL_FUZZ (libFuzzer needs clang; the main build uses g++).
cmake --build "$build" --target save_reader_fuzz
fuzzer="$build/tools/save_reader_fuzz"

# Seeds: the checked-in corpus plus real files written by the target itself.
cp "$root"/tools/fuzz/corpus/* "$work/corpus/" 2>/dev/null || true
EMBERFALL_SAVE_FUZZ_SEEDS="$work/corpus" "$fuzzer"

# -malloc_limit_mb: the reader may allocate only what the input warrants (inputs stay a few KiB).
"$fuzzer" -max_total_time="$seconds" -timeout=5 -malloc_limit_mb=64 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"
echo "save fuzz: no finding in $seconds s"
