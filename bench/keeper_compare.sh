#!/bin/bash
# The Movie Maker frame of the largest legal scene with the kept scene on and off, run
# interleaved on one core (off, on, on, off in each round) so that a clock that drifts
# weighs on both alike. Each round prints the fastest of five repetitions of each and
# their ratio (on / off); the last line gives the median ratio over the rounds.
#
#   bench/keeper_compare.sh BENCH_BINARY [ROUNDS] [CORE]
set -euo pipefail
binary=${1:?usage: $0 BENCH_BINARY [ROUNDS] [CORE]}
rounds=${2:-5} core=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fastest ROW: the fastest of five repetitions of BM_Keeper/frame_ROW, in ms.
fastest() {
    taskset -c "$core" "$binary" --benchmark_filter="BM_Keeper/frame_$1\$" --benchmark_repetitions=5 \
        --benchmark_out="$work/out.csv" --benchmark_out_format=csv >/dev/null 2>&1
    grep "^\"BM_Keeper/frame_$1\"," "$work/out.csv" | cut -d, -f3 | sort -g | head -n 1
}

ratios=()
for round in $(seq "$rounds"); do
    off1=$(fastest off) on1=$(fastest on) on2=$(fastest on) off2=$(fastest off)
    off=$(printf '%s\n%s\n' "$off1" "$off2" | sort -g | head -n 1)
    on=$(printf '%s\n%s\n' "$on1" "$on2" | sort -g | head -n 1)
    ratio=$(awk -v a="$on" -v b="$off" 'BEGIN { printf "%.4f", a / b }')
    ratios+=("$ratio")
    echo "round $round: off $off ms, on $on ms, ratio $ratio"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END { printf "median ratio on / off: %s\n", r[int((NR + 1) / 2)] }'
