#!/usr/bin/env bash
# `make run`: starts the device service with the demo devices (unless one
# already serves the socket), opens the window, and stops the service it
# started when the window closes.
set -euo pipefail
build=${1:-build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "make run: no display found (DISPLAY is not set); the window needs a graphical session." >&2
  exit 1
fi

service="$build/service/pellion-service"
window="$build/app/pellion-setter"
for program in "$service" "$window"; do
  if [ ! -x "$program" ]; then
    echo "make run: $program was not built." >&2
    exit 1
  fi
done

# A second instance refuses to start when one already serves the socket, so
# starting one is safe either way; only the one started here is stopped.
"$service" &
service_pid=$!
stop_service() {
  if kill -0 "$service_pid" 2>/dev/null; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT INT TERM

shift || true
"$window" "$@"
