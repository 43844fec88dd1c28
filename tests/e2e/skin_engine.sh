# Whatever "SkinH_EL.dll" beside the recorder holds, the recorder starts and shows its window:
# a first start on a disk that fills up while the engine is written leaves no cut engine behind,
# and a cut, damaged or foreign file already there is left as it is and not loaded.
app=$(install_app)
title="屏幕VexcapV1.3.0"
engine="$WORK/app/SkinH_EL.dll"
carried="$VEXCAP_BIN_DIR/../skin/carried/SkinH_EL.dll"
size=$(stat -c %s "$carried")

# starts_and_closes WHAT [PREFIX...]: the recorder (started through PREFIX) shows its main window
# and ends with exit code 0 when the window is closed.
starts_and_closes() {
  local what=$1 pid win
  shift
  spawn "$@" "$app" 2>"$WORK/stderr.txt"
  pid=$!
  for _ in $(seq 1 200); do
    win=$(xdotool search --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null | head -n 1) || true
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$win" ]; then
    EXIT_CODE=running
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || EXIT_CODE=$?; }
    fail "$what: no window (exit $EXIT_CODE): $(tail -n 3 "$WORK/stderr.txt")"
  fi
  xdotool windowactivate --sync "$win"
  xdotool key --clearmodifiers alt+F4
  wait_exit "$pid" 20
  [ "$EXIT_CODE" = 0 ] || fail "$what: exit code $EXIT_CODE"
}

# --- The first start on a disk that takes only 10 KiB more: the engine is not written at all ---
limited() { bash -c 'trap "" XFSZ; ulimit -f 10; exec "$@"' limited "$@"; }
starts_and_closes "a full disk" limited
leftovers=$(find "$WORK/app" -maxdepth 1 -name '*SkinH_EL*')
[ -z "$leftovers" ] || fail "a full disk left $leftovers ($(stat -c %s $leftovers) of $size bytes)"

# --- Then with room: the whole engine ---
starts_and_closes "a disk with room"
cmp -s "$engine" "$carried" || fail "SkinH_EL.dll is not the carried engine"

# --- Files that are not the carried engine: used as they are, never loaded ---
other_library=$(ldd "$app" | awk '/libzstd/ {print $3}')
[ -f "$other_library" ] || fail "no other library to put in place"
for damage in cut:1000 cut:4096 cut:10240 cut:$((size - 1)) flip:40 flip:$((size / 2)) flip:$((size - 8)) \
  other:library; do
  case $damage in
  cut:*) head -c "${damage#cut:}" "$carried" >"$WORK/damaged.dll" ;;
  flip:*)
    cp "$carried" "$WORK/damaged.dll"
    printf '\xa5' | dd of="$WORK/damaged.dll" bs=1 seek="${damage#flip:}" conv=notrunc status=none
    ;;
  other:*) cp "$other_library" "$WORK/damaged.dll" ;;
  esac
  cmp -s "$WORK/damaged.dll" "$carried" && fail "$damage: the file is still the carried engine"
  cp "$WORK/damaged.dll" "$engine"
  starts_and_closes "$damage"
  cmp -s "$engine" "$WORK/damaged.dll" || fail "$damage: an existing SkinH_EL.dll was rewritten"
done
