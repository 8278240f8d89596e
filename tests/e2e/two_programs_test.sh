#!/usr/bin/env bash
# Two real programs on one database: the second is told that it is in use and asked
# for another name; once the first has ended it gets in, and every piece and code that
# either added is on the disk. A name in small letters is the same database.
# $1: the vitrine program.
set -euo pipefail
cd "$(dirname "$0")"
source ./lib.sh

VITRINE=${1:?usage: two_programs_test.sh path/to/vitrine}

choose() {
  wait_for_text 10 "DRIVE TO READ AND WRITE TO"
  type_text A
  wait_for_text 20 "ENTER FILE NAME TO USE:"
  type_text "$1"
  press Enter
}

# Adds one piece from the main menu and waits for the menu after the sort.
add_piece() {
  local name=$1 code=$2 row=7 text
  wait_for_text 24 "YOUR CHOICE:"
  type_text 1
  wait_for_text 23 "ENTER (Q) AT ANY LINE TO QUIT:"
  for text in "$name" "DESCRIPTION" "MAKER" "$code" "1:43" "20" "10" "01/87"; do
    wait_for_cursor "$row 37 1"
    type_text "$text"
    press Enter
    row=$((row + 1))
  done
  wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
  type_text Y
  wait_for_text 12 "WRITE ANOTHER FILE? (Y/N):"
  type_text N
  wait_for_text 24 "YOUR CHOICE:"
}

e2e_start "$VITRINE"
choose COINS
add_piece ALPHA AC
wait_for_text 4 "A:COINS.DAT"

# The second program may not have the database, whatever the case of its name.
e2e_start_beside second "$VITRINE"
choose coins
wait_for_row 22 "         THIS DATABASE IS IN USE: CHOOSE ANOTHER NAME:"
wait_for_row 4 "COINS   .DAT"
wait_for_cursor "20 61 1"
type_text COINS
press Enter
wait_for_row 22 "         THIS DATABASE IS IN USE: CHOOSE ANOTHER NAME:"
wait_for_cursor "20 61 1"

# The lock file is held, and the piece file's own lock too, for earlier releases.
flock -n "$VITRINE_HOME/A/COINS.LCK" true && fail "the lock file is free while a screen holds the database"
flock -n "$VITRINE_HOME/A/COINS.DAT" true && fail "the piece file is free while a screen holds the database"

# A command that would write the database is refused while a screen holds it.
set +e
refusal=$("$VITRINE" check --repair A:COINS 2>&1 >/dev/null)
status=$?
set -e
expect_eq "repair of a database in use" "$refusal" "vitrine: A:COINS is in use by another vitrine"
[[ $status != 0 ]] || fail "the refused repair ended with status 0"

# The first program adds a second piece and ends; then the second gets in.
use_pane e2e
add_piece BRAVO BC
type_text Q
expect_eq "first program's status" "$(wait_for_exit)" "0"

use_pane second
type_text coins
press Enter
wait_for_text 24 "YOUR CHOICE:"
wait_for_text 4 "A:coins.DAT"
add_piece CHARLIE CC
type_text Q
expect_eq "second program's status" "$(wait_for_exit)" "0"

# One database in capitals, with its lock file, the three pieces, their count and their codes.
files=$(cd "$VITRINE_HOME/A" && ls)
expect_eq "files of drive A" "$(echo $files)" "COINS.DAT COINS.INF COINS.KEY COINS.LCK"
expect_eq "exported pieces" "$("$VITRINE" export A:COINS | cut -d, -f1,4 | tr -d '\r' | tr '\n' ' ')" \
  "Name,Code ALPHA,AC BRAVO,BC CHARLIE,CC "
expect_eq "count text" "$(dd if="$VITRINE_HOME/A/COINS.DAT" bs=1 skip=117 count=4 2>/dev/null)" " 3  "
expect_eq "codes" "$(head -c 24 "$VITRINE_HOME/A/COINS.INF")" "AC      BC      CC      "
echo "two programs on one database: ok"
