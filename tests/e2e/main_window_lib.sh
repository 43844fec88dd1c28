# Helpers shared by the main window's end-to-end scripts (sourced after tests/e2e/lib.sh).

TITLE="屏幕VexcapV1.3.0"
# Toolbar picture colours that no other button to their left uses.
PLAY_COLOUR='#20A040'
EXIT_COLOUR='#A0522D'
# The four keys the recorder holds: F5, F10, F11, F12.
RECORDER_KEYS=(116 121 122 123)

# overlay_shown: whether a window covering the whole screen from 0,0 is mapped (the capture overlay).
overlay_shown() {
  local size id
  size=$(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}')
  for id in $(xwininfo -root -tree |
    awk -v g="${size}+0+0" '{for (i = 1; i < NF; i++) if ($i == g && $(i + 1) == "+0+0") print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
  done
  return 1
}
overlay_gone() { ! overlay_shown; }
# wait_overlay shown|gone
wait_overlay() { wait_for 5 "overlay_$1" || fail "overlay not $1"; }

# start_recorder APP: starts the recorder and sets $pid and $win.
start_recorder() {
  spawn "$1"
  pid=$!
  win=$(wait_window "$TITLE")
  xdotool windowactivate --sync "$win" 2>/dev/null || true
}

# toolbar_button WINDOW COLOUR: prints the absolute middle of the leftmost toolbar picture that
# shows COLOUR, once the toolbar has been drawn.
toolbar_button() {
  local id=$1 colour=$2 x y w h found="" i
  read -r x y w h < <(client_geometry "$id")
  for i in $(seq 1 40); do
    capture_root "$WORK/toolbar.png"
    found=$(/usr/bin/convert "$WORK/toolbar.png" -crop "${w}x80+${x}+${y}" +repage txt:- |
      grep -i "$colour" | awk -F'[,:]' '{print $1, $2}' | sort -n |
      awk 'NR == 1 {left = $1} $1 < left + 16 {sx += $1; sy += $2; n++} END {if (n) printf "%d %d\n", sx / n, sy / n}')
    [ -n "$found" ] && break
    sleep 0.25
  done
  [ -n "$found" ] || fail "no toolbar picture in $colour"
  read -r bx by <<<"$found"
  echo $((x + bx)) $((y + by))
}

# click_toolbar WINDOW COLOUR
click_toolbar() {
  local bx by
  read -r bx by < <(toolbar_button "$1" "$2")
  xdotool mousemove "$bx" "$by" click 1
}

# wait_active_other WINDOW [SECONDS]: prints the active window once it is another titled window
# than WINDOW, shown on the screen.
wait_active_other() {
  local id=$1 seconds=${2:-10} active i
  for ((i = 0; i < seconds * 20; i++)); do
    active=$(xdotool getactivewindow 2>/dev/null) || true
    if [ -n "$active" ] && [ "$active" != "$id" ] && [ -n "$(xdotool getwindowname "$active" 2>/dev/null)" ] &&
      xwininfo -id "$active" 2>/dev/null | grep -q 'IsViewable'; then
      echo "$active"
      return 0
    fi
    sleep 0.05
  done
  fail "no other window became active within ${seconds}s"
}

# expect_keys STATE WHEN: every recorder key probes as STATE.
expect_keys() {
  local vk state
  for vk in "${RECORDER_KEYS[@]}"; do
    state=$(probe_key "$vk")
    [ "$state" = "$1" ] ||
      fail "$2: key $vk is '$state' for another program, expected $1 ($(cat "$WORK/probe-$vk.out.err"))"
  done
}
