# Helpers for end-to-end test scripts (sourced by run_one.sh). $WORK is the test's fresh folder.

E2E_PIDS=()

fail() { echo "FAIL: $*" >&2; exit 1; }

# spawn CMD...: starts a process in the background and remembers its PID ($!).
spawn() {
  "$@" &
  E2E_PIDS+=($!)
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
}

# install_app: copies the recorder alone into $WORK/app and prints its path.
install_app() {
  mkdir -p "$WORK/app"
  cp "$VEXCAP_BIN_DIR/vexcap" "$WORK/app/vexcap"
  echo "$WORK/app/vexcap"
}

# wait_window NAME [SECONDS]: prints the id of the first visible window whose title is NAME.
wait_window() {
  local name=$1 seconds=${2:-20} id
  id=$(timeout "$seconds" xdotool search --sync --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "no window titled '$name' within ${seconds}s"
  echo "$id"
}

# wait_exit PID [SECONDS]: waits for a process this shell spawned to end and sets EXIT_CODE
# (call it directly, not inside $(...): a subshell cannot wait for this shell's children).
wait_exit() {
  local pid=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 20; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      EXIT_CODE=0
      wait "$pid" || EXIT_CODE=$?
      return 0
    fi
    sleep 0.05
  done
  fail "process $pid still running after ${seconds}s"
}

# capture_root FILE: an independent capture of the whole screen (ImageMagick import).
capture_root() { /usr/bin/import -window root "$1"; }

# client_geometry WINDOW_ID: prints "X Y W H" of the window's client area (absolute).
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}
