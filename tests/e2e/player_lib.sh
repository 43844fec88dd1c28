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
