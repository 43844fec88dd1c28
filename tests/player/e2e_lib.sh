# Helpers shared by the player's end-to-end scripts (sourced after tests/e2e/lib.sh).

TOOL="$VEXCAP_TEST_BIN_DIR/make_test_recording"

# player_window PID: the id of the visible window of the player process, once it is maximised
# to the screen's width.
player_window() {
  local pid=$1 id="" i width
  width=$(xwininfo -root | awk '/^ *Width:/{print $2}')
  for ((i = 0; i < 200; i++)); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ] && [ "$(client_geometry "$id" | cut -d' ' -f3)" = "$width" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  fail "the player (pid $pid) showed no maximised window"
}

# panel_origin WINDOW_ID: "X Y" of the control panel docked at the window's bottom right.
panel_origin() {
  read -r x y w h < <(client_geometry "$1")
  echo $((x + w - 241)) $((y + h - 119))
}

# wait_player PID SECONDS: waits (in this shell, which spawned it) for the player to end and
# sets PLAYER_RC to its exit code; fails when it is still running after SECONDS.
wait_player() {
  local pid=$1 seconds=$2 i
  for ((i = 0; i < seconds * 20; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      PLAYER_RC=0
      wait "$pid" || PLAYER_RC=$?
      return 0
    fi
    sleep 0.05
  done
  fail "the player (pid $pid) still runs after ${seconds}s"
}
