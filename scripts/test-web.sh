#!/usr/bin/env bash
# Builds the browser version and tests it: the fast render paths against the plain ones
# and the page's key translation under node, then the page in headless Chromium against
# the headless player.
#
#   scripts/test-web.sh [JOBS] [PLAYER]     (PLAYER: build/kestrovarinda-play by default)
#
# KV_HOST_BUILD names a native build whose font converters the page's build takes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
player=${2:-build/kestrovarinda-play}
[ -x "$player" ] || { echo "test-web: no player at $player; build the native programs first" >&2; exit 1; }
scripts/build-web.sh "$jobs"
echo "test-web: the fast and plain render paths, and the key translation, in WebAssembly"
# node's own fetch cannot read the file:// path that emscripten's loader hands it.
(cd build-web/cmake && timeout 300 node --no-experimental-fetch kv_web_tests.js --gtest_brief=1)
echo "test-web: the page in headless Chromium"
timeout 600 /usr/bin/python3 tests/web/page_test.py build-web/site "$player" build-web/page-output
