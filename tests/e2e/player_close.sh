# A long recording: the panel is dragged by its title strip and stays where it was dropped; its
# close button, clicked there, ends the player at once. A close by the window manager (Alt+F4)
# ends it too.
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"

"$TOOL" long "$WORK" || fail "could not write the test recording"
chmod +x "$WORK/recording.exe"

spawn "$WORK/recording.exe"
pid=$!
wid=$(player_window "$pid")
sleep 1
read -r px py < <(panel_origin "$wid")
# Drag the title strip 300 pixels left and 200 up.
xdotool mousemove $((px + 60)) $((py + 10)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove $((px + 60 - 50 * step)) $((py + 10 - 33 * step)); sleep 0.05; done
xdotool mousemove $((px - 240)) $((py - 190)) mouseup 1
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the player ended during the drag"
# A click where the close button was before the drag does nothing.
xdotool mousemove $((px + 193)) $((py + 9)) click 1
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "a click on the panel's old place ended the player"
# The close button at the dropped place.
xdotool mousemove $((px - 300 + 193)) $((py - 200 + 9)) click 1
wait_exit "$pid" 3
[ "$EXIT_CODE" = 0 ] || fail "the close button ended the player with $EXIT_CODE"

spawn "$WORK/recording.exe"
pid=$!
wid=$(player_window "$pid")
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wait_exit "$pid" 3
[ "$EXIT_CODE" = 0 ] || fail "a close by the window manager ended the player with $EXIT_CODE"
