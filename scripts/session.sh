# Source this file. start_display / start_sound start a private X display (Xvfb + openbox) and a
# PulseAudio daemon with a null sink; stop_session stops what they started, by PID.
# Needs: xvfb openbox x11-utils pulseaudio pulseaudio-utils (scripts/install-deps.sh).

VEXCAP_SESSION_PIDS=()

_session_runtime_dir() {
  if [ -z "${VEXCAP_RUNTIME_DIR:-}" ]; then
    VEXCAP_RUNTIME_DIR=$(mktemp -d /tmp/vexcap-run-XXXXXX)
    chmod 700 "$VEXCAP_RUNTIME_DIR"
  fi
  export XDG_RUNTIME_DIR="$VEXCAP_RUNTIME_DIR"
}

# start_display [WIDTHxHEIGHT]: exports DISPLAY once Xvfb answers and openbox manages it.
start_display() {
  local geometry=${1:-1920x1080}
  _session_runtime_dir
  local fifo="$XDG_RUNTIME_DIR/displayfd.$$.$RANDOM"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset +extension MIT-SHM \
    3>"$fifo" >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
  VEXCAP_SESSION_PIDS+=($!)
  local number=""
  if ! read -r -t 20 number <"$fifo" || [ -z "$number" ]; then
    echo "Xvfb did not start" >&2; cat "$XDG_RUNTIME_DIR/xvfb.log" >&2; rm -f "$fifo"; return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
  openbox --sm-disable >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
  VEXCAP_SESSION_PIDS+=($!)
  local i
  for i in $(seq 1 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return 0; fi
    sleep 0.05
  done
  echo "openbox did not start" >&2
  return 1
}

# start_sound: a PulseAudio daemon whose default source is the monitor of a null sink.
start_sound() {
  _session_runtime_dir
  pulseaudio --daemonize=yes -n --exit-idle-time=-1 --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=ci_sink rate=44100 channels=2 norewinds=1" || return 1
  VEXCAP_PULSE_STARTED=1
  local i
  for i in $(seq 1 200); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink ci_sink && pactl set-default-source ci_sink.monitor
      return $?
    fi
    sleep 0.05
  done
  echo "pulseaudio did not answer" >&2
  return 1
}

stop_session() {
  if [ -n "${VEXCAP_PULSE_STARTED:-}" ]; then pulseaudio --kill 2>/dev/null || true; fi
  local pid
  for ((i = ${#VEXCAP_SESSION_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${VEXCAP_SESSION_PIDS[$i]}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  VEXCAP_SESSION_PIDS=()
}
