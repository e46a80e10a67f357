#!/usr/bin/env bash
# Installs Lighthouse (npm package lighthouse) into .npm-tools/, a folder git ignores,
# for the page's accessibility and best-practice scores in scripts/test-web.sh. Does
# nothing when it is there; without npm or a way to the npm registry it says so and
# ends with status 0, and the scores are skipped. KV_NO_NPM=1 leaves npm alone.
set -uo pipefail
cd "$(dirname "$0")/.."
[ "${KV_NO_NPM:-}" = 1 ] && exit 0
version=12.2.3
dir=.npm-tools
if [ -f "$dir/node_modules/lighthouse/package.json" ] &&
  grep -q "\"version\": \"$version\"" "$dir/node_modules/lighthouse/package.json"; then
  exit 0
fi
# Debian's nodejs comes without npm; other builds of node bring their own.
command -v npm >/dev/null || scripts/setup-deps.sh npm >/dev/null 2>&1
if ! command -v npm >/dev/null; then
  echo "setup-lighthouse: npm is not installed; the page's Lighthouse scores will be skipped" >&2
  exit 0
fi
mkdir -p "$dir"
if ! timeout 600 npm install --silent --no-audit --no-fund --save-exact --prefix "$dir" "lighthouse@$version" >/dev/null; then
  echo "setup-lighthouse: npm could not install lighthouse; the page's Lighthouse scores will be skipped" >&2
fi
exit 0
