# Shared by the real-window tests (sourced): a work folder cleaned up on exit,
# a private X server, the real window waited for, and a screenshot checked.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Xvfb on a display number nobody uses, with a screen of SIZE (WIDTHxHEIGHT,
# default 1400x900); it listens on its Unix socket only.
start_private_display() {
  local size=${1:-1400x900} display="" n
  for n in $(seq 71 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || fail "no free X display number"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY=$display
}

# Waits until the service logging to LOG is done starting: its socket exists
# before start-up is, so this waits for the last start-up line.
wait_for_service() {
  local log=$1
  for _ in $(seq 50); do grep -q " on $PELLION_SERVICE_SOCKET " "$log" && return; sleep 0.1; done
  fail "the service did not come up: $(cat "$log")"
}

# Starts WINDOW (console to $work/console.txt), waits for the main window and
# its first scan, then screenshots the display to SHOT and checks it is not
# blank; sets $colours.
show_window_and_screenshot() {
  local window=$1 shot=$2 search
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
  import -window root "$shot"
  colours=$(convert "$shot" -format %k info:)
  [ "$colours" -gt 16 ] || fail "the screenshot looks blank ($colours colours)"
}

# The main window's geometry on the current display, in device pixels, as
# "WIDTHxHEIGHT+X+Y".
window_geometry() {
  local id
  id=$(xdotool search --onlyvisible --name "^Norvane Pellion Parameter Setter$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
