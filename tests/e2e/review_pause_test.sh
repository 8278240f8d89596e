#!/usr/bin/env bash
# The review's pause ends as soon as a key comes: with pauses a hundred times their
# length (a minute each) a key still brings the question at once, and what the key
# then does is unchanged. Without pauses, a key typed with the choice holds the show
# at its first piece.
# Usage: review_pause_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A TEST 3
e2e_start env VITRINE_PAUSE_SCALE=100 "$program"
open_database A TEST
type_text 5
wait_for_text 1 "REVIEWING ALL FILES"
wait_for_text 3 " 1"
type_text x
wait_for_text 22 "RETURN TO CONTINUE--(Q) TO QUIT:"
type_text y  # any key other than Q goes on: the question goes, the next piece comes
wait_for_text 3 " 2"
[[ $(row 22) != *"RETURN TO CONTINUE"* ]] || fail "the question should be gone"
type_text x
wait_for_text 22 "RETURN TO CONTINUE--(Q) TO QUIT:"
type_text q
wait_for_text 24 "YOUR CHOICE:"

make_database A MANY 300
e2e_start env VITRINE_PAUSE_SCALE=0 "$program"
open_database A MANY
type_text 5x
wait_for_text 22 "RETURN TO CONTINUE--(Q) TO QUIT:"
[[ $(row 3) =~ File#\ -\ +1\ *$ ]] || fail "the show should hold at piece 1: $(row 3)"
type_text q
wait_for_text 24 "YOUR CHOICE:"
echo "review pause: all passed"
