# The recorder copied alone into an empty folder: it makes its two folders, shows its main window
# with a client area 450 pixels high below the menu bar, and ends with exit code 0 and exactly one
# release of its program-wide record, both when its window is closed and through the toolbar's
# exit button.
app=$(install_app)
trace="$WORK/exit.trace"
export VEXCAP_EXIT_TRACE="$trace"
title="屏幕VexcapV1.3.0"

# start_recorder: starts the recorder and sets $pid and $win.
start_recorder() {
  : >"$trace"
  spawn "$app"
  pid=$!
  win=$(wait_window "$title")
}

# expect_clean_exit HOW: the recorder ended with code 0 after one release.
expect_clean_exit() {
  wait_exit "$pid" 20
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE"
  [ "$(cat "$trace")" = "ReleaseGlobals" ] || fail "$1: exit trace is '$(cat "$trace")'"
}

# --- Closing the window through the window manager ---
start_recorder
[ -d "$WORK/app/录象文件" ] || fail "recordings folder not created"
[ -d "$WORK/app/截屏文件" ] || fail "screenshots folder not created"
# The skin engine is written beside the program, byte for byte what it carries.
cmp -s "$WORK/app/SkinH_EL.dll" "$VEXCAP_BIN_DIR/../skin/carried/SkinH_EL.dll" ||
  fail "SkinH_EL.dll missing or not the carried engine"
[ "$(xdotool getwindowname "$win")" = "$title" ] || fail "title is '$(xdotool getwindowname "$win")'"

read -r _ _ width height < <(client_geometry "$win")
# The client area has an X window of its own: a direct child as wide as the window that runs from
# the bottom of the menu bar to the bottom of the window.
read -r cw ch cx cy < <(xwininfo -id "$win" -children |
  sed -n 's/^ *0x[0-9a-f]* .*  \([0-9]*\)x\([0-9]*\)+\(-\?[0-9]*\)+\(-\?[0-9]*\)  .*/\1 \2 \3 \4/p' |
  awk -v w="$width" -v h="$height" '$1 == w && $4 > 0 && $4 + $2 == h' | head -n 1)
[ -n "${ch:-}" ] || fail "no client area window below a menu bar in a ${width}x${height} window"
[ "$ch" = 450 ] || fail "client area is $ch pixels high (menu bar $cy, window $height)"
[ "$cx" = 0 ] || fail "client area at x $cx"
[ "$width" = 675 ] || fail "window is $width pixels wide"

xdotool windowactivate --sync "$win"
xdotool key --clearmodifiers alt+F4
expect_clean_exit "closing the window"

# --- The toolbar's exit button; an engine file already there is used as it is, even one that
# cannot be loaded ---
echo "not a library" >"$WORK/app/SkinH_EL.dll"
start_recorder
[ "$(cat "$WORK/app/SkinH_EL.dll")" = "not a library" ] || fail "an existing SkinH_EL.dll was rewritten"
xdotool windowactivate --sync "$win"
read -r wx wy _ _ < <(client_geometry "$win")
# find_exit_button: the exit picture is the only one with its door colour; prints the middle of
# it relative to the window, or nothing while the toolbar has not been drawn yet.
find_exit_button() {
  capture_root "$WORK/screen.png"
  /usr/bin/convert "$WORK/screen.png" -crop "${width}x80+${wx}+${wy}" +repage txt:- |
    grep -i '#A0522D' | awk -F'[,:]' '{x += $1; y += $2; n++} END {if (n) printf "%d %d\n", x / n, y / n}'
}
bx=""
for _ in $(seq 1 40); do
  read -r bx by < <(find_exit_button) || true
  [ -n "$bx" ] && break
  sleep 0.25
done
[ -n "${bx:-}" ] || fail "exit button not found on the screen"
xdotool mousemove $((wx + bx)) $((wy + by)) click 1
expect_clean_exit "the exit button"
