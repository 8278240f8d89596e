#!/usr/bin/env bash
# Suspend and resume under a job-control shell, in the middle of a form field: SIGTSTP
# from outside and Ctrl-Z at the keyboard give the terminal back to the shell; after
# fg the same screen is back, the cursor in its place, and the next key lands there.
# Usage: suspend_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A TEST 3
pidfile="$E2E_DIR/pid"

screen_has() { [[ "$(screen_text)" == *"$1"* ]]; }
prompt_back() { e2e_poll "the shell should report the stopped job" screen_has "Stopped"; }

e2e_start env PS1='shell> ' bash --norc --noprofile -i
e2e_poll "the shell should start" screen_has "shell>"
type_text "sh -c 'echo \$\$ > \"\$0\"; exec \"\$1\"' '$pidfile' '$program'"
press Enter
open_database A TEST
type_text 1
wait_for_text 7 "++++"
type_text AB
wait_for_text 7 "AB++"

suspend_and_resume() {
  local how=$1 before cursor_before
  before=$(screen_text)
  cursor_before=$(cursor)
  case $how in
    signal) kill -TSTP "$(cat "$pidfile")" ;;
    key) press C-z ;;
  esac
  prompt_back
  screen_has "ADD NEW PIECE" && fail "$how: the shell's screen should be back while the program is stopped"
  type_text fg
  press Enter
  e2e_poll "$how: the form should be back" screen_has "AB"
  e2e_poll "$how: the whole screen should be drawn again" eval '[[ "$(screen_text)" == "$before" ]]'
  expect_eq "$how: cursor" "$(cursor)" "$cursor_before"
}

suspend_and_resume signal
type_text c
wait_for_text 7 "ABC++"
expect_eq "the next key lands in its place" "$(cursor)" "7 40 1"

suspend_and_resume key
type_text d
wait_for_text 7 "ABCD++"
expect_eq "the next key after Ctrl-Z lands in its place" "$(cursor)" "7 41 1"

# The field goes on as usual: Enter, then quit the form.
press Enter
wait_for_text 8 "++++"
echo "suspend: ok"
