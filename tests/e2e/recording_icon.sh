# While a recording started from the menu runs, the window's icon blinks where the window manager
# sees it: _NET_WM_ICON changes every 100 ms between the recording icon and none.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)
recording="$WORK/app/录象文件/blink.exe"
start_recorder "$app"

read -r wx wy _ _ < <(client_geometry "$win")
xdotool windowactivate --sync "$win"
xdotool mousemove $((wx + 30)) $((wy + 10)) click 1  # "捕获操作"
sleep 0.5
xdotool key Down Return  # "开始录象"
dialog=$(wait_window "请输入文件名")
xdotool windowactivate --sync "$dialog"
xdotool type --delay 20 "blink"
xdotool key Return
wait_unmapped "$win" || fail "the main window was not minimised"

# Twelve changes of the icon, within five seconds; the first line is the state at the start.
changes=$(timeout 5 xprop -spy -id "$win" _NET_WM_ICON | awk '
  /^_NET_WM_ICON/ { state = /not found/ ? "none" : "icon"; if (state != last) { n++; seen = seen " " state; last = state } }
  n > 12 { exit }
  END { print n - 1, seen }') || true
read -r count _ <<<"$changes"
[ "${count:-0}" -ge 12 ] || fail "the icon changed ${count:-0} times in 5 s:${changes#* }"
[[ "$changes" == *" icon none icon none"* ]] || fail "the icon did not alternate with none:${changes#* }"

# Still recording: the window stays minimised until it is activated. The spy above ends after
# about 1.2 s; the recording lasts a while longer so that its length can be checked.
sleep 1
xwininfo -id "$win" | grep -q IsUnMapped || fail "the recording stopped by itself"
xdotool windowactivate "$win"
wait_recording "$recording" 90 || fail "the recording was not finished: $(ls -la "$WORK/app/录象文件")"
read -r _ frames _ _ _ duration _ <"$WORK/dump.txt"
[ "$duration" -ge 1500 ] || fail "the recording lasted $duration ms ($frames frames)"

xdotool windowactivate --sync "$win"
xdotool key --clearmodifiers alt+F4
wait_exit "$pid" 20
[ "$EXIT_CODE" = 0 ] || fail "the recorder ended with $EXIT_CODE"
