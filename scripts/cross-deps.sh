#!/usr/bin/env bash
# Installs what a cross build for another processor needs, through apt-get and Debian's
# multiarch: the cross compiler, qemu's user-mode emulator and the target's -dev
# libraries. Does nothing when everything is there; uses sudo when not run as root.
#
# Usage: scripts/cross-deps.sh arm64
set -euo pipefail
arch=${1:-}
[ "$arch" = arm64 ] || { echo "usage: scripts/cross-deps.sh arm64" >&2; exit 2; }

native=(crossbuild-essential-arm64 qemu-user-static libsimde-dev cmake pkg-config dpkg-dev)
foreign=(libsdl2-dev libpng-dev zlib1g-dev libgif-dev libgtest-dev libgmock-dev libbenchmark-dev libx11-dev)
missing=()
for p in "${native[@]}" "${foreign[@]/%/:$arch}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "cross-deps: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "cross-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# The :arm64 libraries must be of the same version as the build machine's own: apt-get
# brings those up to date with them where they differ.
dpkg --print-foreign-architectures | grep -qx "$arch" || "${as_root[@]}" dpkg --add-architecture "$arch"
"${as_root[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
"${as_root[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
