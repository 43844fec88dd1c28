# A recording made through the recorder's toolbar: the name is typed into the file dialog, the
# window minimises, a tone plays while the screen changes, activating the window stops it. The
# finished file is read back: its last screen equals a capture taken just before the stop (the
# main window's place aside, since it comes back at the stop), its sound is a WAV in the recorder's
# format holding the tone, the scratch WAV is gone, the file is runnable and plays by itself.
app=$(install_app)
title="屏幕VexcapV1.3.0"
pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
read -r sw sh < <(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')

# show_backdrop GRADIENT: paints the root window (no window manager decoration changes with it).
show_backdrop() {
  /usr/bin/convert -size "${sw}x${sh}" "gradient:$1" "$WORK/backdrop.png"
  display -window root "$WORK/backdrop.png" 2>/dev/null || true
}
show_backdrop gray20-gray40
sox -n "$WORK/tone.wav" synth 2 sine 440

spawn "$app"
pid=$!
win=$(wait_window "$title")
recording="$WORK/app/$(start_recording "$win" e2e_recording)"

# Sound and screen changes while recording; meanwhile the window's icon blinks (the window manager
# puts a default 48 x 48 icon on windows without one).
spawn paplay "$WORK/tone.wav"
player_of_tone=$!
icons=""
for _ in $(seq 1 10); do
  # A moment without an icon adds nothing; the script must not end there (set -e, pipefail), nor
  # when head would close the pipe on grep.
  icons+=$(xprop -id "$win" _NET_WM_ICON | grep -o -m 1 'Icon ([0-9]* x [0-9]*)' || true)
  icons+=";"
  sleep 0.05
done
[[ "$icons" == *"Icon (16 x 16)"* ]] || fail "the recording icon never showed: $icons"
show_backdrop red-blue
sleep 0.8
show_backdrop yellow-green
wait_exit "$player_of_tone" 10
sleep 0.5
capture_root "$WORK/before.png"

xdotool windowactivate "$win"
wait_recording "$recording" 20 || fail "the recording was not finished: $(ls -la "$WORK/app/录象文件")"
cat "$WORK/dump.txt"
read -r _ frames _ _ _ duration _ width _ height <"$WORK/dump.txt"
[ "$width" = "$sw" ] && [ "$height" = "$sh" ] || fail "recorded ${width}x${height} on a ${sw}x${sh} screen"
[ "$frames" -ge 3 ] || fail "only $frames frames"
[ "$duration" -ge 2000 ] || fail "recording lasted $duration ms"

# The last rebuilt screen is the screen before the stop, outside the main window's frame.
expect_recorded_screen "$win" "$WORK/before.png"

# The sound: a WAV in the recorder's own format (2 channels, 44100 per second, 16 bits, as
# written to 配置.ini at the first start) that holds the tone.
[ "$(sox --i -c "$WORK/sound.wav")" = 2 ] || fail "sound channels $(sox --i -c "$WORK/sound.wav")"
[ "$(sox --i -r "$WORK/sound.wav")" = 44100 ] || fail "sound rate $(sox --i -r "$WORK/sound.wav")"
[ "$(sox --i -b "$WORK/sound.wav")" = 16 ] || fail "sound bits $(sox --i -b "$WORK/sound.wav")"
check_tone "$WORK/sound.wav"
# The recording lasts until the stop, as long as its sound: the still screen after the tone is
# part of it.
sound_ms=$(sox --i -D "$WORK/sound.wav" | awk '{printf "%d", $1 * 1000}')
gap=$((sound_ms - duration))
[ "${gap#-}" -le 300 ] || fail "the recording lasts $duration ms, its sound $sound_ms ms"

[ ! -e "$WORK/app/录象文件/temp.wav" ] || fail "temp.wav was left behind"
[ -x "$recording" ] || fail "the recording is not runnable"
no_recording_icon() { ! xprop -id "$win" _NET_WM_ICON | grep -q "Icon (16 x 16)"; }
wait_for 5 no_recording_icon || fail "the recording icon stayed after the stop"

# The recording plays by itself and ends.
spawn env -C / "$recording"
player=$!
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --pid "$player" >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool search --onlyvisible --pid "$player" >/dev/null 2>&1 || fail "the recording showed no window"
wait_exit "$player" $((duration / 1000 + 15))
[ "$EXIT_CODE" = 0 ] || fail "the recording ended with $EXIT_CODE"

xdotool windowactivate --sync "$win"
xdotool key --clearmodifiers alt+F4
wait_exit "$pid" 20
[ "$EXIT_CODE" = 0 ] || fail "the recorder ended with $EXIT_CODE"
