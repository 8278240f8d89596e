#!/usr/bin/env bash
# Start-up on a real terminal: the choice of drive and database, the main menu, a
# switch to another database with G, and the end with Q: the closing screen, exit
# status 0 and the terminal's modes given back.
# Usage: shell_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1

blanks() { printf '%*s' "$1" ''; }
repeat() { local out="" i; for ((i = 0; i < $2; i++)); do out+=$1; done; printf '%s' "$out"; }

drive_prompt="$(blanks 24)DRIVE TO READ AND WRITE TO"
name_prompt="$(blanks 9)ENTER FILE NAME TO USE: (Up to 8 Char's (No Ext.))"
choice_prompt="$(blanks 59)YOUR CHOICE:"
outer_edge="$(blanks 5)$(repeat ▓ 68)"

# The program runs under a shell that reports its status and the terminal modes
# after it; the closing screen's pause is long enough to be seen.
e2e_start env VITRINE_PAUSE_SCALE=2 sh -c \
  "stty sane; \"\$0\"; echo \"status=\$?\"; stty -a | tr ' ;' '\n\n' | grep -x -e '-\?icanon' -e '-\?echo'" \
  "$program"

wait_for_row 10 "$drive_prompt"
expect_eq "caps lock hint" "$(row 6)" "$(blanks 24)PRESS CAP LOCK KEY:"
wait_for_cursor "10 56 1"

# A small letter is no drive; A is. Drive A holds no database yet: nothing is listed.
type_text a
type_text A
wait_for_row 20 "$name_prompt"
expect_eq "empty listing" "$(row 4)" ""
type_text NEWBASE
press Enter

wait_for_row 24 "$choice_prompt"
expect_eq "title" "$(row 4)" \
  "$(blanks 5)▓▓  $(repeat ░ 20)   A:NEWBASE.DAT    $(repeat ░ 20)  ▓▓"
expect_eq "outer frame" "$(row 2)" "$outer_edge"
expect_eq "first choice" "$(row 5)" \
  "$(blanks 5)▓▓  ░░$(blanks 15)(1) = ADD NEW PIECE$(blanks 22)░░  ▓▓"
expect_eq "credit" "$(row 20)" "$(blanks 5)▓▓  $(repeat ░ 42)  by Dolvaran  ░░░  ▓▓"
wait_for_cursor "24 72 1"
[[ -f "$VITRINE_HOME/A/NEWBASE.DAT" ]] || fail "the piece file is created at start-up"
[[ -f "$VITRINE_HOME/A/NEWBASE.INF" ]] || fail "the code file is created at start-up"

# g is ignored; G chooses again, and the new database is listed on drive A.
type_text g
type_text G
wait_for_row 10 "$drive_prompt"
type_text A
wait_for_row 20 "$name_prompt"
expect_eq "listing" "$(row 4)" "NEWBASE .DAT"
type_text OTHER
press Enter
wait_for_row 24 "$choice_prompt"
wait_for_text 4 "   A:OTHER.DAT    "

# Q: the closing screen, then the end.
type_text Q
wait_for_text 13 "HAVE A NICE DAY"
diamonds=$(repeat ♦ 79)
left=$(repeat ♦ 19)
right=$(repeat ♦ 20)
expect_eq "diamonds above the box" "$(row 1)" "$diamonds"
expect_eq "diamonds below the box" "$(row 23)" "$diamonds"
expect_eq "box top" "$(row 10)" "$left$(repeat █ 40)$right"
expect_eq "box side" "$(row 11)" "$left█$(blanks 38)█$right"
expect_eq "greeting" "$(row 13)" "$left█$(blanks 11)HAVE A NICE DAY$(blanks 12)█$right"
expect_eq "box bottom" "$(row 16)" "$left$(repeat █ 40)$right"
expect_eq "row 24" "$(row 24)" ""

e2e_poll "the shell should report status 0" eval 'screen_text | grep -qx "status=0"'
screen_text | grep -qx icanon || fail "canonical mode restored"
screen_text | grep -qx echo || fail "echo restored"

echo "shell: all scenarios passed"
