#!/usr/bin/env bash
# Installs what a cross build for another processor needs, through apt-get and Debian's
# multiarch: the cross compiler, qemu's user-mode emulator and the target's -dev
# libraries. Does nothing when everything is there; uses sudo when not run as root.
#
# Usage: scripts/cross-deps.sh arm64
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
[ "$arch" = arm64 ] || { echo "usage: scripts/cross-deps.sh arm64" >&2; exit 2; }

native=(crossbuild-essential-arm64 qemu-user-static libsimde-dev cmake pkg-config dpkg-dev)
foreign=(libsdl2-dev libpng-dev zlib1g-dev libgif-dev libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  libassimp-dev libmeshoptimizer-dev)

# The target's packages are known to apt-get only once dpkg takes their architecture.
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" dpkg --add-architecture "$arch"
fi
# The :arm64 libraries must be of the same version as the build machine's own: apt-get
# brings those up to date with them where they differ.
exec scripts/setup-deps.sh "${native[@]}" "${foreign[@]/%/:$arch}"
