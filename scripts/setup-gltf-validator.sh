#!/usr/bin/env bash
# Installs the Khronos glTF Validator (npm package gltf-validator) into .npm-tools/, a
# folder git ignores, for the converter's tests of the glTF files it writes. Does
# nothing when it is there; without npm or a way to the npm registry it says so and
# ends with status 0, and those tests are skipped. KV_NO_NPM=1 leaves npm alone (the
# test of setup-deps.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
[ "${KV_NO_NPM:-}" = 1 ] && exit 0
version=2.0.0-dev.3.10
dir=.npm-tools
if [ -f "$dir/node_modules/gltf-validator/package.json" ] &&
  grep -q "\"version\": \"$version\"" "$dir/node_modules/gltf-validator/package.json"; then
  exit 0
fi
# Debian's nodejs comes without npm; other builds of node bring their own.
command -v npm >/dev/null || scripts/setup-deps.sh npm >/dev/null 2>&1
if ! command -v npm >/dev/null; then
  echo "setup-gltf-validator: npm is not installed; the glTF validator tests will be skipped" >&2
  exit 0
fi
mkdir -p "$dir"
if ! timeout 300 npm install --silent --no-audit --no-fund --prefix "$dir" "gltf-validator@$version" >/dev/null; then
  echo "setup-gltf-validator: npm could not install gltf-validator; the glTF validator tests will be skipped" >&2
fi
exit 0
