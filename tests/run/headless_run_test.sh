#!/usr/bin/env bash
# Runs `make run`'s script without DISPLAY and WAYLAND_DISPLAY against a
# service on a temporary socket and state, and checks what it shows and that
# it stops the service it started.
# Usage: headless_run_test.sh RUN_SCRIPT BUILD_DIR
set -euo pipefail
run_script=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- output:" >&2; cat "$work/out" >&2 || true; exit 1; }

export PELLION_SERVICE_SOCKET="$work/service.sock"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$run_script" "$build" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/err")"

has_line() { grep -qxF -- "$1" "$work/out" || fail "no line \"$1\""; }
grep -q '^make run: no display found .*ssh -X' "$work/out" || fail "no line on how to open the window"
has_line '$ pellionctl list'
grep -q '^ADDRESS  NAME' "$work/out" || fail "no device table"
# The demo set: four devices, each shown with its interface 0.
for device in 0 1 2 3; do
  has_line "\$ pellionctl show $device"
  has_line "\$ pellionctl show $device/0"
done
[ "$(grep -c '^Serial number ' "$work/out")" -eq 4 ] || fail "not four device views"
[ "$(grep -c '^Type ' "$work/out")" -eq 4 ] || fail "not four interface views"
grep -q "^Go on with \`.*pellionctl --help\`" "$work/out" || fail "no line on how to go on"
[ "$(tail -n 1 "$work/out" | cut -c1-5)" = "Go on" ] || fail "the line on how to go on is not the last"

# The service it started is gone.
ctl_status=0
"$build/cli/pellionctl" list >/dev/null 2>&1 || ctl_status=$?
[ "$ctl_status" -eq 5 ] || fail "the service still answers (pellionctl exit $ctl_status)"
echo "headless run: $(wc -l <"$work/out") lines, four devices shown, service stopped"
