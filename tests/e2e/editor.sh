# The image editor driven through the running recorder like a user, with the mouse and the
# keyboard: opened from the main toolbar, maximised; the no-picture message while the main window
# has no shot; a BMP opened through the open dialog, turned into its negative, undone, turned a
# quarter clockwise and undone again, each state saved through the save dialog and compared pixel
# for pixel by an independent reader (ImageMagick) and on the screen; closed through its exit
# button, opened again through the "图片操作" menu, still without a picture.
app=$(install_app)
main_title="屏幕VexcapV1.3.0"
editor_title="屏幕Vexcap---图片处理器"
file_dialog_title="保存抓屏图片"  # the open and the save dialog have the same title
rotate_title="图片处理器---旋转"
# The message without a title of its own carries the program's name.
message_title="屏幕Vexcap"
# Generous waits: the CI machine runs a sanitizer build on two cores.
slow=60

# A 37 x 23 picture (odd width: every BMP row is padded) whose three components vary
# independently over the whole range.
fixture="$WORK/fixture.bmp"
/usr/bin/convert -size 37x23 xc:black -channel R -fx '((i*7+j*13)%256)/255' \
  -channel G -fx '((i*i+3*j*j)%256)/255' -channel B -fx '((i*j*5+17)%256)/255' +channel \
  -type TrueColor "BMP3:$fixture"
/usr/bin/convert "$fixture" -negate -type TrueColor "BMP3:$WORK/negative.bmp"
/usr/bin/convert "$fixture" -rotate 90 -type TrueColor "BMP3:$WORK/clockwise.bmp"

# --- Helpers ---

# raw_pixels PICTURE [CROP]: the picture's (or its crop's) pixels as 8-bit RGB, hexadecimal.
raw_pixels() {
  local crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
  /usr/bin/convert "$1" "${crop[@]}" -depth 8 rgb:- | od -An -v -tx1 | tr -d ' \n'
}

# client_window TITLE: prints the id of the managed window titled TITLE, if there is one.
# (The program's native child windows carry names too; only the window manager's list counts.)
client_window() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*#//; s/,/ /g'); do
    if [ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p')" = "$1" ]; then
      printf '%d\n' "$id"
      return 0
    fi
  done
  return 1
}
wait_client_window() {
  local title=$1 seconds=${2:-$slow} id i
  for ((i = 0; i < seconds * 5; i++)); do
    id=$(client_window "$title") && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "no window titled '$title' within ${seconds}s"
}
wait_client_window_gone() {
  local title=$1 seconds=${2:-$slow} i
  for ((i = 0; i < seconds * 5; i++)); do
    client_window "$title" >/dev/null || return 0
    sleep 0.2
  done
  fail "window '$title' still there after ${seconds}s"
}

# dark_runs PICTURE CROP: the columns of the crop that hold dark pixels (text), as "first last"
# lines, one per run; runs closer than 6 columns are one.
dark_runs() {
  /usr/bin/convert "$1" -crop "$2" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[,: ()]+' 'NR > 1 && $4 + 0 < 150 {print $1}' | sort -n -u |
    awk 'NR == 1 {s = $1; p = $1; next} $1 - p > 5 {print s, p; s = $1} {p = $1} END {if (NR) print s, p}'
}

# click X Y: a left click at a screen point.
click() { xdotool mousemove "$1" "$2" click 1; }

# text_runs COUNT CROP WHAT: waits until the screen's CROP holds COUNT runs of text and sets
# $runs to the screen x of each run's middle.
text_runs() {
  local count=$1 crop=$2 left i first last found=()
  left=$(sed 's/^[^+]*+\([0-9]*\)+.*/\1/' <<<"$crop")
  for ((i = 0; i < slow * 4; i++)); do
    capture_root "$WORK/screen.png"
    mapfile -t found < <(dark_runs "$WORK/screen.png" "$crop")
    [ "${#found[@]}" = "$count" ] && break
    sleep 0.25
  done
  [ "${#found[@]}" = "$count" ] || fail "$3 shows ${#found[@]} captions, not $count"
  runs=()
  for i in "${!found[@]}"; do
    read -r first last <<<"${found[$i]}"
    runs+=($((left + (first + last) / 2)))
  done
}

