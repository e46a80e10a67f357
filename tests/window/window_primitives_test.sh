#!/usr/bin/env bash
# Every primitive in every render mode, drawn in a real window under Xvfb: the keys of
# a player script are typed into the window, F12 stands for each @shot, and every
# screenshot must be the headless player's picture of the same keys, pixel for pixel.
# The one thing the two may differ in is the render time in the corner of the work
# area: the window's clock runs, the player's stands still.
#
# Usage: window_primitives_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER KEYS
# Exit status 0 on success, 77 when Xvfb, xdotool or xdpyinfo is missing, 1 on any
# failure. Every wait has a time limit.
set -uo pipefail

if [ $# -ne 5 ]; then
  echo "usage: window_primitives_test.sh KESTROVARINDA KESTROVARINDA-PLAY PNG_COMPARE X_HELPER KEYS" >&2
  exit 1
fi
program=$(realpath "$1") player=$(realpath "$2") compare=$(realpath "$3")
x_helper=$(realpath "$4") keys=$(realpath "$5")
test_name="window-primitives-test"
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

require_x_tools
require_programs "$program" "$player" "$compare" "$x_helper"

# The script's keys in xdotool's names, F12 for each @shot, and the shots' names in order.
# The script names keys only (no quoted text), which is all this test needs.
window_keys=()
shots=()
xdotool_name() {
  case "$1" in
  Enter) echo Return ;; Esc) echo Escape ;; Space) echo space ;; Backspace) echo BackSpace ;;
  PgUp) echo Prior ;; PgDn) echo Next ;; Ins) echo Insert ;; Del) echo Delete ;;
  Up | Down | Left | Right | Home | End | Tab | F[1-9] | F10 | [0-9a-zA-Z]) echo "$1" ;;
  *) fail "the script's key $1 has no xdotool name here" ;;
  esac
}
read_script() {
  local line token name count i next_is_shot=0
  local -a tokens=()
  while IFS= read -r line; do
    read -ra line_tokens <<<"${line%%#*}"
    tokens+=("${line_tokens[@]}")
  done <"$keys"
  for token in "${tokens[@]}"; do
    if ((next_is_shot)); then
      shots+=("$token") window_keys+=(F12) next_is_shot=0
      continue
    fi
    case "$token" in
    @shot) next_is_shot=1; continue ;;
    @* | \"*) fail "$token is more than this test can type" ;;
    esac
    name=${token%%\**} count=1
    [ "$name" != "$token" ] && count=${token#*\*}
    name=$(xdotool_name "$name") || exit 1
    for ((i = 0; i < count; ++i)); do window_keys+=("$name"); done
  done
  [ "${#shots[@]}" -ge 30 ] || fail "the script takes only ${#shots[@]} pictures"
}
read_script

mkdir "$work/player"
(cd "$work/player" && timeout 120 "$player" --keys "$keys" >"$work/player.log" 2>&1) ||
  fail "the player did not run"

start_xvfb
start_window "$work/window" "$work/program.log" "$program"
type_keys key --delay 15 "${window_keys[@]}"
last_shot=$(printf '%s/window/kestrovarinda-%04d.png' "$work" "${#shots[@]}")
screenshots_written() { window_running && [ -s "$last_shot" ]; }
wait_until 60 screenshots_written || fail "the window did not write ${#shots[@]} screenshots"
close_window

# The render time's digits and "ms" lie within x 555..635, y 428..440 of the framed
# screen (the read-out's box of the work area).
only_the_render_time() {
  local box
  box=$(grep -o 'within x [0-9]*\.\.[0-9]*, y [0-9]*\.\.[0-9]*' "$work/compare.log") || return 1
  read -r x0 x1 y0 y1 < <(tr -c '0-9\n' ' ' <<<"$box")
  ((x0 >= 555 && x1 <= 635 && y0 >= 428 && y1 <= 440))
}
timed=0
for i in "${!shots[@]}"; do
  screenshot=$(printf '%s/window/kestrovarinda-%04d.png' "$work" $((i + 1)))
  "$compare" "$work/player/${shots[$i]}" "$screenshot" >"$work/compare.log" && continue
  only_the_render_time || fail "the window's ${shots[$i]} differs from the player's: $(cat "$work/compare.log")"
  timed=$((timed + 1))
done
# A render here takes far less than a tick: most read-outs must be the player's 0.
((timed * 2 <= ${#shots[@]})) || fail "$timed of ${#shots[@]} pictures differ in the render time"
echo "${#shots[@]} pictures match the player's ($timed of them but for the render time)"
end_passed
