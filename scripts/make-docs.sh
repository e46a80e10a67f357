#!/usr/bin/env bash
# Rebuilds the pictures of README.md under docs/ from the scripts beside them, through
# the headless program: the start-up screen, one picture per render mode, the
# turntable GIF and the steps of "Your first scene". The pictures are committed: run this after a change to what the
# program draws, and review the new pictures before committing them.
#
# Usage: scripts/make-docs.sh   (KV_BUILD_DIR names the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KV_BUILD_DIR:-build}
scripts/setup-deps.sh
tests=OFF
scripts/setup-deps.sh --have-tests && tests=ON
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS="$tests" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kestrovarinda-play
play=$(realpath "$build/kestrovarinda-play")

cd docs
"$play" --keys startup.keys --final startup.png
"$play" --keys render_modes.keys
"$play" --keys turntable.keys --gif turntable.gif
"$play" --keys first_scene.keys
rm -f first.3d
echo "make-docs: the pictures in docs/ are up to date; review them with git diff --stat docs/"
