#!/usr/bin/env bash
# recording_rss.sh BUILD_DIR [STILL_SECONDS] [CHANGING_SECONDS] [SHORT_COUNT]: the recorder's
# memory (RSS, from /proc) through whole recordings made from its window on a private display with
# a PulseAudio null sink: every 10 s through a recording of a still screen and through one of a
# screen that changes whole all the time, the peak while each file is finished, and the idle RSS
# 2 s after each of SHORT_COUNT short recordings is complete. Prints one line per sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
still=${2:-600}
changing=${3:-180}
short=${4:-10}

source "$root/scripts/session.sh"
trap 'stop_session; [ -n "${WORK:-}" ] && rm -rf "$WORK"' EXIT
start_display 1920x1080
start_sound
WORK=$(mktemp -d /tmp/vexcap-rss-XXXXXX)
export WORK VEXCAP_BIN_DIR="$build/bin" VEXCAP_TEST_BIN_DIR="$build/tests/bin"
source "$root/tests/e2e/lib.sh"

rss() { awk '/^VmRSS/{print int($2 / 1024)}' "/proc/$pid/status"; }

# record NAME SECONDS LABEL: one recording of SECONDS, RSS every 10 s, then the peak RSS while the
# file is finished (sampled every 20 ms from the stop until the scratch sound file is gone).
record() {
  local name=$1 seconds=$2 label=$3 t peak r file
  file="$WORK/app/$(start_recording "$win" "$name")"
  for ((t = 10; t <= seconds; t += 10)); do
    sleep 10
    echo "$label t=${t}s rss=$(rss) MB"
  done
  xdotool windowactivate "$win"
  peak=0
  while [ ! -e "$file" ] || [ -e "$(dirname "$file")/temp.wav" ]; do
    r=$(rss); [ "$r" -gt "$peak" ] && peak=$r
    sleep 0.02
  done
  wait_recording "$file" 60 || echo "$label: recording not readable"
  echo "$label end-sequence peak rss=$peak MB, file $(($(stat -c %s "$file") / 1048576)) MB"
  rm -f "$file"
}

app=$(install_app)
"$app" &
pid=$!
win=$(wait_window "屏幕VexcapV1.3.0")
echo "idle at start rss=$(rss) MB"

# A still screen (nothing moves here). 0 seconds: skipped.
[ "$still" -eq 0 ] || record still "$still" still

# The whole screen changes all the time: noise pictures shown one after another on the root.
for i in 1 2 3 4; do /usr/bin/convert -size 1920x1080 xc: +noise Random "$WORK/noise$i.png"; done
# (display sets the root window's picture, then reports 1.)
( set +e; while :; do for i in 1 2 3 4; do display -window root "$WORK/noise$i.png"; done; done ) 2>/dev/null &
changer=$!
record changing "$changing" changing
kill "$changer" 2>/dev/null || true
wait "$changer" 2>/dev/null || true

for ((n = 1; n <= short; n++)); do
  record "short$n" 10 "short $n" >/dev/null
  sleep 2
  echo "idle 2 s after recording $n rss=$(rss) MB"
done
kill "$pid"; wait "$pid" || true
