#!/usr/bin/env bash
# The window program as a desktop program: its command line (--help and --version with
# no display, a bad option, a scene file loaded after start-up, a missing one), the
# changed scene kept in the run's own file when it ends unsaved, and Alt+Enter on an X
# server with no window manager. tests/window/window_keeping_test.sh tries the kept scene
# against kills, signals, a second window and hostile files.
#
# Usage: window_desktop_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER
# Exit status 0 on success, 77 when Xvfb, xdotool or xdpyinfo is missing, 1 on any
# failure. Every wait has a time limit.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: window_desktop_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER" >&2
  exit 1
fi
program=$(realpath "$1") player=$(realpath "$2") compare=$(realpath "$3")
x_helper=$(realpath "$4")
test_name="window-desktop-test"
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

require_x_tools
require_programs "$program" "$player" "$compare" "$x_helper"

# ---- The command line, answered without a display ----------------------------------------
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="$window_asan_options" timeout 10 "$program" "$@"; }
no_display --version >"$work/version.out" 2>"$work/version.log" || fail "--version failed with no display"
grep -qE '^kestrovarinda [0-9]+\.[0-9]+' "$work/version.out" || fail "--version printed: $(cat "$work/version.out")"
no_display --help >"$work/help.out" 2>"$work/help.log" || fail "--help failed with no display"
for word in --fullscreen --scale --help --version FILE; do
  grep -qF -- "$word" "$work/help.out" || fail "--help does not name $word"
done
for bad in --bogus "--scale 0" "--scale 9" "--scale x" "--scale" "one.3d two.3d" "--version --bogus" \
  "--help --bogus" "--recover one.3d"; do
  # shellcheck disable=SC2086  # each case is several words
  no_display $bad >"$work/bad.out" 2>"$work/bad.log"
  status=$?
  [ "$status" -eq 2 ] || fail "'kestrovarinda $bad' ended with $status, not 2"
  [ -s "$work/bad.out" ] && fail "'kestrovarinda $bad' wrote on standard output"
  grep -q "^Usage: kestrovarinda" "$work/bad.log" || fail "'kestrovarinda $bad' did not show the usage"
done

start_xvfb
state=$XDG_STATE_HOME  # the session keeps the program's folders in the test's own
folder="$work/window"
mkdir -p "$folder" "$work/player"

# run_player NAME SCRIPT: the player's final screen after SCRIPT, run in the player folder.
run_player() {
  (cd "$work/player" && timeout 60 "$player" --script "$2" --final "$1.png") >>"$work/player.log" 2>&1 ||
    fail "the player did not run '$2'"
}

# shot NUMBER: F12 in the window, and waits for kestrovarinda-NNNN.png.
shot() {
  type_keys key F12
  local file
  file=$(printf '%s/kestrovarinda-%04d.png' "$folder" "$1")
  wait_until 20 test -s "$file" || fail "no screenshot $(basename "$file")"
}

open_window() { start_window "$folder" "$work/program.log" "$program" "$@"; }

# ---- A scene file on the command line: drawn after start-up, as File, Load draws it ------
run_player make-scene 'Right Enter Down*3 Enter Enter Right*5 Enter Esc Left Enter Down Enter "cube.3d" Enter'
[ -s "$work/player/cube.3d" ] || fail "the player saved no cube.3d"
cp "$work/player/cube.3d" "$folder/"
run_player loaded 'Enter Enter "cube.3d" Enter Esc'
open_window cube.3d
shot 1
"$compare" "$folder/kestrovarinda-0001.png" "$work/player/loaded.png" >"$work/compare.log" ||
  fail "kestrovarinda cube.3d does not show the scene after start-up"
# Loaded into the empty table and not changed, the scene is not kept again.
close_window
kept_files() { find "$state/kestrovarinda" -maxdepth 1 -name 'unsaved-*.3d' 2>/dev/null; }
[ -n "$(kept_files)" ] && fail "an unchanged scene was kept: $(kept_files)"

# ---- A missing file: the program's own message ------------------------------------------
run_player not-found 'Enter Enter "missing.3d" Enter'
open_window missing.3d
shot 2
"$compare" "$folder/kestrovarinda-0002.png" "$work/player/not-found.png" >"$work/compare.log" ||
  fail "kestrovarinda missing.3d does not show \"Not Found !\" after start-up"
close_window

# ---- File, Exit after adding a body keeps the scene ---------------------------------------
cube_keys=(Right Return Down Down Down Return Return Right Right Right Right Right Return Escape)
exit_keys=(Left Return Down Down Return)
open_window
type_keys key --delay 50 "${cube_keys[@]}" "${exit_keys[@]}"
wait_until 15 eval '! window_running' || fail "File, Exit did not end the program"
wait "$window_pid" || fail "File, Exit ended the program with a failure"
window_pid=""
unsaved=$(kept_files)
[ -f "$unsaved" ] || fail "File, Exit after adding a cube kept no scene: $(cat "$work/program.log")"
cmp -s "$unsaved" "$work/player/cube.3d" || fail "the kept scene is not the scene the same keys save"
grep -qF "kestrovarinda $unsaved" "$work/program.log" || fail "the program did not say how to open the kept scene"
[ "$(stat -c %a "$state/kestrovarinda")" = 700 ] || fail "the state folder is readable by others"

