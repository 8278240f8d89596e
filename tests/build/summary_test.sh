#!/usr/bin/env bash
# The end of make test, over recorded logs of its suites: every suite's summary again,
# the counts summed over all of them, a failing suite and one whose build failed
# (no summary of its own) named in the status, which is then a failure.
# Usage: summary_test.sh SOURCE_DIR
set -uo pipefail
here=$1/tests/build
fail() { echo "summary_test: $*" >&2; exit 1; }

check() {  # check LOGS STATUS EXPECTED-OUTPUT
  local out status=0
  out=$(sh "$here/summary.sh" "$here/logs/$1") || status=$?
  [ "$out" = "$3" ] || fail "$1: the summary is
$out
and should be
$3"
  [ "$status" = "$2" ] || fail "$1: the status is $status, not $2"
}

check passed 0 "tests: 100% tests passed, 0 tests failed out of 3
sanitizer: 100% tests passed, 0 tests failed out of 2
fuzz: 100% tests passed, 0 tests failed out of 1
6 passed, 0 failed
make test: passed"

check failing 1 "tests: 50% tests passed, 2 tests failed out of 4
sanitizer: 100% tests passed, 0 tests failed out of 2
fuzz: 100% tests passed, 0 tests failed out of 1
5 passed, 2 failed
make test: FAILED (tests had 2 failed)"

check unbuilt 1 "tests: 100% tests passed, 0 tests failed out of 3
sanitizer: its tests did not run (the step ended with status 2 before them)
fuzz: 100% tests passed, 0 tests failed out of 1
4 passed, 0 failed
make test: FAILED (sanitizer did not run its tests)"

empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
status=0
out=$(sh "$here/summary.sh" "$empty") || status=$?
[ "$status" = 1 ] && [ "$(tail -n 1 <<<"$out")" = "make test: FAILED (no suite left a log)" ] ||
  fail "no logs at all should fail: $out"
echo "summary: ok"
