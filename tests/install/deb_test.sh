#!/usr/bin/env bash
# The Debian package on this machine: CPack builds it from the build folder, apt-get
# installs it, the installed player draws the torus of the end-to-end tests in all six
# modes exactly as expected, and apt-get removes it again, leaving the machine as it
# was. Only one copy of this test runs at a time, whichever build folder it comes from.
#
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR PNG_COMPARE CPACK
# Exit status 0 on success, 1 on any failure, 77 when the package cannot be installed
# here without changing the machine: no root and no sudo without a password, no apt,
# dpkg-shlibdeps missing, the package already installed, or a library it needs missing.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: deb_test.sh BUILD_DIR SOURCE_DIR PNG_COMPARE CPACK" >&2
  exit 1
fi
build=$(realpath "$1") source=$(realpath "$2") compare=$(realpath "$3") cpack=$4
# shellcheck source=install_support.sh
source "$(dirname "$0")/install_support.sh"

# ---- May this test change the machine? ------------------------------------------------
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
    skip "not root, and no sudo without a password"
  fi
  as_root=(sudo -n)
fi
for tool in apt-get dpkg dpkg-deb dpkg-query dpkg-shlibdeps file flock; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# One at a time: the package is installed under its own name for the whole machine. The
# lock file is open to every user, and read-only is enough for flock.
lock=/tmp/kestrovarinda-deb-test.lock
[ -e "$lock" ] || (umask 000 && : >>"$lock") || fail "cannot create the lock file $lock"
exec 9<"$lock"
timeout 300 flock 9 || fail "another copy of this test held the lock for five minutes"

# What dpkg knows of the package: "installed", "config-files", ..., or nothing.
installed_status() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' kestrovarinda 2>/dev/null)
  [ "$status" = "not-installed" ] || echo "$status"
}
[ -z "$(installed_status)" ] || skip "a kestrovarinda package is already here ($(installed_status)): it is left alone"
for program in kestrovarinda kestrovarinda-play; do
  [ ! -e "/usr/bin/$program" ] || skip "/usr/bin/$program already exists: it is left alone"
done

# ---- Build the package ------------------------------------------------------------------
timeout 180 "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
debs=("$work"/package/kestrovarinda_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no kestrovarinda_*.deb, or more than one"
fi
deb=${debs[0]}

# Minimal images keep dpkg from unpacking manual pages, so the package's own list is
# checked rather than what lands on the disk.
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
for file in /usr/bin/kestrovarinda /usr/bin/kestrovarinda-play /usr/share/applications/kestrovarinda.desktop \
  /usr/share/icons/hicolor/16x16/apps/kestrovarinda.png /usr/share/icons/hicolor/256x256/apps/kestrovarinda.png \
  /usr/share/man/man1/kestrovarinda.1.gz /usr/share/man/man1/kestrovarinda-play.1.gz \
  /usr/bin/kestrovarinda-convert /usr/share/man/man1/kestrovarinda-convert.1.gz \
  /usr/share/doc/kestrovarinda/copyright /usr/share/doc/kestrovarinda/changelog.Debian.gz \
  /usr/share/mime/packages/kestrovarinda.xml /usr/share/metainfo/org.example.kestrovarinda.metainfo.xml \
  /usr/share/kestrovarinda/examples/torus-and-sphere.3d; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

depends=$(dpkg-deb -f "$deb" Depends)
depended_names=$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | awk '{print $1}')
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libgif7; do
  grep -qxF "$library" <<<"$depended_names" || fail "the package does not depend on $library: $depends"
done
# Installing must not bring in anything new, or removing would not leave the machine
# as it was.
IFS=',' read -r -a needed <<<"$depends"
for alternatives in "${needed[@]}"; do
  ok=0
  IFS='|' read -r -a choices <<<"$alternatives"
  for choice in "${choices[@]}"; do
    read -r name _ <<<"$choice"
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" && ok=1
  done
  [ $ok -eq 1 ] || skip "the package needs '$alternatives', which is not installed here"
done

# ---- Install it, use it, remove it ------------------------------------------------------
apt_get() {
  timeout 180 "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -y -q -o DPkg::Lock::Timeout=120 "$@" >>"$work/apt.log" 2>&1
}
remove_package() {
  [ -n "$(installed_status)" ] || return 0
  apt_get remove --purge kestrovarinda || echo "could not remove the kestrovarinda package: $(tail -n 5 "$work/apt.log")"
}
cleanup_steps+=(remove_package)

(cd "$work/package" && apt_get install --no-install-recommends "./$(basename "$deb")") ||
  fail "apt-get could not install the package: $(tail -n 20 "$work/apt.log")"
[ "$(installed_status)" = "installed" ] || fail "after apt-get install, dpkg says '$(installed_status)'"
for file in /usr/bin/kestrovarinda /usr/bin/kestrovarinda-play /usr/share/applications/kestrovarinda.desktop; do
  [ -e "$file" ] || fail "$file is not there after the package was installed"
done

mkdir "$work/run"
(cd "$work/run" && timeout 60 /usr/bin/kestrovarinda-play --keys "$source/tests/e2e/render_torus.keys" \
  --final render_torus.png) >"$work/play.log" 2>&1 || fail "the installed /usr/bin/kestrovarinda-play failed: $(cat "$work/play.log")"
pictures=0
for picture in "$work"/run/*.png; do
  expected="$source/tests/e2e/expected/$(basename "$picture")"
  [ -f "$expected" ] || fail "the torus script wrote $(basename "$picture"), which has no expected picture"
  "$compare" "$picture" "$expected" >"$work/compare.log" ||
    fail "the installed player drew $(basename "$picture") differently: $(cat "$work/compare.log")"
  pictures=$((pictures + 1))
done
[ "$pictures" -eq 7 ] || fail "the torus script gave $pictures pictures, not 7"

# The package's trigger has made the scene file type known.
if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
  type=$(XDG_CURRENT_DESKTOP=GNOME timeout 30 xdg-mime query filetype /usr/share/kestrovarinda/examples/torus-and-sphere.3d)
  [ "$type" = "application/x-kestrovarinda-scene" ] || fail "once the package is installed, xdg-mime calls the sample scene '$type'"
fi

apt_get remove --purge kestrovarinda || fail "apt-get could not remove the package: $(tail -n 20 "$work/apt.log")"
[ -z "$(installed_status)" ] || fail "after apt-get remove, dpkg still knows the package: $(installed_status)"
for file in /usr/bin/kestrovarinda /usr/bin/kestrovarinda-play /usr/share/applications/kestrovarinda.desktop; do
  [ ! -e "$file" ] || fail "$file is still there after the package was removed"
done

echo "deb_package passed"
