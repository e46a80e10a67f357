#!/usr/bin/env bash
# Installs the Debian packages the build needs (./run); with --tests, also those that
# the tests, benchmarks and fuzzers need (./test). Further package names may follow
# (scripts/build-deb.sh adds the packaging tools). Does nothing when every package is
# already there; uses sudo when not run as root.
#
# Usage: scripts/setup-deps.sh [--tests] [PACKAGE...]
#        scripts/setup-deps.sh --have-tests   (status 0 when the test tools are there)
set -euo pipefail

# The compiler, the libraries the programs link and the packages the fonts are
# converted from.
build_packages=(
  g++ cmake make pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libgif-dev libx11-dev
  libsimde-dev  # the lane operations on processors other than x86-64
  libassimp-dev libmeshoptimizer-dev  # the converter: other tools' formats, simplifying
  console-setup-linux hershey-fonts-data
)

# The tests, the benchmarks, the window tests under Xvfb, the checks of the installed
# tree and the package, the converter's cross-checks and the fuzzers.
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xdotool x11-utils
  desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin lintian
  man-db groff-base dpkg-dev file
  assimp-utils admesh
  clang libclang-rt-14-dev  # the fuzz target: clang++ -fsanitize=fuzzer needs the libFuzzer runtime
)

# The browser version (scripts/build-web.sh, scripts/test-web.sh): Debian's emscripten
# and node build it, headless Chromium driven by selenium tests the page.
test_packages+=(
  emscripten nodejs
  chromium chromium-driver python3-selenium
)

# A package of several architectures (for a cross-build) has one status line for each.
installed() {
  local status
  status=$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null) || return 1
  grep -q "install ok installed" <<<"$status"
}

missing_of() {
  local p
  for p in "$@"; do installed "$p" || echo "$p"; done
}

wanted=("${build_packages[@]}")
case "${1:-}" in
--have-tests)
  [ -z "$(missing_of "${test_packages[@]}")" ]
  exit
  ;;
--tests)
  wanted+=("${test_packages[@]}")
  mode=--tests
  shift
  ;;
esac
wanted+=("$@")

mapfile -t missing < <(missing_of "${wanted[@]}")
# The converter's glTF files are checked by the Khronos validator, and the page is
# scored by Lighthouse, both from npm.
with_npm_tools() {
  [ "$1" != --tests ] || "$(dirname "$0")/setup-npm-tools.sh"
}
if [ ${#missing[@]} -eq 0 ]; then
  with_npm_tools "${mode:-}"
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the package lock for a while; wait for it.
lock=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get update -qq "${lock[@]}"
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${lock[@]}" "${missing[@]}"
with_npm_tools "${mode:-}"
