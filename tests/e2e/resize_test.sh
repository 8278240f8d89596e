#!/usr/bin/env bash
# The terminal made smaller than 80x25 and then large again while a line prompt and a
# field wait for keys: the program asks for room meanwhile, drops the keys typed in
# between (typed without seeing where they would go) and then draws the whole screen
# again.
# Usage: resize_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1

resize() { e2e_tmux resize-window -t e2e -x "$1" -y "$2"; }
# Every row but one of the screen now, against the screen kept before.
expect_same_but_row() {
  local what=$1 skip=$2 kept=$3 now r
  now=$(screen_text)
  for ((r = 1; r <= 25; r++)); do
    ((r == skip)) && continue
    expect_eq "$what: row $r" "$(sed -n "${r}p" <<<"$now")" "$(sed -n "${r}p" <<<"$kept")"
  done
}

e2e_start "$program"
wait_for_text 10 "DRIVE TO READ AND WRITE TO"
type_text A
wait_for_text 20 "ENTER FILE NAME TO USE:"

# The line prompt.
type_text AB
wait_for_text 20 "(No Ext.)) AB"
kept=$(screen_text)
resize 60 20
wait_for_text 1 "Please make the terminal at least 80x25"
type_text CD
resize 79 25
wait_for_text 1 "(it is 79x25)"
type_text E
resize 80 25
wait_for_row 20 "         ENTER FILE NAME TO USE: (Up to 8 Char's (No Ext.)) AB"
expect_same_but_row "line prompt after the resize" 0 "$kept"
wait_for_cursor "20 63 1"
type_text F
wait_for_text 20 "(No Ext.)) ABF"
press Enter
wait_for_text 24 "YOUR CHOICE:"
wait_for_text 4 "A:ABF.DAT"

# The masked field input of an add.
type_text 1
wait_for_text 23 "ENTER (Q) AT ANY LINE TO QUIT:"
type_text xy
wait_for_text 7 "XY++++"
kept=$(screen_text)
resize 40 10
wait_for_text 1 "Please make the terminal"
type_text z
e2e_tmux send-keys -t e2e BSpace
type_text W
resize 80 25
wait_for_cursor "7 39 1"
expect_same_but_row "field after the resize" 0 "$kept"
type_text W
wait_for_text 7 "XYW+++"
expect_eq "the field row" "$(row 7 | sed 's/XYW+*//')" "$(sed -n 7p <<<"$kept" | sed 's/XY+*//')"
wait_for_cursor "7 40 1"

# Smaller in one way only, at the main menu, and back: the menu comes back whole.
e2e_tmux send-keys -t e2e C-u
type_text Q
press Enter
wait_for_text 20 "PRESS RETURN:"  # the sort finds no piece yet
press Enter
wait_for_text 24 "YOUR CHOICE:"
kept=$(screen_text)
resize 80 24
wait_for_text 1 "Please make the terminal"
resize 80 25
wait_for_text 24 "YOUR CHOICE:"
expect_same_but_row "main menu after the resize" 0 "$kept"
type_text Q
status=$(wait_for_exit)
expect_eq "exit status" "$status" "0"
echo "resize: all passed"
