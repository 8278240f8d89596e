#!/usr/bin/env bash
# kill -9 at random moments during a run of adds: the piece file is always 128 bytes
# for each counted piece (plus at most the one record being written when the kill
# came), every counted piece reads back as typed, the code file keeps its 40 records.
# Usage: crash_test.sh PATH-TO-VITRINE [ROUNDS]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1
rounds=${2:-12}
seed=${CRASH_SEED:-$RANDOM}
RANDOM=$seed
echo "crash: seed $seed (CRASH_SEED=$seed repeats it)"

pidfile="$E2E_DIR/pid"
dat="$VITRINE_HOME/A/CRASH.DAT"
inf="$VITRINE_HOME/A/CRASH.INF"

# The piece typed as number n, and its record as the file must hold it.
typed_piece() { printf 'N%s\rDESCRIPTION %s\rMAKER\rC%s\r1:43\r%s.50\r%s\r01/87\r' "$1" "$1" $(($1 % 3)) "$1" "$1"; }
expected_fields() {
  field "N$1" 26; field "DESCRIPTION $1" 30; field MAKER 20; field "C$(($1 % 3))" 8
  field 1:43 8; field "$1.50" 10; field "$1" 10; field 01/87 5
}

check_database() {
  local round=$1 count i
  check_piece_file "$dat" allow-extra
  count=$(stored_count "$dat")
  for ((i = 1; i <= count; i++)); do
    expect_eq "round $round (seed $seed): piece $i" \
      "$(dd if="$dat" bs=128 skip=$((i - 1)) count=1 2>/dev/null | head -c 117)" "$(expected_fields "$i")"
  done
  expect_eq "round $round (seed $seed): code file size" "$(stat -c %s "$inf")" "320"
}

for ((round = 1; round <= rounds; round++)); do
  rm -f "$pidfile"
  e2e_start sh -c 'echo $$ > "$0"; exec "$1"' "$pidfile" "$program"
  wait_for_text 10 "DRIVE TO READ AND WRITE TO"
  type_text A
  wait_for_text 20 "ENTER FILE NAME TO USE:"
  type_text CRASH
  press Enter
  wait_for_text 24 "YOUR CHOICE:"

  count=0
  [[ -f $dat ]] && count=$(stored_count "$dat")
  keys="1"
  for ((k = 1; k <= 40; k++)); do keys+="$(typed_piece $((count + k)))YY"; done
  type_text "$keys"
  sleep "0.$(printf "%03d" $((RANDOM % 120)))"
  kill -KILL "$(cat "$pidfile")"
  status=$(wait_for_exit)
  expect_eq "round $round: killed" "$status" "137"
  check_database "$round"
  echo "round $round: $(stored_count "$dat") pieces, $(stat -c %s "$dat") bytes"
done
echo "crash: $(stored_count "$dat") pieces after $rounds rounds, all whole"
