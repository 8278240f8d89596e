#!/usr/bin/env bash
# Printers that would hold the program up: a command that never ends, a FIFO with no
# reader and a command that stops reading. Each ends in error 24 within the timeout and
# the program goes on. Then a hard copy in UTF-8 for a printer set up through CUPS.
# Usage: printer_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A SMALL 3
make_database A LARGE 300  # a hard copy of some 200 KB, more than a pipe and a batch hold

start_with_printer() {
  e2e_start env VITRINE_PRINTER="$1" VITRINE_PRINTER_TIMEOUT=1 "$program"
}

# All pieces with or without a hard copy, from the main menu.
list_all() {
  type_text 2
  wait_for_text 22 "ENTER CHOICE:"
  type_text 6
  wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
  type_text "$1"
}

screen_has() { [[ "$(screen_text)" == *"$1"* ]]; }
wait_for_listing_end() { e2e_poll "the listing should end with PRESS RETURN:" screen_has "$(field "" 29)PRESS RETURN:"; }

expect_device_timeout() {
  wait_for_row 12 "                        ERROR: =  24"
  wait_for_text 24 "PRESS RETURN:"
}

# Still usable: a listing on the screen only, and the end of the program.
expect_usable_from_search_menu() {
  wait_for_text 22 "ENTER CHOICE:"
  type_text 6
  wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
  type_text N
  wait_for_listing_end
  press Enter
  wait_for_text 22 "ENTER CHOICE:"
  type_text Q
  wait_for_text 24 "YOUR CHOICE:"
  type_text Q
  expect_eq "exit status" "$(wait_for_exit)" "0"
}

# A command that never ends: the job ends with its last line, before the listing's
# "PRESS RETURN:"; its end waits one second, then 24, then the listing's end.
start_with_printer '|sleep 1000'
open_database A SMALL
list_all Y
expect_device_timeout
press Enter
wait_for_listing_end
press Enter
expect_usable_from_search_menu

# A FIFO that nobody reads: 24 at once, the rest of the job is dropped, the listing
# goes on to its end.
mkfifo "$E2E_DIR/lp0"
start_with_printer "$E2E_DIR/lp0"
open_database A SMALL
list_all Y
expect_device_timeout
press Enter
wait_for_listing_end
press Enter
expect_usable_from_search_menu

# A command that reads a little and then no more: a batch cannot be written, 24; the
# error closed the files, so the listing's next read restarts at the choice of database.
start_with_printer '|head -c 100 >/dev/null; sleep 1000'
open_database A LARGE
list_all Y
expect_device_timeout
press Enter
wait_for_text 12 "INPROPER INPUT -- REDO FROM START"
press Enter
open_database A SMALL
list_all N
wait_for_listing_end
press Enter
wait_for_text 22 "ENTER CHOICE:"
type_text Q
wait_for_text 24 "YOUR CHOICE:"
type_text Q
expect_eq "exit status after the restart" "$(wait_for_exit)" "0"

# A PC letter in UTF-8 on request, with CR LF line ends.
mkdir -p "$VITRINE_HOME/B"
LC_ALL=C piece_record "$(printf 'M\232LLER')" "CAF$(printf '\220') 1/2" MAKER CODE 1:43 10 5 01/87 " 1" \
  >"$VITRINE_HOME/B/PC.DAT"
{
  field "" 30
  LC_ALL=C field "$(printf 'M\232LLER')" 26; field " 1" 4
  field ZZZZZZ 26; field "****" 4
} >"$VITRINE_HOME/B/PC.KEY"
printed="$E2E_DIR/utf8.txt"
e2e_start env VITRINE_PRINTER="$printed" VITRINE_PRINTER_CHARSET=utf-8 "$program"
open_database B PC
list_all Y
wait_for_text 4 "MÜLLER"
wait_for_listing_end
press Enter
expect_usable_from_search_menu
grep -q "^Name MÜLLER  " "$printed" || fail "the name should be printed as MÜLLER in UTF-8"
grep -q "Description CAFÉ 1/2  " "$printed" || fail "the description should be printed as CAFÉ 1/2 in UTF-8"
if LC_ALL=C grep -q "$(printf '\232')" "$printed"; then fail "a PC byte went out unconverted"; fi
lines=$(wc -l <"$printed")
crlf=$(grep -c $'\r$' "$printed")
expect_eq "every printed line ends in CR LF" "$crlf" "$lines"
echo "printer: ok"
