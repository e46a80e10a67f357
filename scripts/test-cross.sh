#!/usr/bin/env bash
# Cross-builds the program and its tests for another processor and runs the tests there
# under qemu's user-mode emulator. Only arm64 for now.
#
# Usage: scripts/test-cross.sh arm64
#   Installs (scripts/cross-deps.sh: apt-get and multiarch) the cross compiler, qemu and
#   the :arm64 libraries the build needs, builds the build-time tools for this machine
#   in build-host/ (or takes KV_HOST_BUILD, a native build folder), cross-builds
#   everything into build-arm64/ (KV_CROSS_BUILD_DIR to change it) and runs the whole
#   ctest suite there, each program under qemu-aarch64-static. KV_JOBS sets the parallel
#   jobs (nproc by default).
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
[ "$arch" = arm64 ] || { echo "usage: scripts/test-cross.sh arm64" >&2; exit 2; }
jobs=${KV_JOBS:-$(nproc)}

scripts/setup-deps.sh
scripts/cross-deps.sh "$arch"

# ---- The build-time tools, for this machine -----------------------------------------------
host=${KV_HOST_BUILD:-build-host}
if [ ! -f "$host/host-tools.cmake" ]; then
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF >/dev/null
fi
cmake --build "$host" -j"$jobs" --target psf_to_cpp jhf_to_cpp icon_maker kestrovarinda-play

# ---- The cross build and its tests ---------------------------------------------------------
dir=${KV_CROSS_BUILD_DIR:-build-$arch}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DKV_HOST_TOOLS="$(realpath "$host")/host-tools.cmake" >/dev/null
cmake --build "$dir" -j"$jobs"
(cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900)
