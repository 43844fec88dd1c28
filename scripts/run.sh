#!/usr/bin/env bash
# Installs what Vexcap needs, builds it and starts the recorder on the current X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVEXCAP_TESTS=OFF -DVEXCAP_BENCH=OFF
if [ -z "${DISPLAY:-}" ]; then echo "No X display: set DISPLAY to an X11 session." >&2; exit 1; fi
exec "$root/build/bin/vexcap"
