#!/usr/bin/env bash
# What guards a database from outside: a lock that holds or refuses (a lock file that is
# a folder or that this user may not open, a full disk), standard output onto one of
# the database's own files, a write cut short on a drive that cannot be written, and a
# documents program that is vitrine itself. Nothing of the database changes in any.
# $1: the vitrine program.
set -uo pipefail
VITRINE=${1:?usage: database_guard_test.sh path/to/vitrine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VITRINE_HOME="$work/home"
failed=0
fail() { echo "FAIL $*"; failed=1; }
digest() { (cd "$VITRINE_HOME/A" && md5sum COINS.DAT COINS.INF COINS.KEY); }

header='Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)'
printf '%s\nBOAT,,,SHIP,,1,,\nANCHOR,,,TOY,,2,,\n' "$header" >"$work/rows.csv"
"$VITRINE" import A:COINS "$work/rows.csv" >/dev/null || exit 1
before=$(digest)

# expect STATUS TEXT COMMAND...: the command ends with STATUS, says TEXT and changes nothing.
expect() {
  local status=$1 text=$2 rc
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  rc=$?
  [[ $rc == "$status" ]] || fail "$*: status $rc, not $status: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$*: said $(cat "$work/err")"
  [[ "$(digest)" == "$before" ]] || fail "$*: the database changed"
}

# A lock file that is a folder is named as the lock file.
rm -f "$VITRINE_HOME/A/COINS.LCK" && mkdir "$VITRINE_HOME/A/COINS.LCK"
expect 2 "COINS.LCK, the lock file, is a link, a folder or no regular file" "$VITRINE" remove A:COINS 1
rmdir "$VITRINE_HOME/A/COINS.LCK"

# A lock file that cannot be opened, or made on a full disk, refuses the database.
if command -v strace >/dev/null && strace -qq -o /dev/null -e trace=write -e inject=write:error=EIO:when=1 true 2>/dev/null; then
  lockfile="$VITRINE_HOME/A/COINS.LCK"
  expect 2 "its lock file A:COINS.LCK is there, but this user may not open it" \
    strace -f -qq -o /dev/null -P "$lockfile" -e trace=openat -e inject=openat:error=EACCES "$VITRINE" remove A:COINS 1
  rm -f "$lockfile"
  expect 2 "cannot lock A:COINS: the disk is full." \
    strace -f -qq -o /dev/null -P "$lockfile" -e trace=openat -e inject=openat:error=ENOSPC "$VITRINE" import A:COINS "$work/rows.csv"
else
  echo "database guard: the lock file faults skipped (no strace injection)"
fi

# Standard output onto a file of the database is refused before a byte is written.
for ext in DAT INF KEY LCK; do
  expect 2 "standard output is a file of a database" sh -c "\"$VITRINE\" export A:COINS >>\"$VITRINE_HOME/A/COINS.$ext\""
done
expect 2 "standard output is a file of a database" sh -c "\"$VITRINE\" report A:COINS >>\"$VITRINE_HOME/A/COINS.DAT\""
expect 2 "standard output is a file of a database" sh -c "\"$VITRINE\" stats A:COINS >>\"$VITRINE_HOME/A/COINS.KEY\""
"$VITRINE" export A:COINS >>"$work/elsewhere.csv" || fail "export to another file"

# A documents program that is a link to vitrine itself is refused, not run in a loop.
mkdir -p "$work/bin"
cp "$VITRINE" "$work/bin/vitrine"
ln -s vitrine "$work/bin/vitrine-documents"
expect 2 "is no documents program but vitrine itself" timeout 20 "$work/bin/vitrine" report -o "$work/r.pdf" A:COINS
[[ ! -e $work/r.pdf ]] || fail "a report was written"

# A write cut short on a drive that cannot be written: the commands refuse, saying how it
# is finished, and the database is finished once the drive can be written.
staged="COINS.DAT.aB3dE9.tmp"
head -c 256 "$VITRINE_HOME/A/COINS.DAT" >"$VITRINE_HOME/A/$staged"
printf 'vitrine intent 1\nDAT\t%s\t256\nend\n' "$staged" >"$VITRINE_HOME/A/COINS.JNL"
drive="$VITRINE_HOME/A"
if unshare -m sh -c 'mount --bind -o ro "$0" "$0"' "$drive" 2>/dev/null; then
  expect 2 "A:COINS was left half written by a vitrine that stopped, and it cannot be finished now" \
    unshare -m sh -c 'mount --bind -o ro "$0" "$0" && exec "$1" export A:COINS' "$drive" "$VITRINE"
  expect 2 "once the drive can be written, vitrine check A:COINS finishes it." \
    unshare -m sh -c 'mount --bind -o ro "$0" "$0" && exec "$1" find A:COINS BOAT' "$drive" "$VITRINE"
else
  echo "database guard: the read-only drive skipped, no private mounts here"
fi
"$VITRINE" check A:COINS >/dev/null 2>"$work/err" || fail "check finishes the write: $(cat "$work/err")"
[[ ! -e $drive/COINS.JNL && ! -e $drive/$staged ]] || fail "the write was not finished: $(ls "$drive")"

exit $failed
