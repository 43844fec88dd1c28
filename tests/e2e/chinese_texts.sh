# Qt's own texts are Chinese whatever the locale, and untitled message boxes bear the program's
# name: the recorder started with an all-zero "配置.ini" asks, in a box titled "屏幕Vexcap", to
# press a button that reads "确定"; the bare player's "错误的文件!" box reads "确定" too.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en

# shows_text WINDOW TEXT PIXELS...: whether TEXT, at one of the pixel sizes, shows in the window.
shows_text() {
  local window=$1 text=$2 x y w h size
  shift 2
  read -r x y w h < <(client_geometry "$window")
  capture_root "$WORK/screen.png"
  for size in "$@"; do
    "$VEXCAP_TEST_BIN_DIR/text_on_screen" "$WORK/screen.png" "$x" "$y" "$w" "$h" "$size" "$text" >/dev/null &&
      return 0
  done
  return 1
}

# wait_text WINDOW TEXT PIXELS...: waits until the window has been drawn with TEXT in it.
wait_text() {
  local i
  for i in $(seq 1 40); do
    shows_text "$@" && return 0
    sleep 0.25
  done
  return 1
}

app=$(install_app)
printf '[config]\r\n\xcf\xdf\xc2\xb7\xca\xfd=0\r\n' >"$WORK/app/配置.ini"  # 线路数=0 in GBK
spawn "$app"
pid=$!
box=$(wait_window "屏幕Vexcap")
wait_text "$box" "确定" 12 || fail "the start-up message's button does not read 确定"
! shows_text "$box" "OK" 12 || fail "the start-up message shows OK"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
win=$(wait_window "屏幕VexcapV1.3.0")
[ -n "$win" ] || fail "no main window after the message"
kill "$pid"

"$VEXCAP_TEST_BIN_DIR/make_test_recording" bare "$WORK" || fail "could not write the bare player"
chmod +x "$WORK/bare.exe"
spawn "$WORK/bare.exe"
player=$!
box=""
for _ in $(seq 1 200); do
  for id in $(xdotool search --onlyvisible --pid "$player" 2>/dev/null); do
    read -r _ _ w _ < <(client_geometry "$id")
    if [ "$w" -lt 800 ]; then box=$id; fi
  done
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "the bare player showed no message box"
[ "$(xdotool getwindowname "$box")" = "播放器" ] || fail "the player's box is titled '$(xdotool getwindowname "$box")'"
wait_text "$box" "确定" 11 12 13 14 || fail "the player's message box button does not read 确定"
