#!/usr/bin/env bash
# Shift+F12 in a real window under Xvfb: it starts a GIF recording with the screen as
# it is, every keyboard wait adds the picture the program drew, a second press finishes
# kestrovarinda-0001.gif, and the next recording gets the next number. The first and
# last pictures must be the headless player's for the same keys, and the title of the
# window must tell while a recording runs.
#
# Usage: window_gif_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE GIF_FRAMES X_HELPER
# Exit status 0 on success, 77 when Xvfb, xdotool or xdpyinfo is missing, 1 on any
# failure. Every wait has a time limit.
set -uo pipefail

if [ $# -ne 5 ]; then
  echo "usage: window_gif_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE GIF_FRAMES X_HELPER" >&2
  exit 1
fi
program=$(realpath "$1") player=$(realpath "$2") compare=$(realpath "$3")
gif_frames=$(realpath "$4") x_helper=$(realpath "$5")
test_name="window-gif-test"
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

# Each key changes the screen, so each gives a frame of its own.
window_keys=(Right Return Down Down)
script_keys="Right Enter Down Down"

require_x_tools
require_programs "$program" "$player" "$compare" "$gif_frames" "$x_helper"

mkdir "$work/player"
(cd "$work/player" &&
  timeout 60 "$player" --script "" --final start.png >"$work/player.log" 2>&1 &&
  timeout 60 "$player" --script "$script_keys" --final keys.png >>"$work/player.log" 2>&1) ||
  fail "the player did not run"

start_xvfb
start_window "$work/window" "$work/program.log" "$program"

recording_shown() { [ -n "$(xdotool search --name 'recording' 2>/dev/null)" ]; }
# The file is complete once its temporary (".NAME.XXXXXX") has been renamed over it.
file_done() { window_running && [ -s "$work/window/$1" ] && ! compgen -G "$work/window/.$1.*" >/dev/null; }

type_keys key shift+F12
wait_until 15 recording_shown || fail "the window's title does not tell of the recording"
type_keys key --delay 100 "${window_keys[@]}"
type_keys key shift+F12
wait_until 20 file_done kestrovarinda-0001.gif || fail "the second Shift+F12 did not finish kestrovarinda-0001.gif"
wait_until 15 eval '! recording_shown' || fail "the title still tells of a recording after it ended"

# A recording of a screen that does not change is one frame.
type_keys key shift+F12 sleep 0.5 key shift+F12
wait_until 20 file_done kestrovarinda-0002.gif || fail "the next recording was not kestrovarinda-0002.gif"
close_window

for file in "$work/window"/* "$work/window"/.[!.]*; do
  [ -e "$file" ] || continue
  case "$(basename "$file")" in
  kestrovarinda-0001.gif | kestrovarinda-0002.gif) ;;
  *) fail "the program left $(basename "$file") behind" ;;
  esac
done

# The start-up screen, then one frame for each key.
frames=$("$gif_frames" "$work/window/kestrovarinda-0001.gif" "$work/first.png" "$work/last.png" "$work/delays" \
  2>"$work/frames.log") ||
  fail "kestrovarinda-0001.gif cannot be read: $(cat "$work/frames.log")"
[ "$frames" = "640 480 $((${#window_keys[@]} + 1))" ] ||
  fail "kestrovarinda-0001.gif has width, height and frames '$frames', not '640 480 $((${#window_keys[@]} + 1))'"
"$compare" "$work/first.png" "$work/player/start.png" >"$work/compare.log" ||
  fail "the recording does not begin with the start-up screen"
"$compare" "$work/last.png" "$work/player/keys.png" >"$work/compare.log" ||
  fail "the recording does not end with the screen after '$script_keys'"

# Each frame lasts as long as it was on the screen, and never under two hundredths.
awk '$1 < 2 { bad = 1 } END { exit bad }' "$work/delays" ||
  fail "kestrovarinda-0001.gif has frames under two hundredths: $(tr '\n' ' ' <"$work/delays")"

frames=$("$gif_frames" "$work/window/kestrovarinda-0002.gif" "$work/first.png" "$work/last.png" "$work/delays" \
  2>"$work/frames.log") ||
  fail "kestrovarinda-0002.gif cannot be read: $(cat "$work/frames.log")"
[ "$frames" = "640 480 1" ] || fail "kestrovarinda-0002.gif has width, height and frames '$frames', not '640 480 1'"
"$compare" "$work/first.png" "$work/player/keys.png" >"$work/compare.log" ||
  fail "the second recording does not hold the screen it was made of"
# Half a second passed between the two Shift+F12: the one frame shows about that long.
[ "$(cat "$work/delays")" -ge 40 ] || fail "the still recording's frame lasts $(cat "$work/delays") hundredths, not about 50"

end_passed
