#!/usr/bin/env bash
# PC letters typed into a field under LANG=C: the screen still shows the frames and
# the letters (C.UTF-8 is used for the screen), the field keeps Ü and É as capitals and
# ½ as typed, refuses €, and the piece file and the export hold them.
# Usage: letters_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1

plus() { printf '%*s' "$1" '' | tr ' ' '+'; }

e2e_start env LANG=C LC_ALL=C "$program"
open_database A LETTERS
wait_for_text 2 "▓▓▓▓"
wait_for_text 4 "░░░░"
type_text 1
wait_for_text 7 "( 1 )=Name"
type_text "Müller€ Café ½"
wait_for_text 7 "MÜLLER CAFÉ ½$(plus 13)"
wait_for_cursor "7 50 1"
press Enter
for row in 8 9 10 11 12 13 14; do
  e2e_poll "field at row $row" eval '[[ "$(cursor)" == "$row 37 1" ]]'
  press Enter
done
wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
type_text Y
wait_for_text 12 "WRITE ANOTHER FILE? (Y/N):"
type_text N
wait_for_text 24 "YOUR CHOICE:"
type_text Q
expect_eq "exit status" "$(wait_for_exit)" 0

expected=$(printf 'M\232LLER CAF\220 \253')
stored=$(LC_ALL=C head -c 13 "$VITRINE_HOME/A/LETTERS.DAT")
[[ "$stored" == "$expected" ]] || fail "the piece file should hold the PC bytes: $(head -c 13 "$VITRINE_HOME/A/LETTERS.DAT" | od -c)"
exported=$(VITRINE_HOME="$VITRINE_HOME" "$program" export A:LETTERS)
[[ "$exported" == *$'\n''MÜLLER CAFÉ ½,'* ]] || fail "the export should give the name in UTF-8: $exported"
echo "letters: ok"
