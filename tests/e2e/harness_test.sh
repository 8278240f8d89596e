#!/usr/bin/env bash
# The harness tested on the program's own usage text and on the terminal demo.
# $1: the vitrine program; $VITRINE_DEMO: the demo (tests/e2e/demo).
set -euo pipefail
cd "$(dirname "$0")"
source ./lib.sh

VITRINE=${1:?usage: harness_test.sh path/to/vitrine}
DEMO=${VITRINE_DEMO:?VITRINE_DEMO names the terminal demo}

# --- The commands without a terminal -------------------------------------------------
rc=0; "$VITRINE" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err" || rc=$?
expect_eq "exit status without a terminal" "$rc" 1
expect_eq "message without a terminal" "$(cat "$E2E_DIR/err")" "vitrine: needs an interactive terminal"
rc=0; "$VITRINE" --frobnicate >"$E2E_DIR/out" 2>"$E2E_DIR/err" || rc=$?
expect_eq "exit status for an unknown argument" "$rc" 2
grep -q '^Usage: vitrine' "$E2E_DIR/err" || fail "usage on stderr for an unknown argument"
[[ ! -s "$E2E_DIR/out" ]] || fail "nothing on stdout for an unknown argument"
expect_eq "--version" "$("$VITRINE" --version)" "vitrine ${EXPECTED_VERSION:-$("$VITRINE" --version | cut -d' ' -f2)}"

# A terminal on stdin is not enough: the screen must be one too.
e2e_start sh -c '"$0" >"$1" 2>&1' "$VITRINE" "$E2E_DIR/redirected"
expect_eq "exit status with stdout redirected" "$(wait_for_exit)" 1
expect_eq "message with stdout redirected" "$(cat "$E2E_DIR/redirected")" "vitrine: needs an interactive terminal"

# --- The usage text in the terminal --------------------------------------------------
# The help is longer than the screen: its usage line and its settings.
e2e_start bash -c '"$0" --help >"$1"; rc=$?; { head -n 1 "$1"; sed -n "/^Settings:/,\$p" "$1"; } | head -n 22; exit $rc' \
  "$VITRINE" "$E2E_DIR/help"
expect_eq "--help status" "$(wait_for_exit)" 0
wait_for_text 1 "Usage: vitrine"
for setting in VITRINE_HOME XDG_DATA_HOME VITRINE_PRINTER VITRINE_PAUSE_SCALE NO_COLOR; do
  screen_text | grep -q "$setting" || fail "--help names $setting"
done

# --- The demo: glyphs, the bottom-right cell, the cursor -----------------------------
e2e_start "$DEMO"
wait_for_row 1 "TERMINAL DEMO"
# Codes 1 4 176 177 178 219 130 156 227 0 255 127; 255 is a no-break space.
wait_for_row 2 "☺♦░▒▓█é£π "$'\xc2\xa0'"⌂"
wait_for_row 25 "$(printf '%79s' '')Z"
wait_for_cursor "4 1 1"
[[ "$(row_with_attributes 1)" == $'\e[37m\e[40mTERMINAL DEMO'* ]] || fail "light grey on black"
press h
wait_for_cursor "4 1 0"
press i
wait_for_cursor "4 1 1"

# --- NO_COLOR: the terminal's own colours ----------------------------------------------
e2e_start env NO_COLOR=1 "$DEMO"
wait_for_row 1 "TERMINAL DEMO"
[[ "$(row_with_attributes 1)" != *$'\e['* ]] || fail "no colours with NO_COLOR"
e2e_start "$DEMO"
wait_for_row 1 "TERMINAL DEMO"

# --- Keys and the codes they give: tmux key, then code and scan code -----------------
while read -r key expected; do
  press "$key"
  wait_for_row 3 "LAST: $expected"
done <<'KEYS'
Enter 13 0
BSpace 8 0
C-h 8 0
C-u 127 0
Tab 9 0
C-c 3 0
C-e 5 0
Escape 27 0
IC 0 82
DC 0 83
Home 0 71
End 0 79
C-Home 0 119
C-End 0 117
Up 0 72
Down 0 80
Left 0 75
Right 0 77
C-Left 0 115
C-Right 0 116
PPage 0 73
NPage 0 81
F1 0 59
F10 0 68
A 65 0
KEYS
type_text "é"
wait_for_row 3 "LAST: 130 0"
type_text "░"
wait_for_row 3 "LAST: 176 0"
# Keys typed ahead are read in order.
type_text "123"
wait_for_row 3 "LAST: 51 0"

# --- Scrolling: rows 1 to 24 move up, row 25 stays ------------------------------------
# The demo prints from row 4, each line with its line end: the last line end scrolls too.
press s
wait_for_row 23 "LINE 30"
wait_for_row 22 "LINE 29"
wait_for_row 1 "LINE 8"
wait_for_row 24 ""
wait_for_row 25 "$(printf '%79s' '')Z"
wait_for_cursor "24 1 1"

# --- A terminal too small: a request, keys dropped, then the whole screen again -------
e2e_tmux resize-window -t e2e -x 60 -y 20
wait_for_text 1 "Please make the terminal at least 80x25"
type_text "k"
e2e_tmux resize-window -t e2e -x 80 -y 25
wait_for_row 23 "LINE 30"
wait_for_row 1 "LINE 8"
wait_for_row 3 "LINE 10"
type_text "k"
wait_for_row 3 "LAST: 107 0"
wait_for_row 25 "$(printf '%79s' '')Z"

# --- The printer ----------------------------------------------------------------------
press p
wait_for_row 3 "LAST: 112 0"
expect_eq "printer output" "$(cat -A "$VITRINE_HOME/printer.txt")" 'PRINTED^M$'

# --- Ways out: the status, and the terminal's modes given back ------------------------
# The demo runs under a shell that reports its status and the terminal modes after it.
start_reporting() {
  rm -f "$VITRINE_HOME/demo.pid"
  e2e_start sh -c "stty sane; \"\$0\"; echo \"status=\$?\"; stty -a | tr ' ;' '\n\n' | grep -x -e '-\?icanon' -e '-\?echo'" "$DEMO"
  wait_for_row 1 "TERMINAL DEMO"
}
expect_restored() {
  local status=$1
  e2e_poll "the shell should report status $status" eval 'screen_text | grep -qx "status=$status"'
  screen_text | grep -qx icanon || fail "canonical mode restored"
  screen_text | grep -qx echo || fail "echo restored"
}
start_reporting
press x
expect_restored 3
start_reporting
press q
expect_restored 0
for signal in TERM HUP INT; do
  start_reporting
  kill "-$signal" "$(cat "$VITRINE_HOME/demo.pid")"
  expect_restored "$((128 + $(kill -l "$signal")))"
done
# The harness reports the status of a program that a signal ended.
e2e_start "$DEMO"
wait_for_row 1 "TERMINAL DEMO"
kill -TERM "$(cat "$VITRINE_HOME/demo.pid")"
expect_eq "status after SIGTERM" "$(wait_for_exit)" 143

echo "harness: all scenarios passed"
