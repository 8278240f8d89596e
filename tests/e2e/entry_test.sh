#!/usr/bin/env bash
# Adding two pieces with real keys, Backspace and Ctrl-U among them: the form, the
# masked fields and the bytes of the piece file.
# $1: the vitrine program.
set -euo pipefail
cd "$(dirname "$0")"
source ./lib.sh
source ./db_fixture.sh

VITRINE=${1:?usage: entry_test.sh path/to/vitrine}

plus() { printf '%*s' "$1" '' | tr ' ' '+'; }

# Types one field and ends it with Enter once row N shows the text and the marks.
type_field() {
  local row=$1 text=$2 shown=$3 width=$4
  [[ -z "$text" ]] || type_text "$text"
  wait_for_text "$row" "$shown$(plus $((width - ${#shown})))"
  press Enter
}

e2e_start "$VITRINE"
open_database A TOYS
type_text 1

# --- The first piece: the empty form ---------------------------------------------
wait_for_text 3 "Todays Date:"
[[ "$(row 3)" =~ Todays\ Date:[0-9]{2}-[0-9]{2}-[0-9]{4}\ {23}File#\ -\ {4}1$ ]] ||
  fail "date line and piece number 1: \"$(row 3)\""
wait_for_text 5 "░   A:TOYS.DAT    ░"
wait_for_text 2 "CODES:"
wait_for_text 7 "( 1 )=Name"
wait_for_text 14 "( 8 )=Purchased (mm/yy)"
wait_for_text 23 "ENTER (Q) AT ANY LINE TO QUIT:"
wait_for_text 7 "$(plus 26)"
wait_for_cursor "7 37 1"

# Backspace takes back the last character and puts its mark back.
type_text "boatx"
wait_for_text 7 "BOATX$(plus 21)"
press BSpace
wait_for_text 7 "BOAT$(plus 22)"
wait_for_cursor "7 41 1"
press Enter

# Ctrl-U starts the field over.
type_text "wrong"
wait_for_text 8 "WRONG$(plus 25)"
press C-u
wait_for_text 8 "( 2 )=Description       $(plus 30)"
wait_for_cursor "8 37 1"
type_field 8 "sloop" "SLOOP" 30
type_field 9 "revell" "REVELL" 20
type_field 10 "kit" "KIT" 8
type_field 11 "1:96" "1:96" 8
type_field 12 "125.50" "125.50" 10
type_field 13 "80" "80" 10
type_field 14 "07/85" "07/85" 5

wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
type_text y   # small letters only ask again
wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
type_text Y
wait_for_text 12 "WRITE ANOTHER FILE? (Y/N):"
type_text Y

# --- The second piece ------------------------------------------------------------
wait_for_text 3 "File# -    2"
wait_for_text 7 "( 1 )=Name              $(plus 26)"
# The code typed for the first piece is in the left code column now.
[[ "$(row 3)" == KIT* ]] || fail "code KIT in slot 1: \"$(row 3)\""
type_field 7 "anchor" "ANCHOR" 26
type_field 8 "iron" "IRON" 30
type_field 9 "" "" 20
type_field 10 "kit" "KIT" 8
type_field 11 "" "" 8
type_field 12 "12.5" "12.5" 10
type_field 13 "3" "3" 10
type_field 14 "01/86" "01/86" 5
wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
type_text N
wait_for_text 23 "ENTER LINE NUMBER TO CHANGE - OR (Q) TO QUIT:"
type_text 3
press Enter
type_field 9 "smith" "SMITH" 20
wait_for_text 23 "ENTER LINE NUMBER TO CHANGE - OR (Q) TO QUIT:"
type_text Q
press Enter
wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
type_text Y
wait_for_text 12 "WRITE ANOTHER FILE? (Y/N):"
type_text N   # the sort runs, then the main menu
wait_for_text 24 "YOUR CHOICE:"
wait_for_text 11 "(4) = CHANGE EXISTING FILE"

# --- The piece file --------------------------------------------------------------
{
  piece_record BOAT SLOOP REVELL KIT 1:96 125.50 80 07/85 " 2  "
  piece_record ANCHOR IRON SMITH KIT "" 12.5 3 01/86 " 1  "
} >"$E2E_DIR/expected.dat"
cmp "$VITRINE_HOME/A/TOYS.DAT" "$E2E_DIR/expected.dat" ||
  fail "TOYS.DAT: $(od -c "$VITRINE_HOME/A/TOYS.DAT" | head -20)"
[[ "$(head -c 8 "$VITRINE_HOME/A/TOYS.INF")" == "KIT     " ]] || fail "KIT saved in code slot 1"

type_text Q
expect_eq "exit status" "$(wait_for_exit)" 0
echo "entry scenario passed"
