#!/usr/bin/env bash
# The bash completion of pellionctl, as bash-completion loads it, against a
# real service on a temporary socket: commands, options, mode words, and the
# serial numbers and names of the devices it serves.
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
"$service" --socket "$PELLION_SERVICE_SOCKET" --state "$work/state.toml" 2>"$work/service.log" &
pid=$!
for _ in $(seq 100); do [ -S "$PELLION_SERVICE_SOCKET" ] && break; sleep 0.1; done
[ -S "$PELLION_SERVICE_SOCKET" ] || fail "the service did not start: $(cat "$work/service.log")"

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$script"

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
  [ "$got" = "$expected" ] || fail "completing [$*]: expected [$expected], got [$got]"
}

lines() { printf '%s\n' "$@"; }

check "$(lines identify list rename set-can set-modes show watch)" pellionctl ""
check "$(lines set-can set-modes show)" pellionctl s
check "$(lines --help --json --version)" pellionctl --
check "$(lines --help --interval --json)" pellionctl watch --
check "" pellionctl watch --interval ""
check "aneg" pellionctl set-modes 0/2 a
check "speeds=" pellionctl set-modes 0/2 aneg sp
check "$(lines dbitrate= dsample-point=)" pellionctl set-can 1/2 bitrate=500k d
check "" pellionctl list ""
check "" pellionctl rename 0 ""
# The demo set's devices, as the service lists them. Bash replaces only what
# follows a colon, so that is what is offered after "serial:".
check "$(lines 2207140011 2207140023 2207140035)" pellionctl show serial:22071400
check "2207140011" pellionctl show serial:2207140011
check 'Pellion\ T1\ Switch\ 4' pellionctl show 'Pellion\ T1'
check 'Pellion\ T1\ Switch\ 4' pellionctl identify '"Pellion T1'
devices=$(complete_words pellionctl watch "")
[ "$(grep -c '^serial:' <<<"$devices")" -eq 3 ] && [ "$(grep -c -v '^serial:' <<<"$devices")" -eq 3 ] \
  || fail "the watch address offers not every device: $devices"
echo "ok"
