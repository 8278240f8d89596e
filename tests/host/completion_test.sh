#!/usr/bin/env bash
# The bash completion: commands, options, formats and the databases that vitrine list
# shows, PC-letter names and small drive letters included.
# $1: the completion script; $2: the program, which the completion runs as vitrine for
# its list, and whose own help names the commands and options that it must offer.
set -euo pipefail
script=${1:?usage: completion_test.sh doc/vitrine.bash-completion build/vitrine}
program=${2:?usage: completion_test.sh doc/vitrine.bash-completion build/vitrine}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export LANG=C.UTF-8
mkdir -p "$home/A" "$home/B" "$home/bin"
ln -s "$(realpath "$program")" "$home/bin/vitrine"
export PATH=$home/bin:$PATH
: >"$home/A/COINS.DAT"; : >"$home/A/CARS.DAT"; : >"$home/B/STAMPS.DAT"; : >"$home/A/COINS.INF"
export VITRINE_HOME=$home
source "$script"
failed=0

# Completes the line (the cursor at its end) and compares the sorted candidates; a
# third argument stands for the word breaks of bash (its default otherwise).
expect() {
  local line=$1 want=$2
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDBREAKS=${3-$' \t\n"\'@><=;|&(:'}
  COMPREPLY=()
  _vitrine
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  if [[ $got != "$want" ]]; then
    echo "FAIL: \"$line\" completes to \"$got\", not \"$want\""
    failed=1
  fi
}

expect 'vitrine ' '--help --version -h check export find import labels list remove report stats'
expect 'vitrine ex' 'export'
expect 'vitrine export --' '--bom --format --help --owner --search --sorted --title'
expect 'vitrine export --format html --title Cars --owner Ann A' 'A:CARS A:COINS'
expect 'vitrine export --format ' 'csv html json xlsx'
expect 'vitrine export ' 'A:CARS A:COINS B:STAMPS'
expect 'vitrine check A:C' 'CARS COINS'
expect 'vitrine check -' '--help --quiet --repair -h'
expect 'vitrine import --' '--allow-duplicates --column --date-order --decimal-mark --dry-run --encoding --exact --help --shorten --skip-unknown-columns'
expect 'vitrine import --decimal-mark ' 'comma point'
expect 'vitrine import --date-order=' 'dmy mdy'
expect 'vitrine import --column ' ''
expect 'vitrine import --column Model=name --date-order dmy A' 'A:CARS A:COINS'
expect 'vitrine import --encoding ' 'cp1252 cp437 utf-8'
expect 'vitrine import --encoding cp1252 A' 'A:CARS A:COINS'
expect 'vitrine import B' 'B:STAMPS'
expect 'vitrine export --sorted --format json A:COINS ' ''
expect 'vitrine report --' '--address --help --insurance --listing --owner --paper --policy --search'
expect 'vitrine report --paper ' 'a4 letter'
expect 'vitrine report --search maker=FORD --paper letter -o out.pdf A' 'A:CARS A:COINS'
expect 'vitrine stats --format ' 'json text'
expect 'vitrine stats B' 'B:STAMPS'
expect 'vitrine stats --' '--format --help'
# A value joined to its option by "=", whether or not bash breaks the word there.
expect 'vitrine export --format=j' 'json'
expect 'vitrine export --format=j' '--format=json' $' \t\n'
expect 'vitrine report --paper=' 'a4 letter'
expect 'vitrine stats --format=' 'json text'
expect 'vitrine report --listing --search=m' 'maker='
expect 'vitrine report --listing --search=maker=F' ''
expect 'vitrine export --format=json ' 'A:CARS A:COINS B:STAMPS'
expect 'vitrine find --' '--field --format --help'
expect 'vitrine find --field ' 'code cost description maker name purchased scale value'
expect 'vitrine find --field=m' 'maker'
expect 'vitrine find --format ' 'json text'
expect 'vitrine find --field maker A' 'A:CARS A:COINS'
expect 'vitrine find A:COINS ' ''
expect 'vitrine rem' 'remove'
expect 'vitrine remove --' '--dry-run --help --verbose'
expect 'vitrine remove --dry-run A:CO' 'COINS'
expect 'vitrine remove A:COINS ' ''
expect 'vitrine labels --s' '--search --sheet --skip --sorted'
expect 'vitrine labels --sheet L' 'L7160 L7163 L7651'
expect 'vitrine labels --sheet=5' '5160 5163'
expect 'vitrine labels --skip ' ''
expect 'vitrine labels --search maker=FORD --pieces 1-3 --sheet 5160 --skip 2 --link https://example.org/c.html A' 'A:CARS A:COINS'
expect 'vitrine labels A:COINS ' ''

