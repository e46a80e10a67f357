#!/usr/bin/env bash
# Builds the fuzz targets of the converter's five parsers (OBJ, MTL, STL, PLY and scene
# files) with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs them side by side, each for a bounded time, on corpora seeded with files the
# converter writes and files in the forms other tools write.
#   scripts/fuzz-converter.sh [seconds]      (each target; 10 by default)
# The build and the growing corpora live in build-fuzz/ (KV_FUZZ_BUILD_DIR to change it),
# the corpora in corpus-convert/PARSER/ and each run's output in convert-PARSER.log; an
# input that breaks a parser is written there as convert-PARSER-crash-* and the script
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
dir=${KV_FUZZ_BUILD_DIR:-build-fuzz}
parsers=(obj mtl stl ply native)

cmake -S fuzz -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_convert_seeds "${parsers[@]/#/fuzz_convert_}"
for p in "${parsers[@]}"; do mkdir -p "$dir/corpus-convert/$p"; done
"$dir/fuzz_convert_seeds" "$dir/corpus-convert"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for p in "${parsers[@]}"; do
  "$dir/fuzz_convert_$p" -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$dir/convert-$p-" "$dir/corpus-convert/$p" >"$dir/convert-$p.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!parsers[@]}"; do
  p=${parsers[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/convert-$p.log")
    echo "fuzz-converter: $p: ${runs:-?} inputs in ${seconds} s, no failure"
  else
    echo "fuzz-converter: $p FAILED; the end of $dir/convert-$p.log:" >&2
    tail -n 40 "$dir/convert-$p.log" >&2
    failed=1
  fi
done
exit "$failed"
