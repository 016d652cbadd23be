# The checks of the real-kernel tier, sourced by the guest's init (init.sh).
#
# The guest's hardware (kernel_test.sh): eth0 and eth1 on e1000e, eth2 on
# e1000 whose cable can be pulled (QEMU's nic2), can0 and can1 on two SJA1000
# controllers sharing one CAN bus; vcan0 is made here. The service serves
# them all, one device each, in this order:
#   0: eth0   1: eth1   2: eth2   3: can0   4: can1   5: vcan0
# Every check prints one line on the console, which the host reads:
#   CHECK <group>/<name> PASS|FAIL|XFAIL <what was seen>
# A group of checks is one function check_<group>; run_checks lists them in
# the order they run. A new group is a new function and one more word there.

IP=/usr/sbin/ip # iproute2's: busybox's own ip applet knows no CAN
export PELLION_SERVICE_SOCKET=/run/pellion/service.sock
CONFIG=/tmp/host.toml
STATE=/tmp/state.toml
LOG=/tmp/service.log
TRACE=/sys/kernel/tracing

# The kernel's command line names the sets of groups this guest runs
# (checks=base,t1): base for the Intel NICs and CAN controllers, t1 for the
# emulated automotive PHYs (phy_sim); both end with the guest's kernel log
# holding no warning nobody caused on purpose.
run_checks() {
  local set
  for set in $(echo "${checks:-base}" | tr ',' ' '); do "run_$set"; done
  check_kernel_log
}
run_groups() {
  for group in "$@"; do
    echo "guest: $group at $(now) s"
    "check_$group"
  done
}
run_base() {
  setup_guest
  start_service
  run_groups listing identify rename hotplug identify_outcome aneg fixed refused cable can can_kept restart unprivileged
  stop_service
  sed 's/^/service: /' "$LOG"
}

# Checks of faults not mended yet (name prefixes): they fail as XFAIL.
# t1/halted-phy-write-runs: a PHY its driver halted (a preferred role written
# past the service) looks to the service like one with no link.
KNOWN_FAULTS="t1/halted-phy-write-runs"

# ---- helpers

# check NAME SEEN COMMAND...: PASS when COMMAND succeeds; SEEN is what was seen.
check() {
  local name=$1 seen=$2 result=FAIL known
  shift 2
  if "$@"; then
    result=PASS
  else
    for known in $KNOWN_FAULTS; do
      case $name in "$known"*) result=XFAIL ;; esac
    done
  fi
  echo "CHECK $name $result $(echo "$seen" | tr -s ' \n' '  ' | cut -c1-400)"
}
is() { [ "$1" = "$2" ]; }
not() { ! "$@"; }
has() { case $1 in *"$2"*) return 0 ;; esac; return 1; }
# has_row TABLE ROW: one line of TABLE is ROW (blanks squeezed).
has_row() { echo "$1" | tr -s ' ' | grep -qxF "$2"; }
# wait_until SECONDS COMMAND...: polls COMMAND every 0.2 s; false at the end.
wait_until() {
  local tries=$(($1 * 5))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.2
  done
}
# ctl ARGS...: runs pellionctl; its output (blanks squeezed) in $out, exit code in $rc.
ctl() {
  out=$(pellionctl "$@" 2>&1)
  rc=$?
  out=$(echo "$out" | tr -s ' ')
}
now() { cut -d' ' -f1 /proc/uptime; }
# pellionctl list without its LINK and MODE columns, which follow the links.
identities() {
  pellionctl list | awk 'NR == 1 {cut = index($0, " LINK")}
    {line = cut ? substr($0, 1, cut - 1) : $0; gsub(/ +/, " ", line); sub(/ $/, "", line); print line}'
}

