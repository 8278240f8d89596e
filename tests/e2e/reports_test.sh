#!/usr/bin/env bash
# Lists all pieces of a small database with a hard copy: checks the totals on the
# screen and the exact bytes of the printer file.
# Usage: reports_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1

source "$(dirname "$0")/db_fixture.sh"

mkdir -p "$VITRINE_HOME/A"
{
  piece_record CAR "RED SEDAN" FORD AUTO 1/24 15 10 06/85 " 2"
  piece_record VAN "DELIVERY" DODGE TRUCK 1/43 35 20 01/86 " 2"
} >"$VITRINE_HOME/A/TEST.DAT"
{
  index_record "" ""
  index_record CAR " 1"
  index_record VAN " 2"
  index_record ZZZZZZ "****"
} >"$VITRINE_HOME/A/TEST.KEY"

today=$(date +%m-%d-%Y)

e2e_start "$program"
open_database A TEST
type_text 2
wait_for_text 2 "SEARCH MENU:"
wait_for_text 22 "ENTER CHOICE:"
type_text 6
wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
type_text Y
wait_for_row 15 "                             PRESS RETURN:"

expect_eq "header" "$(row 1)" "Report Date: $today           ALL FILES:"
expect_eq "first piece" "$(row 4)" "$(field CAR 29)$(field "RED SEDAN" 31)FORD"
expect_eq "total cost" "$(row 11)" "$(field "" 49)TOTAL COST:         \$30.00"
expect_eq "total value" "$(row 12)" "$(field "" 49)TOTAL VALUE:        \$50.00"
expect_eq "appreciation" "$(row 13)" "$(field "" 42)APPRECIATION VALUE:        \$20.00"
expect_eq "pieces and percent" "$(row 14)" \
  "     TOTAL # PCS. =  2$(field "" 19)APPRECIATION PERCENT:        66.7 %"

press Enter
wait_for_text 22 "ENTER CHOICE:"
type_text Q
wait_for_text 24 "YOUR CHOICE:"
type_text Q
status=$(wait_for_exit)
expect_eq "exit status" "$status" "0"

# The expected printer bytes, line by line with CR LF.
line() { printf '%s\r\n' "$1"; }
rule() { line "$(printf "%${1}s" "" | tr ' ' "$2")"; }
expected() {
  line "PAGE:  1  $(field "" 9)ALL FILES: $(field "" 24)Report Date: $today"
  rule 78 =
  line "Code $(field AUTO 8)$(field "" 21)File#  1 "
  line "Name $(field CAR 26)  Description $(field "RED SEDAN" 30)"
  line "Manufactured by $(field FORD 20) Scale $(field 1/24 8)  Purchased (mm/yy) 06/85"
  line "$(field "" 13)Initial Cost      \$10.00$(field "" 12)Current Value        \$15.00"
  rule 78 -
  line "Code $(field TRUCK 8)$(field "" 21)File#  2 "
  line "Name $(field VAN 26)  Description $(field "DELIVERY" 30)"
  line "Manufactured by $(field DODGE 20) Scale $(field 1/43 8)  Purchased (mm/yy) 01/86"
  line "$(field "" 13)Initial Cost      \$20.00$(field "" 12)Current Value        \$35.00"
  rule 78 -
  rule 78 =
  line "$(field "" 49)TOTAL COST:          \$30.00"
  line "$(field "" 49)TOTAL VALUE:         \$50.00"
  line "$(field "" 42)APPRECIATION VALUE:         \$20.00"
  line "    TOTAL # PCS. =  2 $(field "" 19)APPRECIATION PERCENT:         66.7 %"
  line ""
  line ""
  line ""
}

printed="$VITRINE_HOME/printer.txt"
[[ -f "$printed" ]] || fail "no printer file at $printed"
if ! cmp -s <(expected) "$printed"; then
  diff <(expected | cat -A) <(cat -A "$printed") >&2 || true
  fail "the printer file differs"
fi
echo "PASS reports_test"
