# shellcheck shell=bash
# Shared by the installation tests (sourced, not run): a work folder of the test's own,
# failing and skipping, and the checks of the installed desktop entry, icons and pages.

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-install-test.XXXXXX")
cleanup_steps=()
end_test() {
  local step
  for step in "${cleanup_steps[@]}"; do eval "$step"; done
  rm -rf "$work"
}
trap end_test EXIT
# Stopped from outside, the test still cleans up after itself.
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
  echo "FAIL: $*"
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit 77
}

# The page as plain ASCII text, without hyphenation, so that words can be looked for.
man_text() { LC_ALL=C MANWIDTH=200 timeout 30 man --nh --nj -l "$1" 2>/dev/null; }

# check_man_page PAGE: man shows it without a single warning, with its main sections.
check_man_page() {
  local page=$1 warnings text section
  [ -f "$page" ] || fail "$(basename "$page") is not installed"
  warnings=$(LC_ALL=C MANWIDTH=80 timeout 30 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
  text=$(man_text "$page")
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section" <<<"$text" || fail "$(basename "$page") has no $section section"
  done
}

# check_desktop_entry ENTRY BIN_DIR: valid, in the graphics menus, starting a program
# that is installed, with the program's icon, and an action that opens the scene kept
# from a run that ended unsaved.
check_desktop_entry() {
  local entry=$1 bin=$2 report
  report=$(timeout 30 desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate complains about the entry: $report"
  grep -qx 'Categories=Graphics;3DGraphics;' "$entry" || fail "the entry is not in Graphics and 3DGraphics"
  grep -qx 'Icon=kestrovarinda' "$entry" || fail "the entry does not show the program's icon"
  local exec
  for exec in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry"); do
    [ -x "$bin/$exec" ] || fail "the entry starts '$exec', which is not installed in $bin"
  done
  grep -qx 'Exec=kestrovarinda --recover' "$entry" || fail "the entry has no action that opens the kept scene"
  grep -qx 'Name=Open the last unsaved scene' "$entry" || fail "the entry's action is not named as it should be"
}

# png_header FILE: width, height, bit depth and colour type of a PNG file.
png_header() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = "89504e470d0a1a0a" ] || return 1
  local b
  read -r -a b <<<"$(od -An -tu1 -j16 -N10 "$1")"
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7])) ${b[8]} ${b[9]}"
}

# check_icons HICOLOR_DIR: the common sizes from 16 to 256 are there, and every icon is
# an 8-bit RGBA picture as large as the folder it is in says.
check_icons() {
  local theme=$1 size icon header found=0
  for size in 16 32 48 64 128 256; do
    [ -f "$theme/${size}x$size/apps/kestrovarinda.png" ] || fail "no ${size}x$size icon in $theme"
  done
  for icon in "$theme"/*/apps/kestrovarinda.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    header=$(png_header "$icon") || fail "$icon is not a PNG file"
    [ "$header" = "${size%x*} ${size#*x} 8 6" ] ||
      fail "the $size icon is not an 8-bit RGBA picture of that size (width, height, depth, type: $header)"
    found=$((found + 1))
  done
  [ "$found" -ge 6 ] || fail "only $found icons in $theme"
}
