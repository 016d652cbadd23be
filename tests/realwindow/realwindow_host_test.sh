#!/usr/bin/env bash
# The real window against a service that serves veth interfaces of a private
# network namespace (the script re-runs itself inside a fresh one). Waits for
# the main window, takes a screenshot, checks that the window scanned the
# host devices and that its console stayed clean.
# Usage: realwindow_host_test.sh SERVICE WINDOW OUTPUT_DIR
# Exit 77 (skipped) where no network namespace can be made.
set -euo pipefail
if [ "${PELLION_IN_NETNS:-}" != 1 ]; then
  if ! unshare -n true 2>/dev/null; then
    echo "SKIP: cannot make a private network namespace (unshare -n); run as root"
    exit 77
  fi
  PELLION_IN_NETNS=1 exec unshare -n "$0" "$@"
fi
service=$1 window=$2 out=$3
mkdir -p "$out"
. "$(dirname "$0")/window_session.sh"

# Only this namespace's interfaces exist here: two veth pairs, one grouped.
ip link add pt-a type veth peer name pt-b
ip link add grp-1 type veth peer name grp-2
ip link set pt-a up
ip link set pt-b up
cat >"$work/host.toml" <<'TOML'
[host]
interfaces = ["pt-*", "grp-*"]
[[host.group]]
name = "Bench pair"
interfaces = ["grp-*"]
TOML

# The X server listens on its Unix socket only, which the namespace does not hide.
start_private_display

export PELLION_SERVICE_SOCKET="$work/service.sock"
export XDG_STATE_HOME="$work/state"
"$service" --config "$work/host.toml" --socket "$PELLION_SERVICE_SOCKET" --state "$work/state.toml" \
  >"$work/service.log" 2>&1 &
pids+=($!)
wait_for_service "$work/service.log"
grep -q "host interfaces: serving 3 devices" "$work/service.log" \
  || fail "the service does not serve the three veth devices: $(cat "$work/service.log")"

shot="$out/main-window-host-interfaces.png"
show_window_and_screenshot "$window" "$shot"
grep -q "client 1 (pid [0-9]*) connected" "$work/service.log" || fail "the window never reached the service"
if grep -E -- ' -> [0-9]+|Scan for devices failed' "$work/console.txt"; then
  fail "the console holds diagnostic lines"
fi
echo "real window against host interfaces: screenshot $shot with $colours colours; console clean"
