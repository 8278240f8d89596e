#!/usr/bin/env bash
# The sort on a real terminal: a database whose three files are prepared byte by byte
# is chosen, S rebuilds its name index (the old, longer index's tail stays behind the
# new end entry), and S on a database without pieces shows the no-data screen.
# Usage: sort_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1

source "$(dirname "$0")/db_fixture.sh"

blanks() { printf '%*s' "$1" ''; }

# One piece record of a ship with this name and counter text.
piece() { piece_record "$1" "A MODEL" "MAKER" "SHIP" "1:48" "10.00" "5" "01/87" "$2"; }

drive_prompt="$(blanks 24)DRIVE TO READ AND WRITE TO"
name_prompt="$(blanks 9)ENTER FILE NAME TO USE: (Up to 8 Char's (No Ext.))"
choice_prompt="$(blanks 59)YOUR CHOICE:"

data="$VITRINE_HOME/A"
mkdir -p "$data"
{ piece BOAT " 3"; piece ANCHOR " 1"; piece CAR " 2"; } >"$data/SHIPS.DAT"
blanks 320 >"$data/SHIPS.INF"
# An index left by an earlier sort of five pieces.
{
  index_record "" ""
  for name in A B C D E; do index_record "OLD$name" " 9"; done
  index_record ZZZZZZ "****"
} >"$data/SHIPS.KEY"
{ zero_bytes 117; printf ' 0  '; zero_bytes 7; } >"$data/EMPTY.DAT"
blanks 320 >"$data/EMPTY.INF"

expected="$E2E_DIR/expected.key"
{
  index_record "" ""
  index_record ANCHOR " 2"
  index_record BOAT " 1"
  index_record CAR " 3"
  index_record ZZZZZZ "****"
  index_record OLDE " 9"
  index_record ZZZZZZ "****"
} >"$expected"

choose() {
  wait_for_row 10 "$drive_prompt"
  type_text A
  wait_for_row 20 "$name_prompt"
  type_text "$1"
  press Enter
  wait_for_row 24 "$choice_prompt"
}

e2e_start "$program"
choose SHIPS
cmp -s "$data/SHIPS.DAT" <({ piece BOAT " 3"; piece ANCHOR " 1"; piece CAR " 2"; }) ||
  fail "opening the database leaves the piece file as it was"

type_text S
e2e_poll "the index should hold the sorted pieces: $(od -c "$data/SHIPS.KEY" | head -20)" \
  cmp -s "$data/SHIPS.KEY" "$expected"
wait_for_row 24 "$choice_prompt"
cmp -s "$data/SHIPS.DAT" <({ piece BOAT " 3"; piece ANCHOR " 1"; piece CAR " 2"; }) ||
  fail "the sort does not change the piece file"

# A database without pieces: the no-data screen waits for a key, the index is not made.
type_text G
choose EMPTY
type_text s
wait_for_row 12 "$(blanks 23)CAN NOT FIND ANY DATA IN THIS FILE:"
expect_eq "empty line" "$(row 13)" ""
expect_eq "second line" "$(row 14)" "$(blanks 24)PLEASE CHECK FOR PROPER DATA DISK:"
expect_eq "prompt" "$(row 20)" "$(blanks 39)PRESS RETURN:"
expect_eq "sort title cleared" "$(row 4)" ""
[[ "$(cursor)" == "20 53 "* ]] || fail "cursor behind the prompt, is $(cursor)"
[[ ! -e "$data/EMPTY.KEY" ]] || fail "the no-data screen makes no index file"
type_text x
wait_for_row 24 "$choice_prompt"
wait_for_text 4 "   A:EMPTY.DAT    "
[[ ! -e "$data/EMPTY.KEY" ]] || fail "no index file after the no-data screen"

type_text Q
status=$(wait_for_exit)
expect_eq "exit status" "$status" 0

echo "sort: all scenarios passed"
