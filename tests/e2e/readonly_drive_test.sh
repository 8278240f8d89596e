#!/usr/bin/env bash
# Drive A's folder mounted read-only (a private bind mount; skipped where the system
# allows no mounts): choosing a database there reports error 70, the program goes on
# to the choice of database, works on drive B and ends normally; drive A is untouched.
# Usage: readonly_drive_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A TEST 3
drive="$VITRINE_HOME/A"
if ! unshare -m sh -c 'mount --bind -o ro "$0" "$0"' "$drive" 2>/dev/null; then
  echo "read-only drive: skipped, no private mounts here"
  exit 77
fi
before=$(cd "$drive" && sha256sum TEST.DAT TEST.INF TEST.KEY)

e2e_start unshare -m sh -c 'mount --bind -o ro "$0" "$0" && exec "$1"' "$drive" "$program"
wait_for_text 10 "DRIVE TO READ AND WRITE TO"
type_text A
wait_for_text 20 "ENTER FILE NAME TO USE:"
type_text TEST
press Enter
wait_for_row 12 "                        ERROR: =  70"
seen=0
# Every report is answered. What goes on without its files meets them closed (error
# 52 for a file length) and ends in the improper-input restart.
for ((i = 0; i < 10; i++)); do
  if [[ "$(row 12)" == *"INPROPER INPUT -- REDO FROM START"* ]]; then seen=1; break; fi
  [[ "$(row 12)" =~ ^" "+"ERROR: =  "(70|52)$ ]] || fail "only errors 70 and 52 are reported"
  press Enter
  sleep 0.2
done
((seen)) || fail "no restart after the reports"
press Enter
wait_for_text 10 "DRIVE TO READ AND WRITE TO"

type_text B
wait_for_text 20 "ENTER FILE NAME TO USE:"
type_text OTHER
press Enter
wait_for_text 24 "YOUR CHOICE:"
type_text Q
status=$(wait_for_exit)
expect_eq "exit status" "$status" "0"
expect_eq "drive A" "$(cd "$drive" && sha256sum TEST.DAT TEST.INF TEST.KEY)" "$before"
expect_eq "drive B" "$(stat -c %s "$VITRINE_HOME/B/OTHER.DAT")" "128"
echo "read-only drive: all passed"
