#!/usr/bin/env bash
# Builds the browser version into build-web/site/ with Debian's emscripten, and the
# render tests for node beside it. The site is a folder of static files: the page, the
# program, its manifest and service worker, the icons and the example scene.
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
# those is made here. The same build draws the icons and makes the example scene.
host=${KV_HOST_BUILD:-}
if [ -z "$host" ]; then
  host=$out/host
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
  cmake --build "$host" -j"$jobs" --target psf_to_cpp jhf_to_cpp >/dev/null
fi
[ -f "$host/host-tools.cmake" ] || { echo "build-web: no host-tools.cmake in $host" >&2; exit 1; }
cmake --build "$host" -j"$jobs" --target kv_icons kv_example >/dev/null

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
web=src/platform/web
icons=(kestrovarinda-32.png kestrovarinda-48.png kestrovarinda-64.png kestrovarinda-128.png kestrovarinda-256.png)
cp "$web/index.html" "$out/cmake/site/kestrovarinda.js" "$out/cmake/site/kestrovarinda.wasm" \
  "$web/manifest.webmanifest" "$host/examples/torus-and-sphere.3d" "$out/site/"
for icon in "${icons[@]}"; do cp "$host/icons/$icon" "$out/site/"; done
# The service worker keeps every file of the site; its fingerprint of them makes a new
# build a new worker, which replaces the files an earlier one kept.
files=$(cd "$out/site" && ls | sort)
build=$(cd "$out/site" && sha256sum $files | sha256sum | cut -c1-16)
list=$( (echo ./; echo "$files") | sed 's/.*/"&"/' | paste -sd, -)
sed -e "s|@BUILD@|$build|" -e "s|@FILES@|$list|" "$web/sw.js" >"$out/site/sw.js"
echo "build-web: the page is in $out/site"
