#!/usr/bin/env bash
# The Makefile a newcomer meets: make build builds the programs and no test program,
# a changed CMAKE_FLAGS configures the build folder again (and a flag left out is
# undone), make test without GoogleTest fails naming the package, and make clean
# removes every build folder the Makefile makes.
# Usage: makefile_test.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "makefile_test: $*" >&2; exit 1; }
# The make that runs the tests passes its own flags and variables on; these runs take none.
unset MAKEFLAGS MFLAGS MAKELEVEL
mk() { make --no-print-directory -C "$src" BUILD="$tmp/build" "$@"; }
cached() { grep -x "$1" "$tmp/build/CMakeCache.txt" >/dev/null; }

# make build where GoogleTest is found: the programs, and none of the test programs that
# the build folder knows.
mk build JOBS="${VITRINE_TEST_JOBS:-4}" CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug" >"$tmp/build.log" 2>&1 ||
  fail "make build failed: $(tail -n 20 "$tmp/build.log")"
targets=$(cmake --build "$tmp/build" --target help)
grep -q test_programs <<<"$targets" || fail "the build folder has no test programs"
for program in vitrine vitrine-documents; do
  [ -x "$tmp/build/$program" ] || fail "make build left no $program"
done
left=$(find "$tmp/build" -type f -executable \( -name '*_tests' -o -name terminal_demo \) -printf '%f ')
[ -z "$left" ] || fail "make build built test programs: $left"

mk configure CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DVITRINE_BENCH=ON" >/dev/null
cached 'CMAKE_BUILD_TYPE:STRING=Debug' || fail "the first CMAKE_FLAGS were not used"
# The same flags: nothing is configured again.
[ -z "$(mk configure CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DVITRINE_BENCH=ON")" ] ||
  fail "the same flags configured the build folder again"
mk configure CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release" >/dev/null
cached 'CMAKE_BUILD_TYPE:STRING=Release' || fail "a changed CMAKE_FLAGS was not honoured"
cached 'VITRINE_BENCH:BOOL=OFF' || fail "a flag left out of CMAKE_FLAGS stayed in the cache"

# Without GoogleTest the tests' configure fails and names the package.
status=0
out=$(mk test-configure CMAKE_FLAGS="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON" 2>&1) || status=$?
[ "$status" != 0 ] || fail "make test-configure succeeded without GoogleTest"
grep -q "libgtest-dev" <<<"$out" || fail "the failure without GoogleTest names no package: $out"

mkdir -p "$tmp/asan" "$tmp/fuzz" "$tmp/bench"
make --no-print-directory -C "$src" clean BUILD="$tmp/build" ASAN_BUILD="$tmp/asan" FUZZ_BUILD="$tmp/fuzz" \
  BENCH_BUILD="$tmp/bench" >/dev/null
for folder in build asan fuzz bench; do
  [ ! -e "$tmp/$folder" ] || fail "make clean left $folder"
done
echo "makefile: ok"
