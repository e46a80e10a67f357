#!/usr/bin/env bash
# Builds the browser version into build-web/site/ (index.html, kestrovarinda.js and
# kestrovarinda.wasm) with Debian's emscripten, and the render tests for node beside it.
#
#   scripts/build-web.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
out=build-web
# Emscripten's JavaScript optimiser finds its node modules here on Debian.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The font converters run on this machine while the page is built: the native build
# that KV_HOST_BUILD names lists them in its host-tools.cmake, or a native build of just
# those is made here.
host=${KV_HOST_BUILD:-}
if [ -z "$host" ]; then
  host=$out/host
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
  cmake --build "$host" -j"$jobs" --target psf_to_cpp jhf_to_cpp >/dev/null
fi
[ -f "$host/host-tools.cmake" ] || { echo "build-web: no host-tools.cmake in $host" >&2; exit 1; }

# The lane operations come from SIMDe, mapped to WebAssembly SIMD. Every browser with
# SIMD also has the saturating float to integer conversions (without them each
# conversion is guarded against a trap), bulk memory and sign extension. The program
# ends by throwing, so exceptions are caught.
features="-msimd128 -mnontrapping-fptoint -mbulk-memory -msign-ext"
flags="$features -fexceptions"
flags+=" -include $PWD/src/platform/web/toolchain_compat.h"
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DKV_HOST_TOOLS="$(cd "$host" && pwd)/host-tools.cmake" -DKV_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$features -fexceptions" >/dev/null
cmake --build "$out/cmake" -j"$jobs"
rm -rf "$out/site"
mkdir -p "$out/site"
cp "$out/cmake/site/index.html" "$out/cmake/site/kestrovarinda.js" "$out/cmake/site/kestrovarinda.wasm" "$out/site/"
echo "build-web: the page is in $out/site"
