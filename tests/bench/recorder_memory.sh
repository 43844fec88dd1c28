#!/usr/bin/env bash
# recorder_memory.sh BUILD_DIR [RECORDINGS] [SECONDS] [VIDEO]: the recorder's idle memory after
# each of several recordings in one run of the program. Starts a private display (openbox) and
# sound, plays VIDEO full screen under the recorder if given (else a window painting changes),
# makes RECORDINGS recordings of SECONDS each through the toolbar, and prints the recorder's
# resident memory 2 s after each file is complete, and its peak.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
count=${2:-10}
seconds=${3:-5}
video=${4:-}
source "$root/scripts/session.sh"
start_display 1920x1080 >/dev/null
start_sound >/dev/null
WORK=$(mktemp -d /tmp/vexcap-memory-XXXXXX)
export WORK VEXCAP_BIN_DIR=$build/bin VEXCAP_TEST_BIN_DIR=$build/tests/bin
source "$root/tests/e2e/lib.sh"
trap 'e2e_cleanup; stop_session; rm -rf "$WORK"' EXIT

if [ -n "$video" ]; then
  spawn mpv --no-config --vo=x11 --hwdec=no --no-audio --loop-file=inf --fs --no-border \
    --osc=no --osd-level=0 --input-terminal=no --msg-level=all=no "$video"
else
  spawn "$VEXCAP_TEST_BIN_DIR/change_painter" 1600 900 100000000 >/dev/null
fi
app=$(install_app)
spawn "$app"
pid=$!
win=$(wait_window "屏幕VexcapV1.3.0")
rss() { awk '/^VmRSS/{print int($2 / 1024)}' "/proc/$pid/status"; }
echo "idle before any recording: $(rss) MB"
for i in $(seq 1 "$count"); do
  start_recording "$win" "memory$i" >/dev/null
  sleep "$seconds"
  xdotool windowactivate "$win"
  wait_recording "$WORK/app/录象文件/memory$i.exe" 120 || fail "recording $i was not finished"
  sleep 2
  echo "idle after recording $i: $(rss) MB (file $(($(stat -c %s "$WORK/app/录象文件/memory$i.exe") / 1000000)) MB)"
  rm -f "$WORK/app/录象文件/memory$i.exe"
done
echo "peak: $(awk '/^VmHWM/{print int($2 / 1024)}' "/proc/$pid/status") MB"
