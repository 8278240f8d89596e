#!/bin/sh
# The end of make test: each suite's own summary again, one line over all of them
# ("N passed, N failed") and the status of the whole, from the logs of the suites.
# Each suite left NAME.log (its output, ctest's summary near the end) and NAME.status
# (the exit status of its step) in LOG_FOLDER; they are read in the order of their names,
# with a leading "1-" left out of the name shown. The exit status is 0 when every suite
# ran its tests and all of them passed.
# Usage: summary.sh LOG_FOLDER
set -u
folder=$1
passed=0
failed=0
troubles=""
for log in "$folder"/*.log; do
  [ -e "$log" ] || continue
  base=${log%.log}
  name=$(basename "$base")
  name=${name#[0-9]-}
  status=$(cat "$base.status" 2>/dev/null || echo "unknown")
  # ctest's summary: "97% tests passed, 2 tests failed out of 60"; the last one counts.
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "$name: its tests did not run (the step ended with status $status before them)"
    troubles="$troubles, $name did not run its tests"
    continue
  fi
  echo "$name: $line"
  count=$(echo "$line" | sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/')
  set -- $count
  failed=$((failed + $1))
  passed=$((passed + $2 - $1))
  if [ "$1" != 0 ]; then
    troubles="$troubles, $name had $1 failed"
  elif [ "$status" != 0 ]; then
    troubles="$troubles, $name ended with status $status"
  fi
done
[ -n "$(ls "$folder"/*.log 2>/dev/null)" ] || troubles=", no suite left a log"
echo "$passed passed, $failed failed"
if [ -z "$troubles" ]; then
  echo "make test: passed"
  exit 0
fi
echo "make test: FAILED (${troubles#, })"
exit 1
