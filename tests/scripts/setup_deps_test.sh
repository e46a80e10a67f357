#!/usr/bin/env bash
# scripts/setup-deps.sh on a machine with nothing installed, through stand-ins for
# dpkg-query, apt-get and sudo: ./run's call must ask for the build packages alone, and
# ./test's call for the test tools as well.
#
# Usage: setup_deps_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-setup-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
[ "$1" = install ] && echo "$@" >>"$KV_APT_LOG"
exit 0
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

# asked ARGUMENTS...: the packages setup-deps.sh installs when called so.
asked() {
  : >"$work/apt.log"
  PATH="$work/bin:$PATH" KV_APT_LOG="$work/apt.log" KV_NO_NPM=1 bash "$source_dir/scripts/setup-deps.sh" "$@" \
    >/dev/null || fail "setup-deps.sh $* failed"
  tr ' ' '\n' <"$work/apt.log" | grep -v '^-' | grep -v '^install$'
}

build=$(asked)
for package in g++ cmake libsdl2-dev libgif-dev libassimp-dev libmeshoptimizer-dev console-setup-linux hershey-fonts-data; do
  grep -qx "$package" <<<"$build" || fail "the build packages leave out $package"
done
for package in googletest libgtest-dev libbenchmark-dev clang xvfb assimp-utils admesh lintian; do
  grep -qx "$package" <<<"$build" && fail "./run's call installs the test tool $package"
done

tests=$(asked --tests)
for package in g++ libsdl2-dev googletest libbenchmark-dev clang xvfb xdotool assimp-utils lintian; do
  grep -qx "$package" <<<"$tests" || fail "./test's call leaves out $package"
done
grep -qx dpkg-dev <<<"$(asked dpkg-dev)" || fail "a package named on the command line is not installed"

PATH="$work/bin:$PATH" bash "$source_dir/scripts/setup-deps.sh" --have-tests &&
  fail "--have-tests says the test tools are there on a machine without them"
echo "setup_deps passed"
