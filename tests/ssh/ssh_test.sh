#!/usr/bin/env bash
# Remote benches end to end: a real OpenSSH server on loopback (ssh_bench.sh),
# the real service behind it, and pellionctl and the window reaching it with
# -H. Every command through ssh answers as it does locally; each failure is one
# line saying what to do, with exit code 5; a killed ssh ends the call with a
# status and the next one connects again.
# Usage: ssh_test.sh SERVICE PELLIONCTL WINDOW OUTPUT_DIR
# Exit 77 when no sshd can be had (see fetch_sshd.sh).
set -euo pipefail
service=$(realpath "$1") ctl=$(realpath "$2") window=$(realpath "$3") out=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
. "$here/../realwindow/window_session.sh"
bench="$work/bench"
trap '"$here/ssh_bench.sh" stop "$bench" "$work"/run-*/pellion/ssh; cleanup' EXIT

# The far end's PATH: pellion-service, as the bench's package would put it there.
mkdir -p "$work/far-bin"
ln -s "$service" "$work/far-bin/pellion-service"
port=$("$here/ssh_bench.sh" start "$bench" "$work/far-bin") || exit $?

unset PELLION_HOST PELLION_SERVICE_SOCKET
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$bench/run"
export PELLION_SSH="ssh -F $bench/ssh_config"
socket="$work/service.sock"
"$service" --socket "$socket" --state "$work/state.toml" >"$work/service.log" 2>&1 &
pids+=($!)
PELLION_SERVICE_SOCKET=$socket wait_for_service "$work/service.log"
remote="ssh://127.0.0.1:$port$socket"

local_ctl() { PELLION_SERVICE_SOCKET=$socket "$ctl" "$@"; }

# --- Every command through -H answers exactly as the local service does.
while read -r -a command; do
  expected=$(local_ctl "${command[@]}" 2>&1) || fail "local pellionctl ${command[*]} failed: $expected"
  got=$("$ctl" -H "$remote" "${command[@]}" 2>&1) || fail "pellionctl -H ${command[*]} failed: $got"
  [ "$got" = "$expected" ] || fail "pellionctl -H ${command[*]} differs from the local answer:
$got
--- local:
$expected"
done <<'COMMANDS'
list
list --json
show 0
show 0/0
show serial:2207140011/1
--json show 2/4
COMMANDS

# Changes through -H land on the bench's service.
"$ctl" -H "$remote" rename 0 "Bench three switch" >/dev/null
"$ctl" -H "$remote" rename 0/1 "Uplink" >/dev/null
"$ctl" -H "$remote" set-modes 0/0 fixed 100 follower >/dev/null
"$ctl" -H "$remote" set-can 2/4 bitrate=250k >/dev/null
"$ctl" -H "$remote" identify 0/0 >/dev/null
shown=$(local_ctl --json show 0)
grep -q '"Bench three switch"' <<<"$shown" || fail "the rename through -H did not land: $shown"
grep -q '100MBIT . FULL_DUPLEX . LINK_MODE_FOLLOWER' <<<"$(local_ctl show 0/0)" || fail "set-modes through -H did not land: $(local_ctl show 0/0)"
grep -q '250' <<<"$(local_ctl show 2/4)" || fail "set-can through -H did not land: $(local_ctl show 2/4)"

# watch over ssh sees a change made locally.
timeout 4 "$ctl" -H "$remote" watch 0 >"$work/watch.txt" 2>&1 &
watcher=$!
sleep 1.5
local_ctl rename 0 "Watched" >/dev/null
wait "$watcher" || true
grep -q 'Watched' "$work/watch.txt" || fail "watch through -H missed a rename: $(cat "$work/watch.txt")"

# A long-running client whose ssh processes die connects again by itself (the
# library starts a new ssh on the next call) and misses no change.
"$ctl" -H "$remote" watch >"$work/rewatch.txt" 2>&1 &
watcher=$!
for _ in $(seq 100); do grep -q watching "$work/rewatch.txt" && [ -n "$(pgrep -P "$watcher" -x ssh)" ] && break; sleep 0.05; done
pkill -KILL -P "$watcher" -x ssh || fail "watch started no ssh"
local_ctl rename 0 "After the drop" >/dev/null
for _ in $(seq 200); do grep -q 'After the drop' "$work/rewatch.txt" && break; sleep 0.05; done
kill -INT "$watcher"
wait "$watcher" || true
grep -q 'After the drop' "$work/rewatch.txt" || fail "watch did not come back after its ssh died: $(cat "$work/rewatch.txt")"

