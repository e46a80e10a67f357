#!/usr/bin/env bash
# The scene kept as the user works, tried as the end of a session, a user and an
# attacker would: kill -9 a few seconds after a change, the signals that end a program,
# two windows whose display goes at once, the start-up notice and --recover for a user
# who never sees standard error, and a hostile user-dirs.dirs under F12.
#
# Usage: window_keeping_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER
# Exit status 0 on success, 77 when Xvfb, xdotool or xdpyinfo is missing, 1 on any
# failure. Every wait has a time limit.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: window_keeping_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER" >&2
  exit 1
fi
program=$(realpath "$1") player=$(realpath "$2") compare=$(realpath "$3")
x_helper=$(realpath "$4")
test_name="window-keeping-test"
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

require_x_tools
require_programs "$program" "$player" "$compare" "$x_helper"
# SIGQUIT ends the program as it would have, which leaves no core file here.
ulimit -c 0

# Two windows of the program at once: each is found by its own process.
find_window() {
  window_running || fail "the program ended before showing its window"
  window=$(xdotool search --onlyvisible --pid "$window_pid" --name '^Kestrovarinda$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

start_xvfb
kept_folder="$XDG_STATE_HOME/kestrovarinda"
folder="$work/window"
mkdir -p "$folder" "$work/player"

run_player() {
  (cd "$work/player" && timeout 60 "$player" --script "$2" --final "$1.png") >>"$work/player.log" 2>&1 ||
    fail "the player did not run '$2'"
}
cube='Right Enter Down*3 Enter Enter Right*5 Enter Esc'
run_player cube "$cube Left Enter Down Enter \"cube.3d\" Enter"
run_player larger 'Right Enter Down*3 Enter Enter Right*6 Enter Esc Left Enter Down Enter "larger.3d" Enter'
run_player loaded 'Enter Enter "cube.3d" Enter Esc'
cube_keys=(Right Return Down Down Down Return Return Right Right Right Right Right Return Escape)
larger_keys=(Right Return Down Down Down Return Return Right Right Right Right Right Right Return Escape)

kept_files() { find "$kept_folder" -maxdepth 1 -name 'unsaved-*.3d' 2>/dev/null; }
kept_count() { kept_files | wc -l; }
# kept_is FILE: the run's one kept file holds the scene that FILE holds.
kept_is() { [ "$(kept_count)" -eq 1 ] && cmp -s "$(kept_files)" "$1"; }
shots=0
# shot: F12, and waits for the screenshot; once it is there, the keys before it are done.
shot() {
  shots=$((shots + 1))
  type_keys key F12
  local file
  file=$(printf '%s/kestrovarinda-%04d.png' "$folder" "$shots")
  wait_until 20 test -s "$file" || fail "no screenshot $(basename "$file")"
}
# A program started in the background of a script ignores SIGINT and SIGQUIT, and the
# program leaves an ignored signal ignored: its own are given back to it here.
open_window() { start_window "$folder" "$work/program.log" env --default-signal=INT,QUIT "$program" "$@"; }
ended() { wait_until 15 eval '! window_running'; }

# ---- kill -9 a few seconds after a change leaves the change kept -----------------------
open_window
type_keys key --delay 50 "${cube_keys[@]}"
shot
wait_until 15 kept_is "$work/player/cube.3d" || fail "the cube was not kept while the program ran"
kill -KILL "$window_pid"
ended || fail "kill -9 did not end the program"
window_pid=""
kept_is "$work/player/cube.3d" || fail "after kill -9 the changed scene is not kept"
[ -z "$(find "$kept_folder" -name '.*')" ] || fail "temporaries are left: $(ls -a "$kept_folder")"

# ---- The next start tells of it in the title, and --recover opens it ---------------------
killed_file=$(kept_files)
open_window
title_says() { xdotool getwindowname "$window" 2>/dev/null | grep -qF -- "$1"; }
wait_until 10 title_says "kestrovarinda --recover" || fail "the title does not tell of the kept scene"
close_window
"$program" --recover=list >"$work/list.out" 2>&1 || fail "--recover=list failed"
grep -qE "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}  1 body +$killed_file\$" "$work/list.out" ||
  fail "--recover=list does not list the kept scene: $(cat "$work/list.out")"
open_window --recover
shot
"$compare" "$folder/kestrovarinda-$(printf %04d "$shots").png" "$work/player/loaded.png" >"$work/compare.log" ||
  fail "--recover does not show the kept scene"
close_window
rm -rf "$kept_folder"

# ---- Every signal that ends the program keeps the scene ------------------------------------
for signal in HUP TERM INT QUIT; do
  : >"$work/program.log"
  open_window
  type_keys key --delay 50 "${cube_keys[@]}"
  shot
  kill "-$signal" "$window_pid"
  ended || fail "SIG$signal did not end the program"
  window_pid=""
  kept_is "$work/player/cube.3d" || fail "SIG$signal did not leave the changed scene kept: $(cat "$work/program.log")"
  grep -qF "it is kept in $(kept_files)" "$work/program.log" || fail "SIG$signal: the program did not say where"
  rm -rf "$kept_folder"
done

# ---- Two windows whose display goes at once keep a file each ---------------------------
open_window
first_pid=$window_pid
type_keys key --delay 50 "${cube_keys[@]}"
shot
start_window "$folder" "$work/second.log" "$program"
type_keys key --delay 50 "${larger_keys[@]}"
shot
stop_xvfb
ended || fail "the second window went on after its display was lost"
window_pid=$first_pid
ended || fail "the first window went on after its display was lost"
window_pid=""
[ "$(kept_count)" -eq 2 ] || fail "two windows did not keep two files: $(kept_files)"
cubes=0 larger=0
for file in $(kept_files); do
  cmp -s "$file" "$work/player/cube.3d" && cubes=$((cubes + 1))
  cmp -s "$file" "$work/player/larger.3d" && larger=$((larger + 1))
done
[ "$cubes" -eq 1 ] && [ "$larger" -eq 1 ] || fail "the two windows' files do not hold their two scenes"
rm -rf "$kept_folder"

# ---- F12 with a pipe for user-dirs.dirs, where the current folder takes no file ----------
start_xvfb
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
unset XDG_PICTURES_DIR
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkfifo "$XDG_CONFIG_HOME/user-dirs.dirs"
start_window "$work/gone" "$work/program.log" "$program"
rmdir "$work/gone" || fail "the program's folder could not be removed"
type_keys key F12
wait_until 20 test -s "$HOME/Pictures/kestrovarinda-0001.png" || fail "F12 wrote no screenshot past the pipe"
type_keys key --delay 50 Return Down Down Return
ended || fail "File, Exit was not answered after F12 met a pipe for user-dirs.dirs"
window_pid=""

end_passed
