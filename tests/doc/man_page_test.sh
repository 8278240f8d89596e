#!/usr/bin/env bash
# The man page renders without a warning, has a date, documents every command and
# option that the program's own help lists, and each of its examples runs as written on
# a small database in a fresh home folder.
# Usage: man_page_test.sh MAN_PAGE PROGRAM FIXTURE_SCRIPT
set -euo pipefail
page=$1
program=$(readlink -f "$2")
fixture=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "man_page_test: $*" >&2; exit 1; }

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"
grep -qE '^\.TH VITRINE 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" "vitrine [0-9]' "$page" || fail ".TH has no date or version: $(head -n 1 "$page")"

# The page as a reader sees it, hyphens and all.
text=$(groff -man -Tutf8 -P-c -P-b -P-u "$page" 2>/dev/null | sed 's/‐/-/g')

# Every command and option of the help has its place in the page.
# The help names its commands either as usage lines ("  vitrine export ...") or in a
# list under "Subcommands:".
commands=$("$program" --help | awk '
  /^[A-Za-z]/ { listing = ($0 ~ /^[Ss]ubcommands:/); next }
  listing && NF { print $1; next }
  $1 == "vitrine" && $2 ~ /^[a-z]+$/ { print $2 }' | sort -u)
[ -n "$commands" ] || fail "the help lists no commands"
for command in $commands; do
  grep -qx "\.SS $command" "$page" || fail "the page has no section for the $command command"
  for option in $("$program" "$command" --help 2>&1 | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    [ "$option" = --help ] && continue
    grep -qF -- "$option" <<<"$text" || fail "the page does not describe $command $option"
  done
done

# Every column label that import knows besides the fields' own is listed under import.
labels=$(sed -n '/OtherColumnLabels\[\] = {/,/^};/s/^ *{"\([a-z ]*\)", field::.*/\1/p' \
  "$(dirname "$0")/../../src/documents/spreadsheet_rows.hpp")
[ -n "$labels" ] || fail "no column labels found in spreadsheet_rows.hpp"
import_text=$(sed -n '/^   import$/,/^   check$/p' <<<"$text" | tr '\n' ' ' | tr -s ' ' | tr 'A-Z' 'a-z')
while IFS= read -r label; do
  grep -qF -- "$label" <<<"$import_text" || fail "the page does not list the column label \"$label\" under import"
done <<<"$labels"

# The examples, as the page writes them, without the roff escapes.
examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH/{/^\.EX/,/^\.EE/p}' "$page" | grep -v '^\.E[XE]' |
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\e/\\/g' -e 's/\\&//g')
[ -n "$examples" ] || fail "the page has no examples"

# A fresh home: the data folder is the default one, with a small database A:COINS and
# a printer file of two pages holding a PC letter.
home=$tmp/home
data=$home/.local/share/vitrine
mkdir -p "$data" "$tmp/work" "$tmp/bin"
ln -s "$program" "$tmp/bin/vitrine"
(
  VITRINE_HOME=$data
  # shellcheck source=../e2e/db_fixture.sh
  source "$fixture"
  make_database A COINS 3
)
printf 'PAGE 1 \x8e\r\n\x0c\r\nPAGE 2\r\n' >"$data/printer.txt"

while IFS= read -r example; do
  status=0
  output=$(cd "$tmp/work" && env -u VITRINE_HOME -u XDG_DATA_HOME HOME="$home" PATH="$tmp/bin:$PATH" \
    timeout 60 bash -e -o pipefail -c "$example" </dev/null 2>&1) || status=$?
  [ "$status" = 0 ] || fail "the example \"$example\" ended with status $status: $output"
done <<<"$examples"
echo "man_page_test: ok"
