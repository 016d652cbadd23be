#!/usr/bin/env bash
# Fetches Debian's own kernel (the package linux-image-amd64 depends on) with
# apt-get download into CACHE and unpacks what the guest needs: the kernel
# image and the network driver and protocol modules. Both stay in CACHE, so
# the download happens once per kernel version.
# Usage: fetch_kernel.sh CACHE
# Prints the unpacked tree (holding boot/vmlinux and lib/modules/VERSION).
# Exit 77 with the reason on stderr when no kernel package can be had.
set -euo pipefail
cache=$1
mkdir -p "$cache"
cd "$cache"

# The newest cached tree, for a machine that cannot reach the archive now.
cached_tree() {
  local tree
  tree=$(ls -d linux-image-*/ 2>/dev/null | sort -V | tail -n 1)
  [ -n "$tree" ] && [ -e "$tree/.complete" ] && echo "$cache/${tree%/}"
}

package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}')
if [ -z "$package" ]; then
  cached_tree && exit 0
  echo "apt knows no linux-image-amd64 (run apt-get update) and no kernel is cached in $cache" >&2
  exit 77
fi

tree="$cache/$package"
if [ -e "$tree/.complete" ]; then
  echo "$tree"
  exit 0
fi

deb=$(ls "$package"_*.deb 2>/dev/null | tail -n 1 || true)
if [ -z "$deb" ]; then
  # apt's download user cannot write here; the notice about it is noise.
  if ! apt-get download "$package" >download.log 2>&1; then
    cat download.log >&2
    cached_tree && exit 0
    echo "apt-get download $package failed and no kernel is cached in $cache" >&2
    exit 77
  fi
  deb=$(ls "$package"_*.deb | tail -n 1)
fi

rm -rf "$tree" linux-image-*/
mkdir -p "$tree"
dpkg-deb --fsys-tarfile "$deb" |
  tar -x -C "$tree" --wildcards './boot/vmlinuz-*' './lib/modules/*/modules.builtin*' \
    './lib/modules/*/modules.order' './lib/modules/*/kernel/drivers/net/*' './lib/modules/*/kernel/net/*'
# The kernel image uncompressed: QEMU starts it directly (PVH entry) instead
# of the emulated processor unpacking it, seconds faster on every boot.
image=$(ls "$tree"/boot/vmlinuz-*)
offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$image" | head -n 1 | cut -d: -f1)
xz -dc --single-stream <(tail -c +$((offset + 1)) "$image") >"$tree/boot/vmlinux"
touch "$tree/.complete"
# The tree is all the guest needs; the package would only fill the disk.
rm -f linux-image-*.deb
echo "$tree"
