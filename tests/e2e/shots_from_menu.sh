# Shots started from the "捕获操作" menu show the screen as it is once the menu has gone: the
# window shot equals the window as it looked before the menu was opened, the region shot the
# frozen screen without the menu, the full-screen shot the one F10 takes.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)
shots="$WORK/shots"
mkdir -p "$shots"
printf '%s\r\n' "[Save]" "Method=auto" "Path=$shots" "Mode=bmp" >"$WORK/app/config.ini"

# expect_same SHOT REFERENCE WHAT
expect_same() {
  [ "$(size_of "$1")" = "$(size_of "$2")" ] || fail "$3: the shot is $(size_of "$1"), expected $(size_of "$2")"
  local n
  n=$(differing "$1" "$2")
  if [ "$n" != 0 ]; then
    cp "$1" "/tmp/vexcap-menu-shot-$$.bmp" 2>/dev/null || true
    fail "$3: $n pixels differ from the screen without the menu (shot kept as /tmp/vexcap-menu-shot-$$.bmp)"
  fi
}
# popups: the program's windows on the screen that no window manager frames (a menu), other
# than the capture overlay.
popups() {
  local id info
  for id in $(xwininfo -root -children | awk '/^ +0x.*\("vexcap" /{print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q IsViewable <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" &&
      ! grep -q "geometry ${sw}x${sh}+0+0" <<<"$info" && echo "$id"
  done
}
# menu_drawn: a menu is mapped and the screen shows it (differs from $WORK/unopened.png).
menu_drawn() {
  [ -n "$(popups)" ] || return 1
  capture_root "$WORK/opened.png"
  [ "$(differing "$WORK/opened.png" "$WORK/unopened.png")" != 0 ]
}
# from_menu KEY...: opens 捕获操作 from the keyboard, waits until the menu is on the screen, then
# picks the item the keys lead to.
from_menu() {
  [ -z "$(popups)" ] || fail "a menu is open already"
  capture_root "$WORK/unopened.png"
  xdotool windowactivate --sync "$win"
  xdotool key alt Down
  wait_for 5 menu_drawn || fail "the menu did not open"
  xdotool key "$@" Return
}

read -r sw sh < <(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')
start_recorder "$app"
xdotool mousemove 1900 1060  # no hover anywhere on the window
read -r cx cy cw ch < <(client_geometry "$win")
read -r fl fr ft fb < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
frame="$((cw + fl + fr))x$((ch + ft + fb))+$((cx - fl))+$((cy - ft))"

# --- 窗口截图: the window as it was before the menu opened ---
capture_root "$WORK/before.png"
/usr/bin/convert "$WORK/before.png" -crop "$frame" +repage "$WORK/window.png"
before=$(file_count "$shots")
from_menu Down Down Down  # 开始录象 > 播放录象 > 全屏截图 > 窗口截图
expect_same "$(new_file "$shots" "$before" "window shot")" "$WORK/window.png" "窗口截图 from the menu"

# --- 选取截图: the frozen screen does not show the menu ---
capture_root "$WORK/before.png"  # the view shows the window shot now
before=$(file_count "$shots")
from_menu Down Down Down Down  # ... > 选取截图
wait_overlay shown
# Over the client area's top left, where the menu hung.
xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $((cx + 150)) $((cy + 150)) \
  mousemove $((cx + 300)) $((cy + 250)) mouseup 1
/usr/bin/convert "$WORK/before.png" -crop "296x246+$((cx + 2))+$((cy + 2))" +repage "$WORK/region.png"
expect_same "$(new_file "$shots" "$before" "region shot")" "$WORK/region.png" "选取截图 from the menu"
wait_overlay gone

# --- 全屏截图: the same picture as F10 (the main window is hidden for both) ---
before=$(file_count "$shots")
xdotool key F10
f10=$(new_file "$shots" "$before" "F10")
wait_window "$TITLE" >/dev/null
before=$(file_count "$shots")
from_menu Down Down  # ... > 全屏截图
expect_same "$(new_file "$shots" "$before" "full-screen shot")" "$f10" "全屏截图 from the menu"
