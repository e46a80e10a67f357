#!/usr/bin/env bash
# Builds the fuzz targets of the converter's five parsers (OBJ, MTL, STL, PLY and scene
# files) and of its assimp path (glTF, OFF, AMF, 3DS, COLLADA, X3D and 3MF through the
# child process that runs assimp) with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs them side by side, each for a bounded time, on corpora seeded with files the
# converter writes and files in the forms other tools write.
#   scripts/fuzz-converter.sh [seconds] [processes]      (each target; 10 s and 1 process by default)
# With more than one process, each parser gets that many fuzzers side by side over its
# corpus, and the script prints the inputs they ran in all.
# The build and the growing corpora live in build-fuzz/ (KV_FUZZ_BUILD_DIR to change it),
# the corpora in corpus-convert/PARSER/ and each parser's logs in convert-PARSER-logs/;
# an input that breaks a parser is written there as convert-PARSER-crash-* and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds=${1:-10}
processes=${2:-1}
dir=${KV_FUZZ_BUILD_DIR:-build-fuzz}
parsers=(obj mtl stl ply native assimp)

cmake -S fuzz -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_convert_seeds "${parsers[@]/#/fuzz_convert_}"
dir=$(realpath "$dir")
for p in "${parsers[@]}"; do mkdir -p "$dir/corpus-convert/$p"; done
"$dir/fuzz_convert_seeds" "$dir/corpus-convert"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for p in "${parsers[@]}"; do
  # The assimp child may take up to two minutes over an input before it is stopped.
  timeout=10
  [ "$p" = assimp ] && timeout=150
  run_fuzzer "fuzz-converter: $p" "$dir/convert-$p-logs" "$seconds" "$processes" "$dir/fuzz_convert_$p" \
    "$dir/corpus-convert/$p" -timeout=$timeout -max_len=8192 -artifact_prefix="$dir/convert-$p-" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
