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

# The font converters run on this machine while the page is built.
mkdir -p "$out/host"
for tool in psf_to_cpp jhf_to_cpp; do
  if [ ! -x "$out/host/$tool" ] || [ "tools/fonts/$tool.cpp" -nt "$out/host/$tool" ]; then
    extra=()
    [ "$tool" = psf_to_cpp ] && extra=(-Isrc -lz)
    c++ -std=c++20 -O2 -o "$out/host/$tool" "tools/fonts/$tool.cpp" "${extra[@]}"
  fi
done

# emscripten's own SSE headers turn the x86 vector code into WebAssembly SIMD; the
# processor query of the AVX2 kernels has no WebAssembly form and answers "no" here.
# The program ends by throwing, so exceptions are caught.
flags="-msimd128 -msse4.1 -fexceptions"
flags+=" -include $PWD/src/platform/web/toolchain_compat.h"
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DKV_HOST_TOOLS="$PWD/$out/host" -DKV_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fexceptions" >/dev/null
cmake --build "$out/cmake" -j"$jobs"
rm -rf "$out/site"
mkdir -p "$out/site"
cp "$out/cmake/site/index.html" "$out/cmake/site/kestrovarinda.js" "$out/cmake/site/kestrovarinda.wasm" "$out/site/"
echo "build-web: the page is in $out/site"
