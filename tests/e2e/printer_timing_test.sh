#!/usr/bin/env bash
# What is printed reaches the printer before the program waits: the insurance report
# and a hard copy are whole on the printer at their last "PRESS RETURN:" (also through a
# command that prints only at the end of its input), and a program ended by TERM there
# or at an error screen in the middle of a report loses no printed byte. A command's
# standard error is kept in printer.log; a printer file in a folder that does not exist,
# and a command whose "|" was forgotten, are refused at the start.
# Usage: printer_timing_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A MANY 60  # two printed pages of the insurance report
make_database A FEW 3

insurance_report() {
  type_text 3
  wait_for_text 24 "PRESS RETURN: or (Quit):"
  press Enter
}

hard_copy_of_all() {
  type_text 2
  wait_for_text 22 "ENTER CHOICE:"
  type_text 6
  wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
  type_text Y
}

quit_from_main_menu() {
  wait_for_text 24 "YOUR CHOICE:"
  type_text Q
  expect_eq "exit status" "$(wait_for_exit)" "0"
}

# The program in the pane: the child of the pane's shell.
program_pid() { ps -o pid= --ppid "$(e2e_tmux display -p -t e2e '#{pane_pid}')" | tr -d ' '; }

last_line() { tr -d '\r' <"$1" | grep -v '^$' | tail -n 1; }

# --- A printer file: the whole report is there while "PRESS RETURN:" waits -------------
printed="$E2E_DIR/insurance.txt"
e2e_start env VITRINE_PRINTER="$printed" "$program"
open_database A MANY
insurance_report
wait_for_row 24 "$(field "" 59)PRESS RETURN:"
at_prompt=$(cat -A "$printed")
[[ $(last_line "$printed") == *"TOTAL VALUE:  "*'$18,300.00' ]] ||
  fail "the report's total should be printed at its PRESS RETURN:, the file ends: $(last_line "$printed")"
expect_eq "pages at the prompt" "$(grep -c '^PAGE: ' "$printed")" "2"
press Enter
quit_from_main_menu
expect_eq "nothing came after the prompt" "$(cat -A "$printed")" "$at_prompt"

# --- A command that prints only at the end of its input: the hard copy is printed while
# the listing's "PRESS RETURN:" waits ----------------------------------------------------
out="$E2E_DIR/listing.txt"
e2e_start env VITRINE_PRINTER="|cat >'$out.part' && mv '$out.part' '$out'" "$program"
open_database A FEW
hard_copy_of_all
wait_for_text 19 "PRESS RETURN:"
e2e_poll "the hard copy should be printed at the listing's PRESS RETURN:" test -s "$out"
[[ $(last_line "$out") == *"TOTAL # PCS. =  3"*"APPRECIATION PERCENT:"* ]] ||
  fail "the hard copy should end with its totals, ends: $(last_line "$out")"
press Enter
wait_for_text 22 "ENTER CHOICE:"
type_text Q
quit_from_main_menu

# --- TERM at the insurance report's "PRESS RETURN:" with a command printer --------------
out="$E2E_DIR/term.txt"
e2e_start env VITRINE_PRINTER="|cat >'$out.part' && mv '$out.part' '$out'" "$program"
open_database A MANY
insurance_report
wait_for_row 24 "$(field "" 59)PRESS RETURN:"
kill -TERM "$(program_pid)"
expect_eq "status after TERM" "$(wait_for_exit)" "143"
[[ $(last_line "$out") == *'$18,300.00' ]] || fail "TERM lost the report's end: $(last_line "$out")"
expect_eq "pages printed" "$(grep -c '^PAGE: ' "$out")" "2"

