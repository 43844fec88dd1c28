# A recording whose sound goes on after its last frame (narration over a still screen, as
# recordings made before the recorder marked the stop): the player keeps the last frame up until
# the sound has finished, then ends by itself; the sound is heard to its end.
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"

"$TOOL" narration "$WORK" || fail "could not write the test recording"
chmod +x "$WORK/recording.exe"
pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
spawn parecord --device=@DEFAULT_MONITOR@ --file-format=wav "$WORK/heard.wav"
recorder=$!
sleep 0.3

start_ns=$(date +%s%N)
spawn "$WORK/recording.exe"
pid=$!
player_window "$pid" >/dev/null
wait_exit "$pid" 15
end=$((($(date +%s%N) - start_ns) / 1000000))
[ "$EXIT_CODE" = 0 ] || fail "the player ended with $EXIT_CODE"
# The frame is at 0.5 s, the tone lasts 3 s: the player ends once the tone has been played.
echo "the player ended after $end ms"
[ "$end" -ge 3000 ] && [ "$end" -le 8000 ] || fail "the player ended after ${end} ms"
sleep 0.3
kill "$recorder"
wait "$recorder" 2>/dev/null || true
# How long the tone was heard: the monitor's recording with the silence at both ends cut off.
heard=$(sox "$WORK/heard.wav" -n silence 1 0.01 1% reverse silence 1 0.01 1% reverse stat 2>&1 |
  awk '/Length/{print $3}')
echo "tone heard for $heard s"
awk -v s="$heard" 'BEGIN{exit !(s > 2.8 && s < 3.3)}' || fail "the tone was heard for $heard s, not 3 s"
