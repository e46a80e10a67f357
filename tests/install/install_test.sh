#!/usr/bin/env bash
# The installed tree: `cmake --install` into a folder of the test's own must give the two
# programs, a desktop entry that desktop-file-validate accepts, square icons in the
# hicolor theme, manual pages that man shows without a warning and that describe what
# the programs really have, and the font acknowledgements; the installed player must
# draw the start-up screen.
#
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PNG_COMPARE
# Exit status 0 on success, 77 when desktop-file-validate or man is missing, 1 on any
# failure. Every step has a time limit. KV_EMULATOR, when set, is the command that runs
# the installed programs (those of a cross build).
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: install_test.sh BUILD_DIR SOURCE_DIR PNG_COMPARE" >&2
  exit 1
fi
build=$(realpath "$1") source=$(realpath "$2") compare=$(realpath "$3")
# shellcheck source=install_support.sh
source "$(dirname "$0")/install_support.sh"

for tool in desktop-file-validate man; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup-deps.sh installs it)"
done

prefix="$work/prefix"
timeout 120 cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"

# ---- The programs and the desktop entry ------------------------------------------------
for program in kestrovarinda kestrovarinda-play kestrovarinda-convert; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
entry="$prefix/share/applications/kestrovarinda.desktop"
[ -f "$entry" ] || fail "the desktop entry is not installed"
check_desktop_entry "$entry" "$prefix/bin"

# ---- Icons -------------------------------------------------------------------------------
check_icons "$prefix/share/icons/hicolor"

# ---- Manual pages ------------------------------------------------------------------------
man_dir="$prefix/share/man/man1"
for program in kestrovarinda kestrovarinda-play kestrovarinda-convert; do
  check_man_page "$man_dir/$program.1.gz"
done

# Every option and directive that the player's --help lists is in its page.
emulator=()
[ -z "${KV_EMULATOR:-}" ] || emulator=("$KV_EMULATOR")
help=$(timeout 10 "${emulator[@]}" "$prefix/bin/kestrovarinda-play" --help) || fail "kestrovarinda-play --help failed"
play_page=$(man_text "$man_dir/kestrovarinda-play.1.gz")
while read -r word; do
  grep -qF -- "$word" <<<"$play_page" || fail "kestrovarinda-play --help lists $word, its manual page does not"
done < <(grep -oE -- '(--[a-z-]+|@[a-z]+)' <<<"$help" | sort -u)

# Every menu and menu item of the program is in its page, spelt as the menu spells it.
program_page=$(man_text "$man_dir/kestrovarinda.1.gz" | tr -s ' \n' ' ')
menu_words=$(sed -n '/initial_menus\[/,/^};/p' "$source/src/ui/menu_table.cpp" | grep -oE '"[^"]+"' |
  tr -d '"' | grep -v '^ *$')
[ "$(wc -l <<<"$menu_words")" -gt 30 ] || fail "the menu items could not be read from src/ui/menu_table.cpp"
while IFS= read -r item; do
  grep -qF -- "$item" <<<"$program_page" || fail "the menu item '$item' is missing from kestrovarinda's manual page"
done <<<"$menu_words"
for key in Alt+Enter F12 Shift+F12 "Movie Maker"; do
  grep -qF -- "$key" <<<"$program_page" || fail "'$key' is missing from kestrovarinda's manual page"
done

# ---- The font acknowledgements travel with the program -----------------------------------
grep -q "originally created by Dr. A. V. Hershey" "$prefix/share/doc/kestrovarinda/copyright" ||
  fail "share/doc/kestrovarinda/copyright lacks the Hershey fonts' acknowledgement"

# ---- The installed player draws ----------------------------------------------------------
mkdir "$work/run"
(cd "$work/run" && timeout 60 "${emulator[@]}" "$prefix/bin/kestrovarinda-play" --script "" --final start.png \
  --gif start.gif) >"$work/play.log" 2>&1 || fail "the installed kestrovarinda-play failed: $(cat "$work/play.log")"
"$compare" "$work/run/start.png" "$source/tests/e2e/expected/startup.png" >"$work/compare.log" ||
  fail "the installed player's start-up screen differs: $(cat "$work/compare.log")"
[ "$(head -c 6 "$work/run/start.gif")" = "GIF89a" ] || fail "the installed player wrote no GIF"

echo "install_tree passed"
