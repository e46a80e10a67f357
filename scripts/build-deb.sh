#!/usr/bin/env bash
# Builds the Debian package kestrovarinda_VERSION-1_ARCH.deb with CPack, from a
# release build of its own, and leaves it in the folder given (the current folder when
# none is given). Install it with: sudo apt-get install ./kestrovarinda_*.deb
#
# Usage: scripts/build-deb.sh [--arch arm64] [OUTPUT_FOLDER]   (KV_DEB_BUILD_DIR: default
# build-deb, or build-deb-ARCH)
# With --arch the package is cross-built for that processor (scripts/cross-deps.sh
# installs what it needs; the build-time tools come from a native build in build-host/,
# or KV_HOST_BUILD); lintian, when installed, reports on it (the same findings as on the
# native package).
set -euo pipefail
arch=""
if [ "${1:-}" = --arch ]; then
  arch=${2:?"usage: scripts/build-deb.sh [--arch arm64] [OUTPUT_FOLDER]"}
  shift 2
fi
output=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
options=(-DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF)
if [ -n "$arch" ]; then
  [ "$arch" = arm64 ] || { echo "build-deb: only --arch arm64 is known" >&2; exit 2; }
  scripts/cross-deps.sh "$arch"
  host=${KV_HOST_BUILD:-build-host}
  [ -f "$host/host-tools.cmake" ] || cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF >/dev/null
  cmake --build "$host" -j"$(nproc)" --target psf_to_cpp jhf_to_cpp icon_maker kestrovarinda-play
  options+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DKV_HOST_TOOLS="$(realpath "$host")/host-tools.cmake")
fi
build=${KV_DEB_BUILD_DIR:-build-deb${arch:+-$arch}}
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
staging=$(mktemp -d "${TMPDIR:-/tmp}/kv-deb.XXXXXX")
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack -G DEB -B "$staging")
for deb in "$staging"/*.deb; do
  mv "$deb" "$output/"
  echo "build-deb: $output/$(basename "$deb")"
  if [ -n "$arch" ] && command -v lintian >/dev/null; then lintian "$output/$(basename "$deb")" || true; fi
done
