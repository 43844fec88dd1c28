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
  # A file system the test mounted (E2E_MOUNT) goes before its folder is removed.
  [ -z "${E2E_MOUNT:-}" ] || umount "$E2E_MOUNT" 2>/dev/null || umount -l "$E2E_MOUNT" 2>/dev/null || true
}

# install_app: copies the recorder alone into $WORK/app and prints its path.
install_app() {
  mkdir -p "$WORK/app"
  cp "$VEXCAP_BIN_DIR/vexcap" "$WORK/app/vexcap"
  echo "$WORK/app/vexcap"
}

# wait_window NAME [SECONDS]: prints the id of the first visible window whose title is NAME.
# Searches again until the time is up: a search ends at once with BadWindow when some window goes
# away while it walks the window tree.
wait_window() {
  local name=$1 seconds=${2:-20} id=""
  local end=$((SECONDS + seconds))
  while :; do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] || [ "$SECONDS" -ge "$end" ] && break
    sleep 0.05
  done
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

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; returns 1 when it
# still fails after SECONDS.
wait_for() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# capture_root FILE: an independent capture of the whole screen (ImageMagick import).
capture_root() { /usr/bin/import -window root "$1"; }

# client_geometry WINDOW_ID: prints "X Y W H" of the window's client area (absolute).
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}

# wait_recording FILE SECONDS: waits until the recording FILE is complete: the scratch temp.wav
# beside it is gone and recording_dump reads it back into $WORK (its summary in $WORK/dump.txt).
# Returns 1 when it is still not complete after SECONDS.
wait_recording() {
  local file=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    if [ ! -e "$(dirname "$file")/temp.wav" ] && [ -f "$file" ] &&
      "$VEXCAP_TEST_BIN_DIR/recording_dump" "$file" "$WORK" >"$WORK/dump.txt" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# expect_recorded_screen WINDOW CAPTURE: the last screen that wait_recording rebuilt ($WORK/last.bmp)
# equals CAPTURE outside WINDOW's frame (the window comes back at the stop).
expect_recorded_screen() {
  local id=$1 capture=$2 left right top bottom x y w h box differ
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r x y w h < <(client_geometry "$id")
  box="rectangle $((x - left - 1)),$((y - top - 1)) $((x + w + right)),$((y + h + bottom))"
  /usr/bin/convert "$WORK/last.bmp" -fill black -draw "$box" "$WORK/last-masked.png"
  /usr/bin/convert "$capture" -fill black -draw "$box" "$WORK/capture-masked.png"
  differ=$(/usr/bin/compare -metric AE "$WORK/last-masked.png" "$WORK/capture-masked.png" null: 2>&1) || true
  [ "$differ" = 0 ] || fail "the last recorded screen differs from the capture in $differ pixels"
}

# wait_unmapped WINDOW_ID [SECONDS]: waits until the window is unmapped (minimised, hidden).
# Returns 1 when it is still mapped after SECONDS.
wait_unmapped() {
  local id=$1 seconds=${2:-5} i
  for ((i = 0; i < seconds * 20; i++)); do
    xwininfo -id "$id" | grep -q IsUnMapped && return 0
    sleep 0.05
  done
  return 1
}

# probe_key VK: whether another program can hold the key now: prints "active" or "inactive".
# The probe's output stays in $WORK/probe-VK.out and its errors in $WORK/probe-VK.out.err; when
# it reports nothing, the .err file also says whether it had ended (and how) or where it hangs.
probe_key() {
  local out="$WORK/probe-$1.out" probe_pid i code=0
  "$VEXCAP_TEST_BIN_DIR/hotkey_probe" "$1" </dev/null >"$out" 2>"$out.err" &
  probe_pid=$!
  for i in $(seq 1 200); do grep -q '^registered' "$out" 2>/dev/null && break; sleep 0.05; done
  if ! grep -q '^registered' "$out" 2>/dev/null; then
    if kill -0 "$probe_pid" 2>/dev/null; then
      probe_stuck "$probe_pid" >>"$out.err" 2>&1
    else
      wait "$probe_pid" || code=$?
      echo "the probe ended with $code without reporting" >>"$out.err"
    fi
  fi
  kill "$probe_pid" 2>/dev/null || true
  wait "$probe_pid" 2>/dev/null || true
  sed -n 's/^registered [0-9]* \(.*\)$/\1/p' "$out"
}

# probe_stuck PID: what a probe that still runs without reporting is waiting in, per thread.
probe_stuck() {
  local task
  echo "the probe (pid $1) still runs without reporting; its threads wait in:"
  for task in /proc/"$1"/task/*; do
    echo "  $(cat "$task/comm" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)"
  done
  if command -v gdb >/dev/null; then
    timeout 60 gdb -p "$1" -batch -nx -ex 'thread apply all bt 12' 2>&1 | grep -E '^(Thread|#)'
  fi
}

# start_recording WINDOW_ID NAME: starts a recording named NAME.exe from toolbar button 0 of the
# recorder's main window (the top left of the client area, below the menu bar), typing the name
# into the file dialog; returns once the main window is minimised. Prints the recording's path
# relative to the recordings folder's parent: "录象文件/NAME.exe".
start_recording() {
  local win=$1 name=$2 wx wy ww wh menu_height dialog
  xdotool windowactivate --sync "$win" >/dev/null
  read -r wx wy ww wh < <(client_geometry "$win")
  menu_height=$(xwininfo -id "$win" -children |
    sed -n 's/^ *0x[0-9a-f]* .*  \([0-9]*\)x\([0-9]*\)+\(-\?[0-9]*\)+\(-\?[0-9]*\)  .*/\1 \2 \3 \4/p' |
    awk -v w="$ww" -v h="$wh" '$1 == w && $4 > 0 && $4 + $2 == h {print $4}' | head -n 1)
  [ -n "$menu_height" ] || fail "no client area below the menu bar"
  xdotool mousemove $((wx + 20)) $((wy + menu_height + 20)) click 1
  dialog=$(wait_window "请输入文件名")
  xdotool windowactivate --sync "$dialog" >/dev/null
  xdotool type --delay 30 "$name"  # replaces the selected default name
  xdotool key Return
  wait_unmapped "$win" || fail "the main window was not minimised"
  echo "录象文件/$name.exe"
}

