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
wait_for_service "$work/service.log"

shot="$out/main-window-realtest.png"
show_window_and_screenshot "$window" "$shot"

grep -qx $'Console window\r\\?' "$work/console.txt" || fail "console output lacks \"Console window\": $(cat "$work/console.txt")"
if grep -E -- ' -> [0-9]+|Scan for devices failed' "$work/console.txt"; then
  fail "the console holds diagnostic lines"
fi
geometry=$(window_geometry)
[ "${geometry%%+*}" = 1100x640 ] || fail "the window is $geometry, not 1100x640, on a screen it fits"
echo "real window: screenshot $shot with $colours colours; console clean; $geometry"

# At scale factor 2 the specified size is 2200x1280 device pixels: on a
# 1600x1000 screen the first window is scaled down to fit it.
start_private_display 1600x1000
shot="$out/main-window-scale2-realtest.png"
QT_SCALE_FACTOR=2 show_window_and_screenshot "$window" "$shot"
geometry=$(window_geometry)
read -r width height left top <<<"$(echo "$geometry" | tr 'x+' '  ')"
if [ "$width" -gt 1600 ] || [ "$height" -gt 1000 ] || [ "$left" -lt 0 ] || [ "$top" -lt 0 ] \
   || [ $((left + width)) -gt 1600 ] || [ $((top + height)) -gt 1000 ]; then
  fail "at scale factor 2 the window is $geometry, off a 1600x1000 screen"
fi
echo "real window at scale factor 2: $geometry on 1600x1000; screenshot $shot"
