#!/usr/bin/env bash
# The host backend against real kernel drivers: boots Debian's own kernel
# under QEMU (TCG, no KVM needed) with three emulated Intel NICs on a QEMU hub
# that reaches no host network, two SJA1000 CAN controllers on a QEMU CAN bus,
# and runs pellion-service and pellionctl inside the guest (tests/kernel/checks.sh).
# The guest writes one line per check to its serial console:
#   CHECK <group>/<name> PASS|FAIL|XFAIL <what was seen>
# (XFAIL: a check of a fault not mended yet, see KNOWN_FAULTS in checks.sh).
# This script prints them, and fails when any check failed, when the guest
# never said it was done, or when it ran out of time.
# Usage: kernel_test.sh WORK_DIR PROGRAM...   (the service, pellionctl, helpers)
# Exit 77 (skipped) only where QEMU or the kernel package cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1
shift
mkdir -p "$work"
started=$(date +%s.%N)

qemu=$(command -v qemu-system-x86_64 || true)
if [ -z "$qemu" ]; then
  echo "SKIP: qemu-system-x86_64 is not installed (scripts/install-deps.sh installs qemu-system-x86)"
  exit 77
fi
set +e
tree=$("$here/fetch_kernel.sh" "$work/cache")
status=$?
set -e
if [ "$status" = 77 ]; then
  echo "SKIP: Debian's kernel package cannot be had (see above)"
  exit 77
fi
[ "$status" = 0 ] || exit "$status"

initramfs="$work/initramfs.cpio"
"$here/make_initramfs.sh" "$tree" "$here" "$initramfs" "$@"

echo "kernel tier: guest image ready after $(awk "BEGIN {print $(date +%s.%N) - $started}") s"
console="$work/console.log"
monitor="$work/monitor.sock"
rm -f "$console" "$monitor"
# nic0, nic1: e1000e (link modes); nic2: e1000 (its cable can be pulled).
# Every NIC is a port of hub 0 and nothing else: no frame leaves QEMU.
# The guest's second serial port is wired to QEMU's monitor (set_link).
nics=()
for nic in 0:e1000e 1:e1000e 2:e1000; do
  id=${nic%%:*} model=${nic#*:}
  nics+=(-netdev "hubport,id=hub$id,hubid=0"
    -device "$model,netdev=hub$id,id=nic$id,romfile=,addr=0x$((id + 3)),mac=52:54:00:00:00:1$id")
done
set +e
timeout --kill-after=5 280 "$qemu" -accel tcg -cpu max -smp 1 -m 1024 -nodefaults -no-user-config \
  -display none -no-reboot -nic none \
  -kernel "$tree/boot/vmlinux" -initrd "$initramfs" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1" \
  -chardev "file,id=console,path=$console" -serial chardev:console \
  -chardev "socket,id=monitor,path=$monitor,server=on,wait=off" -mon chardev=monitor,mode=readline \
  -chardev "socket,id=cable,path=$monitor" -serial chardev:cable \
  "${nics[@]}" \
  -object can-bus,id=canbus0 \
  -device kvaser_pci,canbus=canbus0,addr=0x8 -device kvaser_pci,canbus=canbus0,addr=0x9
qemu_status=$?
set -e
finished=$(date +%s.%N)

tr -d '\r' <"$console" >"$work/console.txt"
cat "$work/console.txt"
echo "----"
failed=$(grep -c '^CHECK [^ ]* FAIL' "$work/console.txt" || true)
passed=$(grep -c '^CHECK [^ ]* PASS' "$work/console.txt" || true)
known=$(grep -c '^CHECK [^ ]* XFAIL' "$work/console.txt" || true)
echo "kernel tier: $passed passed, $failed failed, $known known faults;" \
  "$(awk "BEGIN {print $finished - $started}") s wall"
if [ "$qemu_status" = 124 ] || [ "$qemu_status" = 137 ]; then
  echo "FAIL: the guest did not power off within 280 s (a hang guard; the budget is measured in bench/README.md)"
  exit 1
fi
if ! grep -q '^CHECKS DONE' "$work/console.txt"; then
  echo "FAIL: the guest ended before its checks were done (QEMU exit $qemu_status)"
  exit 1
fi
[ "$failed" = 0 ]
