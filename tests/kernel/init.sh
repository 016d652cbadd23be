#!/bin/busybox sh
# The guest's first process: mounts what the checks read, runs them
# (checks.sh) and powers the machine off, which ends QEMU.
/bin/busybox --install -s /bin
export PATH=/usr/local/bin:/bin:/usr/sbin:/usr/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
# /tmp and /run stay the image's own (the root file system is in memory and
# writable): a mount over them would hide the programs of a build tree that
# lies below /tmp, which the image holds at their host paths.
mount -t tracefs tracefs /sys/kernel/tracing
echo "guest: init at $(cut -d' ' -f1 /proc/uptime) s"
. /checks.sh
run_checks
echo "CHECKS DONE at $(cut -d' ' -f1 /proc/uptime) s"
poweroff -f
