#!/usr/bin/env bash
# A private OpenSSH server on loopback for the SSH tests and benchmarks, and a
# client configuration that reaches it and nothing else: its own host key,
# user key, known_hosts and ssh_config in DIR; the machine's /etc/ssh and
# ~/.ssh are neither read nor written.
#
#   ssh_bench.sh start DIR PATH_DIRS   starts sshd; prints its port
#   ssh_bench.sh stop-shared DIR [FOLDER...]  ends the shared connections
#                                      (of DIR/run, and of the folders given)
#   ssh_bench.sh stop DIR [FOLDER...]  those, and sshd
#
# PATH_DIRS is the far end's PATH before /usr/bin:/bin (where pellion-service
# is). The client side: PELLION_SSH="ssh -F DIR/ssh_config", XDG_RUNTIME_DIR
# within DIR. sshd itself comes from fetch_sshd.sh (exit 77 when it cannot).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command=$1
dir=$2

stop_shared() {
  local folder socket
  for folder in "$dir/run/pellion/ssh" "$@"; do
    for socket in "$folder"/*; do
      [ -S "$socket" ] && ssh -F "$dir/ssh_config" -o ControlPath="$socket" -O exit bench >/dev/null 2>&1 || true
    done
  done
}

stop() {
  stop_shared "$@"
  if [ -s "$dir/sshd.pid" ]; then
    kill "$(cat "$dir/sshd.pid")" 2>/dev/null || true
    rm -f "$dir/sshd.pid"
  fi
}

# A loopback TCP port nobody listens on (ss is iproute2's).
free_port() {
  local port taken
  taken=$(ss -Hltn 2>/dev/null | awk '{ sub(/.*:/, "", $4); print $4 }')
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    grep -qx "$port" <<<"$taken" || { echo "$port"; return; }
  done
  echo "no free port found" >&2
  return 1
}

case $command in
stop | stop-shared)
  shift 2
  [ -e "$dir/ssh_config" ] || exit 0
  if [ "$command" = stop ]; then stop "$@"; else stop_shared "$@"; fi
  exit 0
  ;;
start)
  path_dirs=$3
  ;;
*)
  echo "usage: ssh_bench.sh start DIR PATH_DIRS | stop[-shared] DIR [FOLDER...]" >&2
  exit 2
  ;;
esac

sshd=$("$here/fetch_sshd.sh")
mkdir -p "$dir/run"
chmod 0700 "$dir" "$dir/run"
rm -f "$dir"/host_key* "$dir"/user_key*
ssh-keygen -q -t ed25519 -N '' -C pellion-test-host -f "$dir/host_key"
ssh-keygen -q -t ed25519 -N '' -C pellion-test-user -f "$dir/user_key"
cp "$dir/user_key.pub" "$dir/authorized_keys"
user=$(id -un)
port=$(free_port)

cat >"$dir/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $dir/host_key
PidFile none
AuthorizedKeysFile $dir/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers $user
UsePAM no
StrictModes no
PrintMotd no
PrintLastLog no
Subsystem sftp internal-sftp
SetEnv PATH=$path_dirs:/usr/bin:/bin
MaxStartups 50
MaxSessions 50
CONFIG

cat >"$dir/ssh_config" <<CONFIG
Host bench 127.0.0.1
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile $dir/user_key
  IdentitiesOnly yes
  IdentityAgent none
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  UpdateHostKeys no
  LogLevel ERROR
CONFIG
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$dir/host_key.pub")" >"$dir/known_hosts"

"$sshd" -D -e -f "$dir/sshd_config" </dev/null >/dev/null 2>"$dir/sshd.log" &
echo $! >"$dir/sshd.pid"
for _ in $(seq 1 200); do
  if ssh -F "$dir/ssh_config" -o BatchMode=yes -o ConnectTimeout=2 bench true 2>/dev/null; then
    echo "$port"
    exit 0
  fi
  if ! kill -0 $! 2>/dev/null; then
    echo "sshd did not start:" >&2
    cat "$dir/sshd.log" >&2
    exit 1
  fi
  sleep 0.05
done
echo "sshd did not answer on port $port:" >&2
cat "$dir/sshd.log" >&2
kill $! 2>/dev/null || true
exit 1
