#!/usr/bin/env bash
# Starts the real service and the real window under a private X server, waits
# for the main window, takes a screenshot and checks it and the console output.
# Usage: realwindow_test.sh SERVICE WINDOW OUTPUT_DIR
set -euo pipefail
service=$1 window=$2 out=$3
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number nobody uses.
display=""
for n in $(seq 71 99); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1400x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display

export PELLION_SERVICE_SOCKET="$work/service.sock"
export XDG_STATE_HOME="$work/state"
"$service" --socket "$PELLION_SERVICE_SOCKET" --state "$work/state.toml" >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$PELLION_SERVICE_SOCKET" ] && break; sleep 0.1; done
[ -S "$PELLION_SERVICE_SOCKET" ] || fail "the service did not come up: $(cat "$work/service.log")"

unset QT_QPA_PLATFORM
"$window" >"$work/console.txt" 2>"$work/window.err" &
pids+=($!)
xdotool search --sync --onlyvisible --name "^Norvane Pellion Parameter Setter$" >/dev/null 2>&1 &
search=$!
for _ in $(seq 150); do kill -0 "$search" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$search" 2>/dev/null; then
  kill "$search"
  fail "no window titled \"Norvane Pellion Parameter Setter\" within 15 s: $(cat "$work/window.err")"
fi
# The first scan runs 500 ms after the window is shown.
sleep 2

shot="$out/main-window-realtest.png"
import -window root "$shot"
colours=$(convert "$shot" -format %k info:)
[ "$colours" -gt 16 ] || fail "the screenshot looks blank ($colours colours)"

grep -qx $'Console window\r\\?' "$work/console.txt" || fail "console output lacks \"Console window\": $(cat "$work/console.txt")"
if grep -E -- ' -> [0-9]+|Scan for devices failed' "$work/console.txt"; then
  fail "the console holds diagnostic lines"
fi
echo "real window: screenshot $shot with $colours colours; console clean"
