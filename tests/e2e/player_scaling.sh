# The scaling a desktop sets for Qt programs (a factor for all screens, or one per screen) leaves
# the player at one recorded pixel per screen pixel: the 320 x 240 canvas, centred, shows the
# recorded frames as they were recorded.
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"

"$TOOL" playback "$WORK" || fail "could not write the test recording"
chmod +x "$WORK/recording.exe"
xdotool mousemove 5 5  # the real pointer stays off the canvas

for setting in QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=2; do
  spawn env "$setting" "$WORK/recording.exe"
  pid=$!
  wid=$(player_window "$pid")
  read -r x y w h < <(client_geometry "$wid")
  frame=0
  while [ "$frame" = 0 ] && kill -0 "$pid" 2>/dev/null; do
    /usr/bin/import -window root -crop "320x240+$((x + w / 2 - 160))+$((y + h / 2 - 120))" +repage -depth 8 \
      "$WORK/shot.ppm" 2>/dev/null || continue
    frame=$("$TOOL" match "$WORK" "$WORK/shot.ppm")
  done
  [ "$frame" != 0 ] || fail "with $setting no capture of the canvas showed a recorded frame"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
