#!/usr/bin/env bash
# Where the locale is not UTF-8, the program asks the terminal where a three-byte
# character left its cursor: a terminal that took it for three characters is refused
# in one sentence with status 2 before the screen is taken; one that answers as UTF-8
# goes on, with the keys typed before the answer kept. Under a UTF-8 locale nothing is
# asked (the tmux scenarios).
# Usage: charset_probe_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
program=$1
terminal="$(dirname "$0")/eight_bit_terminal.py"

run() { python3 "$terminal" "$program" "$VITRINE_HOME" "$1" "$2" >"$E2E_DIR/out" || fail "$(cat "$E2E_DIR/out")"; }

run 8bit ""
expect_eq "status on an 8-bit terminal" "$(head -n 1 "$E2E_DIR/out")" "2"
grep -qF "vitrine: this terminal does not show UTF-8, which vitrine needs: start it in a UTF-8 locale (for example LANG=C.UTF-8 xterm) or with its UTF-8 mode and no locale conversion (LANG=C xterm +lc -u8)" \
  "$E2E_DIR/out" || fail "the reason and the advice that works should be given: $(cat -A "$E2E_DIR/out")"
if grep -q $'\e\[?1049h' "$E2E_DIR/out"; then fail "the screen was taken"; fi

# "A" typed before the answer is the drive's key: the next prompt comes.
run utf8 A
expect_eq "status on a UTF-8 terminal, ended by TERM" "$(head -n 1 "$E2E_DIR/out")" "143"
echo "charset probe: all passed"
