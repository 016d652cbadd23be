#!/usr/bin/env bash
# The host backend against real kernel drivers: boots two of Debian's own
# kernels under QEMU (TCG, no KVM needed), side by side, and runs
# pellion-service and pellionctl inside each guest (tests/kernel/checks.sh):
#   6.1 (linux-image-amd64) and 6.12 (linux-image-6.12-amd64), each with
#   three emulated Intel NICs on a QEMU hub that reaches no host network, two
#   SJA1000 CAN controllers on a QEMU CAN bus, and the emulated automotive
#   PHYs (phy_sim/, behind the kernel's own PHY drivers).
# Each guest writes one line per check to its serial console:
#   CHECK <group>/<name> PASS|FAIL|XFAIL <what was seen>
# (XFAIL: a check of a fault not mended yet, see KNOWN_FAULTS in checks.sh).
# This script prints them, and fails when any check failed, when a guest
# never said it was done, or when it ran out of time.
# The kernel packages are cached in $PELLION_KERNEL_CACHE, by default
# ~/.cache/pellion/kernel (outside every build tree: a fresh clone downloads
# nothing again).
# Usage: kernel_test.sh WORK_DIR PROGRAM...   (the service, pellionctl, helpers)
# Exit 77 (skipped) only where QEMU or the kernel packages cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1
shift
mkdir -p "$work"
cache=${PELLION_KERNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellion/kernel}
started=$(date +%s.%N)
elapsed() { awk "BEGIN {print $(date +%s.%N) - $started}"; }

qemu=$(command -v qemu-system-x86_64 || true)
if [ -z "$qemu" ]; then
  echo "SKIP: qemu-system-x86_64 is not installed (scripts/install-deps.sh installs qemu-system-x86)"
  exit 77
fi

# name:meta package:check groups (see run_checks in checks.sh)
guests=("6.1:linux-image-amd64:base,t1" "6.12:linux-image-6.12-amd64:base,t1")
trees=()
for guest in "${guests[@]}"; do
  IFS=: read -r name meta groups <<<"$guest"
  set +e
  tree=$("$here/fetch_kernel.sh" "$cache" "$meta")
  status=$?
  set -e
  if [ "$status" = 77 ]; then
    echo "SKIP: Debian's kernel package $meta cannot be had (see above)"
    exit 77
  fi
  [ "$status" = 0 ] || exit "$status"
  trees+=("$tree")
done

# boot NAME TREE GROUPS: builds the guest's modules and image, runs QEMU
# with a hang guard; its exit code in WORK/NAME/qemu.status.
boot() {
  local name=$1 tree=$2 groups=$3 dir=$work/$1 devices=()
  shift 3
  mkdir -p "$dir"
  "$here/build_phy_modules.sh" "$tree" "$dir/modules"
  "$here/make_initramfs.sh" "$tree" "$dir/modules" "$here" "$dir/initramfs.cpio" "$@"
  echo "kernel tier: $name guest image ready after $(elapsed) s"
  rm -f "$dir/console.log" "$dir/monitor.sock"
  if [[ $groups == *base* ]]; then
    # nic0, nic1: e1000e (link modes); nic2: e1000 (its cable can be pulled).
    # Every NIC is a port of hub 0 and nothing else: no frame leaves QEMU.
    for nic in 0:e1000e 1:e1000e 2:e1000; do
      local id=${nic%%:*} model=${nic#*:}
      devices+=(-netdev "hubport,id=hub$id,hubid=0"
        -device "$model,netdev=hub$id,id=nic$id,romfile=,addr=0x$((id + 3)),mac=52:54:00:00:00:1$id")
    done
    devices+=(-object can-bus,id=canbus0
      -device kvaser_pci,canbus=canbus0,addr=0x8 -device kvaser_pci,canbus=canbus0,addr=0x9)
  fi
  # Where struct net_device holds the interface name, for the guest's probes
  # (from the kernel's own type information; 0, its place on 6.1, without pahole).
  local name_at
  name_at=$(pahole -F btf -C net_device "$tree/boot/vmlinux" 2>/dev/null |
    awk '$1 == "char" && $2 == "name[16];" {print $4; exit}' || true)
  # The guest's second serial port is wired to QEMU's monitor (set_link).
  set +e
  timeout --kill-after=5 280 "$qemu" -accel tcg -cpu max -smp 1 -m 1024 -nodefaults -no-user-config \
    -display none -no-reboot -nic none \
    -kernel "$tree/boot/vmlinux" -initrd "$dir/initramfs.cpio" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 checks=$groups netdev_name_at=${name_at:-0}" \
    -chardev "file,id=console,path=$dir/console.log" -serial chardev:console \
    -chardev "socket,id=monitor,path=$dir/monitor.sock,server=on,wait=off" -mon chardev=monitor,mode=readline \
    -chardev "socket,id=cable,path=$dir/monitor.sock" -serial chardev:cable \
    "${devices[@]}"
  echo $? >"$dir/qemu.status"
  set -e
}

pids=()
for i in "${!guests[@]}"; do
  IFS=: read -r name meta groups <<<"${guests[$i]}"
  boot "$name" "${trees[$i]}" "$groups" "$@" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
finished=$(elapsed)

result=0
summary=()
for guest in "${guests[@]}"; do
  name=${guest%%:*} dir=$work/${guest%%:*}
  echo "---- $name"
  tr -d '\r' <"$dir/console.log" >"$dir/console.txt" 2>/dev/null || true
  cat "$dir/console.txt"
  failed=$(grep -c '^CHECK [^ ]* FAIL' "$dir/console.txt" || true)
  passed=$(grep -c '^CHECK [^ ]* PASS' "$dir/console.txt" || true)
  known=$(grep -c '^CHECK [^ ]* XFAIL' "$dir/console.txt" || true)
  summary+=("kernel tier $name: $passed passed, $failed failed, $known known faults")
  status=$(cat "$dir/qemu.status" 2>/dev/null || echo 1)
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    summary+=("FAIL: the $name guest did not power off within 280 s (a hang guard; the budget is measured in bench/README.md)")
    result=1
  elif ! grep -q '^CHECKS DONE' "$dir/console.txt"; then
    summary+=("FAIL: the $name guest ended before its checks were done (QEMU exit $status)")
    result=1
  fi
  [ "$failed" = 0 ] || result=1
done
echo "----"
printf '%s\n' "${summary[@]}"
echo "kernel tier: $finished s wall"
exit "$result"
