# Sourced by the fuzz scripts: configures build/fuzz (or $EMBERFALL_FUZZ_BUILD) with clang, the
# engine instrumented for libFuzzer and built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzz targets on. Sets $build. Needs clang++ and libclang-rt-14-dev.
build=${EMBERFALL_FUZZ_BUILD:-$root/build/fuzz}
# -fno-sanitize-recover: a UBSan report must stop the run, or libFuzzer would not see it.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  -DEMBERFALL_FUZZ=ON -DEMBERFALL_TESTS=OFF -DEMBERFALL_BENCH=OFF >/dev/null
