#!/usr/bin/env bash
# The data folder by the XDG rules: a relative XDG_DATA_HOME is ignored, and with no
# VITRINE_HOME, no absolute XDG_DATA_HOME and no HOME the program, on the terminal and
# as a command, says so in one sentence, ends with status 2 and makes no folder.
# Usage: data_folder_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$(readlink -f "$1")
work="$E2E_DIR/work"
mkdir -p "$work"

# A relative XDG_DATA_HOME: the database is found under HOME, and nothing is made in
# the folder the program was started from.
make_database A COINS 2
home="$E2E_DIR/user"
mkdir -p "$home/.local/share"
mv "$VITRINE_HOME" "$home/.local/share/vitrine"
status=0
out=$(cd "$work" && env -u VITRINE_HOME HOME="$home" XDG_DATA_HOME=share "$program" stats A:COINS 2>&1) || status=$?
[ "$status" = 0 ] || fail "stats under a relative XDG_DATA_HOME ended with $status: $out"
grep -q "Pieces" <<<"$out" || fail "stats did not find the database under HOME: $out"

# No data folder at all: each way of starting says so and changes nothing.
sentence="vitrine: there is no data folder: neither VITRINE_HOME, an absolute XDG_DATA_HOME nor HOME is set (set VITRINE_HOME to the folder to use)."
for command in "check A:COINS" "import A:COINS -"; do
  status=0
  # shellcheck disable=SC2086
  out=$(cd "$work" && env -u VITRINE_HOME -u HOME XDG_DATA_HOME=share "$program" $command 2>&1 </dev/null) || status=$?
  [ "$status" = 2 ] || fail "$command without a data folder ended with $status"
  [ "$out" = "$sentence" ] || fail "$command without a data folder said: $out"
done
[ -z "$(ls -A "$work")" ] || fail "a folder was made where the program started: $(ls -A "$work")"

mkdir -p "$VITRINE_HOME"
e2e_start sh -c 'cd "$0" && exec env -u VITRINE_HOME -u HOME XDG_DATA_HOME=share "$1"' "$work" "$program"
[ "$(wait_for_exit)" = 2 ] || fail "the catalogue without a data folder did not end with status 2"
shown="$(row 1)$(row 2)"
[ "$shown" = "$sentence" ] || fail "the catalogue without a data folder said: $shown"
[ -z "$(ls -A "$work")" ] || fail "the catalogue made a folder where it started: $(ls -A "$work")"
echo "data folder: ok"
