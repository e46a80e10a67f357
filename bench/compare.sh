#!/bin/bash
# Compares two builds of bench_render on one row, for machines whose clock wanders from
# run to run. By default the two run at the same time, each pinned to its own core, and
# swap cores every round, so that both see the same clock. Where the cores themselves
# run at different clocks, --one-core runs them on one core in turn instead, first,
# second, second, first in each round, so that a clock that drifts during the round
# weighs on both alike. Each round prints the fastest of ten repetitions of each and
# their ratio (below 1: the second is faster); the last line gives the median ratio
# over the rounds.
#
#   bench/compare.sh [--one-core] FILTER ROUNDS FIRST_BINARY SECOND_BINARY
#   bench/compare.sh 'BM_Frame/Color/sphere_default' 8 old/bench_render build-bench/bench_render
set -euo pipefail

one_core=0
if [ "${1:-}" = --one-core ]; then
    one_core=1
    shift
fi
if [ $# -ne 4 ]; then
    echo "usage: $0 [--one-core] FILTER ROUNDS FIRST_BINARY SECOND_BINARY" >&2
    exit 2
fi
filter=$1 rounds=$2 first=$3 second=$4
case $rounds in '' | *[!0-9]*) echo "ROUNDS must be a number" >&2; exit 2 ;; esac
for b in "$first" "$second"; do
    [ -x "$b" ] || { echo "not an executable: $b" >&2; exit 2; }
done
cores=$(nproc)
if [ "$one_core" -eq 0 ] && [ "$cores" -lt 2 ]; then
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

run() {  # run BINARY CORE CSV
    taskset -c "$2" "$1" --benchmark_filter="$filter" --benchmark_repetitions=10 \
        --benchmark_out="$3" --benchmark_out_format=csv >/dev/null 2>&1
}

time_of() {  # the fastest time in CSV, or a message and the end
    local t
    t=$(fastest "$1")
    if [ -z "$t" ]; then
        echo "no row matches $filter" >&2
        exit 1
    fi
    echo "$t"
}

ratios=()
for round in $(seq "$rounds"); do
    if [ "$one_core" -eq 1 ]; then
        run "$first" "$core_a" "$work/a1.csv"
        run "$second" "$core_a" "$work/b1.csv"
        run "$second" "$core_a" "$work/b2.csv"
        run "$first" "$core_a" "$work/a2.csv"
        a1=$(time_of "$work/a1.csv")
        b1=$(time_of "$work/b1.csv")
        b2=$(time_of "$work/b2.csv")
        a2=$(time_of "$work/a2.csv")
        a=$(awk -v x="$a1" -v y="$a2" 'BEGIN { printf "%.6g", (x + y) / 2 }')
        b=$(awk -v x="$b1" -v y="$b2" 'BEGIN { printf "%.6g", (x + y) / 2 }')
    else
        if [ $((round % 2)) -eq 0 ]; then ca=$core_a cb=$core_b; else ca=$core_b cb=$core_a; fi
        run "$first" "$ca" "$work/a.csv" &
        run "$second" "$cb" "$work/b.csv" &
        wait
        a=$(time_of "$work/a.csv")
        b=$(time_of "$work/b.csv")
    fi
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')
    ratios+=("$ratio")
    echo "round $round: $a  $b  ratio $ratio"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END { printf "median ratio %.3f over %d rounds\n", (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2), NR }'
