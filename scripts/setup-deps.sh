#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the font generation need.
# Does nothing when every package is already there; uses sudo when not run as root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  console-setup-linux hershey-fonts-data
  xvfb xdotool x11-utils
  libsimde-dev  # the lane operations on processors other than x86-64
  libgif-dev desktop-file-utils man-db groff-base dpkg-dev file
  assimp-utils admesh
  clang libclang-rt-14-dev  # the fuzz target: clang++ -fsanitize=fuzzer needs the libFuzzer runtime
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup-deps: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
