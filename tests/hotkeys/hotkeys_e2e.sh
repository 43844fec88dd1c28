# A hotkey grabbed by one program: delivered with its id, not with Shift, still with NumLock on;
# a second program cannot take it until the first releases it.
probe="$VEXCAP_TEST_BIN_DIR/hotkey_probe"

mkfifo a.in
spawn bash -c "exec \"$probe\" <a.in >a.out"
exec 7>a.in
for i in $(seq 1 100); do grep -q registered a.out 2>/dev/null && break; sleep 0.05; done
grep -q '^registered 1 active$' a.out || fail "first probe: $(cat a.out)"

press_and_count() {  # press_and_count KEYS: presses, then prints the number of hotkey lines
  xdotool key --clearmodifiers "$1" 2>/dev/null || xdotool key "$1"
  sleep 0.3
  grep -c '^hotkey 1 message 786$' a.out || true
}
[ "$(press_and_count F10)" = 1 ] || fail "F10 not delivered: $(cat a.out)"
xdotool keydown shift key F10 keyup shift; sleep 0.3
[ "$(grep -c '^hotkey' a.out)" = 1 ] || fail "Shift+F10 was delivered"
xdotool key Num_Lock
[ "$(press_and_count F10)" = 2 ] || fail "F10 with NumLock not delivered"
xdotool key Num_Lock

"$probe" </dev/null >b.out &
b=$!
for i in $(seq 1 100); do grep -q registered b.out 2>/dev/null && break; sleep 0.05; done
kill $b 2>/dev/null || true; wait $b 2>/dev/null || true
grep -q 'inactive' b.out || fail "second probe took a key the first holds: $(cat b.out)"

echo unregister >&7
for i in $(seq 1 100); do grep -q unregistered a.out && break; sleep 0.05; done
"$probe" </dev/null >c.out &
c=$!
for i in $(seq 1 100); do grep -q registered c.out 2>/dev/null && break; sleep 0.05; done
kill $c 2>/dev/null || true; wait $c 2>/dev/null || true
grep -q ' active$' c.out || fail "key not free after unregister: $(cat c.out)"
echo quit >&7
exec 7>&-
