#!/usr/bin/env bash
# Builds the key-stream fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and types arbitrary keys at the whole program for a
# bounded time, on a corpus seeded with the key scripts of the tests.
#   scripts/fuzz-keys.sh [seconds] [processes]      (60 seconds and 1 process by default)
# With more than one process, that many fuzzers run side by side over one corpus, each
# for the whole time, and the script prints the inputs they ran in all.
# The build and the growing corpus live in build-fuzz/ (KV_FUZZ_BUILD_DIR to change
# it), the logs in keys-logs/; an input that breaks the program is written there as
# crash-*, leak-* or timeout-* and the script fails. Every run of the program works in
# a private scratch folder under $TMPDIR (or /tmp), which it can never leave: see
# fuzz/fuzz_keys.cpp.
# KV_FUZZ_TIMEOUT sets the seconds one input may take (20 by default); a long run that
# shares the machine with other work may want more, so a busy moment is no false alarm.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds=${1:-60}
processes=${2:-1}
dir=${KV_FUZZ_BUILD_DIR:-build-fuzz}

cmake -S fuzz -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_keys fuzz_key_seeds
# The target changes folder during each run, so every path it is given is absolute.
dir=$(realpath "$dir")
mkdir -p "$dir/keys-corpus"
"$dir/fuzz_key_seeds" "$dir/keys-corpus" tests/e2e tests/reliability
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_fuzzer fuzz-keys "$dir/keys-logs" "$seconds" "$processes" "$dir/fuzz_keys" "$dir/keys-corpus" \
  -timeout="${KV_FUZZ_TIMEOUT:-20}" -max_len=1024 -artifact_prefix="$dir/"
