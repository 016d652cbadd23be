#!/usr/bin/env bash
# Builds the guest's whole root file system as one initramfs (cpio):
# static busybox (its applet links are made at boot), iproute2's ip, ethtool
# and can-utils, the given programs on the guest's PATH with every shared
# library ldd names (at the same paths, so the build tree's run paths still
# hold), the guest scripts, and the driver modules the guest loads with the
# modules they depend on (depmod), the out-of-tree ones of MODULE_DIR
# (build_phy_modules.sh) among them.
# Usage: make_initramfs.sh KERNEL_TREE MODULE_DIR GUEST_DIR OUTPUT PROGRAM...
set -euo pipefail
tree=$1 built=$2 guest=$3 output=$4
shift 4

root=$(mktemp -d "$(dirname "$output")/root.XXXXXX")
trap 'rm -rf "$root"' EXIT
chmod 755 "$root" # the guest's /, which the unprivileged service must pass through

# A program and everything it loads, each at its own absolute path, without
# debugging information (a smaller image unpacks faster in the guest).
add_file() {
  mkdir -p "$root$(dirname "$1")"
  cp -L "$1" "$root$1"
  strip --strip-debug "$root$1" 2>/dev/null || true
}
add_program() {
  local library
  add_file "$1"
  for library in $(ldd "$1" | grep -o '/[^ ]*'); do
    [ -e "$root$library" ] || add_file "$library"
  done
}

mkdir -p "$root"/{bin,sbin,usr/bin,usr/sbin,usr/local/bin,proc,sys,dev,tmp,run,etc,root}
chmod 1777 "$root/tmp"
cp /bin/busybox "$root/bin/busybox"
for program in /usr/sbin/ip /usr/sbin/ethtool /usr/bin/candump /usr/bin/cansend; do
  add_program "$program"
done
for program in "$@"; do
  program=$(realpath "$program")
  add_program "$program"
  ln -s "$program" "$root/usr/local/bin/$(basename "$program")"
done

version=$(basename "$(ls -d "$tree"/lib/modules/*/)")
modules="$tree/lib/modules/$version"
mkdir -p "$root/lib/modules/$version"
cp "$modules"/modules.order "$modules"/modules.builtin* "$root/lib/modules/$version/"
# Each module with the ones it depends on (modinfo's depends=).
add_module() {
  local name=$1 file relative dependency
  file=$(find "$modules/kernel" -name "$name.ko" -print -quit)
  [ -n "$file" ] || { echo "module $name is not in $modules" >&2; exit 1; }
  relative=${file#"$modules"/}
  [ -e "$root/lib/modules/$version/$relative" ] && return
  mkdir -p "$root/lib/modules/$version/$(dirname "$relative")"
  cp "$file" "$root/lib/modules/$version/$relative"
  for dependency in $(modinfo -F depends "$file" | tr ',' ' '); do
    add_module "$dependency"
  done
}
for module in e1000e e1000 can can-raw can-dev sja1000 kvaser_pci vcan microchip_t1; do
  add_module "$module"
done
mkdir -p "$root/lib/modules/$version/extra"
for file in "$built"/*.ko; do
  cp "$file" "$root/lib/modules/$version/extra/"
  for dependency in $(modinfo -F depends "$file" | tr ',' ' '); do
    add_module "$dependency"
  done
done
depmod -b "$root" "$version"

cp "$guest/init.sh" "$root/init"
cp "$guest"/checks*.sh "$root/"
chmod 755 "$root/init"
printf '%s\n' "root:x:0:0:root:/root:/bin/sh" "nobody:x:65534:65534:nobody:/nonexistent:/bin/sh" >"$root/etc/passwd"
printf '%s\n' "root:x:0:" "nogroup:x:65534:" >"$root/etc/group"

# Uncompressed: the emulated processor would take seconds to unpack it.
(cd "$root" && find . | cpio -o -H newc --quiet) >"$output"
