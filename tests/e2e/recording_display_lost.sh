# The display ends while a recording runs (the X server goes away): the recorder ends without a
# crash (exit status 1, as when the display is lost at any other time) after finishing the file
# with the frames taken so far; the reader accepts it and its sound holds the tone. Repeated,
# since the end races with the recorder thread's own requests to the server.
app=$(install_app)
title="屏幕VexcapV1.3.0"
pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
sox -n "$WORK/tone.wav" synth 1.5 sine 440
shared_display=$DISPLAY

for try in 1 2 3; do
  # A display of its own, which this test ends.
  fifo="$WORK/displayfd.$try"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset +extension MIT-SHM 3>"$fifo" \
    >"$WORK/xvfb.$try.log" 2>&1 &
  xvfb=$!
  E2E_PIDS+=("$xvfb")
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
  spawn openbox --sm-disable
  for _ in $(seq 1 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

  spawn "$app"
  pid=$!
  win=$(wait_window "$title")
  recording="$WORK/app/$(start_recording "$win" "lost$try")"
  spawn paplay "$WORK/tone.wav"
  wait_exit $! 10
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  wait_exit "$pid" 30
  [ "$EXIT_CODE" = 1 ] || fail "try $try: the recorder ended with $EXIT_CODE (not 1: a crash?)"
  export DISPLAY=$shared_display
  wait_recording "$recording" 1 || fail "try $try: the recording is not complete: $(ls -la "$WORK/app/录象文件")"
  read -r _ frames _ _ _ duration _ width _ height <"$WORK/dump.txt"
  [ "$frames" -ge 1 ] && [ "$width" = 800 ] && [ "$height" = 600 ] ||
    fail "try $try: $(cat "$WORK/dump.txt")"
  check_tone "$WORK/sound.wav"
  echo "try $try: $frames frames, $duration ms"
done
