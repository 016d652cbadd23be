#!/bin/busybox sh
# The guest's first process: mounts what the checks read, runs them
# (checks.sh) and powers the machine off, which ends QEMU.
/bin/busybox --install -s /bin
export PATH=/usr/local/bin:/bin:/usr/sbin:/usr/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mount -t tracefs tracefs /sys/kernel/tracing
echo "guest: init at $(cut -d' ' -f1 /proc/uptime) s"
. /checks.sh
run_checks
echo "CHECKS DONE at $(cut -d' ' -f1 /proc/uptime) s"
poweroff -f
