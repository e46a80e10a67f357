#!/usr/bin/env bash
# Serves the browser version (build-web/site/, made by scripts/build-web.sh) on this
# machine only, for trying it: http://127.0.0.1:PORT/
#
#   scripts/serve-web.sh [PORT] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8023}
folder=${2:-build-web/site}
[ -f "$folder/index.html" ] || { echo "serve-web: no page in $folder; run scripts/build-web.sh first" >&2; exit 1; }
echo "serve-web: http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder"
