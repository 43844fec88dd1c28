# The four keys work system-wide while another program's window has the focus: F10 takes the
# whole screen (also with the recorder minimised), Shift+F10 is not the key, F12 and a drag take a
# region, F11 takes the window in front, and F5 stops a recording, whose file is then completed.
# Automatic saving with no path puts every shot as a JPEG into the shots folder.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)
shots="$WORK/app/截屏文件"
printf '%s\r\n' "[Save]" "Method=auto" "Path=" "Mode=bmp" >"$WORK/app/config.ini"
read -r sw sh < <(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')

describe() { /usr/bin/identify -format '%m %wx%h' "$1"; }

start_recorder "$app"
# Another program in front: a plain X window of known size.
spawn xev -geometry 300x200+600+300 -name "vexcap other program"
other=$(wait_window "vexcap other program")
xdotool windowactivate --sync "$other"
focus_other() {
  xdotool windowactivate --sync "$other"
  [ "$(xdotool getactivewindow)" = "$other" ] || fail "the other program did not get the focus"
}
xdotool mousemove 5 5

# --- F10: the whole screen ---
focus_other
before=$(file_count "$shots")
xdotool key F10
file=$(new_file "$shots" "$before")
[ "$(describe "$file")" = "JPEG ${sw}x${sh}" ] || fail "F10 gave $(describe "$file")"

# --- Shift+F10: another key, no shot ---
focus_other
before=$(file_count "$shots")
xdotool keydown shift key F10 keyup shift
sleep 1.5
[ "$(file_count "$shots")" = "$before" ] || fail "Shift+F10 took a shot"

# --- F10 with the recorder minimised ---
xdotool windowminimize --sync "$win"
focus_other
before=$(file_count "$shots")
xdotool key F10
file=$(new_file "$shots" "$before")
[ "$(describe "$file")" = "JPEG ${sw}x${sh}" ] || fail "F10 while minimised gave $(describe "$file")"
xdotool windowactivate --sync "$win"

# --- F12, then a drag: the region inside the dragged outline ---
focus_other
before=$(file_count "$shots")
xdotool key F12
wait_overlay shown
xdotool mousemove 100 100 mousedown 1 mousemove 200 150 mousemove 300 200 mouseup 1
file=$(new_file "$shots" "$before")
[ "$(describe "$file")" = "JPEG 196x96" ] || fail "the region shot is $(describe "$file")"

# --- F11: the window in front, with its frame ---
focus_other
frame=$(xwininfo -tree -id "$other" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
read -r _ _ fw fh < <(client_geometry "$frame")
before=$(file_count "$shots")
xdotool key F11
file=$(new_file "$shots" "$before")
[ "$(describe "$file")" = "JPEG ${fw}x${fh}" ] || fail "F11 gave $(describe "$file"), the frame is ${fw}x${fh}"

# --- F5: stops a recording started from the toolbar; the file is completed ---
pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
xdotool windowactivate --sync "$win"
click_toolbar "$win" '#E02020'  # the record dot of "开始录象"
dialog=$(wait_window "请输入文件名")
xdotool windowactivate --sync "$dialog"
xdotool type --delay 30 "stopped_by_f5"
xdotool key Return
recording="$WORK/app/录象文件/stopped_by_f5.exe"
wait_unmapped "$win" || fail "the recording did not start"
focus_other
# A change on the screen late in the recording, so that its last frame shows it was still running.
sleep 1.8
xdotool windowmove --sync "$other" 700 350
sleep 0.5
xdotool key F5
wait_recording "$recording" 30 || fail "the recording was not completed after F5: $(ls -la "$WORK/app/录象文件")"
read -r _ frames _ _ _ duration _ <"$WORK/dump.txt"
[ "$frames" -ge 1 ] && [ "$duration" -ge 1500 ] || fail "the recording: $(cat "$WORK/dump.txt")"
[ -x "$recording" ] || fail "the recording is not runnable"
kill -0 "$pid" || fail "the recorder ended"
