# Recordings that cannot be kept are reported with the reason, and nothing unusable is left
# behind: the disk fills up (a small file system mounted as the recordings folder; skipped where
# mounting is not permitted), and the recordings folder is removed while the recording runs,
# also when a termination signal ends the program meanwhile.
app=$(install_app)
title="屏幕VexcapV1.3.0"
pactl info >/dev/null 2>&1 || fail "no sound server (scripts/test.sh starts one)"
folder="$WORK/app/录象文件"
trace="$WORK/messages.txt"
read -r sw sh < <(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')

# record_and_stop NAME REASON [COMMAND]: a recording of a noisy screen (a large first frame),
# stopped with the stop key F5 after COMMAND has run; the error box must come, name the
# recording and give REASON. Closes the box. (The key, not an activation: the window manager may
# put the minimised window back without giving it the focus, and then no activation comes.)
record_and_stop() {
  local name=$1 reason=$2 box
  recording="$WORK/app/$(start_recording "$win" "$name")"
  if [ -n "${3:-}" ]; then eval "$3"; fi
  : >"$trace"
  xdotool key F5
  wait_for 30 error_box_shown || fail "$name: no error box"
  box=$(error_box)
  grep -qF "$recording" "$trace" || fail "$name: the error does not name the recording: $(cat "$trace")"
  grep -qF "$reason" "$trace" || fail "$name: the error does not say '$reason': $(cat "$trace")"
  close_box "$box" || fail "$name: the error box did not close"
}

# close_box WINDOW: activates the box, presses Return and waits until it is gone.
close_box() {
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_for 10 is_active "$1" || return 1
  xdotool key Return
  wait_for 10 is_gone "$1"
}
error_box() { xdotool search --onlyvisible --name "^错误\$" 2>/dev/null | head -n 1; }
error_box_shown() { [ -n "$(error_box)" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

/usr/bin/convert -size "${sw}x${sh}" xc: +noise Random "$WORK/noise.png"
display -window root "$WORK/noise.png" 2>/dev/null || true  # sets the root, then reports 1
VEXCAP_MESSAGE_TRACE=$trace spawn "$app" 2>"$WORK/recorder.err"
pid=$!
win=$(wait_window "$title")

# The disk fills up: room for the player the recorder carries at the head of the file, not for
# the first noisy frame.
mkdir -p "$folder"
room=$(($(stat -c %s "$VEXCAP_CARRIED_PLAYER") + 256 * 1024))
if mount -t tmpfs -o "size=$room" tmpfs "$folder" 2>/dev/null; then
  E2E_MOUNT=$folder
  record_and_stop full "磁盘空间不足"
  left=$(ls -A "$folder")
  umount "$folder"
  E2E_MOUNT=
  [ -z "$left" ] || fail "the full disk was left holding: $left"
else
  echo "SKIP the full disk: no permission to mount a small file system"
fi

# The recordings folder removed while the recording runs.
record_and_stop gone "录象文件夹已不存在" 'rm -rf "$folder"'
[ ! -e "$recording" ] || fail "a recording appeared though its folder was removed"

# A termination signal while such a recording is being finished: nobody is there to answer a
# box, so the program ends by itself and says why on its error output.
recording="$WORK/app/$(start_recording "$win" ended)"
rm -rf "$folder"
: >"$trace"
kill -TERM "$pid"
wait_exit "$pid" 60
[ "$EXIT_CODE" = 0 ] || fail "the recorder ended with $EXIT_CODE after the signal"
[ ! -s "$trace" ] || fail "a box was shown while ending: $(cat "$trace")"
grep -qF "录象文件夹已不存在" "$WORK/recorder.err" || fail "the end did not say why: $(cat "$WORK/recorder.err")"
[ ! -e "$recording" ] || fail "a recording appeared though its folder was removed"
