#!/usr/bin/env bash
# Cross-builds the program and its tests for another processor and runs the tests there
# under qemu's user-mode emulator. Only arm64 for now.
#
# Usage: scripts/test-cross.sh arm64 [quick]
#   Installs (through apt-get and multiarch) the cross compiler, qemu and the :arm64
#   libraries the build needs, builds the build-time tools for this machine in
#   build-host/ (or takes KV_HOST_BUILD, a native build folder that has them), cross-builds
#   into build-arm64/ (KV_CROSS_BUILD_DIR to change it) and runs ctest there.
#   quick runs only the tests that compare the processors: the fast render paths against
#   the plain pipeline and the end-to-end pictures (./test runs that); without it the
#   whole suite runs. KV_JOBS sets the parallel jobs (nproc by default).
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
mode=${2:-full}
[ "$arch" = arm64 ] || { echo "usage: scripts/test-cross.sh arm64 [quick]" >&2; exit 2; }
jobs=${KV_JOBS:-$(nproc)}

# ---- What the cross build needs ---------------------------------------------------------
native=(crossbuild-essential-arm64 qemu-user-static libsimde-dev)
foreign=(libsdl2-dev libpng-dev zlib1g-dev libgif-dev libgtest-dev libgmock-dev libbenchmark-dev libx11-dev)
missing=()
for p in "${native[@]}" "${foreign[@]/%/:arm64}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-cross: installing ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx arm64 || "${as_root[@]}" dpkg --add-architecture arm64
  "${as_root[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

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
if [ "$mode" = quick ]; then
  cmake --build "$dir" -j"$jobs" --target kv_tests kestrovarinda-play
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600 -R "$KV_CROSS_QUICK_TESTS")
else
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600)
fi
