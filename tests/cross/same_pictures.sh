#!/usr/bin/env bash
# The player of a cross build draws, byte for byte, the PNG and GIF files that the
# player of the build machine draws from the same key scripts: the start-up screen,
# every primitive (the sphere with its colours) in every render mode, and Movie Maker
# frames.
#
# Usage: same_pictures.sh HOST_PLAYER TARGET_PLAYER SOURCE_DIR
# TARGET_PLAYER is a command this machine can run (the emulator's script). Exit status
# 0 when every file is the same, 1 otherwise. Every run has a time limit.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: same_pictures.sh HOST_PLAYER TARGET_PLAYER SOURCE_DIR" >&2
  exit 1
fi
host=$(realpath "$1") target=$(realpath "$2") source=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-same-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "same_pictures: $*" >&2; exit 1; }

# play NAME KEYS [OPTIONS...]: both players on one script, each in a folder of its own.
play() {
  local name=$1 keys=$2 side
  shift 2
  for side in host target; do
    mkdir -p "$work/$side/$name"
    (cd "$work/$side/$name" && timeout 300 "${!side}" --keys "$keys" "$@") >"$work/$side-$name.log" 2>&1 ||
      fail "the $side player failed on $keys: $(tail -n 5 "$work/$side-$name.log")"
  done
}

play startup "$source/docs/startup.keys" --final startup.png
play modes "$source/docs/render_modes.keys"
play primitives "$source/tests/backends/every_primitive.keys"
play movie "$source/tests/cross/movie_frames.keys" --gif movie.gif
play turntable "$source/docs/turntable.keys" --gif turntable.gif

count=0
while IFS= read -r file; do
  relative=${file#"$work/host/"}
  cmp -s "$file" "$work/target/$relative" || fail "$relative differs between the two processors"
  count=$((count + 1))
done < <(find "$work/host" -type f | sort)
[ "$(find "$work/target" -type f | wc -l)" -eq "$count" ] || fail "the players wrote different sets of files"
[ "$count" -ge 44 ] || fail "only $count files were written"
echo "same_pictures: $count files are the same"
