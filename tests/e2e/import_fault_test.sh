#!/usr/bin/env bash
# A failed system call at every point of a real import (and of a repair and an export -o): EIO on the n-th write, rename,
# fsync or open gives either every row once with status 0, or the very same files as
# before with status 2 and no temporary file left; SIGKILL at the n-th write, rename or
# fsync leaves one of the states the add passes through (new codes, then new pieces
# waiting for their index entries, then the new index), never a torn file, and the next
# import under the lock clears what the killed one left. Needs strace; skipped without.
# $1: the vitrine program.
set -uo pipefail
VITRINE=${1:?usage: import_fault_test.sh path/to/vitrine}
command -v strace >/dev/null || { echo "import faults: skipped (no strace)"; exit 77; }
strace -qq -o /dev/null -e trace=write -e inject=write:error=EIO:when=1 true 2>/dev/null ||
  { echo "import faults: skipped (strace cannot inject here)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header='Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)'
{ echo "$header"; for n in 1 2 3; do echo "OLD $n,,,OLD,,1.50,,"; done; } >"$work/old.csv"
{ echo "$header"; for n in $(seq 1 40); do echo "PIECE $n,D,M,C$((n % 7)),1:43,$n.25,$n,07/86"; done; } >"$work/new.csv"
VITRINE_HOME="$work/base" "$VITRINE" import A:COINS "$work/old.csv" >/dev/null || exit 1
rm -f "$work"/base/A/*.bak
cp -r "$work/base" "$work/done"
VITRINE_HOME="$work/done" "$VITRINE" import A:COINS "$work/new.csv" >/dev/null || exit 1
rm -f "$work"/done/A/*.bak

# The files of the drive but the copies, with their bytes.
digest() { (cd "$1/A" && find . -type f ! -name '*.bak' | sort | xargs md5sum); }
state_of() {
  local state="" ext
  for ext in INF DAT KEY; do
    if cmp -s "$1/A/COINS.$ext" "$work/done/A/COINS.$ext"; then state+="new "
    elif cmp -s "$1/A/COINS.$ext" "$work/base/A/COINS.$ext"; then state+="old "
    else state+="torn "; fi
  done
  echo "$state"
}

failed=0 tries=0
# One more than the calls of each kind that the import makes, so that the last try succeeds.
for call_calls in write:9 rename:8 fsync:14 openat:41; do
  call=${call_calls%:*}
  for n in $(seq 1 "${call_calls#*:}"); do
    rm -rf "$work/run" && cp -r "$work/base" "$work/run"
    VITRINE_HOME="$work/run" strace -f -qq -o /dev/null -e trace=$call -e inject=$call:error=EIO:when=$n \
      "$VITRINE" import A:COINS "$work/new.csv" >/dev/null 2>"$work/err"
    rc=$? tries=$((tries + 1))
    if [[ $rc == 0 ]]; then
      [[ "$(digest "$work/run")" == "$(digest "$work/done")" ]] ||
        { echo "FAIL EIO at $call #$n: status 0, but not every row once"; failed=1; }
    elif [[ $rc == 2 ]]; then
      [[ "$(digest "$work/run")" == "$(digest "$work/base")" ]] ||
        { echo "FAIL EIO at $call #$n: status 2, but the files changed: $(cat "$work/err")"; failed=1; }
      grep -Eq "as it was|cannot read|cannot lock" "$work/err" || { echo "FAIL EIO at $call #$n: $(cat "$work/err")"; failed=1; }
    else
      echo "FAIL EIO at $call #$n: status $rc: $(cat "$work/err")"; failed=1
    fi
  done
done

# A file system that keeps no locks: the import goes on and says so once.
for error in ENOLCK EOPNOTSUPP; do
  rm -rf "$work/run" && cp -r "$work/base" "$work/run"
  VITRINE_HOME="$work/run" strace -f -qq -o /dev/null -e trace=flock -e inject=flock:error=$error \
    "$VITRINE" import A:COINS "$work/new.csv" >/dev/null 2>"$work/err"
  rc=$?
  [[ $rc == 0 && "$(digest "$work/run")" == "$(digest "$work/done")" ]] ||
    { echo "FAIL $error: status $rc: $(cat "$work/err")"; failed=1; }
  [[ "$(grep -c "keeps no locks, so a second program could get in" "$work/err")" == 1 ]] ||
    { echo "FAIL $error: $(cat "$work/err")"; failed=1; }
done

kills=0
for call in write rename fsync; do
  for n in $(seq 1 16); do
    rm -rf "$work/run" && cp -r "$work/base" "$work/run"
    VITRINE_HOME="$work/run" strace -f -qq -o /dev/null -e trace=$call -e inject=$call:signal=SIGKILL:when=$n \
      "$VITRINE" import A:COINS "$work/new.csv" >/dev/null 2>&1 &
    wait $! 2>/dev/null
    kills=$((kills + 1))
    state=$(state_of "$work/run")
    case $state in
      "old old old " | "new old old " | "new new old " | "new new new ") ;;
      *) echo "FAIL kill at $call #$n: the files are $state"; failed=1 ;;
    esac
    # The next writer clears the temporary files, and its import adds the rows after.
    if [[ $state == "old old old " ]]; then
      VITRINE_HOME="$work/run" "$VITRINE" import A:COINS "$work/new.csv" >/dev/null 2>&1
      [[ "$(digest "$work/run")" == "$(digest "$work/done")" ]] ||
        { echo "FAIL kill at $call #$n: the import after it left other files"; failed=1; }
    fi
  done
done
# The repair of a damaged count, killed at every write, rename and fsync: the piece file
# and the index are each old or mended, the piece file first.
cp -r "$work/done" "$work/damaged"
printf 'nan ' | dd of="$work/damaged/A/COINS.DAT" bs=1 seek=117 conv=notrunc 2>/dev/null
printf '' >"$work/damaged/A/COINS.KEY"
cp -r "$work/damaged" "$work/mended"
VITRINE_HOME="$work/mended" "$VITRINE" check --repair A:COINS >/dev/null || { echo "FAIL: the repair"; failed=1; }
for call in write rename fsync; do
  for n in $(seq 1 12); do
    rm -rf "$work/run" && cp -r "$work/damaged" "$work/run"
    VITRINE_HOME="$work/run" strace -f -qq -o /dev/null -e trace=$call -e inject=$call:signal=SIGKILL:when=$n \
      "$VITRINE" check --repair A:COINS >/dev/null 2>&1 &
    wait $! 2>/dev/null
    kills=$((kills + 1))
    state=""
    for ext in DAT KEY; do
      if cmp -s "$work/run/A/COINS.$ext" "$work/mended/A/COINS.$ext"; then state+="new "
      elif cmp -s "$work/run/A/COINS.$ext" "$work/damaged/A/COINS.$ext"; then state+="old "
      else state+="torn "; fi
    done
    case $state in
      "old old " | "new old " | "new new ") ;;
      *) echo "FAIL repair killed at $call #$n: the files are $state"; failed=1 ;;
    esac
  done
done
# export -o over an earlier file, failed or killed at each write, rename and fsync: the
# earlier file as it was, or the whole export; /dev/stdout and a pipe are written in place.
head -c 52899 /dev/urandom >"$work/earlier.csv"
VITRINE_HOME="$work/done" "$VITRINE" export A:COINS >"$work/export.csv"
for how in error=EIO signal=SIGKILL; do
  for call in write rename fsync; do
    for n in 1 2 3; do
      cp "$work/earlier.csv" "$work/out.csv"
      VITRINE_HOME="$work/done" strace -f -qq -o /dev/null -e trace=$call -e inject=$call:$how:when=$n \
        "$VITRINE" export -o "$work/out.csv" A:COINS >/dev/null 2>&1 &
      wait $! 2>/dev/null
      cmp -s "$work/out.csv" "$work/earlier.csv" || cmp -s "$work/out.csv" "$work/export.csv" ||
        { echo "FAIL export -o with $how at $call #$n: the file is neither the earlier one nor the export"; failed=1; }
      tries=$((tries + 1))
    done
  done
  # A failed call leaves no temporary file; a kill may, as nothing runs after it.
  if [[ $how == error=EIO && -n "$(ls "$work" | grep '\.tmp$')" ]]; then
    echo "FAIL: temporary files left beside the output"; failed=1
  fi
done
[[ "$(VITRINE_HOME="$work/done" "$VITRINE" export -o /dev/stdout A:COINS | cmp - "$work/export.csv" && echo same)" == same ]] ||
  { echo "FAIL export -o /dev/stdout"; failed=1; }
echo "import faults: $tries failed calls, $kills kills"
exit $failed
