# Sourced by the fuzz scripts. `fuzz_setup NAME "$@"` checks the one argument (SECONDS), then sets
# $seconds, $root, $artifacts ($EMBERFALL_FUZZ_ARTIFACTS, default build/NAME-fuzz-artifacts/),
# $work (a temporary folder with corpus/, removed at exit) and $build, and configures $build
# ($EMBERFALL_FUZZ_BUILD, default build/fuzz/) with clang: the engine instrumented for libFuzzer
# and built with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets on. Needs
# clang++ and libclang-rt-14-dev.
fuzz_setup() {
  local name=$1
  shift
  if [[ $# -ne 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS" >&2
    exit 2
  fi
  seconds=$1
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  artifacts=${EMBERFALL_FUZZ_ARTIFACTS:-$root/build/$name-fuzz-artifacts}
  work=$(mktemp -d "${TMPDIR:-/tmp}/emberfall-$name-fuzz.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$artifacts" "$work/corpus"
  build=${EMBERFALL_FUZZ_BUILD:-$root/build/fuzz}
  # -fno-sanitize-recover: a UBSan report must stop the run, or libFuzzer would not see it.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
    -DEMBERFALL_FUZZ=ON -DEMBERFALL_TESTS=OFF -DEMBERFALL_BENCH=OFF >/dev/null
}
