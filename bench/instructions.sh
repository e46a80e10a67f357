#!/bin/bash
# Instructions per frame of one bench_render row under callgrind: a count that does not
# wander with the machine's clock or memory, for changes whose cost is instructions
# (not for rows bound by memory traffic). The row runs twice, for two lengths, and the
# difference of the instructions spent in render_scene and rotate_all over the
# difference of the frames leaves out the set-up and the first, full frame.
#
#   bench/instructions.sh BINARY [FILTER]
#   bench/instructions.sh build-bench/bench_render 'BM_Frame/Color/sphere_default'
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BINARY [FILTER]" >&2
    exit 2
fi
binary=$(realpath "$1") filter=${2:-BM_Frame/Color/sphere_default}
[ -x "$binary" ] || { echo "not an executable: $1" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "instructions frames" for one run of the given minimum time.
measure() {
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/out" "$binary" \
        --benchmark_filter="$filter" --benchmark_min_time="$1" >/dev/null 2>&1)
    callgrind_annotate --inclusive=yes --tree=caller "$work/out" 2>/dev/null | awk '
        # A function line of the caller tree ("N (P%)  *  file:name(...)") follows the
        # lines of its callers ("N (P%)  <  file:caller(...) (Kx)"). A function can have
        # more entries (its inlined parts); the first one, with the callers, counts.
        / < / { if (match($0, /\([0-9,]+x\)/)) { c = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", c); calls += c } next }
        / \* / {
            n = $1; gsub(",", "", n)
            if ($0 ~ /:render_scene\(\)/ && !render) { render = 1; total += n; frames = calls }
            else if ($0 ~ /:rotate_all\(char[,)]/ && !rotate) { rotate = 1; total += n }
            calls = 0; next
        }
        { calls = 0 }
        END { print total + 0, frames + 0 }'
}

read -r short_total short_frames < <(measure 0.05)
read -r long_total long_frames < <(measure 0.3)
if [ -z "$short_frames" ] || [ -z "$long_frames" ] || [ "$long_frames" -le "$short_frames" ]; then
    echo "no frames counted for $filter" >&2
    exit 1
fi
awk -v a="$short_total" -v b="$long_total" -v f="$short_frames" -v g="$long_frames" \
    'BEGIN { printf "%.0f instructions per frame (%d and %d frames)\n", (b - a) / (g - f), f, g }'
