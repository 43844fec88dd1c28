# The update check never holds up the recorder's window: with a server that takes the request and
# keeps the answer back, the window shows while the request is still open; once the server
# answers with another version, the home page opens in the browser.
app=$(install_app)
title="屏幕VexcapV1.3.0"
mkfifo "$WORK/go"
exec 3<>"$WORK/go"
# Started here rather than through spawn: a command put in the background there reads /dev/null.
"$VEXCAP_TEST_BIN_DIR/held_http_server" 3 <&3 >"$WORK/server.out" &
server=$!
E2E_PIDS+=($server)
for _ in $(seq 1 100); do grep -q '^port' "$WORK/server.out" && break; sleep 0.05; done
port=$(sed -n 's/^port //p' "$WORK/server.out")
[ -n "$port" ] || fail "the test server did not start"

# The browser: records the address it was asked to open.
cat >"$WORK/browser" <<'END'
#!/bin/sh
echo "$1" >>"$(dirname "$0")/opened.txt"
END
chmod +x "$WORK/browser"

spawn env VEXCAP_UPDATE_HOST="127.0.0.1:$port" BROWSER="$WORK/browser" "$app"
pid=$!
for _ in $(seq 1 200); do grep -q '^request' "$WORK/server.out" && break; sleep 0.05; done
grep -qx 'request GET /hvb/PIKVORN.dll HTTP/1.1' "$WORK/server.out" ||
  fail "no version request: $(cat "$WORK/server.out")"
win=$(wait_window "$title" 30)
! grep -q '^closed' "$WORK/server.out" || fail "the window showed only after the version read had ended"
[ ! -e "$WORK/opened.txt" ] || fail "the browser opened before the answer: $(cat "$WORK/opened.txt")"

echo go >&3
wait_exit "$server" 10
grep -q '^answered' "$WORK/server.out" || fail "the request was not waiting for its answer: $(cat "$WORK/server.out")"
for _ in $(seq 1 100); do [ -s "$WORK/opened.txt" ] && break; sleep 0.05; done
[ "$(cat "$WORK/opened.txt" 2>/dev/null)" = "http://127.0.0.1:$port/hvb" ] ||
  fail "the browser was asked for '$(cat "$WORK/opened.txt" 2>/dev/null)'"

xdotool windowactivate --sync "$win"
xdotool key --clearmodifiers alt+F4
wait_exit "$pid" 20
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
