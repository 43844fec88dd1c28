#!/usr/bin/env bash
# Installs what Vexcap needs, builds it with the sanitizers, and runs every test through ctest on
# a private X display with a PulseAudio null sink; then builds the fuzz targets and runs them briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXCAP_WERROR=ON -DVEXCAP_SANITIZE=ON

source "$root/scripts/session.sh"
trap stop_session EXIT
start_display 1920x1080
start_sound

status=0
ctest --test-dir "$root/build-test" --output-on-failure -j"$(nproc)" || status=$?

# Fuzz targets need clang's libFuzzer; only they are built in this tree.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXCAP_FUZZ=ON -DVEXCAP_BENCH=OFF >/dev/null
fuzz_targets=$(cd "$root/build-fuzz" && ctest -N -L fuzz | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$fuzz_targets" ]; then
  cmake --build "$root/build-fuzz" -j"$(nproc)" --target $fuzz_targets
  ctest --test-dir "$root/build-fuzz" -L fuzz --output-on-failure || status=$?
fi
exit $status
