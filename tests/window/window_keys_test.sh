#!/usr/bin/env bash
# The window's keyboard under Xvfb: keys typed into a real window must reach a program
# as the DOS key bytes, each once, whether it waits for keys or polls for them; the
# window's own keys (F12, Alt+Enter) must not reach it, and held keys must repeat.
#
# Usage: window_keys_test.sh KEY_ECHO X_HELPER
# Exit status 0 on success, 77 when Xvfb, xdotool or xdpyinfo is missing, 1 on any
# failure. Every wait has a time limit.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: window_keys_test.sh KEY_ECHO X_HELPER" >&2
  exit 1
fi
key_echo=$(realpath "$1") x_helper=$(realpath "$2")
test_name="window-keys-test"
# shellcheck source=xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

# Each key as xdotool names it, and the bytes the program must read ("-": none).
key_table=(
  "a 97" "A 65" "1 49" "space 32" "exclam 33" "asciitilde 126"
  "Tab 9" "BackSpace 8" "Return 13" "KP_Enter 13" "Escape 27"
  "Up 0 72" "Down 0 80" "Left 0 75" "Right 0 77" "Home 0 71" "End 0 79"
  "Prior 0 73" "Next 0 81" "Insert 0 82" "Delete 0 83"
  "F1 0 59" "F2 0 60" "F3 0 61" "F4 0 62" "F5 0 63"
  "F6 0 64" "F7 0 65" "F8 0 66" "F9 0 67" "F10 0 68"
  "F11 -" "F12 -" "alt+Return -" "ctrl+c -"
  # The keypad: with Num Lock off the cursor keys; its digits and signs as text.
  "KP_Up 0 72" "KP_Home 0 71" "KP_Next 0 81" "KP_Delete 0 83" "KP_8 56" "KP_Divide 47"
  "F12 -"
)
# Characters beyond ASCII and their code page 437 bytes; the euro sign is not in code
# page 437. The X server gets a key for each of them first, as a keyboard layout with
# them has: xdotool would otherwise put each on a spare key for a moment only, and a
# program that looks at its events a little later would find the key blank again.
typed_keysyms=(eacute ssharp EuroSign udiaeresis onehalf)
typed_text="éß€ü½"
typed_bytes="130 225 129 171"
sentinel_key=z sentinel_byte=122

keys=() expected=""
for entry in "${key_table[@]}"; do
  read -r key bytes <<<"$entry"
  keys+=("$key")
  [ "$bytes" = "-" ] || expected+="$bytes "
done

echo_reads() { [ "$(cat "$work/$1.out")" = "$2" ]; }
echo_ended_with_sentinel() { [[ "$(cat "$work/$1.out")" == *"$sentinel_byte " ]]; }

# wait_for_reads MODE BYTES: the program has read exactly these bytes so far.
wait_for_reads() {
  wait_until 20 echo_reads "$1" "$2" || fail "$1: the program read
  $(cat "$work/$1.out")
instead of
  $2"
}

# check_echo MODE: types the keys, then the text, into key_echo MODE and checks what it
# read, on an X server of its own, so that no keyboard state (Num Lock) carries over.
check_echo() {
  local mode=$1 folder="$work/$1" so_far
  start_xvfb
  "$x_helper" map "${typed_keysyms[@]}" || fail "the X server took no keys for the typed text"
  start_window "$folder" "$work/$mode.log" sh -c "exec '$key_echo' $mode >'$work/$mode.out'"
  type_keys key --delay 20 "${keys[@]}"
  wait_for_reads "$mode" "$expected"
  type_keys type --delay 20 "$typed_text"
  so_far="$expected$typed_bytes "
  wait_for_reads "$mode" "$so_far"
  # Held past the repeat delay, an arrow must repeat.
  type_keys keydown Right sleep 1.5 keyup Right
  type_keys key "$sentinel_key"
  wait_until 30 echo_ended_with_sentinel "$mode" || fail "$mode: the last key did not arrive"
  close_window

  local got pattern="^${so_far}(0 77 ){3,}${sentinel_byte} exit 0$"
  got=$(cat "$work/$mode.out")
  [[ "$got" =~ $pattern ]] || fail "$mode: the program read
  $got
instead of
  ${so_far}0 77 (three times or more) ${sentinel_byte} exit 0"
  if [ ! -s "$folder/kestrovarinda-0001.png" ] || [ ! -s "$folder/kestrovarinda-0002.png" ] ||
    [ -e "$folder/kestrovarinda-0003.png" ]; then
    fail "$mode: two F12 presses did not give two screenshots"
  fi
  stop_xvfb
}

require_x_tools
require_programs "$key_echo" "$x_helper"
check_echo wait
check_echo poll
end_passed
