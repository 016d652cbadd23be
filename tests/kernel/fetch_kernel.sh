#!/usr/bin/env bash
# Fetches one of Debian's own kernels (the package META depends on, e.g.
# linux-image-amd64 or linux-image-6.12-amd64) with apt-get download into
# CACHE, every package pinned to the image's version, and unpacks (dpkg-deb,
# nothing is installed) what the guest and the emulated PHYs need:
#   boot/vmlinux              the kernel image, uncompressed
#   lib/modules/VERSION/      the network driver and protocol modules (.ko)
#   headers/                  the headers and kbuild tree for out-of-tree modules
#   phy-src/                  the PHY drivers Debian does not build, from the
#                             same version's linux-source package
# The tree stays in CACHE, so the download happens once per kernel version.
# Usage: fetch_kernel.sh CACHE META
# Prints the unpacked tree. Exit 77 with the reason on stderr when no kernel
# package can be had.
set -euo pipefail
cache=$1 meta=$2
mkdir -p "$cache"
cd "$cache"
# The drivers built here that Debian leaves out (by kernel series).
phy_sources() {
  case $1 in
    6.1) echo nxp-tja11xx.c ;;
    *) echo nxp-tja11xx.c microchip_t1s.c ;;
  esac
}

# The newest complete cached tree of this kind, for a machine that cannot
# reach the archive now.
cached_tree() {
  local tree
  tree=$(cat "$meta.last" 2>/dev/null || true)
  [ -n "$tree" ] && [ -e "$tree/.complete" ] && echo "$cache/$tree"
}

package=$(apt-cache depends "$meta" 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}')
if [ -z "$package" ]; then
  cached_tree && exit 0
  echo "apt knows no $meta (run apt-get update) and no such kernel is cached in $cache" >&2
  exit 77
fi
version=$(apt-cache policy "$package" | awk '/Candidate:/ {print $2}')
release=${package#linux-image-}
tree=$package
if [ -e "$tree/.complete" ]; then
  echo "$tree" >"$meta.last"
  echo "$cache/$tree"
  exit 0
fi

# The headers' own dependencies name the -common and kbuild packages.
headers=linux-headers-$release
series=$(echo "$release" | grep -oE '^[0-9]+\.[0-9]+')
others=$(apt-cache depends "$headers" 2>/dev/null |
  awk '/Depends: linux-(headers-.*-common|kbuild-)/ {print $2}' | sort -u)
packages=("$package" "$headers" $others "linux-source-$series")
pinned=()
for name in "${packages[@]}"; do pinned+=("$name=$version"); done
download=download-$package
rm -rf "$download" && mkdir "$download"
# apt's download user cannot write here; the notice about it is noise.
if ! (cd "$download" && apt-get download "${pinned[@]}") >"$download.log" 2>&1; then
  cat "$download.log" >&2
  rm -rf "$download"
  cached_tree && exit 0
  echo "apt-get download of $package $version failed and no such kernel is cached in $cache" >&2
  exit 77
fi

rm -rf "$tree" "$tree.partial"
mkdir -p "$tree.partial"
partial=$cache/$tree.partial
dpkg-deb --fsys-tarfile "$download/$package"_*.deb |
  tar -x -C "$partial" --wildcards './boot/vmlinuz-*' './lib/modules/*/modules.builtin*' \
    './lib/modules/*/modules.order' './lib/modules/*/kernel/drivers/net/*' './lib/modules/*/kernel/net/*'
# Busybox's modprobe reads no compressed modules.
find "$partial/lib/modules" -name '*.ko.xz' -exec xz -d {} +
# The kernel image uncompressed: QEMU starts it directly (PVH entry) instead
# of the emulated processor unpacking it, seconds faster on every boot.
# 6.1's image is xz-compressed, 6.12's zstd (whose tool stops with an error
# at the data after the stream: the image before it is whole).
image=$(ls "$partial"/boot/vmlinuz-*)
offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$image" | head -n 1 | cut -d: -f1 || true)
if [ -n "$offset" ]; then
  xz -dc --single-stream <(tail -c +$((offset + 1)) "$image") >"$partial/boot/vmlinux"
else
  offset=$(LC_ALL=C grep -obUaP '\x28\xb5\x2f\xfd' "$image" | head -n 1 | cut -d: -f1)
  tail -c +$((offset + 1)) "$image" | zstd -dcq >"$partial/boot/vmlinux" 2>/dev/null || true
fi
if ! file "$partial/boot/vmlinux" | grep -q 'ELF 64-bit'; then
  echo "cannot unpack the kernel image of $package" >&2
  exit 1
fi
rm -f "$image"

# Headers, -common and kbuild keep their relative layout (the headers'
# scripts link into kbuild); the one absolute include points here instead.
mkdir -p "$partial/root"
for name in "$headers" $others; do dpkg-deb -x "$download/$name"_*.deb "$partial/root"; done
sed -i "s|^include /usr/src/|include $cache/$tree/root/usr/src/|" "$partial/root/usr/src/$headers/Makefile"
ln -s "root/usr/src/$headers" "$partial/headers"

mkdir -p "$partial/phy-src"
dpkg-deb --fsys-tarfile "$download/linux-source-$series"_*.deb |
  tar -x -O --wildcards './usr/src/linux-source-*.tar.xz' |
  tar -xJ -C "$partial/phy-src" --strip-components=4 \
    $(for file in $(phy_sources "$series"); do echo "linux-source-$series/drivers/net/phy/$file"; done)

mv "$partial" "$tree"
touch "$tree/.complete"
echo "$tree" >"$meta.last"
# The tree is all the guest needs; the packages would only fill the disk.
rm -rf "$download"
echo "$cache/$tree"