# The editor's toolbar buttons with a caption, in order; the separators draw no text.
editor_buttons=(0 1 3 4 6 7 8 10 11 12 13 15)
declare -A button_x
# find_editor_buttons: the middle of each toolbar button's caption, from the screen. The
# captions stand under the 15-pixel pictures, 21 to 34 pixels below the client area's top.
find_editor_buttons() {
  local i
  xdotool mousemove $((ex + 10)) $((ey + 200))  # no hover frame around a button
  text_runs "${#editor_buttons[@]}" "800x14+${ex}+$((ey + 21))" "the editor's toolbar"
  for i in "${!editor_buttons[@]}"; do button_x[${editor_buttons[$i]}]=${runs[$i]}; done
}
# editor_button INDEX: clicks the editor's toolbar button on its picture.
editor_button() { click "${button_x[$1]}" $((ey + 11)); }

# open_editor: waits for the editor and checks that it covers the screen, maximised; sets
# $editor, its client area ($ex $ey $ew $eh) and the toolbar's buttons.
open_editor() {
  editor=$(wait_client_window "$editor_title")
  local state root_width
  state=$(xprop -id "$editor" _NET_WM_STATE)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
    fail "the editor is not maximised: $state"
  read -r ex ey ew eh < <(client_geometry "$editor")
  root_width=$(xwininfo -root | awk '/^ *Width:/ {print $2}')
  [ "$ew" = "$root_width" ] || fail "the maximised editor is $ew pixels wide on a $root_width-pixel screen"
  find_editor_buttons
}

# picture_place PICTURE: the screen rectangle ("WxH+X+Y") where the editor shows a picture of
# PICTURE's size: centred in the frame below the toolbar (38 pixels down, 16 short of the right
# and bottom edges), each coordinate truncated.
picture_place() {
  local w h
  IFS=x read -r w h <<<"$(size_of "$1")"
  awk -v w="$w" -v h="$h" -v ex="$ex" -v ey="$ey" -v ew="$ew" -v eh="$eh" 'BEGIN {
    fw = ew - 16; fh = eh - 38 - 16
    printf "%dx%d+%d+%d\n", w, h, ex + int(fw / 2 - w / 2), ey + 38 + int(fh / 2 - h / 2) }'
}
# expect_shown PICTURE WHAT: waits until the editor shows exactly PICTURE's pixels.
expect_shown() {
  local place want i
  place=$(picture_place "$1")
  want=$(raw_pixels "$1")
  for ((i = 0; i < slow * 4; i++)); do
    capture_root "$WORK/screen.png"
    [ "$(raw_pixels "$WORK/screen.png" "$place")" = "$want" ] && return 0
    sleep 0.25
  done
  fail "the editor does not show $2 at $place"
}

# enter_file_name PATH: types PATH into the open or save dialog's name field and confirms.
enter_file_name() {
  local dialog i j
  dialog=$(wait_client_window "$file_dialog_title")
  xdotool windowactivate --sync "$dialog"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "$1"
  # A completion list that has just popped up may take a Return for itself.
  for i in 1 2 3; do
    xdotool key Return
    for ((j = 0; j < 50; j++)); do
      client_window "$file_dialog_title" >/dev/null || return 0
      sleep 0.2
    done
  done
  fail "the file dialog did not take '$1'"
}

# save_as NAME EXPECTED WHAT: saves through the editor's "另存为" as $WORK/NAME and checks that
# the file holds exactly EXPECTED's pixels.
save_as() {
  local file="$WORK/$1" i
  editor_button 1
  enter_file_name "$file"
  for ((i = 0; i < slow * 5; i++)); do
    [ -s "$file" ] && [ "$(size_of "$file" 2>/dev/null)" = "$(size_of "$2")" ] && break
    sleep 0.2
  done
  [ -s "$file" ] || fail "$1 was not written"
  [ "$(size_of "$file")" = "$(size_of "$2")" ] || fail "$1 is $(size_of "$file"), not $(size_of "$2")"
  [ "$(raw_pixels "$file")" = "$(raw_pixels "$2")" ] || fail "$1 is not $3 pixel for pixel"
}

# expect_no_picture_message: the information box over the editor, then closes it with Return.
expect_no_picture_message() {
  local box transient blue
  box=$(wait_client_window "$message_title")
  transient=$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*# *//p')
  [ "$((transient))" = "$editor" ] || fail "the message does not belong to the editor"
  xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "the message is no dialog"
  # The information icon: its letter is pure blue.
  local bx by bw bh
  read -r bx by bw bh < <(client_geometry "$box")
  blue=0
  for ((i = 0; i < slow * 4; i++)); do
    capture_root "$WORK/screen.png"
    blue=$(/usr/bin/convert "$WORK/screen.png" -crop "${bw}x${bh}+${bx}+${by}" +repage txt:- | grep -ci '#0000FF') || true
    [ "$blue" -gt 20 ] && break
    sleep 0.25
  done
  [ "$blue" -gt 20 ] || fail "the message shows no information icon"
  xdotool windowactivate --sync "$box"
  xdotool key Return
  wait_client_window_gone "$message_title"
  client_window "$editor_title" >/dev/null || fail "the editor closed with the message"
}

