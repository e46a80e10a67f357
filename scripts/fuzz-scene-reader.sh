#!/usr/bin/env bash
# Builds the scene reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time on a corpus seeded with
# scene files that the program writes itself.
#   scripts/fuzz-scene-reader.sh [seconds]      (30 by default)
# The build and the growing corpus live in build-fuzz/ (KV_FUZZ_BUILD_DIR to change it);
# an input that breaks the reader is written there as crash-* and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
dir=${KV_FUZZ_BUILD_DIR:-build-fuzz}

cmake -S fuzz -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_scene_reader fuzz_scene_seeds
mkdir -p "$dir/corpus"
"$dir/fuzz_scene_seeds" "$dir/corpus"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$dir/fuzz_scene_reader" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus"
