# Keys that another program holds when the recorder starts: the recorder says once which ones,
# in a notice over its window, and goes on without them. A second copy of the recorder is told
# that all four are held.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)
export VEXCAP_MESSAGE_TRACE="$WORK/messages.txt"
: >"$WORK/messages.txt"

# hold VK: another program takes key VK and keeps it until the end of the test.
hold() {
  mkfifo "$WORK/hold-$1"
  exec {fd}<>"$WORK/hold-$1"
  # Started here rather than through spawn: a command put in the background there reads /dev/null.
  "$VEXCAP_TEST_BIN_DIR/hotkey_probe" "$1" <&$fd >"$WORK/hold-$1.out" &
  E2E_PIDS+=($!)
  for _ in $(seq 1 100); do grep -q '^registered' "$WORK/hold-$1.out" && break; sleep 0.05; done
  grep -q '^registered [0-9]* active' "$WORK/hold-$1.out" || fail "could not take key $1: $(cat "$WORK/hold-$1.out")"
}

# in_front PID main|other: waits until the window in front belongs to process PID and is (main) or
# is not (other) its main window, and prints its id; returns 1 when that does not come.
in_front() {
  local id name
  for _ in $(seq 1 200); do
    id=$(xdotool getactivewindow 2>/dev/null) || true
    if [ -n "$id" ] && [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$1" ]; then
      name=$(xdotool getwindowname "$id")
      if { [ "$2" = main ] && [ "$name" = "$TITLE" ]; } || { [ "$2" = other ] && [ "$name" != "$TITLE" ]; }; then
        echo "$id"
        return 0
      fi
    fi
    sleep 0.05
  done
  return 1
}

# notice_of PID COUNT: waits for the COUNT-th message in the trace and for the box of process
# PID; answers the box and prints the message's text.
notice_of() {
  local pid=$1 count=$2
  for _ in $(seq 1 200); do
    [ "$(grep -c '^--$' "$WORK/messages.txt")" -ge "$count" ] && break
    sleep 0.05
  done
  [ "$(grep -c '^--$' "$WORK/messages.txt")" = "$count" ] ||
    fail "expected $count messages, the trace holds: $(cat "$WORK/messages.txt")"
  # The box is modal over the main window: the window in front once it shows.
  in_front "$pid" other >/dev/null || fail "no notice box in front"
  xdotool key --clearmodifiers Return
  awk -v n="$count" '/^--$/ {k++; next} k == n - 1' "$WORK/messages.txt"
}

hold 121 # F10
hold 116 # F5
start_recorder "$app"
first=$pid
first_win=$win
text=$(notice_of "$first" 1)
echo "$text"
[[ "$text" == *"已被其他程序占用，在本程序中不起作用：F10、F5"$'\n'* ]] || fail "the notice does not name F10 and F5 alone: $text"

# A second copy: every key is held by the first one or the others.
spawn "$app"
second=$!
text=$(notice_of "$second" 2)
[[ "$text" == *"已被其他程序占用，在本程序中不起作用：F10、F11、F12、F5"$'\n'* ]] || fail "the second copy was told: $text"
# Its main window comes back to the front once the notice is answered.
win=$(in_front "$second" main) || fail "the second copy's main window did not come to the front"
xdotool key --clearmodifiers alt+F4
wait_exit "$second" 20
[ "$EXIT_CODE" = 0 ] || fail "the second copy ended with $EXIT_CODE"

# The first copy still holds F11 and F12, and has said nothing more.
[ "$(probe_key 122)" = inactive ] || fail "the first copy lost F11"
xdotool windowactivate --sync "$first_win"
xdotool key --clearmodifiers alt+F4
wait_exit "$first" 20
[ "$EXIT_CODE" = 0 ] || fail "the first copy ended with $EXIT_CODE"
[ "$(grep -c '^--$' "$WORK/messages.txt")" = 2 ] || fail "more notices than one per start: $(cat "$WORK/messages.txt")"
