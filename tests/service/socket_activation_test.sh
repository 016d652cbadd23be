#!/usr/bin/env bash
# pellion-service started by socket activation, as the packaged socket units
# do it: systemd-socket-activate listens, and the first client to connect
# starts the service on the passed socket. Checks that the client is served,
# that later clients reach the same service, that peers are still checked,
# and that a passed descriptor which is no listening Unix socket is refused.
# Usage: socket_activation_test.sh PELLION_SERVICE PELLIONCTL
set -euo pipefail
service=$1 ctl=$2
command -v systemd-socket-activate >/dev/null ||
  { echo "SKIP: systemd-socket-activate is not installed (scripts/install-deps.sh installs it)"; exit 77; }
work=$(mktemp -d)
activator= served_by=
cleanup() {
  [ -n "$served_by" ] && kill "$served_by" 2>/dev/null
  [ -n "$activator" ] && kill "$activator" 2>/dev/null && wait "$activator" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- service log:" >&2; cat "$work/log" >&2 || true; exit 1; }

socket="$work/run/service.sock"
mkdir -m 0700 "$work/run"
export PELLION_SERVICE_SOCKET="$socket"
systemd-socket-activate -l "$socket" "$service" --state "$work/state.toml" 2>"$work/log" &
activator=$!
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || fail "systemd-socket-activate made no socket"
grep -q "serving" "$work/log" && fail "the service started before any client connected"

"$ctl" list >"$work/list" 2>"$work/err" || fail "first client not served: $(cat "$work/err")"
grep -q "Pellion T1 Switch 4" "$work/list" || fail "the demo set is not listed: $(cat "$work/list")"
grep -q "listening on the socket passed by the service manager, $socket" "$work/log" ||
  fail "the service did not say it took the passed socket"
served_by=$(sed -n 's/.*(state .*, pid \([0-9]*\)).*/\1/p' "$work/log")
[ -n "$served_by" ] || fail "no start line with the service's pid"

"$ctl" rename 0 "Activated" >/dev/null || fail "second client not served"
[ "$(grep -c 'serving' "$work/log")" -eq 1 ] || fail "the service started more than once"

# Peers are checked on a passed socket as on the service's own: another
# user may reach the socket file but is turned away.
# That user runs a copy of pellionctl and its library in the test's own
# folder: the build tree may sit in a folder other users cannot enter.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 0711 "$work" "$work/run"
  chmod 0666 "$socket"
  mkdir -m 0755 "$work/bin"
  cp "$ctl" "$work/bin/pellionctl"
  read -r soname library < <(ldd "$ctl" | awk '/libclient_api_shared/ { print $1, $3; exit }')
  [ -n "$library" ] || fail "pellionctl's library not found by ldd"
  cp -L "$library" "$work/bin/$soname"
  chmod 0755 "$work/bin/pellionctl" "$work/bin/$soname"
  as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups env LD_LIBRARY_PATH="$work/bin" "$@"; }
  as_other "$work/bin/pellionctl" --version >/dev/null 2>"$work/err" ||
    fail "uid 65534 cannot run the copy of pellionctl: $(cat "$work/err")"
  status=0
  as_other "$work/bin/pellionctl" list >/dev/null 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] || fail "a client of another user was served"
  grep -q "refused a connection from uid 65534" "$work/log" || fail "no refusal of uid 65534 in the log"
  grep -q "this service serves uid 0 only; you are uid 65534" "$work/err" ||
    fail "the refused client was not told why: $(cat "$work/err")"
else
  echo "not root (or no setpriv): the refusal of another user is not tried"
fi

# The activator runs the service in its own process, so it may be gone (and
# reaped) by the time it is asked to stop too.
kill "$served_by"; served_by=
kill "$activator" 2>/dev/null || true; wait "$activator" 2>/dev/null || true; activator=

# A passed descriptor that is not a listening Unix stream socket: one line, exit 1.
status=0
LISTEN_PID=$$ LISTEN_FDS=1 bash -c 'export LISTEN_PID=$$; exec "$0" --state "$1" 3</dev/null' \
  "$service" "$work/state.toml" 2>"$work/log" || status=$?
[ "$status" -eq 1 ] || fail "a passed file was not refused (exit $status)"
grep -q "not a listening Unix stream socket" "$work/log" || fail "no reason for refusing the passed file"
echo "socket activation: served on the passed socket, peers checked, a wrong descriptor refused"
