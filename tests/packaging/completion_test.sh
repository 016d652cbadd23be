#!/usr/bin/env bash
# The bash completion of pellionctl in a real bash, as bash-completion loads it
# and in a shell without bash-completion, against a real service on a
# temporary socket: commands and options (every one the program's --help
# lists), mode words, the serial numbers and names
# of the devices it serves and their interfaces, and nothing without a service.
# Usage: completion_test.sh COMPLETION_SCRIPT SERVICE PELLIONCTL
set -euo pipefail
script=$1 service=$2 pellionctl=$3
work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || { kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export PELLION_SERVICE_SOCKET=$work/service.sock
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/pellion"
printf '# benches\n[bench.bench3]\naddress = "ssh://lab@10.1.2.3"\n[bench.bench4]  # spare\naddress = "ssh://b4"\n\n[bench.rig.a-1]\naddress = "ssh://rig"\n' \
  >"$XDG_CONFIG_HOME/pellion/benches.toml"
"$service" --socket "$PELLION_SERVICE_SOCKET" --state "$work/state.toml" 2>"$work/service.log" &
pid=$!
for _ in $(seq 100); do [ -S "$PELLION_SERVICE_SOCKET" ] && break; sleep 0.1; done
[ -S "$PELLION_SERVICE_SOCKET" ] || fail "the service did not start: $(cat "$work/service.log")"

# What completing the last of WORDS offers (the words as the shell split the
# line, quoting kept), one per line, sorted.
complete_words() {
  COMP_WORDS=("$pellionctl" "${@:2}")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _pellionctl
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

check() {
  local expected=$1 got
  shift
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "$mode: completing [$*]: expected [$expected], got [$got]"
}

lines() { printf '%s\n' "$@"; }

# The commands pellionctl's --help lists, and the options of one command's --help.
help_commands() {
  "$pellionctl" --help | awk '/^Subcommands:/ { inside = 1; next } /^$/ { inside = 0 } inside && /^  [a-z]/ { print $1 }'
}
help_options() { "$pellionctl" "$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u; }

# What works with and without bash-completion's helpers.
common_checks() {
  check "$(lines cable-test can-restart help identify list rename set-can set-modes set-plca show watch)" pellionctl ""
  check "$(lines set-can set-modes set-plca show)" pellionctl s
  check "$(lines --help --host --json --version)" pellionctl --
  check "$(lines --help --interval --json)" pellionctl watch --
  check "" pellionctl watch --interval ""
  # Whatever the program has: every command it lists, and every option of each.
  check "$(help_commands | sort)" pellionctl ""
  for command in $(help_commands); do
    check "$(help_options "$command")" pellionctl "$command" --
  done
  check "aneg" pellionctl set-modes 0/2 a
  check "speeds=" pellionctl set-modes 0/2 aneg sp
  check "$(lines dbitrate= dsample-point=)" pellionctl set-can 1/2 bitrate=500k d
  check "$(lines dbitrate= dsample-point= restart-ms= sample-point=)" pellionctl set-can 1/2 bitrate=500k ""
  check "dsample-point=" pellionctl set-can 1/2 dbitrate=0 d
  check "$(lines off on)" pellionctl set-plca 3/3 ""
  check "$(lines burst-count= burst-timer= node-count= to-timer=)" pellionctl set-plca 3/3 on node-id=1 ""
  check "" pellionctl cable-test 3/1 ""
  check "" pellionctl list ""
  check "" pellionctl rename 0 ""
  check "$(lines set-can set-modes set-plca show)" pellionctl help s
  # The demo set's devices, as the service lists them. Bash replaces only what
  # follows a colon, so that is what is offered after "serial:".
  check "$(lines 2207140011 2207140023 2207140035 2207140047)" pellionctl show serial:22071400
  check "2207140011" pellionctl show serial:2207140011
  # Interfaces once the device is typed, by index or serial number.
  check "$(lines 0/0 0/1 0/2 0/3 0/4 0/5 '0/T1S\ Bus' '0/T1\ Port\ 1' '0/T1\ Port\ 2' '0/T1\ Port\ 3' \
               '0/T1\ Port\ 4' 0/Uplink)" pellionctl set-modes 0/
  check "$(lines '2207140023/CAN\ 1' '2207140023/CAN\ FD\ 1' '2207140023/CAN\ FD\ 2' '2207140023/CAN\ XL\ 1')" \
    pellionctl identify serial:2207140023/CAN
  check "" pellionctl show 7/
  devices=$(complete_words pellionctl watch "")
  [ "$(grep -c '^serial:' <<<"$devices")" -eq 4 ] && [ "$(grep -c -v '^serial:' <<<"$devices")" -eq 4 ] \
    || fail "$mode: the watch address offers not every device: $devices"
  # -H offers the bench aliases, and its value counts as no address.
  check "$(lines bench3 bench4)" pellionctl -H bench
  check "rig.a-1" pellionctl --host r
  check "" pellionctl show -H bench3 0 ""
  # No service: no candidates at all, not words of pellionctl's error.
  PELLION_SERVICE_SOCKET=$work/none.sock check "" pellionctl show ""
  PELLION_SERVICE_SOCKET=$work/none.sock check "" pellionctl show 0/
}

# Without bash-completion (a shell that never loaded it).
(
  mode=plain
  # shellcheck disable=SC1090
  source "$script"
  declare -F _init_completion >/dev/null && fail "bash-completion is loaded already"
  common_checks
)

(
  mode=bash-completion
  # shellcheck disable=SC1091
  source /usr/share/bash-completion/bash_completion
  # shellcheck disable=SC1090
  source "$script"
  common_checks
  # Names with blanks, quoted or escaped, need bash-completion's word split.
  check 'Pellion\ T1\ Switch\ 4' pellionctl show 'Pellion\ T1'
  check 'Pellion\ T1\ Switch\ 4' pellionctl identify '"Pellion T1'
  check "$(lines 'Pellion\ Bus\ Gateway/CAN\ FD\ 1' 'Pellion\ Bus\ Gateway/CAN\ FD\ 2')" \
    pellionctl show 'Pellion\ Bus\ Gateway/CAN\ F'
)
echo "ok"
