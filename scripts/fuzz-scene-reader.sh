#!/usr/bin/env bash
# Builds the scene reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time on a corpus seeded with
# scene files that the program writes itself.
#   scripts/fuzz-scene-reader.sh [seconds] [processes]      (30 s and 1 process by default)
# With more than one process, that many fuzzers run side by side over one corpus, each
# for the whole time, and the script prints the inputs they ran in all.
# The build and the growing corpus live in build-fuzz/ (KV_FUZZ_BUILD_DIR to change it),
# the logs in scene-logs/; an input that breaks the reader is written there as crash-*
# and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds=${1:-30}
processes=${2:-1}
dir=${KV_FUZZ_BUILD_DIR:-build-fuzz}

cmake -S fuzz -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_scene_reader fuzz_scene_seeds
dir=$(realpath "$dir")
mkdir -p "$dir/corpus"
"$dir/fuzz_scene_seeds" "$dir/corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_fuzzer fuzz-scene-reader "$dir/scene-logs" "$seconds" "$processes" "$dir/fuzz_scene_reader" "$dir/corpus" \
  -timeout=10 -max_len=8192 -artifact_prefix="$dir/"
