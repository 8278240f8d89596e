#!/usr/bin/env bash
# A small tmux harness for real-terminal scenarios. Source it, then:
#   e2e_start CMD [ARG...]     run CMD in a fresh 80x25 pane (temporary $VITRINE_HOME)
#   press KEY...               tmux key names: Enter BSpace C-u Escape DC IC End C-End F1 ...
#   type_text TEXT             literal text
#   wait_for_row N TEXT        row N (1-25, trailing blanks dropped) becomes exactly TEXT
#   wait_for_text N TEXT       row N comes to contain TEXT
#   row N                      prints row N now (row_with_attributes N: with its SGR codes)
#   cursor                     prints "ROW COLUMN VISIBLE" (1-based; VISIBLE 1 or 0)
#   wait_for_exit              waits for the program to end; prints its exit status
#   fail MESSAGE               ends the scenario with the screen shown
#   e2e_start_beside NAME CMD  a second program in a pane of its own, beside the first
#   use_pane NAME              the keys and rows that follow are those of pane NAME
#                              (the first program's pane is "e2e")
# Every wait polls capture-pane until a deadline ($E2E_TIMEOUT seconds, default 10).
# A scenario is a list of keys and expected rows:
#   press Enter; wait_for_row 3 "LAST: 13 0"

set -euo pipefail

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_SOCKET_BASE="vitrine-e2e-$$-$RANDOM"
E2E_STARTS=0
E2E_SOCKET="$E2E_SOCKET_BASE-0"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vitrine-e2e.XXXXXX")
export VITRINE_HOME="$E2E_DIR/home"
mkdir -p "$VITRINE_HOME"
unset TMUX

command -v tmux >/dev/null || { echo "e2e: tmux is needed (apt-get install tmux)" >&2; exit 1; }

E2E_PANE=e2e
e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# The whole screen, 25 rows, trailing blanks dropped.
screen_text() { e2e_tmux capture-pane -p -N -t "$E2E_PANE" | sed -e 's/ *$//'; }

fail() {
  {
    echo "FAIL: $*"
    echo "----- screen -----"
    screen_text 2>/dev/null | cat -n || echo "(no screen)"
    echo "------------------"
  } >&2
  exit 1
}

# Starts a command in a new pane of 80x25 with the test settings. Any earlier pane goes;
# each start has its own server, so that one shutting down is never reused. A small
# shell around the command writes its exit status to a file (tmux does not always
# collect it).
e2e_start() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  E2E_STARTS=$((E2E_STARTS + 1))
  E2E_SOCKET="$E2E_SOCKET_BASE-$E2E_STARTS"
  E2E_PANE=e2e
  E2E_STATUS="$E2E_DIR/status.$E2E_STARTS.e2e"
  e2e_tmux start-server \; set -g default-terminal tmux-256color \; \
    set -g remain-on-exit on \; set -g remain-on-exit-format '' \; \
    new-session -d -x 80 -y 25 -s e2e "$(e2e_command "$@")"
}

# The command line of a pane: the program with the test settings, its status kept.
e2e_command() {
  printf '%q ' sh -c '"$@"; echo $? > "$0"' "$E2E_STATUS" \
    env LANG=C.UTF-8 LC_ALL=C.UTF-8 VITRINE_HOME="$VITRINE_HOME" VITRINE_PAUSE_SCALE=0 "$@"
}

# Starts a second program in a session of its own on the same server and turns to it.
e2e_start_beside() {
  local name=$1
  shift
  use_pane "$name"
  e2e_tmux new-session -d -x 80 -y 25 -s "$name" "$(e2e_command "$@")"
}

use_pane() {
  E2E_PANE=$1
  E2E_STATUS="$E2E_DIR/status.$E2E_STARTS.$1"
}

press() { e2e_tmux send-keys -t "$E2E_PANE" "$@"; }
type_text() { e2e_tmux send-keys -t "$E2E_PANE" -l -- "$1"; }

# Answers the drive and name prompts and waits for the main menu: open_database A COINS
open_database() {
  wait_for_text 10 "DRIVE TO READ AND WRITE TO"
  type_text "$1"
  wait_for_text 20 "ENTER FILE NAME TO USE:"
  type_text "$2"
  press Enter
  wait_for_text 24 "YOUR CHOICE:"
}

row() { screen_text | sed -n "${1}p"; }
# Row N with the escape sequences of its colours and attributes.
row_with_attributes() { e2e_tmux capture-pane -p -e -N -t "$E2E_PANE" | sed -n "${1}p"; }

# Polls until `check` succeeds or the deadline passes.
e2e_poll() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while ! "$@"; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.02
  done
}

e2e_row_is() { [[ "$(row "$1")" == "$2" ]]; }
e2e_row_has() { [[ "$(row "$1")" == *"$2"* ]]; }

wait_for_row() { e2e_poll "row $1 should be \"$2\", is \"$(row "$1")\"" e2e_row_is "$1" "$2"; }
wait_for_text() { e2e_poll "row $1 should contain \"$2\"" e2e_row_has "$1" "$2"; }

cursor() {
  local x y flag
  IFS=, read -r x y flag < <(e2e_tmux display -p -t "$E2E_PANE" '#{cursor_x},#{cursor_y},#{cursor_flag}')
  echo "$((y + 1)) $((x + 1)) $flag"
}

e2e_cursor_is() { [[ "$(cursor)" == "$1" ]]; }
wait_for_cursor() { e2e_poll "cursor should be \"$1\", is \"$(cursor)\"" e2e_cursor_is "$1"; }

e2e_ended() { [[ -s "$E2E_STATUS" ]]; }

# Waits for the program to end and prints its exit status (128 + N after signal N).
wait_for_exit() {
  e2e_poll "the program should have ended" e2e_ended
  cat "$E2E_STATUS"
}

# Checks that a value is what was expected.
expect_eq() {
  [[ "$2" == "$3" ]] || fail "$1: expected \"$3\", got \"$2\""
}
