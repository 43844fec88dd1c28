# "播放录象" from the toolbar and from the menu: the dialog opens in the recordings folder (the
# menu makes the folder first when it is missing, the toolbar does not), and the chosen recording
# runs as a program of its own in its folder and plays its frames while the recorder goes on; one
# that cannot be started is reported with the reason.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"
app=$(install_app)
export VEXCAP_MESSAGE_TRACE="$WORK/messages.txt"
recordings="$WORK/app/录象文件"
mkdir -p "$WORK/made"
"$TOOL" playback "$WORK/made" >/dev/null || fail "could not write the test recording"
chmod +x "$WORK/made/recording.exe"
xdotool mousemove 5 5  # the real pointer stays off the player's canvas

# expect_playback FILE: the process running FILE works in FILE's folder, shows the recorded frames
# and ends by itself.
expect_playback() {
  local file=$1 player="" i frame seen=" "
  for i in $(seq 1 100); do
    player=$(pgrep -xf "$file" | head -n 1) || true
    [ -n "$player" ] && break
    sleep 0.05
  done
  [ -n "$player" ] || fail "no process runs $file"
  [ "$(readlink "/proc/$player/cwd")" = "$(dirname "$file")" ] || fail "the recording runs in $(readlink "/proc/$player/cwd")"
  local wid x y w h
  wid=$(player_window "$player")
  read -r x y w h < <(client_geometry "$wid")
  while kill -0 "$player" 2>/dev/null; do
    /usr/bin/import -window root -crop "320x240+$((x + w / 2 - 160))+$((y + h / 2 - 120))" +repage -depth 8 \
      "$WORK/shot.ppm" 2>/dev/null || continue
    frame=$("$TOOL" match "$WORK/made" "$WORK/shot.ppm")
    [ "$frame" = 0 ] || [[ "$seen" == *" $frame "* ]] || seen+="$frame "
  done
  [ "$seen" = " 1 2 3 4 " ] || fail "frames seen while playing:$seen"
}

# dialog_up: waits for the recording dialog in front of the main window and prints its id.
dialog_up() { wait_active_other "$win" 10; }

# choose FILE_NAME: types the name into the dialog in front and confirms it. The name box's
# completion list may take the first Return; a second one is sent only once the dialog has
# plainly stayed, since a stray key in the recorder would keep the recording from coming to the
# front.
choose() {
  local dialog i j
  dialog=$(xdotool getactivewindow)
  xdotool type --delay 10 "$1"
  for i in 1 2 3; do
    xdotool key Return
    for j in $(seq 1 40); do
      xwininfo -id "$dialog" 2>/dev/null | grep -q IsViewable || return 0
      sleep 0.05
    done
  done
  fail "the dialog did not take '$1'"
}

start_recorder "$app"

# --- Toolbar: the missing folder stays missing; cancel runs nothing ---
rmdir "$recordings"
click_toolbar "$win" "$PLAY_COLOUR"
dialog=$(dialog_up)
[ ! -e "$recordings" ] || fail "the toolbar made the recordings folder"
xdotool key Escape
sleep 0.5
[ ! -e "$recordings" ] || fail "the recordings folder appeared after cancel"
[ -z "$(pgrep -f "$WORK/made/recording.exe")" ] || fail "something runs after cancel"

# --- Menu: the folder is made before the dialog opens; a recording chosen elsewhere plays ---
read -r wx wy _ _ < <(client_geometry "$win")
xdotool windowactivate --sync "$win"
xdotool mousemove $((wx + 30)) $((wy + 10)) click 1  # "捕获操作"
sleep 0.5
xdotool key Down Down Return  # past "开始录象" to "播放录象"
dialog=$(dialog_up)
[ -d "$recordings" ] || fail "the menu did not make the recordings folder before its dialog"
choose "$WORK/made/recording.exe"
expect_playback "$WORK/made/recording.exe"
kill -0 "$pid" || fail "the recorder ended"

# --- Toolbar: a recording in the recordings folder, with a space in its name ---
cp "$WORK/made/recording.exe" "$recordings/rec one.exe"
chmod +x "$recordings/rec one.exe"
xdotool windowactivate --sync "$win"
click_toolbar "$win" "$PLAY_COLOUR"
dialog=$(dialog_up)
choose "rec one.exe"
expect_playback "$recordings/rec one.exe"
kill -0 "$pid" || fail "the recorder ended"

# --- A recording that lost its run bit: an error says which file and why; the recorder goes on ---
cp "$WORK/made/recording.exe" "$recordings/no run bit.exe"
chmod a-x "$recordings/no run bit.exe"
xdotool windowactivate --sync "$win"
click_toolbar "$win" "$PLAY_COLOUR"
dialog=$(dialog_up)
choose "no run bit.exe"
for _ in $(seq 1 100); do grep -q '^--$' "$WORK/messages.txt" 2>/dev/null && break; sleep 0.05; done
message=$(cat "$WORK/messages.txt" 2>/dev/null) || true
[[ "$message" == "错误"$'\n'"无法播放录象文件：$recordings/no run bit.exe"$'\n'*"没有运行权限"* ]] ||
  fail "the failed start was reported as: '$message'"
box=$(wait_active_other "$win" 10)
xdotool key --clearmodifiers Return
for _ in $(seq 1 100); do xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break; sleep 0.05; done
kill -0 "$pid" || fail "the recorder ended"
