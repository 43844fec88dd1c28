# The recorder holds F5, F10, F11 and F12 while it runs, so that another program cannot take
# them; once it ends, by its window's close or by its own exit, they are free again.
source "$VEXCAP_SOURCE_DIR/tests/e2e/main_window_lib.sh"
app=$(install_app)

expect_keys active "before the recorder starts"

start_recorder "$app"
expect_keys inactive "while the recorder runs"
xdotool windowactivate --sync "$win"
xdotool key --clearmodifiers alt+F4
wait_exit "$pid" 20
[ "$EXIT_CODE" = 0 ] || fail "closing the window: exit code $EXIT_CODE"
expect_keys active "after the window closed"

start_recorder "$app"
expect_keys inactive "while the recorder runs again"
click_toolbar "$win" "$EXIT_COLOUR"
wait_exit "$pid" 20
[ "$EXIT_CODE" = 0 ] || fail "the exit button: exit code $EXIT_CODE"
expect_keys active "after the exit button"
