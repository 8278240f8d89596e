#!/usr/bin/env bash
# Terminals and settings met at the start: a terminal whose terminfo strings carry
# delays (vt100) shows the same screens as any other, with no "$<" written out; and
# settings that cannot be used are reported once on standard error with the value used.
# Usage: terminals_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A TEST 3

# The screens of the start, the main menu and a listing, as text.
screens_under() {
  e2e_start env TERM="$1" "$program"
  wait_for_text 10 "DRIVE TO READ AND WRITE TO"
  screen_text
  type_text A
  wait_for_text 20 "ENTER FILE NAME TO USE:"
  type_text TEST
  press Enter
  wait_for_text 24 "YOUR CHOICE:"
  screen_text
  type_text 2
  wait_for_text 22 "ENTER CHOICE:"
  type_text 6
  wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
  type_text N
  wait_for_text 19 "PRESS RETURN:"
  screen_text
  press Enter
  wait_for_text 22 "ENTER CHOICE:"
  type_text Q
  wait_for_text 24 "YOUR CHOICE:"
  type_text Q
  expect_eq "exit status under TERM=$1" "$(wait_for_exit)" "0"
}

infocmp vt100 | grep -q '\$<' || fail "the vt100 entry should have delays"
# Not in a subshell: each start counts its tmux servers.
screens_under vt100 >"$E2E_DIR/vt100"
screens_under tmux-256color >"$E2E_DIR/tmux"
if grep -n '\$<' "$E2E_DIR/vt100"; then fail "a delay was written out"; fi
expect_eq "the screens under vt100" "$(cat "$E2E_DIR/vt100")" "$(cat "$E2E_DIR/tmux")"

# --- Settings that cannot be used ------------------------------------------------------
e2e_start sh -c '"$0" 2>"$1"' "$program" "$E2E_DIR/err"
wait_for_text 10 "DRIVE TO READ AND WRITE TO"
[[ ! -s "$E2E_DIR/err" ]] || fail "good settings gave: $(cat "$E2E_DIR/err")"
e2e_start sh -c 'VITRINE_PRINTER_TIMEOUT=abc VITRINE_PAUSE_SCALE=nan VITRINE_PRINTER_CHARSET=latin1 "$0" 2>"$1"' \
  "$program" "$E2E_DIR/err"
open_database A TEST
type_text Q
expect_eq "exit status with bad settings" "$(wait_for_exit)" "0"
expect_eq "the notices" "$(cat "$E2E_DIR/err")" \
  "vitrine: VITRINE_PRINTER_TIMEOUT=abc is not a number of seconds above 0 (at most a day), so the printer timeout is 30 seconds
vitrine: VITRINE_PRINTER_CHARSET=latin1 is neither cp437 nor utf-8, so the printer gets cp437
vitrine: VITRINE_PAUSE_SCALE=nan is not a number of 0 or more, so the pauses keep their length (scale 1)"
echo "terminals: all passed"
