#!/usr/bin/env bash
# Builds the Debian package kestrovarinda_VERSION-1_ARCH.deb with CPack, from a
# release build of its own, and leaves it in the folder given (the current folder when
# none is given). Install it with: sudo apt-get install ./kestrovarinda_*.deb
#
# Usage: scripts/build-deb.sh [OUTPUT_FOLDER]   (KV_DEB_BUILD_DIR: default build-deb)
set -euo pipefail
output=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."
build=${KV_DEB_BUILD_DIR:-build-deb}
# dpkg-shlibdeps (dpkg-dev) names the libraries the programs need.
scripts/setup-deps.sh dpkg-dev file
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
staging=$(mktemp -d "${TMPDIR:-/tmp}/kv-deb.XXXXXX")
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack -G DEB -B "$staging")
for deb in "$staging"/*.deb; do
  mv "$deb" "$output/"
  echo "build-deb: $output/$(basename "$deb")"
done
