#!/usr/bin/env bash
# SIGTERM, SIGHUP, SIGINT and the other signals whose default ends a program (USR1,
# ALRM, USR2, VTALRM) at the main menu, in a line prompt, in a field and in the middle
# of a listing: the program ends with the signal's status, the terminal gets its
# modes, its cursor and its normal screen back, and the database files stay whole.
# Usage: signals_test.sh PATH-TO-VITRINE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/db_fixture.sh"
program=$1

make_database A TEST 12
sums() { (cd "$VITRINE_HOME/A" && sha256sum TEST.DAT TEST.INF TEST.KEY); }
before=$(sums)
pidfile="$E2E_DIR/pid"

# The program under a shell that keeps the terminal modes from before it, reports its
# status and whether the modes came back the same. Pauses are real, so that a listing
# takes its time.
script='
stty sane
modes=$(stty -g)
sh -c '\''echo $$ > "$0"; exec env VITRINE_PAUSE_SCALE=1 "$1"'\'' "$0" "$1"
status=$?
[ "$(stty -g)" = "$modes" ] && same=yes || same=no
printf "\nEXIT=%s MODES_SAME=%s\n" "$status" "$same"
sleep 60  # keeps the pane alive, so that its cursor can be seen'

screen_has() { [[ "$(screen_text)" == *"$1"* ]]; }

start_at_menu() {
  rm -f "$pidfile"
  e2e_start bash -c "$script" "$pidfile" "$program"
  wait_for_text 10 "DRIVE TO READ AND WRITE TO"
  type_text A
  wait_for_text 20 "ENTER FILE NAME TO USE:"
  type_text TEST
  press Enter
  wait_for_text 24 "YOUR CHOICE:"
}

go_to() {
  case $1 in
    menu) start_at_menu ;;
    line-prompt)
      start_at_menu
      type_text G
      wait_for_text 10 "DRIVE TO READ AND WRITE TO"
      type_text A
      wait_for_text 20 "ENTER FILE NAME TO USE:"
      type_text TE
      wait_for_text 20 "(No Ext.)) TE"
      ;;
    field)
      start_at_menu
      type_text 1
      wait_for_text 7 "++++"
      type_text AB
      wait_for_text 7 "AB++"
      ;;
    listing)
      start_at_menu
      type_text 2
      wait_for_text 22 "ENTER CHOICE:"
      type_text 6
      wait_for_text 12 "DO YOU WANT A HARDCOPY? (Y/N)"
      type_text N
      e2e_poll "the listing should show its second piece" screen_has "P002"
      if screen_has "P012"; then fail "the listing ended before the signal"; fi
      ;;
  esac
}

for signal in TERM HUP INT USR1 ALRM USR2 VTALRM; do
  for place in menu line-prompt field listing; do
    go_to "$place"
    [[ -s $pidfile ]] || fail "no process id"
    kill "-$signal" "$(cat "$pidfile")"
    e2e_poll "$signal at the $place: the shell should report the end" screen_has "EXIT="
    line=$(screen_text | grep -o 'EXIT=.*')
    expect_eq "$signal at the $place" "$line" "EXIT=$((128 + $(kill -l "$signal"))) MODES_SAME=yes"
    expect_eq "$signal at the $place: cursor shown" "$(cursor | cut -d' ' -f3)" "1"
    expect_eq "$signal at the $place: normal screen" \
      "$(e2e_tmux display -p -t e2e '#{alternate_on}')" "0"
    expect_eq "$signal at the $place: files" "$(sums)" "$before"
    check_piece_file "$VITRINE_HOME/A/TEST.DAT"
  done
done
echo "signals: all passed"