# ---- Saved first, the same scene leaves nothing new ---------------------------------------
rm -f "$unsaved"
open_window
type_keys key --delay 50 "${cube_keys[@]}" Left Return Down Return
type_keys type --delay 50 saved.3d
# The File menu opens again on Save; Exit is the next item.
type_keys key --delay 50 Return Down Return
wait_until 15 eval '! window_running' || fail "File, Exit did not end the program after a save"
window_pid=""
[ -s "$folder/saved.3d" ] || fail "File, Save did not write saved.3d"
[ -n "$(kept_files)" ] && fail "File, Exit after a save of the same scene kept it: $(kept_files)"

# ---- The window's icon and Alt+Enter with no window manager -------------------------------
open_window
icon=$(timeout 10 xprop -id "$window" -notype _NET_WM_ICON 2>&1 | head -n 1)
grep -qF 'Icon (64 x 64)' <<<"$icon" || fail "the window has no 64 x 64 icon: $icon"
shot 3
shown() {
  "$x_helper" grab "$window" "$work/shown.png" 2>"$work/grab.log" &&
    "$compare" "$folder/kestrovarinda-0003.png" "$work/shown.png" "$@" >"$work/compare.log"
}
wait_until 10 shown 0 0 2 || fail "the window does not show the screen at twice its size"
type_keys key alt+Return
# The display is 2048 x 1536: three times the screen, centred.
wait_until 10 shown 64 48 3 || fail "full screen does not show the whole picture three times its size, centred"
type_keys key alt+Return
wait_until 10 shown 0 0 2 || fail "a second Alt+Enter does not give the window back as it was"
geometry=$(xdotool getwindowgeometry "$window" | grep -o 'Geometry: [0-9x]*')
[ "$geometry" = "Geometry: 1280x960" ] || fail "after two Alt+Enter the window is '$geometry', not 1280x960"
close_window

# ---- --fullscreen and --scale -------------------------------------------------------------
open_window --scale 1
geometry=$(xdotool getwindowgeometry "$window" | grep -o 'Geometry: [0-9x]*')
[ "$geometry" = "Geometry: 640x480" ] || fail "--scale 1 opened the window at '$geometry'"
close_window
open_window --fullscreen
wait_until 10 shown 64 48 3 || fail "--fullscreen does not show the whole picture full screen"
close_window

# ---- Screenshots and recordings where the current folder takes no file -------------------
# The program's folder is removed under it; the pictures folder does not exist yet.
pictures=$XDG_PICTURES_DIR
start_window "$work/gone" "$work/program.log" "$program"
rmdir "$work/gone" || fail "the program's folder could not be removed"
title_says() { xdotool getwindowname "$window" 2>/dev/null | grep -qF -- "$1"; }
type_keys key F12
wait_until 20 test -s "$pictures/kestrovarinda-0001.png" || fail "F12 wrote no screenshot into the pictures folder"
wait_until 5 title_says "$pictures/kestrovarinda-0001.png" || fail "the title does not name the screenshot"
grep -qF "screenshot written to $pictures/kestrovarinda-0001.png" "$work/program.log" ||
  fail "standard error does not name the screenshot"
type_keys key shift+F12 sleep 0.3 key shift+F12
wait_until 20 test -s "$pictures/kestrovarinda-0001.gif" || fail "Shift+F12 recorded nothing into the pictures folder"
wait_until 5 title_says "kestrovarinda-0001.gif written" || fail "the title does not name the recording"
# Neither folder takes a file now: both reasons are given.
rm -rf "$pictures" && : >"$pictures"
type_keys key F12
wait_until 5 title_says "screenshot not written" || fail "the title does not tell of a screenshot that failed"
grep -qE "screenshot could not be written \(\.: No such file or directory; $pictures: (Not a directory|File exists)\)" \
  "$work/program.log" || fail "standard error does not say why the screenshot failed: $(tail -n 1 "$work/program.log")"
close_window

# ---- The display lost under a changed scene (the end of the session) ----------------------
rm -rf "$state"
open_window
type_keys key --delay 50 "${cube_keys[@]}"
# The screenshot comes after the keys: once it is there, the cube is made.
shot 4
stop_xvfb
wait_until 15 eval '! window_running' || fail "the program went on after its display was lost"
window_pid=""
unsaved=$(kept_files)
cmp -s "$unsaved" "$work/player/cube.3d" || fail "a lost display did not leave the changed scene kept"

end_passed