# check_tone WAV: the WAV holds the 440 Hz test tone.
check_tone() {
  local stat frequency
  stat=$(sox "$1" -n remix 1 stat 2>&1)
  frequency=$(echo "$stat" | awk '/Rough/{print $3}')
  [ -n "$frequency" ] && [ "$frequency" -ge 425 ] && [ "$frequency" -le 455 ] ||
    fail "sound frequency $frequency: $stat"
  echo "$stat" | awk '/RMS +amplitude/{exit !($3 > 0.1)}' || fail "the tone is missing: $stat"
}

# file_count FOLDER: how many files FOLDER holds. The program writes a picture under a name that
# starts with a dot (which ls leaves out) and gives it its own name once it is complete.
file_count() { ls "$1" | wc -l; }

# new_file FOLDER BEFORE [WHAT]: waits for FOLDER to hold more than BEFORE files; prints the
# newest, which is complete (see file_count).
new_file() {
  local i
  for i in $(seq 1 200); do
    if [ "$(file_count "$1")" -gt "$2" ]; then
      ls -t "$1"/* | head -n 1
      return 0
    fi
    sleep 0.05
  done
  fail "no new file in $1${3:+ ($3)}"
}

# differing PICTURE PICTURE: the number of pixels in which two pictures of one size differ.
differing() {
  local n
  n=$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ "$n" =~ ^[0-9.e+]+$ ]] || fail "cannot compare $1 and $2: $n"
  awk -v n="$n" 'BEGIN {printf "%d\n", n}'  # large counts come as 1.2e+06
}

size_of() { /usr/bin/identify -format '%wx%h' "$1"; }
