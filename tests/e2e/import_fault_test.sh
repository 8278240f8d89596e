#!/usr/bin/env bash
# A failed system call at every point of a real import, remove and repair (and of an
# export -o): EIO on the n-th write, rename, fsync or open, and SIGKILL at the n-th write,
# rename or fsync. After each try the readers (export and check) see the old database or
# the new one, never a mix, and leave it whole: a write cut short after its intent file
# is finished by them. A try that ends with status 0 left the new database; one that
# failed before its intent file left the old one and says so. Needs strace; skipped
# without. $1: the vitrine program.
set -uo pipefail
VITRINE=${1:?usage: import_fault_test.sh path/to/vitrine}
command -v strace >/dev/null || { echo "write faults: skipped (no strace)"; exit 77; }
strace -qq -o /dev/null -e trace=write -e inject=write:error=EIO:when=1 true 2>/dev/null ||
  { echo "write faults: skipped (strace cannot inject here)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header='Name,Description,Manufactured by,Code,Scale,Current Value,Initial Cost,Purchased (mm/yy)'
{ echo "$header"; for n in 1 2 3; do echo "OLD $n,,,OLD,,1.50,,"; done; } >"$work/old.csv"
{ echo "$header"; for n in $(seq 1 40); do echo "PIECE $n,D,M,C$((n % 7)),1:43,$n.25,$n,07/86"; done; } >"$work/new.csv"
VITRINE_HOME="$work/small" "$VITRINE" import A:COINS "$work/old.csv" >/dev/null || exit 1
rm -f "$work"/small/A/*.bak
cp -r "$work/small" "$work/imported"
VITRINE_HOME="$work/imported" "$VITRINE" import A:COINS "$work/new.csv" >/dev/null || exit 1
rm -f "$work"/imported/A/*.bak
cp -r "$work/imported" "$work/removed"
VITRINE_HOME="$work/removed" "$VITRINE" remove A:COINS 2 4 >/dev/null || exit 1
rm -f "$work"/removed/A/*.bak
cp -r "$work/imported" "$work/damaged"
printf 'nan ' | dd of="$work/damaged/A/COINS.DAT" bs=1 seek=117 conv=notrunc 2>/dev/null
printf '' >"$work/damaged/A/COINS.KEY"
cp -r "$work/damaged" "$work/mended"
VITRINE_HOME="$work/mended" "$VITRINE" check --repair A:COINS >/dev/null || exit 1
rm -f "$work"/mended/A/*.bak
for state in small imported removed damaged mended; do
  VITRINE_HOME="$work/$state" "$VITRINE" export A:COINS >"$work/$state.csv" 2>/dev/null
done

# Which of the two databases the folder holds: "old", "new", or "mixed" with the files.
state_of() {
  local folder=$1 old=$2 new=$3 olds=0 news=0 ext
  for ext in INF DAT KEY; do
    cmp -s "$folder/A/COINS.$ext" "$old/A/COINS.$ext" && olds=$((olds + 1))
    cmp -s "$folder/A/COINS.$ext" "$new/A/COINS.$ext" && news=$((news + 1))
  done
  if [[ $olds == 3 ]]; then echo old; elif [[ $news == 3 ]]; then echo new; else echo "mixed ($olds old, $news new)"; fi
}

failed=0 tries=0
fail() { echo "FAIL $*"; failed=1; }

# sweep OLD NEW COMMAND...: the command run on a copy of OLD, which it makes into NEW.
sweep() {
  local old=$1 new=$2 call n rc how calls state read
  shift 2
  for how in error=EIO signal=SIGKILL; do
    for call in write rename fsync openat; do
      [[ $how == signal=SIGKILL && $call == openat ]] && continue
      rm -rf "$work/run" && cp -r "$work/$old" "$work/run"
      calls=$(VITRINE_HOME="$work/run" strace -f -qq -o /dev/stdout -e trace=$call "$VITRINE" "$@" 2>/dev/null |
        grep -c "^[0-9]* *$call(")
      for n in $(seq 1 "$calls"); do
        rm -rf "$work/run" && cp -r "$work/$old" "$work/run"
        VITRINE_HOME="$work/run" strace -f -qq -o /dev/null -e trace=$call -e inject=$call:$how:when=$n \
          "$VITRINE" "$@" >/dev/null 2>"$work/err" &
        wait $! 2>/dev/null
        rc=$? tries=$((tries + 1))
        local at="$* with $how at $call #$n"
        state=$(state_of "$work/run" "$work/$old" "$work/$new")
        if [[ $rc == 0 ]]; then
          [[ $state == new && ! -e $work/run/A/COINS.JNL ]] || fail "$at: status 0, but the database is $state"
        elif [[ $rc == 2 ]]; then
          # Before its intent file a write changes nothing; after it, the next program
          # finishes it. A list that cannot be written after the write says so.
          grep -q "as it was\|cannot read\|cannot lock\|is half written: the next vitrine\|cannot be finished now\|could not be written" \
            "$work/err" || fail "$at: the database is $state: $(cat "$work/err")"
          [[ $state == old || -e $work/run/A/COINS.JNL ]] || grep -q "could not be written" "$work/err" ||
            fail "$at: status 2 and the database $state without an intent file: $(cat "$work/err")"
        elif [[ $rc != 137 ]]; then
          fail "$at: status $rc: $(cat "$work/err")"
        fi
        # The readers see one database or the other, and finish what was cut short.
        VITRINE_HOME="$work/run" "$VITRINE" export A:COINS >"$work/read.csv" 2>"$work/err"
        [[ $? == 0 || ( $? == 1 && $old == damaged ) ]] || fail "$at: export after it: $(cat "$work/err")"
        cmp -s "$work/read.csv" "$work/$old.csv" || cmp -s "$work/read.csv" "$work/$new.csv" ||
          fail "$at: export reads neither the old database nor the new one"
        state=$(state_of "$work/run" "$work/$old" "$work/$new")
        [[ $state == old || $state == new ]] || fail "$at: after export the database is $state"
        [[ ! -e $work/run/A/COINS.JNL ]] || fail "$at: the readers left the intent file"
        [[ $old == damaged && $state == old ]] ||
          VITRINE_HOME="$work/run" "$VITRINE" check A:COINS >/dev/null 2>"$work/err" ||
          fail "$at: check after it: $(cat "$work/err")"
        # The next program to take the lock removes what a killed writer left.
        VITRINE_HOME="$work/run" "$VITRINE" check --repair A:COINS >/dev/null 2>&1
        [[ -z "$(ls "$work/run/A" | grep -E '\.tmp$')" ]] || fail "$at: left $(ls "$work/run/A" | grep tmp)"
      done
    done
  done
}

sweep small imported import A:COINS "$work/new.csv"
sweep imported removed remove A:COINS 2 4
sweep damaged mended check --repair A:COINS

# A file system that keeps no locks: the import goes on and says so once.
for error in ENOLCK EOPNOTSUPP; do
  rm -rf "$work/run" && cp -r "$work/small" "$work/run"
  VITRINE_HOME="$work/run" strace -f -qq -o /dev/null -e trace=flock -e inject=flock:error=$error \
    "$VITRINE" import A:COINS "$work/new.csv" >/dev/null 2>"$work/err"
  rc=$?
  [[ $rc == 0 && "$(state_of "$work/run" "$work/small" "$work/imported")" == new ]] ||
    fail "$error: status $rc: $(cat "$work/err")"
  [[ "$(grep -c "keeps no locks, so a second program could get in" "$work/err")" == 1 ]] ||
    fail "$error: $(cat "$work/err")"
done

# export -o over an earlier file, failed or killed at each write, rename and fsync: the
# earlier file as it was, or the whole export; /dev/stdout and a pipe are written in place.
head -c 52899 /dev/urandom >"$work/earlier.csv"
for how in error=EIO signal=SIGKILL; do
  for call in write rename fsync; do
    for n in 1 2 3; do
      cp "$work/earlier.csv" "$work/out.csv"
      VITRINE_HOME="$work/imported" strace -f -qq -o /dev/null -e trace=$call -e inject=$call:$how:when=$n \
        "$VITRINE" export -o "$work/out.csv" A:COINS >/dev/null 2>&1 &
      wait $! 2>/dev/null
      cmp -s "$work/out.csv" "$work/earlier.csv" || cmp -s "$work/out.csv" "$work/imported.csv" ||
        fail "export -o with $how at $call #$n: the file is neither the earlier one nor the export"
      tries=$((tries + 1))
    done
  done
  # A failed call leaves no temporary file; what a kill left, the next export -o removes.
  if [[ $how == error=EIO && -n "$(ls "$work" | grep '\.tmp$')" ]]; then
    fail "temporary files left beside the output"
  fi
done
VITRINE_HOME="$work/imported" "$VITRINE" export -o "$work/out.csv" A:COINS || fail "export -o after the kills"
[[ -z "$(ls "$work" | grep '\.tmp$')" ]] || fail "the next export -o left what the killed ones left: $(ls "$work")"
[[ "$(VITRINE_HOME="$work/imported" "$VITRINE" export -o /dev/stdout A:COINS | cmp - "$work/imported.csv" && echo same)" == same ]] ||
  fail "export -o /dev/stdout"
echo "write faults: $tries tries"
exit $failed
