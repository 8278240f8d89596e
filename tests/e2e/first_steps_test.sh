#!/usr/bin/env bash
# The first steps of the README, as a newcomer follows them: a new database, a piece
# typed in small letters, a hard copy into printer.txt, the way out, and then each
# command of the README's first-steps block, run as written.
# $1: the vitrine program.
set -euo pipefail
cd "$(dirname "$0")"
source ./lib.sh

VITRINE=$(readlink -f "${1:?usage: first_steps_test.sh path/to/vitrine}")
readme=../../README.md

e2e_start "$VITRINE"
wait_for_text 6 "PRESS CAP LOCK KEY:"
wait_for_text 10 "DRIVE TO READ AND WRITE TO"
type_text a   # a small letter is passed over
type_text A
wait_for_text 20 "ENTER FILE NAME TO USE:"
type_text COINS
press Enter
wait_for_text 24 "YOUR CHOICE:"

# One piece, typed in small letters; Enter alone leaves a field empty.
type_text 1
wait_for_text 3 "File# -    1"
for text in boat sloop revell kit 1:96 125.50 80 07/85; do
  type_text "$text"
  press Enter
done
wait_for_text 23 "IS THIS CORRECT? ; (Y/N or Quit):"
type_text Y
wait_for_text 12 "WRITE ANOTHER FILE? (Y/N):"
type_text N
wait_for_text 24 "YOUR CHOICE:"

# The hard copy of all pieces.
type_text 2
wait_for_text 22 "ENTER CHOICE:"
type_text 6
wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
type_text Y
screen_has() { [[ "$(screen_text)" == *"$1"* ]]; }
e2e_poll "the listing should end with PRESS RETURN:" screen_has "PRESS RETURN:"
press Enter
wait_for_text 22 "ENTER CHOICE:"
type_text Q
wait_for_text 24 "YOUR CHOICE:"
type_text Q
expect_eq "exit status" "$(wait_for_exit)" 0

printer="$VITRINE_HOME/printer.txt"
[[ -s $printer ]] || fail "no hard copy in printer.txt"
grep -q "BOAT" "$printer" || fail "printer.txt lacks the piece: $(head -c 400 "$printer")"
[[ -f $VITRINE_HOME/A/COINS.DAT ]] || fail "no A/COINS.DAT"

# The commands of the first steps, as the README writes them, on this database.
commands=$(awk '/^## First steps/ { inside = 1; next } /^## / { inside = 0 }
  inside && /^    vitrine / { sub(/^    /, ""); print }' "$readme")
[[ -n $commands ]] || fail "the README's first steps name no command"
mkdir -p "$E2E_DIR/work" "$E2E_DIR/bin"
ln -s "$VITRINE" "$E2E_DIR/bin/vitrine"
while IFS= read -r command; do
  status=0
  output=$(cd "$E2E_DIR/work" && PATH="$E2E_DIR/bin:$PATH" LANG=C.UTF-8 bash -e -o pipefail -c "$command" \
    </dev/null 2>&1) || status=$?
  [[ $status == 0 ]] || fail "\"$command\" ended with status $status: $output"
done <<<"$commands"
grep -q "^BOAT,SLOOP,REVELL,KIT,1:96,125.50,80,07/85" "$E2E_DIR/work/coins.csv" || fail "coins.csv: $(cat "$E2E_DIR/work/coins.csv")"
echo "first steps scenario passed"
