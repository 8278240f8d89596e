#!/usr/bin/env bash
# The real program under a file-size limit (ulimit -f): the piece that still fits is
# added, the next one gives the improper-input screen and the restart, and the files
# keep the pieces written before.
# Usage: disk_full_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A TEST 3  # 384 bytes; the limit of one block (512 bytes) leaves one record

add_piece() {
  type_text 1
  wait_for_text 23 "ENTER (Q) AT ANY LINE TO QUIT:"
  type_text $'NEW\rDESC\rMAKER\rCODE\r1:43\r5\r4\r01/87\r'
  wait_for_text 23 "IS THIS CORRECT?"
  type_text Y
}

e2e_start sh -c 'ulimit -f 1 && exec "$0"' "$program"
open_database A TEST

add_piece
wait_for_text 12 "WRITE ANOTHER FILE? (Y/N):"
type_text Y
add_piece
wait_for_row 12 "                   INPROPER INPUT -- REDO FROM START"
wait_for_text 23 "PRESS RETURN:"
written=$(sha256sum <"$VITRINE_HOME/A/TEST.DAT")
press Enter
wait_for_text 10 "DRIVE TO READ AND WRITE TO"

expect_eq "piece file size" "$(stat -c %s "$VITRINE_HOME/A/TEST.DAT")" "512"
expect_eq "piece count" "$(stored_count "$VITRINE_HOME/A/TEST.DAT")" "4"
expect_eq "code file size" "$(stat -c %s "$VITRINE_HOME/A/TEST.INF")" "320"
expect_eq "fourth piece" "$(dd if="$VITRINE_HOME/A/TEST.DAT" bs=128 skip=3 count=1 2>/dev/null | head -c 3)" "NEW"

# The program goes on: the same database again, and an ordinary end.
type_text A
wait_for_text 20 "ENTER FILE NAME TO USE:"
type_text TEST
press Enter
wait_for_text 24 "YOUR CHOICE:"
type_text Q
status=$(wait_for_exit)
expect_eq "exit status" "$status" "0"
expect_eq "piece file after the end" "$(sha256sum <"$VITRINE_HOME/A/TEST.DAT")" "$written"
echo "disk full: all passed"
