# A recording of four known frames, 1.5 s apart, plays each at its time: captures of the canvas
# match the recorded pictures with the pointer drawn, in order, and the player ends by itself.
# Its one second of 440 Hz tone is heard on the sound server's monitor. It is started from
# another folder than its own, as from a shortcut.
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"

"$TOOL" playback "$WORK" || fail "could not write the test recording"
chmod +x "$WORK/recording.exe"
xdotool mousemove 5 5  # the real pointer stays off the canvas

pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
spawn parecord --device=@DEFAULT_MONITOR@ --file-format=wav "$WORK/heard.wav"
recorder=$!
recording_sound() { [ -n "$(pactl list short source-outputs)" ]; }
wait_for 5 recording_sound || fail "parecord did not start recording"

start_ns=$(date +%s%N)
spawn env -C / "$WORK/recording.exe"
pid=$!
wid=$(player_window "$pid")
read -r x y w h < <(client_geometry "$wid")
# The 320 x 240 canvas is centred on the window.
cx=$((x + w / 2 - 160))
cy=$((y + h / 2 - 120))

seen=()  # "frame@milliseconds since start" for each capture, as the capture began
ends=()  # when each capture had ended
while kill -0 "$pid" 2>/dev/null; do
  now=$((($(date +%s%N) - start_ns) / 1000000))
  /usr/bin/import -window root -crop "320x240+${cx}+${cy}" +repage -depth 8 "$WORK/shot.ppm" 2>/dev/null || continue
  ends+=($((($(date +%s%N) - start_ns) / 1000000)))
  frame=$("$TOOL" match "$WORK" "$WORK/shot.ppm")
  seen+=("$frame@$now")
  [ "$frame" != 0 ] || cp "$WORK/shot.ppm" "$WORK/unmatched-$now.ppm"
done
wait_exit "$pid" 5
end=$((($(date +%s%N) - start_ns) / 1000000))
echo "captures: ${seen[*]}"
[ "$EXIT_CODE" = 0 ] || fail "the player ended with $EXIT_CODE"

# Every frame was seen, in order. One capture may catch the canvas between two frames (a
# frame reaches the screen in one piece, but allow for one split update); no more.
last=0
unmatched=0
declare -A first latest after
for i in "${!seen[@]}"; do
  frame=${seen[$i]%@*}
  at=${seen[$i]#*@}
  if [ "$frame" = 0 ]; then
    unmatched=$((unmatched + 1))
    [ "$unmatched" -le 1 ] || fail "captures at ${at} ms and before matched no recorded frame"
    continue
  fi
  [ "$frame" -ge "$last" ] || fail "frame $frame shown after frame $last"
  # A frame came after the last capture that still showed the one before it began, and before
  # the first capture that shows it had ended.
  if [ "$frame" != "$last" ]; then
    after[$frame]=${latest[$last]:-0}
    first[$frame]=${ends[$i]}
  fi
  latest[$frame]=$at
  last=$frame
done
for frame in 1 2 3 4; do
  [ -n "${first[$frame]:-}" ] || fail "frame $frame was never seen"
done
# Frame k shows from the time stamp of frame k-1, 1.5 s apart. Captures take hundreds of
# milliseconds, so each frame's coming is known to lie in a window: the windows of two frames
# must allow a gap of 1.5 s (+- 0.4 s).
for frame in 2 3 4; do
  previous=$((frame - 1))
  most=$((first[$frame] - after[$previous]))
  least=$((after[$frame] - first[$previous]))
  [ "$most" -ge 1100 ] && [ "$least" -le 1900 ] ||
    fail "frame $frame came $least to $most ms after frame $previous"
done
# The last frame's time stamp is 6 s: the player ends soon after it.
[ "$end" -ge 5500 ] && [ "$end" -le 9000 ] || fail "the player ended after ${end} ms"

kill "$recorder"
wait "$recorder" 2>/dev/null || true
# The tone's peak is 2000 / 32768 (about 0.06); silence stays far below.
peak=$(sox "$WORK/heard.wav" -n stat 2>&1 | awk '/Maximum amplitude/{print $3}')
echo "loudest sound heard: $peak"
awk -v p="$peak" 'BEGIN{exit !(p > 0.03)}' || fail "the recording's sound was not heard (peak $peak)"
