#!/usr/bin/env bash
# kill -9 at random moments of an import: every file is the old one or the new one, and
# the files change in the order codes, pieces, index, so no mix of them is left.
# $1: the vitrine program. IMPORT_KILL_SEED repeats a run.
set -euo pipefail
VITRINE=${1:?usage: import_kill_test.sh path/to/vitrine}
RANDOM=${IMPORT_KILL_SEED:-1987}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header='Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)'
{ echo "$header"; for n in 1 2 3; do echo "OLD $n,,,OLD,,1.50,,"; done; } >"$work/old.csv"
{ echo "$header"; for n in $(seq 1 900); do echo "PIECE $n,A DESCRIPTION,A MAKER,C$((n % 30)),1:43,$n.25,$n,07/86"; done; } >"$work/new.csv"

VITRINE_HOME="$work/base" "$VITRINE" import A:COINS "$work/old.csv" >/dev/null
cp -r "$work/base" "$work/done"
VITRINE_HOME="$work/done" "$VITRINE" import A:COINS "$work/new.csv" >/dev/null

same() { cmp -s "$1" "$2"; }
failed=0
for round in $(seq 1 40); do
  rm -rf "$work/run" && cp -r "$work/base" "$work/run"
  VITRINE_HOME="$work/run" "$VITRINE" import A:COINS "$work/new.csv" >/dev/null 2>&1 &
  pid=$!
  sleep "0.00$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  state=""
  for ext in INF DAT KEY; do
    f="$work/run/A/COINS.$ext"
    if same "$f" "$work/done/A/COINS.$ext"; then state+="new "
    elif same "$f" "$work/base/A/COINS.$ext"; then state+="old "
    else echo "FAIL round $round: COINS.$ext is neither the old file nor the new one"; failed=1; fi
  done
  case $state in
    "old old old " | "new old old " | "new new old " | "new new new ") ;;
    *) echo "FAIL round $round: the files changed out of order ($state)"; failed=1 ;;
  esac
done
exit $failed
