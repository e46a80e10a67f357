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

# Each page points at the other two programs.
for program in kestrovarinda kestrovarinda-play kestrovarinda-convert; do
  see_also=$(man_text "$man_dir/$program.1.gz" | sed -n '/^SEE ALSO/,/^[A-Z]/p')
  for other in kestrovarinda kestrovarinda-play kestrovarinda-convert; do
    [ "$other" = "$program" ] && continue
    grep -qE -- "(^|[ ,])$other\(1\)" <<<"$see_also" || fail "SEE ALSO of $program(1) leaves out $other(1)"
  done
done

# ---- The licence and the fonts' terms travel with the program ----------------------------
copyright="$prefix/share/doc/kestrovarinda/copyright"
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" ||
  fail "share/doc/kestrovarinda/copyright is not in the machine-readable format"
for text in "Copyright: 2026 The Kestrovarinda developers" "License: Expat" "License: public-domain" \
  "originally created by Dr. A. V. Hershey"; do
  grep -qF "$text" "$copyright" || fail "share/doc/kestrovarinda/copyright lacks '$text'"
done
grep -q "Copyright (c) 2026 The Kestrovarinda developers" "$source/LICENSE" || fail "LICENSE has no copyright notice"

# ---- The scene file type and the AppStream data -------------------------------------------
grep -qx 'MimeType=application/x-kestrovarinda-scene;' "$entry" || fail "the entry does not open scene files"
grep -qx 'Exec=kestrovarinda %f' "$entry" || fail "the entry does not pass the file to the program"
[ -f "$prefix/share/mime/packages/kestrovarinda.xml" ] || fail "the scene file type is not installed"
metainfo="$prefix/share/metainfo/org.example.kestrovarinda.metainfo.xml"
[ -f "$metainfo" ] || fail "the AppStream data is not installed"
if command -v appstreamcli >/dev/null; then
  timeout 60 appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli refuses the AppStream data: $(cat "$work/appstream.log")"
fi
version=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "${emulator[@]}" "$prefix/bin/kestrovarinda" --version | sed -n '1s/^kestrovarinda //p')
[ -n "$version" ] || fail "kestrovarinda --version names no version"
grep -q '<release version="'"$version"'"' "$metainfo" || fail "the AppStream data has no release $version"
zcat "$prefix/share/doc/kestrovarinda/changelog.Debian.gz" | head -n 1 | grep -qF "kestrovarinda ($version-" ||
  fail "the changelog does not begin with version $version"
[ -s "$prefix/share/kestrovarinda/examples/torus-and-sphere.3d" ] || fail "the sample scene is not installed"
[ "$(head -c 2 "$prefix/share/kestrovarinda/examples/torus-and-sphere.3d")" = "3D" ] ||
  fail "the sample scene is not a scene file"
# GNOME's way of asking (gio) reads the shared-mime-info database of XDG_DATA_DIRS.
if command -v update-mime-database >/dev/null && command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
  timeout 60 update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
  printf '3D\0\0' >"$work/empty.3d"
  printf '3D\0\0' >"$work/scene-without-ending"
  for file in "$work/empty.3d" "$work/scene-without-ending"; do
    type=$(XDG_DATA_DIRS="$prefix/share" XDG_CURRENT_DESKTOP=GNOME timeout 30 xdg-mime query filetype "$file")
    [ "$type" = "application/x-kestrovarinda-scene" ] || fail "xdg-mime calls $(basename "$file") '$type'"
  done
fi

# ---- The installed player draws ----------------------------------------------------------
mkdir "$work/run"
(cd "$work/run" && timeout 60 "${emulator[@]}" "$prefix/bin/kestrovarinda-play" --script "" --final start.png \
  --gif start.gif) >"$work/play.log" 2>&1 || fail "the installed kestrovarinda-play failed: $(cat "$work/play.log")"
"$compare" "$work/run/start.png" "$source/tests/e2e/expected/startup.png" >"$work/compare.log" ||
  fail "the installed player's start-up screen differs: $(cat "$work/compare.log")"
[ "$(head -c 6 "$work/run/start.gif")" = "GIF89a" ] || fail "the installed player wrote no GIF"

echo "install_tree passed"
