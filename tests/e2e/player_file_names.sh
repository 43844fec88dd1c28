# A recording plays under whatever name the user gave it or its folder: spaces, Chinese, shell
# characters, and names whose bytes are no valid text here (GBK names from an archive made on
# another system). Each copy plays by itself and ends with 0; one that could not read its own file
# would stay at its error message, unanswered.
source "$VEXCAP_SOURCE_DIR/tests/e2e/player_lib.sh"

"$TOOL" narration "$WORK" || fail "could not write the test recording"
gbk_name=$(printf '\xc2\xbc\xcf\xf1')      # "录像" in GBK
gbk_folder=$(printf '\xce\xc4\xbc\xfe %s' x) # "文件 x" in GBK
names=(
  "中文 目录/我的 录像 (1).exe"
  "shell/a'b\$c;d&e.exe"
  "plain/$gbk_name.exe"
  "$gbk_folder/$gbk_name 2.exe"
)
pids=()
for name in "${names[@]}"; do
  mkdir -p "$WORK/$(dirname "$name")"
  cp "$WORK/recording.exe" "$WORK/$name"
  chmod +x "$WORK/$name"
  spawn env -C / "$WORK/$name"
  pids+=($!)
done
for i in "${!names[@]}"; do
  wait_exit "${pids[$i]}" 30
  [ "$EXIT_CODE" = 0 ] || fail "the copy named '${names[$i]}' ended with $EXIT_CODE"
done
