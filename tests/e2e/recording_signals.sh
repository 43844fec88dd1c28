# A recording ended by a termination signal (a kill, Ctrl+C, the end of a desktop session) is
# finished as a stop from the window finishes it, and the recorder then ends by itself: the file
# is complete, the reader accepts it, and its sound holds the tone played meanwhile. The last case
# sends the signal while the file is being finished after a stop from the window.
app=$(install_app)
title="屏幕VexcapV1.3.0"
pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
sox -n "$WORK/tone.wav" synth 1.5 sine 440

for case in TERM INT HUP "TERM while finishing"; do
  signal=${case%% *}
  name="sig${signal,,}${#case}"  # plain letters: typing Shift under load can drop keys
  spawn "$app"
  pid=$!
  win=$(wait_window "$title")
  recording="$WORK/app/$(start_recording "$win" "$name")"
  spawn paplay "$WORK/tone.wav"
  wait_exit $! 10
  if [ "$case" = "TERM while finishing" ]; then
    xdotool windowactivate --sync "$win"
  fi
  kill -s "$signal" "$pid"
  wait_exit "$pid" 30
  [ "$EXIT_CODE" = 0 ] || fail "$case: the recorder ended with $EXIT_CODE"
  wait_recording "$recording" 1 || fail "$case: the recording is not complete: $(ls -la "$WORK/app/录象文件")"
  read -r _ frames _ _ _ duration _ <"$WORK/dump.txt"
  [ "$frames" -ge 1 ] || fail "$case: no frame"
  check_tone "$WORK/sound.wav"
  [ -x "$recording" ] || fail "$case: the recording is not runnable"
  echo "$case: $frames frames, $duration ms"
done
