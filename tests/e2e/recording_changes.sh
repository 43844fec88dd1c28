# What the recorder catches of changes of every size: while it records, a window paints small
# boxes all over itself and now and then its whole area in slices, and the pointer moves; once the
# painting has stopped and the screen is still, the last picture the recording rebuilds must be
# that screen, pixel for pixel (no change missed, none half-read).
app=$(install_app)
title="屏幕VexcapV1.3.0"
spawn "$app"
win=$(wait_window "$title")
recording="$WORK/app/$(start_recording "$win" changes)"

spawn "$VEXCAP_TEST_BIN_DIR/change_painter" 900 640 3000 >"$WORK/painter.out"
for i in $(seq 1 30); do
  xdotool mousemove $((100 + i * 20)) $((700 + i * 5))
  sleep 0.05
done
for _ in $(seq 1 300); do
  grep -q still "$WORK/painter.out" 2>/dev/null && break
  sleep 0.05
done
grep -q still "$WORK/painter.out" || fail "the painter did not finish"

# The screen is still once two captures in a row are equal.
capture_root "$WORK/still.png"
for _ in $(seq 1 20); do
  capture_root "$WORK/again.png"
  differ=$(/usr/bin/compare -metric AE "$WORK/still.png" "$WORK/again.png" null: 2>&1) || true
  [ "$differ" = 0 ] && break
  mv "$WORK/again.png" "$WORK/still.png"
done
[ "$differ" = 0 ] || fail "the screen did not come to rest"

xdotool windowactivate "$win"
wait_recording "$recording" 30 || fail "the recording was not finished"
cat "$WORK/dump.txt"
read -r _ frames _ _ _ _ _ _ _ _ <"$WORK/dump.txt"
# 3 s of painting every 3 ms, 30 pointer moves: far more than a few frames.
[ "$frames" -ge 100 ] || fail "only $frames frames"
expect_recorded_screen "$win" "$WORK/still.png"