# What the kernel runs on a port: "SPEED DUPLEX aneg=on|off link=yes|no".
link_now() {
  ethtool "$1" | awk -F': ' '/Speed:/ {s=$2} /Duplex:/ {d=$2} /Auto-negotiation:/ {a=$2}
    /Link detected:/ {l=$2} END {print s, d, "aneg=" a, "link=" l}'
}
link_runs() { is "$(link_now "$1")" "$2"; }
# The link modes the kernel advertises on a port, space-separated.
advertised() {
  echo $(ethtool "$1" | awk '/Advertised link modes:/ {on=1; sub(/.*:/, "")} /Advertised pause/ {on=0}
    on {print}')
}
# The port's configuration once its link is back at a known speed: what a
# refused write must not change.
link_back() { has "$(link_now "$1")" "link=yes" && not has "$(link_now "$1")" "Unknown"; }
settings() {
  wait_until 10 link_back "$1"
  echo "$(link_now "$1") advertised: $(advertised "$1")"
}
carrier_is() { is "$(cat "/sys/class/net/$1/carrier" 2>/dev/null)" "$2"; }
alias_of() { $IP link show "$1" | sed -n 's/^ *alias //p'; }
# cable NIC on|off: plugs or pulls a NIC's cable through QEMU's monitor,
# which the guest's second serial port is wired to.
cable() { echo "set_link $1 $2" >/dev/ttyS1; }

setup_guest() {
  modprobe -a e1000e e1000 kvaser_pci vcan can-raw
  for port in eth0 eth1 eth2; do $IP link set "$port" up; done
  for port in can0 can1; do
    $IP link set "$port" type can bitrate 500000
    $IP link set "$port" up
  done
  $IP link add vcan0 type vcan
  # The monitor greets first; a raw line without echo, and one empty line,
  # keep the greeting from garbling the first command.
  stty -F /dev/ttyS1 raw -echo
  echo >/dev/ttyS1
  printf '[host]\ninterfaces = ["eth*", "can*", "vcan*"]\n' >/tmp/host.toml
  echo "guest: hardware ready at $(now) s"
}

# start_service [USER]: the service, as root or as USER (no CAP_NET_ADMIN).
start_service() {
  local command="exec pellion-service --config $CONFIG --socket $PELLION_SERVICE_SOCKET --state $STATE"
  if [ -n "${1:-}" ]; then
    su -s /bin/sh "$1" -c "$command" >>"$LOG" 2>&1 &
  else
    sh -c "$command" >>"$LOG" 2>&1 &
  fi
  service_pid=$!
  wait_until 20 test -S "$PELLION_SERVICE_SOCKET" || echo "guest: the service did not come up"
}
stop_service() {
  kill "$service_pid"
  wait "$service_pid"
}

# ---- the checks

check_listing() {
  listing=$(identities)
  for row in "0/0 eth0 10/100/1000 BASE-T Ethernet" "1/0 eth1 10/100/1000 BASE-T Ethernet" \
    "2/0 eth2 10/100/1000 BASE-T Ethernet" "3/0 can0 CAN" "4/0 can1 CAN" "5/0 vcan0 CAN FD"; do
    check "listing/${row%% *}" "$row" has_row "$listing" "$row"
  done
  local mtu
  mtu=$($IP link show vcan0 | grep -o 'mtu [0-9]*')
  check listing/vcan0-mtu "$mtu" is "$mtu" "mtu 72"
  # Firmware version and serial number against what ethtool says.
  for device in 0:eth0 2:eth2 3:can0; do
    local port=${device#*:} expected mac
    # "FIRMWARE (DRIVER)", or the driver alone where it has no firmware version.
    expected=$(ethtool -i "$port" | awk -F': ' '/^driver:/ {d=$2} /^firmware-version:/ {f=$2}
      END {print (f == "" ? d : f " (" d ")")}')
    ctl show "${device%%:*}"
    check "listing/firmware-$port" "want $expected; $out" has_row "$out" "Firmware version $expected"
  done
  mac=$(ethtool -P eth0 | sed 's/.*: //; s/://g')
  ctl show 0
  check listing/serial-eth0 "mac $mac; $out" has_row "$out" "Serial number $((0x$mac))"
  # The bus carries frames from one controller to the other.
  candump -n 1 can1 >/tmp/candump.out &
  local dump=$!
  sleep 0.5
  cansend can0 123#C0FFEE
  wait_until 5 grep -q 123 /tmp/candump.out
  check listing/can-bus "$(cat /tmp/candump.out)" grep -q "123 *\[3\] *C0 FF EE" /tmp/candump.out
  kill "$dump" 2>/dev/null
}

# An interface, at once its device, at once another device: each answered 0,
# and the kernel blinks them one after another (see check_identify_outcome).
check_identify() {
  # The port's name lies where the kernel's struct net_device holds it (its
  # start on 6.1, not on 6.12): kernel_test.sh reads the place from the
  # kernel's type information and passes it on the command line.
  local module
  for module in e1000e e1000; do
    echo "p:blink_$module $module:e1000_set_phys_id port=+${netdev_name_at:-0}(%di):string state=%si" >>$TRACE/kprobe_events
  done
  echo 1 >$TRACE/events/kprobes/enable
  local codes=""
  for address in 0/0 0 1; do
    ctl identify "$address"
    codes="$codes $address:$rc"
    check "identify/$address-answered" "exit $rc $out" is "$rc" 0
  done
  # A controller that cannot blink says so at once, even while others blink.
  ctl identify 3
  check identify/can0-refused-at-once "exit $rc $out" has "$out" "NOT_SUPPORTED_BY_INTERFACE (13)"
}

check_identify_outcome() {
  # Three blinks of 3 s from the first request on.
  wait_until 12 test "$(grep -c 'state=0x0$' $TRACE/trace)" -ge 3
  local blinks
  # state 1: the blink starts, 0: it ends (2 and 3 are the LED on and off).
  blinks=$(sed -n 's/.*port="\([^"]*\)" state=0x\([01]\)$/\1:\2/p' $TRACE/trace | tr '\n' ' ')
  check identify/one-after-another "$blinks" is "$blinks" "eth0:1 eth0:0 eth0:1 eth0:0 eth1:1 eth1:0 "
  check identify/never-busy "$(grep -i identify "$LOG")" not grep -qi busy "$LOG"
  echo 0 >$TRACE/events/kprobes/enable
}

check_rename() {
  ctl rename 0/0 "Bench port A"
  check rename/answered "exit $rc $out" is "$rc" 0
  local alias
  alias=$(alias_of eth0)
  check rename/kernel-alias "alias: $alias" is "$alias" "Bench port A"
  ctl rename 0 "Bench NIC"
  check rename/device "exit $rc $out" is "$rc" 0
}

check_hotplug() {
  pellionctl watch --interval 0.2 >/tmp/watch.out 2>/tmp/watch.err &
  local watch=$!
  wait_until 20 grep -q watching /tmp/watch.err
  $IP link add vcan1 type vcan
  wait_until 10 grep -q vcan1 /tmp/watch.out
  kill "$watch"
  check hotplug/watch-sees-vcan1 "$(cat /tmp/watch.out)" grep -q "appeared: .vcan1" /tmp/watch.out
  out=$(identities)
  check hotplug/next-scan "$out" has_row "$out" "6/0 vcan1 CAN FD"
}

# Auto-negotiation words on eth0: the kernel advertises exactly the chosen speeds.
check_aneg() {
  for case in "100:100baseT/Full" "10,1000:10baseT/Full 1000baseT/Full" \
    "10,100,1000:10baseT/Full 100baseT/Full 1000baseT/Full"; do
    local speeds=${case%%:*} modes
    ctl set-modes 0/0 aneg speeds="$speeds" roles=leader,follower
    modes=$(advertised eth0)
    check "aneg/speeds=$speeds" "exit $rc, advertised $modes" is "$rc $modes" "0 ${case#*:}"
  done
}

# Fixed words on eth1 (e1000e): taken, read back as written at once (while
# the link restarts), run by the kernel once the link is back.
check_fixed() {
  ctl set-modes 1/0 fixed 100 leader
  check fixed/100-full-answered "exit $rc $out" is "$rc" 0
  ctl show 1/0
  check fixed/100-full-read-at-once "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  [ "$rc" = 0 ] && wait_until 10 link_runs eth1 "100Mb/s Full aneg=off link=yes"
  check fixed/100-full-runs "$(link_now eth1)" link_runs eth1 "100Mb/s Full aneg=off link=yes"
  # Half duplex has no pellionctl setting: the library sets the word.
  for case in "0x0241:10Mb/s Half" "0x0281:10Mb/s Full"; do
    local word=${case%%:*} reply
    reply=$(kernel_mode_word 1 0 "$word")
    check "fixed/$word-taken-and-read-at-once" "$reply" is "$reply" "set 0 configured $word"
    has "$reply" "set 0" && wait_until 10 link_runs eth1 "${case#*:} aneg=off link=yes"
    check "fixed/$word-runs" "$(link_now eth1)" link_runs eth1 "${case#*:} aneg=off link=yes"
  done
}

# A write the kernel does not take changes nothing: e1000e turns a forced
# 1000 into auto-negotiation, so "fixed 1000" is rolled back and refused.
check_refused() {
  local before after state_before reply
  # Right after a fixed write the link restarts and the driver reports no
  # speed: the fixed mode that goes back is the one served.
  reply=$(kernel_mode_word 1 0 0x0282 0x0284)
  check refused/while-restarting-answered "$reply" is "$reply" "set 0 set 13 configured 0x0282"
  after=$(settings eth1)
  check refused/while-restarting-kernel-back "$after" has "$after" "100Mb/s Full aneg=off link=yes"
  before=$(settings eth1)
  state_before=$(md5sum <$STATE)
  ctl set-modes 1/0 fixed 1000 leader
  check refused/fixed-1000-answered-13 "exit $rc $out" has "$rc $out" "4 pellionctl: tw_set_eth_interface_mode failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)"
  # Refused once the state file held it: the reason still reaches the client.
  check refused/fixed-1000-says-why "$out" has "$out" "eth1 did not take those link modes"
  after=$(settings eth1)
  check refused/fixed-1000-kernel-unchanged "before: $before; after: $after" is "$after" "$before"
  check refused/fixed-1000-state-unchanged "" is "$(md5sum <$STATE)" "$state_before"
}

# The e1000 port's cable: the link state follows it, and a fixed word is
# taken and read back while the cable is out (no speed to see then).
check_cable() {
  cable nic2 off
  wait_until 10 carrier_is eth2 0
  ctl show 2/0
  check cable/pulled-link-down "$out" has_row "$out" "Link state Link down"
  ctl set-modes 2/0 fixed 100 leader
  check cable/fixed-while-out-answered "exit $rc $out" is "$rc" 0
  ctl show 2/0
  check cable/fixed-while-out-read "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  ctl set-modes 2/0 aneg speeds=10,100,1000 roles=leader,follower
  check cable/aneg-while-out "exit $rc $out" is "$rc" 0
  cable nic2 on
  wait_until 10 carrier_is eth2 1
  ctl show 2/0
  check cable/plugged-link-up "$out" has_row "$out" "Link state Link up"
}

# CAN bit timing on the SJA1000 controllers: a new rate reaches the kernel
# with the interface up again and error-active, frames pass once both run it,
# and what a controller cannot run (FD rates, any timing on vcan) is refused
# with nothing changed.
can_link() { $IP -d link show "$1" | tr -s ' \n' '  '; }
check_can() {
  ctl show 3/0
  check can/show-read "$out" has_row "$out" "Bit rate 500 kbit/s"
  check can/show-state "$out" has_row "$out" "Bus state error-active"
  ctl set-can 3/0 bitrate=250k
  check can/set-answered "exit $rc $out" is "$rc" 0
  local kernel
  kernel=$(can_link can0)
  check can/set-reaches-kernel "$kernel" has "$kernel" "bitrate 250000"
  check can/set-up-again "$kernel" has "$kernel" ",UP"
  wait_until 5 has "$(can_link can0)" "state ERROR-ACTIVE"
  check can/set-error-active "$(can_link can0)" has "$(can_link can0)" "state ERROR-ACTIVE"
  ctl set-can 4/0 bitrate=250k sample-point=0.875 restart-ms=100
  check can/set-second "exit $rc $out" is "$rc" 0
  ctl show 4/0
  check can/read-back "$out" has_row "$out" "Bit rate 250 kbit/s"
  candump -n 1 can1 >/tmp/candump-250k.out &
  local dump=$!
  sleep 0.5
  cansend can0 321#BEEF
  wait_until 5 grep -q 321 /tmp/candump-250k.out
  check can/frames-at-250k "$(cat /tmp/candump-250k.out)" grep -q "321 *\[2\] *BE EF" /tmp/candump-250k.out
  kill "$dump" 2>/dev/null
  # A sample point alone: the bit rate in force stays.
  ctl set-can 3/0 sample-point=75%
  kernel=$(can_link can0)
  check can/sample-point-alone "exit $rc $out; $kernel" has "$kernel" "bitrate 250000 sample-point 0.750"
  ctl list
  check can/list-state-and-rate "$out" has_row "$(echo "$out" | grep ' can0 ')" "3/0 can0 CAN error-active 250 kbit/s"
  local before state_before
  before=$(can_link can0)
  state_before=$(md5sum <$STATE)
  ctl set-can 3/0 bitrate=500k dbitrate=2M
  check can/fd-refused "exit $rc $out" has "$rc $out" "4 pellionctl: tw_set_can_settings failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)"
  check can/fd-kernel-unchanged "before: $before; after: $(can_link can0)" is "$(can_link can0)" "$before"
  check can/fd-state-unchanged "" is "$(md5sum <$STATE)" "$state_before"
  ctl show 5/0
  check can/vcan-shown-without-timing "exit $rc $out" has_row "$out" "Bit rate (no bit timing)"
  ctl set-can 5/0 bitrate=500k
  check can/vcan-refused "exit $rc $out" has "$rc $out" "4 pellionctl: tw_set_can_settings failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)"
  check can/vcan-said "$(grep 'no bit timing' "$LOG")" grep -q "vcan0 has no bit timing" "$LOG"
}

# Host CAN settings checked before the bus is touched, kept across a service
# restart and a driver reload, and never left down by a killed service.
# can0's rate as the kernel runs it, its up flag, and its carrier changes
# (each take-down counts).
can_timing() {
  can_link can0 | tr -s '\t ' '  ' | sed -n 's/.*\(bitrate [0-9]* sample-point [0-9.]* tq [0-9]* prop-seg [0-9]* phase-seg1 [0-9]* phase-seg2 [0-9]* sjw [0-9]*\).*/\1/p'
}
carrier_changes() { cat /sys/class/net/can0/carrier_changes; }
can0_up() { has "$(can_link can0)" ",UP"; }
can0_runs() { can0_up && has "$(can_link can0)" "bitrate $1 "; }
# The rate the state file holds for can0 (the crash checks use 125000 and
# 500000 there and nowhere else).
stored_can0_rate() { grep -E '(^|[[:space:]])bitrate = (125000|500000)$' "$STATE" | grep -oE '[0-9]+$'; }
restart_service() {
  rm -f "$PELLION_SERVICE_SOCKET"
  start_service
}
check_can_kept() {
  local before after changes
  # A hand-set jump width of 2 at 500 kbit/s, then a rate 5.2 % off: refused
  # with the rates nearby, the port never taken down, the timing unchanged.
  $IP link set can0 down
  $IP link set can0 type can bitrate 500000 sjw 2
  $IP link set can0 up
  before=$(can_timing)
  changes=$(carrier_changes)
  ctl set-can 3/0 bitrate=950000
  check can-refused/answered-13 "exit $rc $out" has "$rc $out" "4 pellionctl: tw_set_can_settings failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)"
  check can-refused/says-the-rates-nearby "$out" has "$out" "bitrate error 5.2% too high: the controller runs 888.888 kbit/s or 1 Mbit/s nearby"
  after=$(can_timing)
  check can-refused/timing-unchanged-sjw-included "before: $before; after: $after" is "${after:-none}" "$before"
  check can-refused/sjw-still-2 "$after" has "$after" "sjw 2"
  check can-refused/never-taken-down "carrier changes $changes, then $(carrier_changes)" is "$(carrier_changes)" "$changes"
  # Approximated: taken, and the log says what runs.
  ctl set-can 3/0 bitrate=920000 sample-point=0.6
  check can-approximated/answered "exit $rc $out" is "$rc" 0
  check can-approximated/warned "$out" has "$out" "pellionctl: warning: the controller runs bit rate 888.888 kbit/s (asked 920 kbit/s), sample point 55.5 % (asked 60 %)"
  check can-approximated/runs "$(can_timing)" has "$(can_timing) " "bitrate 888888 sample-point 0.555 "
  # A restart by hand is for a bus-off controller only (QEMU's bus makes no
  # errors, so can0 stays error-active): refused with the state, left alone.
  changes=$(carrier_changes)
  ctl can-restart 3/0
  check can-restart/refused-error-active "exit $rc $out" has "$rc $out" "4 pellionctl: tw_restart_can failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13): the controller is not bus-off (error-active)"
  check can-restart/left-alone "carrier changes $changes, then $(carrier_changes)" is "$(carrier_changes)" "$changes"
  check can-approximated/logged "$(grep 920000 "$LOG" | tail -1)" grep -q "can0 runs 888.888 kbit/s at 55.5 % (asked 920 kbit/s at 60 %)" "$LOG"

  # Kept across a restart: the state file's settings go back on a port set by hand meanwhile.
  ctl set-can 3/0 bitrate=500k
  stop_service
  $IP link set can0 down
  $IP link set can0 type can bitrate 250000
  $IP link set can0 up
  start_service
  wait_until 5 can0_runs 500000
  check can-kept/restart-puts-back "$(can_link can0)" can0_runs 500000
  check can-kept/restart-logged "$(grep 'put back' "$LOG" | tail -1)" grep -q "(can0) of device .*: the state file's CAN settings put back" "$LOG"
  # A start that finds the settings in force leaves the bus alone.
  changes=$(carrier_changes)
  stop_service
  start_service
  check can-kept/restart-leaves-a-running-bus "carrier changes $changes, then $(carrier_changes)" is "$(carrier_changes)" "$changes"

  # A driver reload: both ports come back without bit timing and down; the
  # service puts the stored timing back and brings them up as they were.
  modprobe -r kvaser_pci
  wait_until 5 not test -e /sys/class/net/can0
  modprobe kvaser_pci
  wait_until 10 can0_runs 500000
  check can-kept/driver-reload-can0 "$(can_link can0)" can0_runs 500000
  wait_until 5 has "$(can_link can1)" "bitrate 250000 sample-point 0.875"
  check can-kept/driver-reload-can1 "$(can_link can1)" has "$(can_link can1)" "bitrate 250000 sample-point 0.875"
  check can-kept/driver-reload-can1-up "$(can_link can1)" has "$(can_link can1)" ",UP"
  ctl show 3/0
  check can-kept/driver-reload-served "$out" has_row "$out" "Bit rate 500 kbit/s"

  # A take-down recorded by a service that died before the bring-up: the next
  # start brings the port up at the stored rate, and says so.
  stop_service
  $IP link set can0 down
  printf 'can0 serial=1 interface=0 up=1 restart=0 bitrate=250000 sp=875 tq=250 prop=6 ps1=7 ps2=2 sjw=1 brp=2\n' \
    >"$STATE.can-down"
  start_service
  wait_until 5 can0_runs 500000
  check can-crash/recorded-take-down-brought-up "$(can_link can0)" can0_runs 500000
  check can-crash/recorded-take-down-logged "$(grep 'brought up' "$LOG" | tail -1)" grep -q "(can0) of device .*brought up again (the service had taken it down)" "$LOG"
  check can-crash/record-struck-off "$(cat "$STATE.can-down")" not grep -q can0 "$STATE.can-down"

  # The service killed while it has can0 down, in a loop of rate changes:
  # after each restart can0 is up at the rate the state file holds.
  local try hits=0 kept=0 tries=0 loop stored
  for try in 1 2 3; do
    (while :; do pellionctl set-can 3/0 bitrate=125k; pellionctl set-can 3/0 bitrate=500k; done) >/dev/null 2>&1 &
    loop=$!
    kill_when_can0_down
    kill "$loop"
    wait "$service_pid" "$loop" 2>/dev/null
    tries=$((tries + 1))
    can0_up || hits=$((hits + 1))
    sleep 0.3 # the loop's last pellionctl fails and ends
    restart_service
    stored=$(stored_can0_rate)
    wait_until 5 can0_runs "$stored" && kept=$((kept + 1))
  done
  # How many kills landed while can0 was down is told, not checked: the
  # recorded take-down above is the check that never misses the moment.
  check can-crash/killed-mid-write-up-at-stored-rate "$kept of $tries up at the stored rate; $hits of $tries kills found can0 down" \
    is "$kept" "$tries"
}

# Kills the service (SIGKILL) the moment can0's IFF_UP is seen clear: only
# the service takes it down here. Gives up after a bounded number of looks.
kill_when_can0_down() {
  local flags looks=0
  while [ "$looks" -lt 40000 ]; do
    read -r flags </sys/class/net/can0/flags
    case $flags in *[02468ace]) break ;; esac
    looks=$((looks + 1))
  done
  kill -9 "$service_pid"
}

# Serials, names, aliases and configured words survive a service restart.
check_restart() {
  local before
  before=$(identities)
  stop_service
  start_service
  out=$(identities)
  check restart/same-devices "$out" is "$out" "$before"
  check restart/names "$out" has_row "$out" "0/0 Bench port A 10/100/1000 BASE-T Ethernet"
  ctl show 1/0
  check restart/fixed-word "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
}

# Without CAP_NET_ADMIN (the service as nobody): reads work, every write is
# refused as not permitted, and nothing changes in the kernel or the file.
check_unprivileged() {
  local listing kernel_before kernel_after state_before write
  listing=$(identities)
  stop_service
  mkdir -p /tmp/nobody
  cp "$STATE" /tmp/nobody/state.toml
  chown -R nobody /tmp/nobody
  STATE=/tmp/nobody/state.toml PELLION_SERVICE_SOCKET=/tmp/nobody/run/service.sock
  start_service nobody
  kernel_before="$(settings eth0) alias: $(alias_of eth0)"
  state_before=$(md5sum <$STATE)
  out=$(identities)
  check unprivileged/reads "$out" is "$out" "$listing"
  for write in "rename 0/0 Intruder" "rename 0 Intruder" "set-modes 0/0 aneg speeds=100 roles=leader" \
    "identify 0/0" "set-can 3/0 bitrate=125k"; do
    ctl $write
    check "unprivileged/$(echo "${write% *}" | tr ' =,' '___')" "exit $rc $out" has "$out" "NOT_PERMITTED"
  done
  kernel_after="$(settings eth0) alias: $(alias_of eth0)"
  check unprivileged/kernel-unchanged "before: $kernel_before; after: $kernel_after" is "$kernel_after" "$kernel_before"
  check unprivileged/state-unchanged "" is "$(md5sum <$STATE)" "$state_before"
}

# The kernel warned of nothing during the run (a WARN, an oops, a PHY driver's
# "Unsupported Master/Slave mode" that halts the PHY): none is caused on purpose.
# kernel_warnings: the warnings in the kernel's log since the last call
# (which empties the log), one per line.
kernel_warnings() { dmesg -c | grep -E 'WARNING:|cut here|Oops|BUG:|Unsupported Master/Slave|phy_error' || true; }
check_kernel_log() {
  local warnings
  warnings=$(kernel_warnings)
  check kernel/no-warning "$warnings" is "$warnings" ""
}

. /checks_t1.sh