# --- The shared connection: made in a private folder, and never holding the
# caller's output open, so a command substitution returns once the command is done.
"$here/ssh_bench.sh" stop-shared "$bench"
listing=$(timeout 20 "$ctl" -H "$remote" list) || fail "\$(pellionctl -H ... list) did not return (exit $?)"
[ -n "$listing" ] || fail "no listing through a fresh shared connection"
[ "$(stat -c %a "$XDG_RUNTIME_DIR/pellion/ssh")" = 700 ] || fail "the shared connections' folder is not 0700"
ls "$XDG_RUNTIME_DIR"/pellion/ssh/* >/dev/null 2>&1 || fail "no shared connection stays after the command"
logins=$(grep -c 'Accepted publickey' "$bench/sshd.log")
"$ctl" -H "$remote" list >/dev/null
[ "$(grep -c 'Accepted publickey' "$bench/sshd.log")" = "$logins" ] || fail "a second pellionctl logged in again"

# --- Aliases, through -H and through $PELLION_HOST.
mkdir -p "$XDG_CONFIG_HOME/pellion"
printf '# the benches of this desk\n[bench.bench3]\naddress = "%s"\n' "$remote" >"$XDG_CONFIG_HOME/pellion/benches.toml"
[ "$("$ctl" -H bench3 list)" = "$(local_ctl list)" ] || fail "-H bench3 does not reach the bench"
[ "$(PELLION_HOST=bench3 "$ctl" list)" = "$(local_ctl list)" ] || fail "PELLION_HOST=bench3 does not reach the bench"

# --- Failures: one line each, naming what to do; exit 5 (unreachable) or 2 (usage).
# Each runs with a folder of shared connections of its own, so none borrows a
# login that works.
other_key="$work/other_key"
ssh-keygen -q -t ed25519 -N '' -f "$other_key"
sed "s|IdentityFile .*|IdentityFile $other_key|" "$bench/ssh_config" >"$work/refused_config"
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$other_key.pub")" >"$work/changed_known_hosts"
sed "s|UserKnownHostsFile .*|UserKnownHostsFile $work/changed_known_hosts|" "$bench/ssh_config" >"$work/changed_config"
sed "s|UserKnownHostsFile .*|UserKnownHostsFile /dev/null|" "$bench/ssh_config" >"$work/unknown_config"
case_number=0
expect_failure() {
  local name=$1 code=$2 pattern=$3 setup=$4 host=$5 output status
  case_number=$((case_number + 1))
  output=$(cd "$work" && eval "$setup" && XDG_RUNTIME_DIR="$work/run-$case_number" timeout 60 "$ctl" -H "$host" list 2>&1) && status=0 || status=$?
  [ "$status" = "$code" ] || fail "$name: exit $status, not $code: $output"
  [ "$(wc -l <<<"$output")" = 1 ] || fail "$name: not one line: $output"
  grep -q -- "$pattern" <<<"$output" || fail "$name: the line lacks \"$pattern\": $output"
}
mkdir -p "$work"/run-{1..12} && chmod 0700 "$work"/run-*
#              name                  exit pattern                          setup                                          host
expect_failure "key refused"         5 "refused the login.*authorized_keys" 'export PELLION_SSH="ssh -F $work/refused_config"' "$remote"
expect_failure "host key changed"    5 "has changed.*ssh-keygen -R"         'export PELLION_SSH="ssh -F $work/changed_config"' "$remote"
expect_failure "host key unknown"    5 "not known yet.*accept"              'export PELLION_SSH="ssh -F $work/unknown_config"' "$remote"
expect_failure "host unknown"        5 "is not known: check the address"    true                                           "ssh://bench-that-is-not.invalid"
expect_failure "nothing on the port" 5 "nothing accepts SSH"                true                                           "ssh://127.0.0.1:1"
expect_failure "ssh missing"         5 "install openssh-client"             'export PELLION_SSH=/nonexistent/ssh'          "$remote"
expect_failure "service absent"      5 "no pellion-service answers"         true                                           "ssh://127.0.0.1:$port$work/none.sock"
expect_failure "option as host"      2 "not starting with -"                true                                           "ssh://-oProxyCommand=touch\ $work/pwned"
expect_failure "shell in the path"   2 "socket path"                        true                                           "ssh://127.0.0.1:$port/tmp/x;touch\$IFS$work/pwned"
expect_failure "unknown alias"       2 "no bench \"bench9\""                true                                           bench9
[ ! -e "$work/pwned" ] || fail "an address ran a command"

# The far end without the bridge: not installed, then too old to have it.
rm "$work/far-bin/pellion-service"
expect_failure "bridge missing"      5 "not installed on"                   true                                           "$remote"
# What a pellion-service from before the bridge says to --dial-stdio.
printf '#!/bin/sh\necho "The following argument was not expected: $1" >&2\necho "Run with --help for more information." >&2\nexit 109\n' >"$work/far-bin/pellion-service"
chmod +x "$work/far-bin/pellion-service"
expect_failure "bridge too old"      5 "too old to bridge"                  true                                           "$remote"
rm "$work/far-bin/pellion-service"
ln -s "$service" "$work/far-bin/pellion-service"

# --- ssh killed mid-call: the call ends with a status (exit 5, one line), the
# service keeps nothing half-done, and the next call connects again.
slow_socket="$work/slow.sock"
printf '[[faults.delay]]\noperation = "tw_set_device_name"\nmilliseconds = 4000\n' >"$work/slow.toml"
cat "$here/../../service/example-config.toml" >>"$work/slow.toml"
"$service" --socket "$slow_socket" --config "$work/slow.toml" --state "$work/slow-state.toml" >"$work/slow.log" 2>&1 &
pids+=($!)
PELLION_SERVICE_SOCKET=$slow_socket wait_for_service "$work/slow.log"
slow="ssh://127.0.0.1:$port$slow_socket"
before=$(PELLION_SERVICE_SOCKET=$slow_socket "$ctl" --json show 0)
"$ctl" -H "$slow" rename 0 "Half way" >"$work/killed.txt" 2>&1 &
caller=$!
for _ in $(seq 100); do
  ssh_pid=$(pgrep -P "$caller" -x ssh || true)
  [ -n "$ssh_pid" ] && break
  sleep 0.05
done
[ -n "$ssh_pid" ] || fail "pellionctl started no ssh"
# Well within the 4 s the service holds back the rename's reply.
sleep 1
kill -KILL "$ssh_pid"
status=0
wait "$caller" || status=$?
[ "$status" = 5 ] || fail "a killed ssh: exit $status, not 5: $(cat "$work/killed.txt")"
[ "$(wc -l <"$work/killed.txt")" = 1 ] || fail "a killed ssh: not one line: $(cat "$work/killed.txt")"
grep -q "ended during the call" "$work/killed.txt" || fail "a killed ssh: $(cat "$work/killed.txt")"
again=$("$ctl" -H "$slow" --json show 0) || fail "the call after a killed ssh failed: $again"
# A bench slower than the call's deadline: timed out, said so, exit 5.
status=0
late=$(PELLION_CALL_TIMEOUT_MS=500 "$ctl" -H "$slow" rename 0 "Too late" 2>&1) || status=$?
[ "$status" = 5 ] && [ "$(wc -l <<<"$late")" = 1 ] && grep -q "TIMED_OUT.*did not answer within the call's deadline" <<<"$late" ||
  fail "a call past its deadline: exit $status: $late"
PELLION_SERVICE_SOCKET=$slow_socket "$ctl" list >/dev/null || fail "the service did not survive: $(cat "$work/slow.log")"

# --- The window: a bad -H is one line and exit 2, before any display is needed.
status=0
bad=$(DISPLAY= "$window" -H "ssh://-oProxyCommand=x" 2>&1) || status=$?
[ "$status" = 2 ] && [ "$(wc -l <<<"$bad")" = 1 ] && grep -q "not starting with -" <<<"$bad" ||
  fail "pellion-setter -H with a bad address: exit $status: $bad"

# The window through -H under a private X server: the bench in its title.
start_private_display
unset QT_QPA_PLATFORM
"$window" -H bench3 >"$work/console.txt" 2>"$work/window.err" &
pids+=($!)
title="Norvane Pellion Parameter Setter — bench3"
timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null ||
  fail "no window titled \"$title\": $(cat "$work/window.err")"
sleep 2
shot="$out/main-window-remote.png"
import -window root "$shot"
if grep -E -- ' -> [0-9]+|Scan for devices failed' "$work/console.txt"; then
  fail "the remote window's console holds diagnostic lines"
fi
# Its first scan went through the bench's sshd.
[ "$(grep -c 'Accepted publickey' "$bench/sshd.log")" -ge 1 ] || fail "the window did not log in"
echo "ssh: every command, aliases, ${case_number} failures, a killed ssh and the window ($shot) through sshd on port $port"