# Names with blanks: a database and a file, completed with the blank escaped (bash
# quotes file names itself), whether typed plain, escaped or in quotes.
: >"$home/B/MY COINS.DAT"
mkdir "$home/files" && : >"$home/files/my list.csv"
expect 'vitrine stats B' 'B:MY\ COINS B:STAMPS'
expect 'vitrine stats B:M' 'MY\ COINS'
expect 'vitrine stats B:MY\ C' 'MY\ COINS'
expect 'vitrine stats B:MY\ C' 'B:MY\ COINS' $' \t\n'
# Inside an open quote bash breaks no word at the colon.
expect "vitrine stats 'B:MY C" 'B:MY COINS'
expect 'vitrine stats B:MY\ COINS ' ''
expect "vitrine import A:COINS $home/files/my" "$home/files/my list.csv"
expect "vitrine import A:COINS $home/files/my\\ l" "$home/files/my list.csv"
expect "vitrine import A:COINS '$home/files/my l" "$home/files/my list.csv"
rm "$home/B/MY COINS.DAT"

# A name in PC letters is offered in its glyphs, which the commands take back, and a
# small drive letter completes as the capital does, keeping its case.
: >"$home/A/"$'\x90T\x90'.DAT
expect 'vitrine export A:ÉT' 'ÉTÉ'
expect 'vitrine export A:' 'CARS COINS ÉTÉ'
expect 'vitrine export A:ÉT' 'A:ÉTÉ' $' \t\n'
expect 'vitrine export a:co' 'COINS'
expect 'vitrine export a:co' 'a:COINS' $' \t\n'
expect 'vitrine export a:ét' 'ÉTÉ'
expect 'vitrine stats b:' 'STAMPS'
expect 'vitrine stats b' 'b:STAMPS'
expect 'vitrine list ' 'A: B: C:'
expect 'vitrine list A: ' ''
rm "$home/A/"$'\x90T\x90'.DAT

# The data folder by the program's rules: an absolute XDG_DATA_HOME, else HOME; a relative
# XDG_DATA_HOME is ignored, and with neither HOME nor VITRINE_HOME nothing is offered.
xdg=$home/xdg
mkdir -p "$xdg/vitrine/C" "$home/user/.local/share/vitrine/C" "$home/rel/vitrine/C"
: >"$xdg/vitrine/C/XDG.DAT"; : >"$home/user/.local/share/vitrine/C/HOMED.DAT"; : >"$home/rel/vitrine/C/REL.DAT"
saved_home=$HOME
unset VITRINE_HOME
HOME=$home/user XDG_DATA_HOME=$xdg expect 'vitrine stats C' 'C:XDG'
(cd "$home" && HOME=$home/user XDG_DATA_HOME=rel expect 'vitrine stats C' 'C:HOMED' && exit $failed) || failed=1
(cd "$home" && unset HOME && XDG_DATA_HOME=rel expect 'vitrine stats C' '' && exit $failed) || failed=1
HOME=$saved_home
export VITRINE_HOME=$home

# Whatever the parser takes, the completion offers: each command of the help, and each
# option of a command's own help.
offered() {
  local line=$1
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDBREAKS=$' \t\n"\'@><=;|&(:'
  COMPREPLY=()
  _vitrine
  printf '%s\n' "${COMPREPLY[@]}"
}
commands=$("$program" --help | awk '/^[A-Za-z]/ { listing = ($0 ~ /^Subcommands:/); next } listing && NF { print $1 }')
[[ -n $commands ]] || { echo "FAIL: the help lists no commands"; failed=1; }
for command in $commands; do
  grep -qx -- "$command" <(offered 'vitrine ') || { echo "FAIL: the command $command is not offered"; failed=1; }
  for option in $("$program" "$command" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | grep -oE -- '-.*' | sort -u); do
    grep -qx -- "$option" <(offered "vitrine $command -") ||
      { echo "FAIL: vitrine $command $option is not offered"; failed=1; }
  done
done
exit $failed
