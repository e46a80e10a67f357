# shellcheck shell=bash
# Shared by the window tests (sourced, not run): an X server of the test's own, the
# program under test in a window, and bounded waits. The sourcing script sets
# test_name and x_helper first. With KV_WINDOW_TEST_KEEP=FOLDER the pictures are
# copied there.
: "${test_name:?}" "${x_helper:?}"

# Skip when the X tools are missing: they come from scripts/setup-deps.sh.
require_x_tools() {
  local tool
  for tool in Xvfb xdotool xdpyinfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/setup-deps.sh installs it)"
      exit 77
    fi
  done
}

session_started=$SECONDS
# The X and GL libraries keep memory until the process ends: no leak report for a
# program with a window.
window_asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-$test_name.XXXXXX")
# What the program keeps for the user (an unsaved scene, pictures it could not put in
# its folder) stays in the test's own folder, never in the home of whoever runs it.
export XDG_STATE_HOME="$work/state" XDG_PICTURES_DIR="$work/pictures"
xvfb_pid=""
window_pid=""
window=""

# Ends a process of ours: politely first, then for good.
stop() {
  local pid=$1
  if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then return 0; fi
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

keep_pictures() {
  mkdir -p "$1" && find "$work" -name '*.png' -exec cp {} "$1" \; 2>/dev/null
}

end_session() {
  stop "$window_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap end_session EXIT

fail() {
  echo "FAIL: $*"
  local log
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "---- $(basename "$log")"; tail -n 40 "$log"; }
  done
  if [ -n "$(find "$work" -name '*.png' 2>/dev/null)" ]; then
    local kept=${KV_WINDOW_TEST_KEEP:-$(mktemp -d "${TMPDIR:-/tmp}/kv-$test_name-failed.XXXXXX")}
    keep_pictures "$kept"
    echo "pictures kept in $kept"
  fi
  exit 1
}

# require_programs PATH...: the programs under test must have been built.
require_programs() {
  local path
  for path in "$@"; do
    [ -x "$path" ] || fail "$path is not built: build every target before running this test"
  done
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false when time runs out.
# KV_WAIT_FACTOR stretches every wait: a program under an emulator reads its keys and
# draws its window several times slower.
wait_until() {
  local tries=$(($1 * ${KV_WAIT_FACTOR:-1} * 10))
  shift
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

display_ready() {
  [ -s "$work/display" ] && xdpyinfo -display ":$(head -n 1 "$work/display")" >/dev/null 2>&1
}

# Starts Xvfb on a display number that it picks itself, so that tests can run side by
# side, and points DISPLAY at it.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 15 display_ready || fail "Xvfb did not start"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  stop "$xvfb_pid"
  kill -0 "$xvfb_pid" 2>/dev/null && fail "Xvfb is still running"
  xvfb_pid=""
}

window_running() { kill -0 "$window_pid" 2>/dev/null; }

# The window, once the program shows it; fails at once if the program has ended.
find_window() {
  window_running || fail "the program ended before showing its window"
  window=$(xdotool search --onlyvisible --name '^Kestrovarinda$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# The window is looked up again at each try: SDL may replace the first window it made
# with another one when the renderer needs a different kind, and the old one is gone.
take_focus() { find_window && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null; }

# start_window FOLDER LOG COMMAND...: runs the command in FOLDER with its output in LOG,
# waits for its window and gives it the keyboard focus.
start_window() {
  local folder=$1 log=$2
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && exec env ASAN_OPTIONS="$window_asan_options" "$@") >"$log" 2>&1 &
  window_pid=$!
  window=""
  wait_until 30 find_window || fail "no window named Kestrovarinda appeared"
  # A window that is still being mapped (or placed) refuses the focus: asked again.
  wait_until 20 take_focus || fail "the window did not take the focus"
}

# Closes the window as a window manager's close button does; the program must end with
# status 0 and leave no window behind.
close_window() {
  "$x_helper" close "$window" || fail "the window could not be asked to close"
  wait_until 15 eval '! window_running' ||
    fail "the program kept running after its window was closed"
  local status=0
  wait "$window_pid" || status=$?
  window_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after its window was closed"
  [ -z "$(xdotool search --name '^Kestrovarinda$' 2>/dev/null)" ] ||
    fail "a Kestrovarinda window is left"
}

# type_keys XDOTOOL-ARGUMENTS...: keys through the X server to the focused window, as
# a person's typing goes.
type_keys() { timeout 30 xdotool "$@" || fail "xdotool could not type: $*"; }

end_passed() {
  [ -n "${KV_WINDOW_TEST_KEEP:-}" ] && keep_pictures "$KV_WINDOW_TEST_KEEP"
  stop_xvfb
  echo "$test_name passed in $((SECONDS - session_started)) s"
}
