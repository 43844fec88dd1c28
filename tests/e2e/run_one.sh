#!/usr/bin/env bash
# run_one.sh SCRIPT: runs one end-to-end test script in a fresh folder on the current display,
# with tests/e2e/lib.sh loaded; processes the script starts with `spawn` are ended afterwards.
set -euo pipefail
script=$1
if [ -z "${DISPLAY:-}" ]; then echo "e2e tests need DISPLAY (scripts/test.sh starts one)" >&2; exit 1; fi
WORK=$(mktemp -d /tmp/vexcap-e2e-XXXXXX)
export WORK
source "$VEXCAP_SOURCE_DIR/tests/e2e/lib.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT
cd "$WORK"
source "$script"
echo "PASS $(basename "$script")"
