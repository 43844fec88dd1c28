# Screenshots as a user takes them: a region shot works whatever window of the program is open;
# a plain click on the frozen screen writes no file; a failing automatic save is told once,
# however often the key is pressed.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)
shots="$WORK/shots"
mkdir -p "$shots"
read -r sw sh < <(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')
config() { printf '%s\r\n' "[Save]" "$@" >"$WORK/app/config.ini"; }
config "Method=auto" "Path=$shots" "Mode=bmp"

# The overlay: a window covering the whole screen from 0,0 that is mapped now and was not before
# ($covering, set by cover_before). A maximised window of the program may cover the screen too.
covering_ids() {
  local id
  for id in $(xwininfo -root -tree | grep -E " ${sw}x${sh}\+0\+0 +\+0\+0" | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"
  done
}
cover_before() { covering=$(covering_ids | tr '\n' ' '); }
overlay_id() {
  local id
  for id in $(covering_ids); do
    [[ " $covering " == *" $id "* ]] || { echo "$id"; return 0; }
  done
  return 1
}
wait_overlay() {
  local i
  for i in $(seq 1 100); do
    if [ "$1" = shown ] && overlay_id >/dev/null; then return 0; fi
    if [ "$1" = gone ] && ! overlay_id >/dev/null; then return 0; fi
    sleep 0.05
  done
  fail "overlay not $1 ($2)"
}
gone() {
  local i
  for i in $(seq 1 100); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "window '$1' still shown"
}
# menu KEY...: walks the menu bar from the keyboard (Alt selects its first menu).
menu() {
  xdotool windowactivate --sync "$win"
  xdotool key alt
  sleep 0.2
  xdotool key "$@"
}
# region_shot WHAT: F12 and a drag from 100,100 to 300,200 give a 196 x 96 shot.
region_shot() {
  local before file
  before=$(file_count "$shots")
  cover_before
  xdotool key F12
  wait_overlay shown "$1"
  xdotool mousemove 100 100 mousedown 1 mousemove 200 150 mousemove 300 200 mouseup 1
  file=$(new_file "$shots" "$before" "$1")
  [ "$(size_of "$file")" = 196x96 ] || fail "$1: the region shot is $(size_of "$file")"
  wait_overlay gone "$1"
}

start_recorder "$app"
xdotool mousemove $((sw - 10)) $((sh - 10))

# --- F12 while each of the program's modal windows is open ---
region_shot "no other window"  # also gives the main window a picture, for the clear question
# open_modal WHAT TITLE [KEY]: the window is shown, the region shot works over it, KEY (Escape
# unless given) closes it.
over_modal() {
  local id
  id=$(wait_window "$2")
  region_shot "$1 open"
  xdotool windowactivate --sync "$id" key --clearmodifiers "${3:-Escape}"
  gone "$2"
}
menu Left Down Return  # 帮助 > 关于
over_modal "the About window" "关于"
click_toolbar "$win" '#9696A0'  # 选项, modal from the toolbar
over_modal "the options window" "选项"
click_toolbar "$win" '#F080A0'  # 清除图片: asks first
over_modal "the clear question" "询问"
menu Right Down Down Return  # 图片操作 > 保存图片
over_modal "the save dialog" "保存抓屏图片"
menu Right Down Return  # 图片操作 > 图片处理
# The editor keeps its picture on Escape; its close box ends it.
over_modal "the image editor" "屏幕Vexcap---图片处理器" alt+F4

# --- A plain click on the frozen screen: a shot without pixels, no file ---
before=$(file_count "$shots")
cover_before
xdotool key F12
wait_overlay shown "plain click"
xdotool mousemove 700 500 click 1
wait_overlay gone "plain click"
sleep 1
[ "$(file_count "$shots")" = "$before" ] || fail "a plain click wrote $(ls -t "$shots" | head -n 1)"

# --- Automatic saving into a folder that does not exist: told once for several presses ---
config "Method=auto" "Path=$WORK/missing" "Mode=jpg"
xdotool key F10
box=$(wait_window "错误")
xdotool key F10 F10 F11 F10
sleep 3
boxes=$(xdotool search --onlyvisible --name '^错误$' | wc -l)
[ "$boxes" = 1 ] || fail "$boxes error boxes for one failing folder"
/usr/bin/import -window "$box" "$WORK/box.png" 2>/dev/null || true
xdotool windowactivate --sync "$box" key Return
gone "错误"
[ ! -e "$WORK/missing" ] || fail "the missing folder was made"