# --- The recorder, and the editor from main toolbar button 10 ---
spawn "$app"
pid=$!
main=$(wait_window "$main_title" "$slow")
xdotool windowactivate --sync "$main"
read -r mx my mw _ < <(client_geometry "$main")
# The client area starts below the menu bar, as its own X window.
menu_height=$(xwininfo -id "$main" -children |
  sed -n 's/^ *0x[0-9a-f]* .*  \([0-9]*\)x\([0-9]*\)+\(-\?[0-9]*\)+\(-\?[0-9]*\)  .*/\2 \4/p' |
  awk '$2 > 0 {print $2; exit}')
[ -n "$menu_height" ] || fail "no menu bar above the main window's client area"
# The main toolbar's eleven captions, like the editor's; "图片处理" (button 10) is the eighth.
xdotool mousemove $((mx + 10)) $((my + 200))
text_runs 11 "${mw}x14+${mx}+$((my + menu_height + 22))" "the main toolbar"
click "${runs[7]}" $((my + menu_height + 11))
open_editor

# No shot in the main window: the negative (button 10) has no picture to work on.
editor_button 10
expect_no_picture_message

# --- A file opened, its negative, undo; a quarter turn clockwise and its undo ---
editor_button 0
enter_file_name "$fixture"
expect_shown "$fixture" "the opened file"

editor_button 10
expect_shown "$WORK/negative.bmp" "the negative"
save_as out.bmp "$WORK/negative.bmp" "the fixture's negative"

editor_button 3
expect_shown "$fixture" "the picture before the negative after undo"
save_as out2.bmp "$fixture" "the fixture after undo"

editor_button 7
rotate=$(wait_client_window "$rotate_title")
read -r rx ry _ _ < <(client_geometry "$rotate")
# The clockwise button is the right one of the two navy arrows on the rotation page.
clockwise=""
for ((i = 0; i < slow * 4; i++)); do
  capture_root "$WORK/screen.png"
  clockwise=$(/usr/bin/convert "$WORK/screen.png" -crop "375x106+${rx}+$((ry + 212))" +repage txt:- |
    grep -i '#000080' | awk -F'[,:]' '{print $1, $2}' | sort -n |
    awk 'NR > 1 && $1 - p > 5 {x = 0; y = 0; n = 0; runs++} {x += $1; y += $2; n++; p = $1}
         END {if (runs == 1) printf "%d %d\n", x / n, y / n}')
  [ -n "$clockwise" ] && break
  sleep 0.25
done
[ -n "$clockwise" ] || fail "no clockwise button on the rotation page"
read -r cx cy <<<"$clockwise"
click $((rx + cx)) $((ry + 212 + cy))
click $((rx + 240)) $((ry + 296))  # "确 定"
wait_client_window_gone "$rotate_title"
expect_shown "$WORK/clockwise.bmp" "the quarter turn"
save_as out3.bmp "$WORK/clockwise.bmp" "the fixture turned clockwise"

# Undoing the turn brings the picture's size back as well.
editor_button 3
expect_shown "$fixture" "the picture before the turn after undo"
save_as out4.bmp "$fixture" "the fixture after undoing the turn"

# --- The exit button; the editor again from the menu, and the main window's shot untouched ---
editor_button 15
wait_client_window_gone "$editor_title"

xdotool windowactivate --sync "$main"
# The menu bar's titles; "图片操作" is the second.
text_runs 4 "${mw}x$((menu_height - 4))+${mx}+$((my + 2))" "the menu bar"
click "${runs[1]}" $((my + menu_height / 2))
xdotool key Down Return  # "图片处理", the menu's first item
open_editor

editor_button 10
expect_no_picture_message

# The editor's close box, then the recorder's: it ends cleanly.
xdotool windowactivate --sync "$editor"
xdotool key --clearmodifiers alt+F4
wait_client_window_gone "$editor_title"
xdotool windowactivate --sync "$main"
xdotool key --clearmodifiers alt+F4
wait_exit "$pid" "$slow"
[ "$EXIT_CODE" = 0 ] || fail "the recorder ended with code $EXIT_CODE"
