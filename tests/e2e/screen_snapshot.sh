# Screen snapshots against an independent capture (ImageMagick's import), pixel for pixel, on
# private displays of a common and of an odd size (row padding), with a non-uniform picture
# on the root window and a managed window over it.
tool="$VEXCAP_TEST_BIN_DIR/vexcap-snapshot-tool"
[ -x "$tool" ] || fail "missing $tool"

source "$VEXCAP_SOURCE_DIR/scripts/session.sh"
runner_exit=$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT\$/\\1/")
trap "e2e_cleanup; stop_session; $runner_exit" EXIT

# le32 FILE OFFSET: the little-endian 32-bit integer at OFFSET (0-based).
le32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }

# check_picture_bytes FILE W H: the header and the size of exact 24-bit bottom-up PictureBytes.
check_picture_bytes() {
  local file=$1 w=$2 h=$3
  local stride=$(((3 * w + 3) / 4 * 4))
  local image=$((stride * h))
  [ "$(head -c 2 "$file")" = "BM" ] || fail "$file: no BM signature"
  [ "$(le32 "$file" 2)" = "$((54 + image))" ] || fail "$file: bfSize $(le32 "$file" 2)"
  [ "$(le32 "$file" 10)" = "54" ] || fail "$file: bfOffBits"
  [ "$(le32 "$file" 14)" = "40" ] || fail "$file: biSize"
  [ "$(le32 "$file" 18)" = "$w" ] || fail "$file: biWidth $(le32 "$file" 18)"
  [ "$(le32 "$file" 22)" = "$h" ] || fail "$file: biHeight $(le32 "$file" 22)"
  [ "$(od -An -t u2 -j 28 -N 2 "$file" | tr -d ' ')" = "24" ] || fail "$file: biBitCount"
  [ "$(le32 "$file" 30)" = "0" ] || fail "$file: biCompression"
  [ "$(le32 "$file" 34)" = "$image" ] || fail "$file: biSizeImage $(le32 "$file" 34)"
  [ "$(stat -c %s "$file")" = "$((54 + image))" ] || fail "$file: file size $(stat -c %s "$file")"
}

# pixel_difference A B: the number of pixels that differ (ImageMagick prints it on stderr).
pixel_difference() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }

# start_display_without_shm WxH: a display lacking MIT-SHM, for the fallback path.
start_display_without_shm() {
  local fifo="$WORK/displayfd.$RANDOM"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset -extension MIT-SHM 3>"$fifo" \
    >"$WORK/xvfb-noshm.log" 2>&1 &
  VEXCAP_SESSION_PIDS+=($!)
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
  xdpyinfo | grep -q MIT-SHM && fail "the display still offers MIT-SHM"
  return 0
}

# check_display W H [noshm]: paints the display, then compares our snapshot with import's.
check_display() {
  local w=$1 h=$2
  if [ "${3:-}" = noshm ]; then
    start_display_without_shm "${w}x${h}" || fail "no display ${w}x${h} without MIT-SHM"
  else
    start_display "${w}x${h}" || fail "no display ${w}x${h}"
  fi
  /usr/bin/convert -size "${w}x${h}" -seed 11 plasma:fractal -depth 8 "root_$w.ppm"
  # display ends with status 1 after setting the root window's picture; the colour count
  # below shows whether it took.
  /usr/bin/display -window root "root_$w.ppm" || true
  /usr/bin/convert -size 160x90 gradient:yellow-navy -depth 8 "window_$w.ppm"
  spawn /usr/bin/display -title "vexcap-pattern-$w" -geometry +37+21 "window_$w.ppm"
  wait_window "vexcap-pattern-$w" >/dev/null

  read -r sw sh < <("$tool" size)
  [ "$sw $sh" = "$w $h" ] || fail "ScreenWidth/Height gave $sw $sh on a ${w}x${h} screen"

  # The window may still be drawing: take snapshots on both sides of import until they agree.
  local attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    "$tool" snapshot "before_$w.bmp" || fail "ScreenSnapshot failed"
    capture_root "import_$w.ppm"
    "$tool" snapshot "after_$w.bmp" || fail "ScreenSnapshot failed"
    cmp -s "before_$w.bmp" "after_$w.bmp" && break
    sleep 0.2
  done
  cmp -s "before_$w.bmp" "after_$w.bmp" || fail "the screen kept changing"
  check_picture_bytes "before_$w.bmp" "$w" "$h"
  local diff
  diff=$(pixel_difference "before_$w.bmp" "import_$w.ppm")
  [ "$diff" = "0" ] || fail "${w}x${h}: $diff pixels differ from import"
  # The picture is really there (not one colour): the window and the root pattern differ.
  local colours
  colours=$(/usr/bin/identify -format '%k' "before_$w.bmp")
  [ "$colours" -gt 1000 ] ||
    fail "${w}x${h}: the screen holds too few colours to prove anything"

  # A rectangle reaching past the top-left corner: the outside is black.
  "$tool" area -10 -5 100 50 "area_$w.bmp" || fail "ScreenArea failed"
  check_picture_bytes "area_$w.bmp" 100 50
  /usr/bin/convert -size 100x50 xc:black \( "import_$w.ppm" -crop 90x45+0+0 +repage \) \
    -geometry +10+5 -composite -depth 8 "area_expected_$w.ppm"
  diff=$(pixel_difference "area_$w.bmp" "area_expected_$w.ppm")
  [ "$diff" = "0" ] || fail "${w}x${h}: ScreenArea differs in $diff pixels"
  # And one past the bottom-right corner.
  "$tool" area $((w - 30)) $((h - 20)) 50 40 "corner_$w.bmp" || fail "ScreenArea failed"
  /usr/bin/convert -size 50x40 xc:black \( "import_$w.ppm" -crop 30x20+$((w - 30))+$((h - 20)) +repage \) \
    -geometry +0+0 -composite -depth 8 "corner_expected_$w.ppm"
  diff=$(pixel_difference "corner_$w.bmp" "corner_expected_$w.ppm")
  [ "$diff" = "0" ] || fail "${w}x${h}: ScreenArea at the corner differs in $diff pixels"

  xdotool mousemove 123 45
  [ "$("$tool" mouse)" = "123 45" ] || fail "MouseX/Y gave $("$tool" mouse)"
}

check_display 1920 1080
check_display 1021 613
check_display 643 401 noshm
