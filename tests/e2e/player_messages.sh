# The bare player shows its message box ("错误的文件!") and ends with 0 once it is answered; a
# recording with damaged data plays what
# it can, then reports the damage and ends with a non-zero code.
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"

# message_box PID: the id of the player's message box (its small window).
message_box() {
  local pid=$1 i id
  for ((i = 0; i < 200; i++)); do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      read -r _ _ w _ < <(client_geometry "$id")
      if [ "$w" -lt 800 ]; then echo "$id"; return 0; fi
    done
    sleep 0.05
  done
  fail "the player (pid $pid) showed no message box"
}

# answer BOX: presses Return in the message box.
answer() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Return
}

"$TOOL" bare "$WORK" || fail "could not write the bare player"
chmod +x "$WORK/bare.exe"
spawn "$WORK/bare.exe"
pid=$!
box=$(message_box "$pid")
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the bare player ended before its message was answered"
answer "$box"
wait_exit "$pid" 10
[ "$EXIT_CODE" = 0 ] || fail "the bare player ended with $EXIT_CODE after its message"

"$TOOL" damaged "$WORK" || fail "could not write the damaged recording"
chmod +x "$WORK/recording.exe"
spawn "$WORK/recording.exe" 2>"$WORK/stderr.txt"
pid=$!
box=$(message_box "$pid")
answer "$box"
wait_exit "$pid" 10
[ "$EXIT_CODE" != 0 ] || fail "a damaged recording ended with exit code 0"
cat "$WORK/stderr.txt"
grep -q "damaged.*outside the picture" "$WORK/stderr.txt" || fail "the damage report does not say what is wrong"
