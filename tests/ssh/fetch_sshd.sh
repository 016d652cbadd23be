#!/usr/bin/env bash
# Fetches Debian's OpenSSH server for the SSH tests without installing it (the
# package would write /etc/ssh and start a system sshd): apt-get download into
# CACHE, unpacked there with dpkg-deb -x, once per version.
# Usage: fetch_sshd.sh [CACHE]   (default ${XDG_CACHE_HOME:-~/.cache}/pellion/openssh)
# Prints the path of the sshd binary. Exit 77 with the reason on stderr when
# no sshd can be had or run here.
set -euo pipefail
cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/pellion/openssh}
mkdir -p "$cache"
cd "$cache"

version=$(apt-cache policy openssh-server 2>/dev/null | awk '/Candidate:/ {print $2; exit}')
tree="$cache/tree-${version//[:~]/_}"
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
  # Offline or no package lists: use what an earlier run unpacked.
  tree=$(ls -d "$cache"/tree-*/ 2>/dev/null | sort -V | tail -n 1 || true)
  tree=${tree%/}
  if [ -z "$tree" ] || [ ! -e "$tree/.complete" ]; then
    echo "apt knows no openssh-server (run apt-get update) and none is cached in $cache" >&2
    exit 77
  fi
fi
if [ ! -e "$tree/.complete" ]; then
  rm -f openssh-server_*.deb
  # apt's download user may not write here; the notice about that is noise.
  if ! apt-get download openssh-server >download.log 2>&1; then
    cat download.log >&2
    echo "apt-get download openssh-server failed" >&2
    exit 77
  fi
  rm -rf "$tree"
  dpkg-deb -x openssh-server_*.deb "$tree"
  rm -f openssh-server_*.deb
  touch "$tree/.complete"
fi
sshd="$tree/usr/sbin/sshd"
if ldd "$sshd" | grep -q 'not found'; then
  echo "sshd lacks libraries: $(ldd "$sshd" | awk '/not found/ {print $1}' | tr '\n' ' ')(scripts/install-deps.sh installs them)" >&2
  exit 77
fi

# As root, sshd insists on its privilege-separation user and folder.
if [ "$(id -u)" -eq 0 ]; then
  if ! getent passwd sshd >/dev/null; then
    useradd --system --no-create-home --home-dir /run/sshd --shell /usr/sbin/nologin sshd 2>/dev/null ||
      { echo "cannot create the user sshd that a root sshd needs" >&2; exit 77; }
  fi
  mkdir -p /run/sshd && chmod 0755 /run/sshd
fi
echo "$sshd"
