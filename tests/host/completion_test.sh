#!/usr/bin/env bash
# The bash completion: commands, options, formats and the databases of the data folder.
# $1: the completion script.
set -euo pipefail
script=${1:?usage: completion_test.sh doc/vitrine.bash-completion}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/A" "$home/B"
: >"$home/A/COINS.DAT"; : >"$home/A/CARS.DAT"; : >"$home/B/STAMPS.DAT"; : >"$home/A/COINS.INF"
export VITRINE_HOME=$home
source "$script"
failed=0

# Completes the line (the cursor at its end) and compares the sorted candidates.
expect() {
  local line=$1 want=$2
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDBREAKS=$' \t\n"\'@><=;|&(:'
  COMPREPLY=()
  _vitrine
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  if [[ $got != "$want" ]]; then
    echo "FAIL: \"$line\" completes to \"$got\", not \"$want\""
    failed=1
  fi
}

expect 'vitrine ' '--help --version check export import report stats'
expect 'vitrine ex' 'export'
expect 'vitrine export --' '--bom --format --help --sorted'
expect 'vitrine export --format ' 'csv json xlsx'
expect 'vitrine export ' 'A:CARS A:COINS B:STAMPS'
expect 'vitrine check A:C' 'CARS COINS'
expect 'vitrine import --' '--dry-run --help'
expect 'vitrine import B' 'B:STAMPS'
expect 'vitrine export --sorted --format json A:COINS ' ''
expect 'vitrine report --' '--help --insurance --listing --paper --search'
expect 'vitrine report --paper ' 'a4 letter'
expect 'vitrine report --listing --search ' 'code= maker= name= scale= year='
expect 'vitrine report --search maker=FORD --paper letter -o out.pdf A' 'A:CARS A:COINS'
expect 'vitrine stats --format ' 'json text'
expect 'vitrine stats B' 'B:STAMPS'
exit $failed
