# Screenshots taken with the hotkeys and saved automatically, compared with independent
# captures of the screen (ImageMagick's import): the whole screen without the main window, a
# dragged region inside its outline, a cancelled region, the active window with its frame, and
# the automatic file names and formats that config.ini selects.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)
title="屏幕VexcapV1.3.0"
shots="$WORK/shots"
mkdir -p "$shots"

# A picture on the root window, so that the screen has something to compare everywhere.
/usr/bin/convert -size 1920x1080 gradient:'#204080-#e0c020' \
  -fill '#b03030' -draw 'rectangle 90,90 320,220' -fill '#30a060' -draw 'circle 1400,600 1500,700' \
  -fill white -pointsize 40 -draw "text 700,900 'Vexcap 截屏 0123456789'" "$WORK/root.png"
/usr/bin/display -window root "$WORK/root.png" || true  # sets the background, then reports 1

# config TEXT...: writes config.ini beside the program, one line per argument.
config() { printf '%s\r\n' "[Save]" "$@" >"$WORK/app/config.ini"; }
config "Method=auto" "Path=$shots" "Mode=bmp"

viewable() { xwininfo -id "$1" | grep -q IsViewable; }

spawn "$app"
win=$(wait_window "$title")
xdotool windowactivate --sync "$win"
xdotool mousemove 1900 1060
sleep 0.5

# --- Full screen (F10): the screen without the main window ---
before=$(file_count "$shots")
xdotool key F10
file=$(new_file "$shots" "$before")
[[ $(basename "$file") =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}-[0-9]{2}-[0-9]{2}\.[0-9]{3}\.bmp$ ]] ||
  fail "automatic name '$(basename "$file")'"
[ "$(size_of "$file")" = 1920x1080 ] || fail "full-screen shot is $(size_of "$file")"
wait_for 5 viewable "$win" || fail "main window not shown again after the full-screen shot"
xdotool windowunmap --sync "$win"
capture_root "$WORK/without-main.png"
xdotool windowmap --sync "$win"
xdotool windowactivate --sync "$win"
diff=$(differing "$file" "$WORK/without-main.png")
[ "$diff" = 0 ] || fail "full-screen shot differs from the screen without the main window in $diff pixels"

# --- Region (F12): dragged from 100,100 to 300,200 over the frozen screen ---
xdotool mousemove 1900 1060
sleep 0.3
capture_root "$WORK/before-region.png"
before=$(file_count "$shots")
xdotool key F12
wait_overlay shown
xdotool mousemove 100 100 mousedown 1 mousemove 180 150 mousemove 250 190 mousemove 300 200 mouseup 1
file=$(new_file "$shots" "$before")
[ "$(size_of "$file")" = 196x96 ] || fail "region shot is $(size_of "$file")"
/usr/bin/convert "$WORK/before-region.png" -crop 196x96+102+102 +repage "$WORK/expected-region.png"
diff=$(differing "$file" "$WORK/expected-region.png")
[ "$diff" = 0 ] || fail "region shot differs from the screen at 102,102 in $diff pixels"
wait_overlay gone

# --- Region cancelled with the right button: no file, the overlay goes ---
before=$(file_count "$shots")
xdotool key F12
wait_overlay shown
xdotool mousemove 400 400 mousedown 1 mousemove 500 500 click 3
wait_overlay gone
xdotool mouseup 1
# A shot is saved before its overlay goes, so once the main window is back nothing more comes.
wait_for 5 viewable "$win" || fail "main window not shown after a cancel"
[ "$(file_count "$shots")" = "$before" ] || fail "a cancelled region was saved"

# --- Foreground window (F11): the active window with its frame ---
xdotool windowactivate --sync "$win"
xdotool mousemove 1900 1060
sleep 0.3
frame=$(xwininfo -tree -id "$win" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
read -r fx fy fw fh < <(client_geometry "$frame")
before=$(file_count "$shots")
capture_root "$WORK/before-window.png"
xdotool key F11
file=$(new_file "$shots" "$before")
[ "$(size_of "$file")" = "${fw}x${fh}" ] || fail "window shot is $(size_of "$file"), frame ${fw}x${fh}"
/usr/bin/convert "$WORK/before-window.png" -crop "${fw}x${fh}+${fx}+${fy}" +repage "$WORK/expected-window.png"
diff=$(differing "$file" "$WORK/expected-window.png")
[ "$diff" = 0 ] || fail "window shot differs from the frame on the screen in $diff pixels"

# --- Automatic saving as JPEG, and into the shots folder when no path is set ---
config "Method=AUTO" "Path=$shots/" "Mode=png"
before=$(file_count "$shots")
xdotool key F10
file=$(new_file "$shots" "$before")
[[ $file == *.jpg ]] || fail "Mode png did not give a JPEG: $file"
[ "$(/usr/bin/identify -format '%m %wx%h' "$file")" = "JPEG 1920x1080" ] || fail "not a 1920x1080 JPEG: $file"

config "Method=auto" "Path=" "Mode=bmp"
folder="$WORK/app/截屏文件"
before=$(file_count "$folder")
xdotool key F10
file=$(new_file "$folder" "$before")
[ "$(/usr/bin/identify -format '%m' "$file")" = JPEG ] || fail "no path: not a JPEG in the shots folder: $file"

# --- Saving by hand only: no file, the main window stays shown ---
config "Method=" "Path=$shots" "Mode=bmp"
before=$(file_count "$shots")
xdotool key F10
sleep 1.5
[ "$(file_count "$shots")" = "$before" ] || fail "a file was saved with Method empty"
viewable "$win" || fail "main window not shown after a shot saved by hand"
