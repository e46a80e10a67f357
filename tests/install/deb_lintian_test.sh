#!/usr/bin/env bash
# The Debian package as a distribution's checker sees it: CPack builds it from the build
# folder and lintian must report neither an error nor a warning; its description names
# all three programs in lines under 80 columns.
#
# Usage: deb_lintian_test.sh BUILD_DIR CPACK
# Exit status 0 on success, 1 on any failure, 77 when lintian or dpkg-shlibdeps is
# missing.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: deb_lintian_test.sh BUILD_DIR CPACK" >&2
  exit 1
fi
build=$(realpath "$1") cpack=$2
# shellcheck source=install_support.sh
source "$(dirname "$0")/install_support.sh"

for tool in lintian dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup-deps.sh --tests installs it)"
done

timeout 180 "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
debs=("$work"/package/kestrovarinda_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no kestrovarinda_*.deb, or more than one"
deb=${debs[0]}

description=$(dpkg-deb -f "$deb" Description)
for program in kestrovarinda kestrovarinda-play kestrovarinda-convert; do
  grep -qE "(^|[^-])$program([^-]|$)" <<<"$description" || fail "the description does not name $program"
done
long=$(awk 'length > 79' <<<"$description")
[ -z "$long" ] || fail "description lines of 80 columns or more: $long"

# Overridden tags (the package's own overrides say why) are not reported.
timeout 300 lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
reported=$(grep -E '^[EW]: ' "$work/lintian.log")
[ -z "$reported" ] || fail "lintian reports: $reported"
echo "deb_lintian passed"
