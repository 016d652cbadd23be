#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all of
# them are present it returns at once, so a repeated `make test` starts fast.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  libtomlplusplus-dev nlohmann-json3-dev libcli11-dev
  clang libclang-rt-14-dev lld
  xvfb xauth xdotool imagemagick fonts-open-sans
  util-linux procps dpkg-dev file
  libmnl-dev iproute2
  help2man man-db groff-base appstream bash-completion lintian
  qemu-system-x86 busybox-static can-utils ethtool cpio kmod xz-utils
  gcc-12 dwarves zstd file
  systemd
  openssh-client libwrap0
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
