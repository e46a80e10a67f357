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
scripts/setup-npm-tools.sh lighthouse
echo "test-web: the drawing and geometry paths are not paused and resumed"
# Asyncify instruments every function that may reach a keyboard wait, or that it cannot
# tell does not (a call through a pointer); none of the frame's hot paths may be one.
rm -f build-web/cmake/kestrovarinda-web-advise.js
advice=$(BINARYEN_CORES=1 cmake --build build-web/cmake --target kestrovarinda-web-advise 2>&1 | grep '^\[asyncify\]' || true)
[ -n "$advice" ] || { echo "test-web: Asyncify printed no advice" >&2; exit 1; }
hot='draw_depth_list|draw_faces_of_visibility|draw_every_outline|FaceRun|FaceRecords|project_body_fast|append_visible_faces|faces_visible_fast|sort_far_to_near|rotate_all|rotate_body|screen_fill|screen_outline|fill_face_spans|outline_face_lines'
if grep -E "$hot" <<<"$advice" >&2; then
  echo "test-web: the lines above are hot paths that Asyncify instruments" >&2
  exit 1
fi
echo "test-web: the fast and plain render paths, and the key translation, in WebAssembly"
# node's own fetch cannot read the file:// path that emscripten's loader hands it.
(cd build-web/cmake && timeout 300 node --no-experimental-fetch kv_web_tests.js --gtest_brief=1)
echo "test-web: the page in headless Chromium"
timeout 600 /usr/bin/python3 tests/web/page_test.py build-web/site "$player" build-web/page-output
