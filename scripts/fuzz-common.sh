# What the fuzz scripts share: a run of one libFuzzer target in one or more processes,
# with the number of inputs run in all. Sourced by scripts/fuzz-*.sh.

# run_fuzzer LABEL LOGS SECONDS PROCESSES TARGET CORPUS [OPTION...]
# Runs TARGET over CORPUS for SECONDS, in PROCESSES processes side by side (each for the
# whole time), with their output in LOGS/fuzz-N.log. Every path must be absolute, as the
# processes work in LOGS. Prints "LABEL: N inputs in P processes of S s, no failure", or
# the end of the failing logs, and returns the fuzzer's status.
run_fuzzer() {
  local label=$1 logs=$2 seconds=$3 processes=$4 target=$5 corpus=$6
  shift 6
  mkdir -p "$logs"
  rm -f "$logs"/fuzz-*.log
  local status=0
  if [ "$processes" -gt 1 ]; then
    (cd "$logs" && "$target" -max_total_time="$seconds" -jobs="$processes" -workers="$processes" -print_final_stats=1 \
       "$@" "$corpus" >"$logs/main.log" 2>&1) || status=$?
  else
    (cd "$logs" && "$target" -max_total_time="$seconds" -print_final_stats=1 "$@" "$corpus" >"$logs/fuzz-0.log" 2>&1) ||
      status=$?
  fi
  local total
  total=$(cat "$logs"/fuzz-*.log | awk '/stat::number_of_executed_units/ { sum += $2 } END { print sum + 0 }')
  if [ "$status" -eq 0 ]; then
    echo "$label: $total inputs in $processes process(es) of $seconds s, no failure"
  else
    echo "$label FAILED after $total inputs; the end of its logs in $logs:" >&2
    grep -l -E "ERROR|==[0-9]+==|deadly signal|fuzz_" "$logs"/fuzz-*.log | xargs -r tail -n 40 >&2
  fi
  return "$status"
}
