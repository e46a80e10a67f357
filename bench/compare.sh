#!/bin/bash
# Compares two builds of bench_render on one row, for machines whose clock wanders from
# run to run: the two run at the same time, each pinned to its own core, and swap cores
# every round, so that both see the same clock. Each round prints the fastest of ten
# repetitions of each and their ratio (below 1: the second is faster); the last line
# gives the median ratio over the rounds.
#
#   bench/compare.sh FILTER ROUNDS FIRST_BINARY SECOND_BINARY
#   bench/compare.sh 'BM_Frame/Color/sphere_default' 8 old/bench_render build-bench/bench_render
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 FILTER ROUNDS FIRST_BINARY SECOND_BINARY" >&2
    exit 2
fi
filter=$1 rounds=$2 first=$3 second=$4
case $rounds in '' | *[!0-9]*) echo "ROUNDS must be a number" >&2; exit 2 ;; esac
for b in "$first" "$second"; do
    [ -x "$b" ] || { echo "not an executable: $b" >&2; exit 2; }
done
cores=$(nproc)
if [ "$cores" -lt 2 ]; then
    echo "needs two cores" >&2
    exit 2
fi
# Away from core 0, which takes most interrupts, when there is room.
core_a=$((cores > 2 ? 1 : 0)) core_b=$((cores > 2 ? 2 : 1))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fastest() {  # the fastest repetition in a CSV written by --benchmark_out
    { grep '^"BM' "$1" 2>/dev/null || true; } | { grep -v -E '_(mean|median|stddev|cv)"' || true; } | cut -d, -f3 | sort -g | head -n 1
}

ratios=()
for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 0 ]; then ca=$core_a cb=$core_b; else ca=$core_b cb=$core_a; fi
    for side in a b; do
        if [ $side = a ]; then bin=$first core=$ca; else bin=$second core=$cb; fi
        taskset -c "$core" "$bin" --benchmark_filter="$filter" --benchmark_repetitions=10 \
            --benchmark_out="$work/$side.csv" --benchmark_out_format=csv >/dev/null 2>&1 &
    done
    wait
    a=$(fastest "$work/a.csv") b=$(fastest "$work/b.csv")
    if [ -z "$a" ] || [ -z "$b" ]; then
        echo "no row matches $filter" >&2
        exit 1
    fi
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')
    ratios+=("$ratio")
    echo "round $round: $a  $b  ratio $ratio"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END { printf "median ratio %.3f over %d rounds\n", (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2), NR }'
