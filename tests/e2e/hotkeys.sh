# A hotkey grabbed by one program: delivered with its id, not with Shift, still with NumLock on;
# a second program cannot take it until the first releases it.
probe="$VEXCAP_TEST_BIN_DIR/hotkey_probe"

mkfifo a.in
spawn bash -c "exec \"$probe\" <a.in >a.out"
exec 7>a.in
for i in $(seq 1 100); do grep -q registered a.out 2>/dev/null && break; sleep 0.05; done
grep -q '^registered 1 active$' a.out || fail "first probe: $(cat a.out)"

press_and_count() {  # press_and_count KEYS: presses, then prints the number of hotkey lines
  xdotool key "$1"
  sleep 0.3
  grep -c '^hotkey 1 message 786$' a.out || true
}
[ "$(press_and_count F10)" = 1 ] || fail "F10 not delivered: $(cat a.out)"
xdotool keydown shift key F10 keyup shift; sleep 0.3
[ "$(grep -c '^hotkey' a.out)" = 1 ] || fail "Shift+F10 was delivered"
xdotool key Num_Lock
[ "$(press_and_count F10)" = 2 ] || fail "F10 with NumLock not delivered"
xdotool key Num_Lock

# A second probe, for the same key (F10).
state=$(probe_key 121)
[ "$state" = inactive ] || fail "second probe took a key the first holds: '$state' $(cat probe-121.out.err)"

echo unregister >&7
for i in $(seq 1 100); do grep -q unregistered a.out && break; sleep 0.05; done
state=$(probe_key 121)
[ "$state" = active ] || fail "key not free after unregister: '$state' $(cat probe-121.out.err)"
echo quit >&7
exec 7>&-
