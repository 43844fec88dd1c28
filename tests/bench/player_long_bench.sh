#!/usr/bin/env bash
# player_long_bench.sh BUILD_DIR WORK_DIR [PLAYER]: the player on long recordings, on the current
# display and sound server (source scripts/session.sh; start_display; start_sound):
#   - recordings of 100 MB, 1 GB and 5 GB (bench/make_long_recording): time from start to the
#     first frame on screen, and the player's peak resident memory over its first 15 s;
#   - a 20 s recording of full-screen-video-like frames (about 2 GB) played whole: wall time;
#   - CPU time while the player waits 5 s for a frame 60 s away (make_test_recording long).
# With PLAYER (a stripped player executable, such as an older build's), the recordings carry it
# in place of this build's player, so that two players are measured on the same data.
# Needs about 9 GB free in WORK_DIR; the recordings are removed at the end.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
player=${3:-}
mkdir -p "$work"
trap 'rm -f "$work"/long-*.exe "$work"/recording.exe' EXIT

# carry FILE: FILE's recording behind PLAYER instead of the player it was written with.
carry() {
  [ -n "$player" ] || return 0
  local at
  at=$(python3 -c '
import sys
marker = bytes.fromhex("8BEC8B4D8B7D8BF781E6C1EF85C9E9F3837D86E2")
head = open(sys.argv[1], "rb").read(64 << 20)
print(head.find(marker, head.find(marker) + len(marker)))' "$1")
  { cat "$player"; tail -c +"$((at + 1))" "$1"; } >"$1.new"
  mv "$1.new" "$1"
  chmod +x "$1"
}

# first_frame_ms PID START_NS: milliseconds from START_NS until the screen's centre is not black.
first_frame_ms() {
  local pid=$1 start=$2 pixel
  while kill -0 "$pid" 2>/dev/null; do
    pixel=$(/usr/bin/import -window root -crop 1x1+960+540 -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}' || true)
    if [ -n "$pixel" ] && [ "$pixel" != "#000000" ]; then
      echo $((($(date +%s%N) - start) / 1000000))
      return
    fi
  done
  echo "never"
}

# close_player PID: Alt+F4 on the player's window; the player ends at its next wait.
close_player() {
  local id
  id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] && xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4 || true
}

for megabytes in 100 1000 5000; do
  file="$work/long-$megabytes.exe"
  "$build/bench/make_long_recording" "$file" "$megabytes" >/dev/null
  carry "$file"
  sync
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss.txt" "$file" 2>/dev/null &
  pid=$!
  sleep 0.05
  player_pid=$(pgrep -P "$pid" | head -n 1 || echo "$pid")
  ms=$(first_frame_ms "$player_pid" "$start")
  while [ $((($(date +%s%N) - start) / 1000000)) -lt 15000 ] && kill -0 "$player_pid" 2>/dev/null; do sleep 0.5; done
  close_player "$player_pid"
  wait "$pid" || true
  echo "$megabytes MB ($(du -m "$file" | cut -f1) MB on disk): first frame after $ms ms, peak RSS $(($(cat "$work/rss.txt") / 1024)) MB"
  rm -f "$file"
done

file="$work/long-video.exe"
"$build/bench/make_long_recording" "$file" 0 60 20
carry "$file"
sync
start=$(date +%s%N)
"$file" 2>/dev/null
echo "20 s of full-screen video played in $((($(date +%s%N) - start) / 1000000)) ms (start and first paint included)"
rm -f "$file"

"$build/tests/bin/make_test_recording" long "$work"
carry "$work/recording.exe"
"$work/recording.exe" 2>/dev/null &
pid=$!
sleep 2
ticks=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 5
after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
close_player "$pid"
wait "$pid" || true
echo "waiting 5 s for a frame 60 s away: $(awk -v t=$((after - before)) -v h="$ticks" 'BEGIN{printf "%.1f", 100 * t / h / 5}') % of a core"
