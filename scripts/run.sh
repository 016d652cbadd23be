#!/usr/bin/env bash
# `make run`: starts the device service with the demo devices (unless one
# already serves the socket), opens the window, and stops the service it
# started when the window closes. Without a display it shows the same devices
# through pellionctl instead, then stops the service it started.
set -euo pipefail
build=${1:-build}

service="$build/service/pellion-service"
window="$build/app/pellion-setter"
ctl="$build/cli/pellionctl"
for program in "$service" "$window" "$ctl"; do
  if [ ! -x "$program" ]; then
    echo "make run: $program was not built." >&2
    exit 1
  fi
done

display=no
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then display=yes; fi
# Without a window the service's log would interleave with what pellionctl
# shows; it goes to a file then, shown only when the service cannot be reached.
# A second instance refuses to start when one already serves the socket, so
# starting one is safe either way; only the one started here is stopped.
if [ "$display" = yes ]; then
  "$service" &
else
  service_log=$(mktemp)
  "$service" 2>"$service_log" &
fi
service_pid=$!
stop_service() {
  if kill -0 "$service_pid" 2>/dev/null; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ "$display" = no ]; then rm -f "$service_log"; fi
}
trap stop_service EXIT INT TERM

shift || true
if [ "$display" = yes ]; then
  "$window" "$@"
  exit
fi

# Each command as a user would type it, then its output.
show_run() {
  echo "\$ pellionctl $*"
  "$ctl" "$@" || true
}

# The service needs a moment before it accepts connections.
for _ in $(seq 50); do
  "$ctl" list >/dev/null 2>&1 && break
  sleep 0.1
done

echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open here; run \`make run\` in a graphical session, or over \`ssh -X\`, to see it. The same devices through pellionctl:"
echo "\$ pellionctl list"
if ! listing=$("$ctl" list); then
  cat "$service_log" >&2  # pellionctl has said why; the service may say more
  exit 1
fi
echo "$listing"
# Device rows are the ones whose address is a bare index.
for device in $(echo "$listing" | awk 'NR > 1 && $1 ~ /^[0-9]+$/ { print $1 }'); do
  show_run show "$device"
  show_run show "$device/0"
done
echo "Go on with \`$ctl --help\` (identify, rename, set-modes, --json) while a pellion-service runs."
