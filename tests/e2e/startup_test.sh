#!/usr/bin/env bash
# Start-up that explains itself: a data folder that cannot be used ends the program at
# once with one sentence and status 2, before the screen is taken; --help and
# --version fail when their output cannot be written; --help tells where Ctrl-C ends
# the program and names every setting.
# Usage: startup_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1

for option in --help --version; do
  rc=0
  "$program" "$option" >/dev/full 2>"$E2E_DIR/err" || rc=$?
  [[ $rc -ne 0 ]] || fail "$option > /dev/full should exit non-zero"
  [[ -s "$E2E_DIR/err" ]] || fail "$option > /dev/full should say why"
done

help=$("$program" --help)
for text in "Ctrl-C" "at a typed line only" "Ctrl-Z" VITRINE_PRINTER_TIMEOUT VITRINE_PRINTER_CHARSET; do
  [[ "$help" == *"$text"* ]] || fail "--help should mention $text"
done

printf 'not a folder' >"$E2E_DIR/plain"
for home in "$E2E_DIR/plain" "$E2E_DIR/plain/below"; do
  err="$E2E_DIR/start.err"
  e2e_start sh -c 'VITRINE_HOME="$1" exec "$0" 2>"$2"' "$program" "$home" "$err"
  expect_eq "status for VITRINE_HOME=$home" "$(wait_for_exit)" 2
  expect_eq "one sentence for VITRINE_HOME=$home" "$(wc -l <"$err")" 1
  grep -q "^vitrine: .*$home" "$err" || fail "the sentence should name the folder: $(cat "$err")"
  [[ -z "$(screen_text | tr -d '\n')" ]] || fail "the screen should not have been taken"
done
expect_eq "the file is untouched" "$(cat "$E2E_DIR/plain")" "not a folder"

# A printer that names a file of a database is refused in one sentence, before the screen.
home="$E2E_DIR/home"
mkdir -p "$home/A"
printf 'pieces' >"$home/A/COINS.DAT"
ln -s "$home/A/COINS.DAT" "$E2E_DIR/printer-link"
for printer in "$home/A/COINS.DAT" "$home/A/coins.key" "$home/A/COINS.DAT.bak" "$E2E_DIR/printer-link"; do
  err="$E2E_DIR/printer.err"
  e2e_start sh -c 'VITRINE_HOME="$1" VITRINE_PRINTER="$2" exec "$0" 2>"$3"' "$program" "$home" "$printer" "$err"
  expect_eq "status for VITRINE_PRINTER=$printer" "$(wait_for_exit)" 2
  expect_eq "one sentence for VITRINE_PRINTER=$printer" "$(wc -l <"$err")" 1
  grep -q "^vitrine: VITRINE_PRINTER names $printer, a file of a database" "$err" || fail "printer sentence: $(cat "$err")"
done
expect_eq "the piece file is untouched" "$(cat "$home/A/COINS.DAT")" "pieces"
echo "startup: ok"
