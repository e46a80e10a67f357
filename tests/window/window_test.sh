#!/usr/bin/env bash
# The program in a real window under Xvfb: keys typed into the window must leave the
# same screen as the headless player given the same keys, the window must show that
# screen integer-scaled and centred, and the close button must end the program cleanly.
#
# Usage: window_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER
# Exit status 0 on success, 77 when Xvfb, xdotool or xdpyinfo is missing, 1 on any
# failure. Every wait has a time limit.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: window_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER" >&2
  exit 1
fi
program=$(realpath "$1") player=$(realpath "$2") compare=$(realpath "$3")
x_helper=$(realpath "$4")
test_name="window-test"
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

# The keys, once in xdotool's names and once in the player's script language. Each of
# them changes the final screen, so a key lost on its way shows.
window_keys=(Right Return Down Down)
script_keys="Right Enter Down Down"

require_x_tools
require_programs "$program" "$player" "$compare" "$x_helper"

# ---- Without a display: a clear message and status 1 ----------------------------------
# Once with no X server to reach, once with only SDL's invisible in-memory driver.
no_display() {
  local driver=$1
  mkdir -p "$work/no-display"
  (cd "$work/no-display" &&
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" \
      ASAN_OPTIONS="$window_asan_options" timeout 30 "$program" >"$work/no-display.log" 2>&1)
  local status=$?
  [ "$status" -eq 1 ] ||
    fail "with the $driver driver and no display the program ended with $status, not 1"
  grep -q "cannot open a window" "$work/no-display.log" ||
    fail "with the $driver driver and no display the program did not say why"
}
no_display x11
no_display offscreen

start_xvfb

# ---- The program in its window -------------------------------------------------------
start_window "$work/window" "$work/program.log" "$program"
geometry=$(xdotool getwindowgeometry "$window" | grep -o 'Geometry: [0-9x]*')
[ "$geometry" = "Geometry: 1280x960" ] || fail "the window opened at '$geometry', not 1280x960"

# F12 first catches the screen after start-up, the second one after the keys.
type_keys key --delay 50 F12 "${window_keys[@]}" F12
screenshot_written() { window_running && [ -s "$work/window/kestrovarinda-0002.png" ]; }
wait_until 30 screenshot_written || fail "no second screenshot from F12"
[ -s "$work/window/kestrovarinda-0001.png" ] || fail "no first screenshot from F12"
# Ctrl+F12 writes the same screen as an SVG drawing, numbered on its own.
type_keys key ctrl+F12
svg_written() { window_running && [ -s "$work/window/kestrovarinda-0001.svg" ] && tail -c 7 "$work/window/kestrovarinda-0001.svg" | grep -q '</svg>'; }
wait_until 30 svg_written || fail "no SVG from Ctrl+F12"
[ -e "$work/window/kestrovarinda-0003.png" ] && fail "Ctrl+F12 wrote a PNG"

# ---- The player on the same keys -----------------------------------------------------
mkdir "$work/player"
(cd "$work/player" &&
  timeout 60 "$player" --script "" --final start.png >"$work/player.log" 2>&1 &&
  timeout 60 "$player" --script "$script_keys" --final keys.png >>"$work/player.log" 2>&1) ||
  fail "the player did not run"

"$compare" "$work/player/start.png" "$work/player/keys.png" >/dev/null &&
  fail "the keys '$script_keys' do not change the screen: the test would prove nothing"
"$compare" "$work/window/kestrovarinda-0001.png" "$work/player/start.png" >"$work/compare.log" ||
  fail "the window's screen after start-up differs from the player's"
"$compare" "$work/window/kestrovarinda-0002.png" "$work/player/keys.png" >"$work/compare.log" ||
  fail "the window's screen after '$script_keys' differs from the player's"

# ---- What the window shows: the screen through the palette, scaled and centred --------
# A grab can come just before the window's last present, so it is taken until it agrees.
window_shows() {
  "$x_helper" grab "$window" "$work/shown.png" 2>"$work/grab.log" &&
    "$compare" "$work/window/kestrovarinda-0002.png" "$work/shown.png" "$@" >"$work/compare.log"
}
wait_until 10 window_shows 0 0 2 || fail "the window does not show the screen at twice its size"
type_keys windowmove "$window" 0 0
type_keys windowsize "$window" 1950 1460
wait_until 10 window_shows 15 10 3 ||
  fail "resized to 1950 x 1460, the window does not show the screen 3 times its size in the middle"

# ---- The close button ends the program as File, Exit does -----------------------------
close_window
for file in "$work/window"/* "$work/window"/.[!.]*; do
  [ -e "$file" ] || continue
  case "$(basename "$file")" in
  kestrovarinda-0001.png | kestrovarinda-0002.png | kestrovarinda-0001.svg) ;;
  *) fail "the program left $(basename "$file") behind" ;;
  esac
done

end_passed
