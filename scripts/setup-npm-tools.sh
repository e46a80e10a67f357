#!/usr/bin/env bash
# Installs the npm tools of the tests into .npm-tools/, a folder git ignores, each at
# its pinned version: the Khronos glTF Validator (gltf-validator), which checks the glTF
# files the converter writes, and Lighthouse, which scores the page. Does nothing for a
# tool already there; without npm or a way to the npm registry it says so and ends with
# status 0, and the tests that need the tool are skipped. KV_NO_NPM=1 leaves npm alone
# (the test of setup-deps.sh).
#
# Usage: scripts/setup-npm-tools.sh [gltf-validator | lighthouse]...   (both by default)
set -uo pipefail
cd "$(dirname "$0")/.."
[ "${KV_NO_NPM:-}" = 1 ] && exit 0
declare -A pinned=([gltf-validator]=2.0.0-dev.3.10 [lighthouse]=12.2.3)
declare -A needed_by=([gltf-validator]="the glTF validator tests" [lighthouse]="the page's Lighthouse scores")
dir=.npm-tools

[ $# -gt 0 ] || set -- gltf-validator lighthouse
wanted=()
for tool in "$@"; do
  version=${pinned[$tool]:-}
  [ -n "$version" ] || { echo "setup-npm-tools: no such tool: $tool" >&2; exit 2; }
  grep -qs "\"version\": \"$version\"" "$dir/node_modules/$tool/package.json" || wanted+=("$tool")
done
[ ${#wanted[@]} -eq 0 ] && exit 0

# Debian's nodejs comes without npm; other builds of node bring their own.
command -v npm >/dev/null || scripts/setup-deps.sh npm >/dev/null 2>&1
mkdir -p "$dir"
for tool in "${wanted[@]}"; do
  if ! command -v npm >/dev/null; then
    echo "setup-npm-tools: npm is not installed; ${needed_by[$tool]} will be skipped" >&2
  elif ! timeout 600 npm install --silent --no-audit --no-fund --save-exact --prefix "$dir" \
    "$tool@${pinned[$tool]}" >/dev/null; then
    echo "setup-npm-tools: npm could not install $tool; ${needed_by[$tool]} will be skipped" >&2
  fi
done
exit 0
