#!/usr/bin/env bash
# Figures for remote benches (never pass/fail): pellionctl through a real sshd
# on loopback (tests/ssh/ssh_bench.sh), with delay_proxy as ssh's ProxyCommand
# holding every chunk back MS milliseconds each way (a 2 x MS round trip).
# Usage: bench/ssh/remote_bench.sh BUILD_DIR [MS] [RUNS]   (defaults 5 and 9)
# Prints the median wall time of each case in milliseconds.
set -euo pipefail
build=$(realpath "$1") ms=${2:-5} runs=${3:-9}
here=$(cd "$(dirname "$0")" && pwd)
tests="$here/../../tests/ssh"
service="$build/service/pellion-service" ctl="$build/cli/pellionctl" proxy="$build/bench/ssh/delay_proxy"
work=$(mktemp -d)
pids=()
cleanup() {
  "$tests/ssh_bench.sh" stop "$work/bench" || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/far-bin"
ln -s "$service" "$work/far-bin/pellion-service"
port=$("$tests/ssh_bench.sh" start "$work/bench" "$work/far-bin")
# The same login, through the delaying proxy.
{
  echo
  sed -n '/^Host bench/,$p' "$work/bench/ssh_config" | sed 's/^Host bench 127.0.0.1/Host delayed/'
  echo "  ProxyCommand $proxy $ms $port"
} >>"$work/bench/ssh_config"

# The set of 256 devices x 16 interfaces of the service benchmarks.
types=(T1 T1S T CAN CAN_FD CAN_XL LIN)
for d in $(seq 0 255); do
  printf '[[device]]\nname = "Bench Unit %03d"\nserial = %d\nfirmware_version = "1.0.0 (bench)"\n' "$d" $((5000000 + d))
  printf 'firmware_ean = 4260123459990\nhardware_ean = 4260123459983\n'
  for i in $(seq 0 15); do
    printf '[[device.interface]]\nname = "Port %02d"\ntype = "%s"\n' "$i" "${types[i % 7]}"
  done
done >"$work/large.toml"

start_service() { # NAME [CONFIG]
  "$service" --socket "$work/$1.sock" --state "$work/$1-state.toml" ${2:+--config "$2"} 2>"$work/$1.log" &
  pids+=($!)
  for _ in $(seq 100); do grep -q " on $work/$1.sock " "$work/$1.log" && return; sleep 0.05; done
  echo "the $1 service did not start: $(cat "$work/$1.log")" >&2
  exit 1
}
# Each set twice: as is (pellionctl takes a snapshot), and refusing the
# snapshot, so pellionctl reads per item as from an older service.
printf '[[faults.status]]\noperation = "tw_take_snapshot"\nstatus = "TW_STATUS_NOT_IMPLEMENTED"\n' >"$work/no-snapshot.toml"
cat "$here/../../service/example-config.toml" "$work/no-snapshot.toml" >"$work/demo-per-item.toml"
cat "$work/large.toml" "$work/no-snapshot.toml" >"$work/large-per-item.toml"
start_service demo
start_service demo-per-item "$work/demo-per-item.toml"
start_service large "$work/large.toml"
start_service large-per-item "$work/large-per-item.toml"

unset PELLION_HOST PELLION_SERVICE_SOCKET
export XDG_RUNTIME_DIR="$work/bench/run" PELLION_SSH="ssh -F $work/bench/ssh_config"
mkdir -p "$XDG_RUNTIME_DIR"

now_us() { echo $(($(date +%s%N) / 1000)); }
# Median of RUNS wall times of a command, in milliseconds (one decimal);
# BEFORE runs first, untimed, each time.
median() { # RUNS BEFORE COMMAND...
  local n=$1 before=$2 t0 i times=()
  shift 2
  for ((i = 0; i < n; i++)); do
    eval "$before"
    t0=$(now_us)
    "$@" >/dev/null
    times+=($(($(now_us) - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'
}
close_shared() { "$tests/ssh_bench.sh" stop-shared "$work/bench"; }

ping="$(median "$runs" : ssh -F "$work/bench/ssh_config" -o ControlPath="$XDG_RUNTIME_DIR/shared-ping" -o ControlMaster=auto -o ControlPersist=60 delayed true)"
ssh -F "$work/bench/ssh_config" -o ControlPath="$XDG_RUNTIME_DIR/shared-ping" -O exit delayed 2>/dev/null || true

local_demo=$(median "$runs" : env PELLION_SERVICE_SOCKET="$work/demo.sock" "$ctl" list)
local_demo_items=$(median "$runs" : env PELLION_SERVICE_SOCKET="$work/demo-per-item.sock" "$ctl" list)
local_large=$(median 3 : env PELLION_SERVICE_SOCKET="$work/large.sock" "$ctl" list)
local_large_items=$(median 3 : env PELLION_SERVICE_SOCKET="$work/large-per-item.sock" "$ctl" list)
loop_fresh=$(median "$runs" close_shared "$ctl" -H "ssh://127.0.0.1:$port$work/demo.sock" list)
loop_shared=$(median "$runs" : "$ctl" -H "ssh://127.0.0.1:$port$work/demo.sock" list)
fresh=$(median "$runs" close_shared "$ctl" -H "ssh://delayed$work/demo.sock" list)
shared=$(median "$runs" : "$ctl" -H "ssh://delayed$work/demo.sock" list)
shared_items=$(median "$runs" : "$ctl" -H "ssh://delayed$work/demo-per-item.sock" list)
large=$(median "$runs" : "$ctl" -H "ssh://delayed$work/large.sock" list)
large_fresh=$(median 3 close_shared "$ctl" -H "ssh://delayed$work/large.sock" list)
large_items=$(median 1 : "$ctl" -H "ssh://delayed$work/large-per-item.sock" list)

cat <<TABLE
Round trip added: $((2 * ms)) ms ($ms ms each way); medians of $runs runs (3 for the local 256x16 and its fresh handshake, 1 for its remote per-item run)
| Case | ms |
|---|---|
| ssh session on a shared connection, remote \`true\` (the floor of a second call) | $ping |
| local \`pellionctl list\`, demo set, snapshot | $local_demo |
| local \`pellionctl list\`, demo set, per item | $local_demo_items |
| local \`pellionctl list\`, 256x16, snapshot | $local_large |
| local \`pellionctl list\`, 256x16, per item | $local_large_items |
| \`-H\` list, demo, loopback without delay, fresh handshake | $loop_fresh |
| \`-H\` list, demo, loopback without delay, shared connection | $loop_shared |
| \`-H\` list, demo, fresh handshake, snapshot | $fresh |
| \`-H\` list, demo, shared connection, snapshot | $shared |
| \`-H\` list, demo, shared connection, per item | $shared_items |
| \`-H\` list, 256x16, fresh handshake, snapshot | $large_fresh |
| \`-H\` list, 256x16, shared connection, snapshot | $large |
| \`-H\` list, 256x16, shared connection, per item | $large_items |
TABLE
