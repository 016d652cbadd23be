#!/usr/bin/env bash
# Builds the emulated PHYs (phy_sim/) and the PHY drivers Debian leaves out
# (from the kernel tree's phy-src/, see fetch_kernel.sh) against the headers
# of that exact kernel, out of tree, into OUTPUT (the build tree: nothing of
# it is committed or cached).
# Usage: build_phy_modules.sh KERNEL_TREE OUTPUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$1 output=$2
rm -rf "$output"
mkdir -p "$output"
cp "$here/phy_sim/phy_sim.c" "$tree"/phy-src/*.c "$output/"
objects=""
for source in "$output"/*.c; do objects="$objects $(basename "${source%.c}").o"; done
echo "obj-m :=$objects" >"$output/Kbuild"
# The compiler the kernel was built with (the headers name it); quiet
# unless something fails.
if ! make -C "$tree/headers" M="$output" modules >"$output/build.log" 2>&1; then
  cat "$output/build.log" >&2
  exit 1
fi