# --- TERM at an error screen in the middle of the report: the job is still open, and
# what it printed so far reaches the command, which ends with it -------------------------
mkdir -p "$VITRINE_HOME/B"
{
  piece_record FIRST ONE MAKER CODE 1:43 10 5 01/87 " 3"
  piece_record SECOND TWO MAKER CODE 1:43 20 5 01/87 " 1"
  piece_record THIRD THREE MAKER CODE 1:43 30 5 01/87 " 2"
} >"$VITRINE_HOME/B/BAD.DAT"
{
  index_record "" ""
  index_record FIRST " 1"
  index_record SECOND "9E9"  # a record number beyond any piece: error 6 at its entry
  index_record THIRD " 3"
  index_record ZZZZZZ "****"
} >"$VITRINE_HOME/B/BAD.KEY"
out="$E2E_DIR/error.txt"
e2e_start env VITRINE_PRINTER="|cat >'$out.part' && mv '$out.part' '$out'" "$program"
open_database B BAD
insurance_report
wait_for_row 12 "                        ERROR: =  6"
kill -TERM "$(program_pid)"
expect_eq "status after TERM at the error screen" "$(wait_for_exit)" "143"
grep -q "^ 1    FIRST" "$out" || fail "the first piece's line should have been printed: $(cat -A "$out")"

# --- TERM while the program waits for a command that never ends (the timeout is 30
# seconds): the printer gets 2 seconds, then the program ends --------------------------
e2e_start env VITRINE_PRINTER="|sleep 1000" "$program"
open_database A FEW
insurance_report
wait_for_text 1 "INSURANCE REPORT:"
e2e_poll "the report should reach its total" eval '[[ "$(screen_text)" == *"TOTAL VALUE:"* ]]'
kill -TERM "$(program_pid)"
expect_eq "status after TERM while the printer holds it up" "$(wait_for_exit)" "143"
expect_eq "the log of the command ended" "$(sed -n 2p "$VITRINE_HOME/printer.log")" \
  "the program was asked to end; the command was ended"
rm "$VITRINE_HOME/printer.log"

# --- A command's standard error is kept in printer.log -----------------------------------
e2e_start env VITRINE_PRINTER="|cat >/dev/null; echo 'lp: No default destination.' >&2; exit 1" "$program"
open_database A FEW
hard_copy_of_all
wait_for_row 12 "                        ERROR: =  25"
log="$VITRINE_HOME/printer.log"
grep -q "^lp: No default destination.$" "$log" || fail "printer.log should hold the command's error: $(cat "$log")"
head -n 1 "$log" | grep -Eq "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} \|cat >/dev/null; echo" ||
  fail "printer.log should name the date and the command: $(head -n 1 "$log")"
press Enter
# The listing goes on to its own prompt, below the error screen.
wait_for_row 24 "$(field "" 29)PRESS RETURN:"
press Enter
wait_for_text 22 "ENTER CHOICE:"
type_text Q
quit_from_main_menu
expect_eq "one job, one entry" "$(grep -c '^lp: No default destination' "$log")" "1"

# --- A printer file in a folder that does not exist: refused before the screen ----------
e2e_start sh -c 'VITRINE_PRINTER="$2" "$0" 2>"$1"' "$program" "$E2E_DIR/err" "$E2E_DIR/no-such-folder/printer.txt"
expect_eq "status with a missing printer folder" "$(wait_for_exit)" "2"
expect_eq "the reason" "$(cat "$E2E_DIR/err")" \
  "vitrine: VITRINE_PRINTER names the printer file $E2E_DIR/no-such-folder/printer.txt, whose folder $E2E_DIR/no-such-folder does not exist"
[[ ! -e "$E2E_DIR/no-such-folder" ]] || fail "no folder should be made"

# --- A command whose "|" was forgotten: refused before the screen, with the value to set --
e2e_start sh -c 'cd "$1" && VITRINE_PRINTER="sh -c cat" "$0" 2>err' "$program" "$E2E_DIR"
expect_eq "status with a forgotten |" "$(wait_for_exit)" "2"
expect_eq "the advice" "$(cat "$E2E_DIR/err")" \
  "vitrine: VITRINE_PRINTER='sh -c cat' names a file, but sh is a command: to pipe each print job to it, begin the value with \"|\": VITRINE_PRINTER='|sh -c cat'"
[[ ! -e "$E2E_DIR/sh -c cat" ]] || fail "no file named after the command should be made"
echo "printer timing: all passed"
