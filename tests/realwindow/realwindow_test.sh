#!/usr/bin/env bash
# Starts the real service and the real window under a private X server, waits
# for the main window, takes a screenshot and checks it and the console output.
# Usage: realwindow_test.sh SERVICE WINDOW OUTPUT_DIR
set -euo pipefail
service=$1 window=$2 out=$3
mkdir -p "$out"
. "$(dirname "$0")/window_session.sh"

start_private_display

export PELLION_SERVICE_SOCKET="$work/service.sock"
export XDG_STATE_HOME="$work/state"
"$service" --socket "$PELLION_SERVICE_SOCKET" --state "$work/state.toml" >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$PELLION_SERVICE_SOCKET" ] && break; sleep 0.1; done
[ -S "$PELLION_SERVICE_SOCKET" ] || fail "the service did not come up: $(cat "$work/service.log")"

shot="$out/main-window-realtest.png"
show_window_and_screenshot "$window" "$shot"

grep -qx $'Console window\r\\?' "$work/console.txt" || fail "console output lacks \"Console window\": $(cat "$work/console.txt")"
if grep -E -- ' -> [0-9]+|Scan for devices failed' "$work/console.txt"; then
  fail "the console holds diagnostic lines"
fi
echo "real window: screenshot $shot with $colours colours; console clean"
