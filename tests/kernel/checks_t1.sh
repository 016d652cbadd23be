# The checks of the emulated automotive PHYs (phy_sim/), sourced by checks.sh.
#
# Three cables, each one device of the service with two interfaces, the first
# end strapped leader, the second follower:
#   device 0: sim0, sim1   LAN8770 - LAN8770 (microchip_t1)
#   device 1: sim2, sim3   TJA1100 - TJA1100 (nxp-tja11xx, built from source)
#   device 2: sim4, sim5   LAN8770 - TJA1100, never brought up until check_t1_never_up
#   device 3: sim6, sim7   LAN8670 - LAN8670 (microchip_t1s, 10BASE-T1S with PLCA,
#                          built from source), where the kernel has the driver (6.12)
#   device 4: sim8, sim9   LAN887x - LAN887x (microchip_t1, 100/1000BASE-T1), where
#                          the kernel's driver knows it (6.12)
# The module's debugfs files are the hardware's own view beside ethtool's.

SIM=/sys/kernel/debug/phy_sim

run_t1() {
  setup_t1
  start_service
  run_groups t1_listing t1_flips t1_both_leader t1_aneg t1_never_up t1_cable t1_diagnostics t1_restart
  [ -n "$T1S" ] && run_groups t1s
  [ -n "$T1_1000" ] && run_groups t1_1000
  stop_service
  sed 's/^/service: /' "$LOG"
}

setup_t1() {
  mount -t debugfs debugfs /sys/kernel/debug 2>/dev/null
  modprobe -a microchip_t1 nxp-tja11xx
  local cables=lan8770-lan8770,tja1100-tja1100,lan8770-tja1100 ports="sim0 sim1 sim2 sim3"
  T1S=""
  if modprobe microchip_t1s 2>/dev/null; then
    T1S=yes cables=$cables,lan8670-lan8670 ports="$ports sim6 sim7"
  fi
  # The driver's PHY IDs as module aliases: 0x0007c1f0 is the LAN887x.
  T1_1000=""
  if [ -n "$T1S" ] && modinfo -F alias microchip_t1 | grep -q '^mdio:0000000000000111110000011111'; then
    T1_1000=yes cables=$cables,lan887x-lan887x ports="$ports sim8 sim9"
  fi
  modprobe phy_sim cables=$cables
  for port in $ports; do $IP link set "$port" up; done
  CONFIG=/tmp/t1.toml STATE=/tmp/t1-state.toml LOG=/tmp/t1-service.log
  PELLION_SERVICE_SOCKET=/run/pellion/t1.sock
  printf '[host]\ninterfaces = ["sim*"]\n' >"$CONFIG"
  wait_until 10 carrier_is sim0 1
  wait_until 10 carrier_is sim2 1
  echo "guest: emulated PHYs ready at $(now) s"
}

# ---- helpers

# The PHY's own state: "kind=K power=on|off leader=yes|no link=up|down".
phy_state() { cat "$SIM/$1/state"; }
# The port's address for pellionctl: simN is device N/2, interface N%2.
address_of() { local n=${1#sim}; echo "$((n / 2))/$((n % 2))"; }
# What the kernel says of the role: "cfg=CONFIG state=STATE" (ethtool's words).
role_now() {
  ethtool "$1" | awk -F': ' '/master-slave cfg:/ {c=$2} /master-slave status:/ {s=$2}
    END {gsub(/ /, "-", c); gsub(/ /, "-", s); print "cfg=" (c == "" ? "none" : c) " state=" (s == "" ? "none" : s)}'
}
# role_reported PORT: the kernel reports a forced role setting for it.
role_reported() { has "$(role_now "$1")" "cfg=forced"; }
# leader_is PORT yes|no: the PHY's register holds that role.
leader_is() { has "$(phy_state "$1")" "leader=$2"; }
linked() { carrier_is "$1" 1 && carrier_is "$2" 1; }
# set_role PORT leader|follower: the forced role through pellionctl; rc in $rc.
set_role() { ctl set-modes "$(address_of "$1")" fixed 100 "$2"; }

# ---- the checks

check_t1_listing() {
  local listing port
  listing=$(identities)
  for port in sim0 sim1 sim2 sim3 sim4 sim5; do
    check "t1/listed-$port" "$listing" has_row "$listing" "$(address_of $port) $port 100/1000 BASE-T1 Ethernet"
  done
  # The LAN87xx names 10BASE-T1L beside 100BASE-T1: still a T1 port.
  local modes
  modes=$(ethtool sim0 | awk '/Supported link modes:/ {on=1} /Supported pause/ {on=0} on' | tr -s ' \n' '  ')
  check t1/lan87xx-names-t1l-yet-t1 "$modes" has "$modes" "10baseT1L/Full"
  ctl show 0/0
  check t1/shown-type "$out" has_row "$out" "Type 100/1000 BASE-T1 Ethernet"
  check t1/linked-at-start "$(phy_state sim0); $(phy_state sim2)" linked sim0 sim1
  # The TJA1100 reports its configured role only, no role state.
  local role
  role=$(role_now sim2)
  check t1/tja1100-no-role-state "$role" is "$role" "cfg=forced-master state=none"
  role=$(role_now sim0)
  check t1/lan87xx-role-state "$role" is "$role" "cfg=forced-master state=master"
}

# Forced roles swapped back and forth on both cables: every write answered
# 0, the link back each time with the roles in the registers as written.
check_t1_flips() {
  local cable first second answers runs round leader follower
  for cable in sim0:sim1 sim2:sim3; do
    first=${cable%%:*} second=${cable#*:} answers="" runs=""
    for round in 1 2 3 4 5 6 7 8; do
      if [ $((round % 2)) = 1 ]; then leader=$second follower=$first; else leader=$first follower=$second; fi
      set_role "$follower" follower
      answers="$answers $rc"
      set_role "$leader" leader
      answers="$answers $rc"
      wait_until 10 linked "$first" "$second"
      leader_is "$leader" yes && leader_is "$follower" no && linked "$first" "$second" &&
        has "$(role_now "$leader")" "cfg=forced-master" && has "$(role_now "$follower")" "cfg=forced-slave"
      runs="$runs $?"
    done
    check "t1/flips-answered-$first" "exits:$answers" is "$answers" " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
    check "t1/flips-run-$first" "runs (0: as written):$runs" is "$runs" " 0 0 0 0 0 0 0 0"
    # The TJA1100 reports no role state: its forced role is the one it runs.
    ctl show "$(address_of "$first")"
    check "t1/flips-read-back-$first" "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
    check "t1/flips-running-role-$first" "$out" has_row "$out" "Link mode 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  done
}

# Two leaders on one cable: the write is the kernel's to run, no link comes.
check_t1_both_leader() {
  set_role sim1 leader
  check t1/both-leader-answered "exit $rc $out" is "$rc" 0
  sleep 3
  check t1/both-leader-no-link "$(phy_state sim0); $(phy_state sim1)" not linked sim0 sim1
  set_role sim1 follower
  wait_until 10 linked sim0 sim1
  check t1/both-leader-mended "$(phy_state sim1)" linked sim0 sim1
}

# Auto-negotiation, or a role left free or preferred, on a 100BASE-T1 PHY
# without auto-negotiation: refused with the reason before the kernel is
# asked; the link stays as it was and the kernel warns of nothing.
check_t1_aneg() {
  local port address before after reply word
  for port in sim0 sim2; do
    address=$(address_of $port)
    before="$(phy_state $port) $(role_now $port)"
    ctl set-modes "$address" aneg speeds=100 roles=leader,follower
    check "t1/aneg-free-refused-$port" "exit $rc $out" has "$rc $out" "4 pellionctl: tw_set_eth_interface_mode failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)"
    check "t1/aneg-free-reason-$port" "$out" has "$out" "no auto-negotiation"
    out=$(pellionctl --json set-modes "$address" aneg speeds=100 roles=leader 2>&1)
    check "t1/aneg-one-role-json-reason-$port" "$out" has "$out" '"reason": "'
    for word in 0x0782 0x1682 0x1582; do
      reply=$(kernel_mode_word "${address%/*}" "${address#*/}" $word)
      check "t1/word-$word-refused-$port" "$reply" has "$reply" "set 13"
    done
    sleep 1.5
    after="$(phy_state $port) $(role_now $port)"
    check "t1/aneg-refused-link-kept-$port" "before: $before; after: $after" is "$after" "$before"
  done
}

# A port never brought up: a forced role written then is what the PHY runs
# once the port comes up, or the write is refused saying what to do (6.1, and
# 6.12's TJA1100, report no role setting then); never a success the kernel
# does not run.
check_t1_never_up() {
  local port address reply role
  for port in sim4 sim5; do
    address=$(address_of $port)
    # The strap: sim4 leads, sim5 follows; ask each for the other role.
    role=$([ "$port" = sim4 ] && echo follower || echo leader)
    ctl set-modes "$address" fixed 100 "$role"
    reply="exit $rc $out"
    $IP link set "$port" up
    wait_until 5 role_reported "$port"
    local expect=$([ "$role" = leader ] && echo yes || echo no)
    if [ "$rc" = 0 ]; then
      check "t1/never-up-write-runs-$port" "$reply; $(phy_state $port) $(role_now $port)" leader_is "$port" "$expect"
    else
      check "t1/never-up-refusal-says-what-to-do-$port" "$reply" has "$out" "bring the interface up and set the mode again"
      # As the reason says: now that the port is up, the same write runs.
      ctl set-modes "$address" fixed 100 "$role"
      wait_until 5 leader_is "$port" "$expect"
      check "t1/never-up-then-up-write-runs-$port" "exit $rc $out; $(phy_state $port)" leader_is "$port" "$expect"
    fi
  done
  wait_until 10 linked sim4 sim5
  check t1/never-up-linked-after "$(phy_state sim4); $(phy_state sim5)" linked sim4 sim5
  check_t1_preferred_halts
}

# On purpose, past the service: a preferred role straight through ethtool is
# answered 0, then the driver warns and halts the PHY (why the service never
# sends one to these PHYs). The warnings are taken out of the log here, so the
# run's last check still fails on any other.
check_t1_preferred_halts() {
  local earlier answer warnings
  earlier=$(kernel_warnings)
  check t1/no-warning-before-on-purpose "$earlier" is "$earlier" ""
  ethtool -s sim4 master-slave preferred-slave
  answer=$?
  sleep 2
  warnings=$(kernel_warnings)
  check t1/preferred-role-answered-0 "exit $answer" is "$answer" 0
  check t1/preferred-role-warns "$warnings" has "$warnings" "Unsupported Master/Slave mode"
  check t1/preferred-role-halts "$(phy_state sim4)" not linked sim4 sim5
  # The kernel shows nothing of the halt (the setting it reports is the last
  # one the PHY ran), so a forced role through the service is a write equal
  # to it, answered 0, while the PHY runs nothing (XFAIL, see KNOWN_FAULTS).
  ctl set-modes 2/0 fixed 100 follower
  wait_until 3 linked sim4 sim5
  check t1/halted-phy-write-runs "exit $rc; $(phy_state sim4) $(role_now sim4)" linked sim4 sim5
  # What brings it back: a forced value the kernel does not skip (one not
  # equal to the one it reports), the interface down and up, then the role
  # wanted (6.1 skipped it before: it still reported that one). Stopping the
  # halted PHY warns too (6.1): also on purpose, taken out of the log.
  ethtool -s sim4 master-slave forced-master
  ethtool -s sim4 master-slave forced-slave
  $IP link set sim4 down
  $IP link set sim4 up
  wait_until 5 role_reported sim4
  ethtool -s sim4 master-slave forced-slave
  wait_until 10 linked sim4 sim5
  check t1/halted-phy-recovered "$(phy_state sim4)" linked sim4 sim5
  kernel_warnings >/dev/null
}

# The cable pulled and plugged; the configured word reads back as written
# with the link down, and the link-down reason reaches ethtool.
check_t1_cable() {
  echo pull >"$SIM/sim2/cable"
  wait_until 5 carrier_is sim2 0
  ctl show 1/0
  check t1/pulled-link-down "$out" has_row "$out" "Link state Link down"
  check t1/pulled-word-kept "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  # The link-down reason comes from the MAC driver (here the module).
  local reason
  reason=$(ethtool sim2 | grep 'Link detected')
  check t1/pulled-reason "$reason" has "$reason" "no (No cable)"
  echo plug >"$SIM/sim2/cable"
  wait_until 10 linked sim2 sim3
  ctl show 1/0
  check t1/plugged-link-up "$out" has_row "$out" "Link state Link up"
  # Frames pass while the link is up: an ARP request out of sim2 reaches sim3.
  $IP addr add 192.0.2.1/30 dev sim2
  local before
  before=$(cat /sys/class/net/sim3/statistics/rx_packets)
  arping -c 1 -w 1 -I sim2 192.0.2.2 >/dev/null 2>&1
  check t1/frames-pass "received before: $before, after: $(cat /sys/class/net/sim3/statistics/rx_packets)" \
    test "$(cat /sys/class/net/sim3/statistics/rx_packets)" -gt "$before"
}

# Signal quality and the LAN87xx cable test through the kernel's drivers.
check_t1_diagnostics() {
  local sqi result
  echo 4 >"$SIM/sim0/sqi"
  echo 5 >"$SIM/sim2/sqi"
  sqi="$(ethtool sim0 | grep SQI:) / $(ethtool sim2 | grep SQI:)"
  check t1/sqi "$sqi" is "$(echo $sqi)" "SQI: 4/7 / SQI: 5/7"
  local case
  for case in "open 12:code Open Circuit" "short 30:code Short within Pair" "none:code OK"; do
    echo "${case%%:*}" >"$SIM/sim0/fault"
    result=$(ethtool --cable-test sim0 2>&1)
    check "t1/cable-test-$(echo "${case%%:*}" | tr ' ' '-')" "$result" has "$result" "${case#*:}"
  done
  wait_until 10 linked sim0 sim1
  check t1/cable-test-link-back "$(phy_state sim0)" linked sim0 sim1
}

# The configured words across a restart of the service, the link up (sim0)
# and down (sim2 with its cable out).
check_t1_restart() {
  echo pull >"$SIM/sim2/cable"
  wait_until 5 carrier_is sim2 0
  stop_service
  start_service
  ctl show 0/0
  check t1/restart-word-link-up "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  ctl show 1/0
  check t1/restart-word-link-down "$out" has_row "$out" "Configured mode(s) 100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  echo plug >"$SIM/sim2/cable"
}

# 10BASE-T1S: typed T1S, 10 Mbit/s half duplex as the driver reports it
# (always linked), PLCA registers at their defaults, frames only while the
# cable is in.
t1s_frames_pass() {
  local before
  before=$(cat /sys/class/net/sim7/statistics/rx_packets)
  arping -c 1 -w 1 -I sim6 192.0.2.6 >/dev/null 2>&1
  [ "$(cat /sys/class/net/sim7/statistics/rx_packets)" -gt "$before" ]
}
check_t1s() {
  local listing reply state
  listing=$(identities)
  check t1s/listed "$listing" has_row "$listing" "3/0 sim6 10BASE-T1S Ethernet"
  check t1s/runs "$(link_now sim6)" link_runs sim6 "10Mb/s Half aneg=off link=yes"
  state=$(phy_state sim6)
  check t1s/plca-defaults "$state" has "$state" "plca=off node=255 count=8 up=no"
  reply=$(kernel_mode_word 3 0 0x0241)
  check t1s/fixed-10-half "$reply" is "$reply" "set 0 configured 0x0241"
  ctl set-modes 3/0 fixed 10 follower
  check t1s/full-duplex-refused "exit $rc $out" has "$out" "(13): sim6: "
  $IP addr add 192.0.2.5/30 dev sim6
  check t1s/frames-pass "" t1s_frames_pass
  echo pull >"$SIM/sim6/cable"
  check t1s/pulled-no-frames "$(link_now sim6)" not t1s_frames_pass
  echo plug >"$SIM/sim6/cable"
}

# 1000BASE-T1 (LAN887x, forced roles only as its driver has no
# auto-negotiation): 1000 Mbit/s once both ends run it with one leader.
check_t1_1000() {
  local modes
  modes=$(ethtool sim8 | awk '/Supported link modes:/ {on=1} /Supported pause/ {on=0} on' | tr -s ' \t\n' '   ')
  check t1_1000/supported "$modes" has "$modes" "100baseT1/Full 1000baseT1/Full"
  check t1_1000/no-aneg "$(ethtool sim8 | grep 'Supports auto-negotiation')" has "$(ethtool sim8)" "Supports auto-negotiation: No"
  listing=$(identities)
  check t1_1000/listed "$listing" has_row "$listing" "4/0 sim8 100/1000 BASE-T1 Ethernet"
  set_role_1000() { ctl set-modes "$(address_of "$1")" fixed 1000 "$2"; }
  set_role_1000 sim9 follower
  local answers=$rc
  set_role_1000 sim8 leader
  answers="$answers $rc"
  check t1_1000/answered "exits: $answers" is "$answers" "0 0"
  wait_until 10 linked sim8 sim9
  check t1_1000/runs-1000 "$(link_now sim8); $(phy_state sim8)" link_runs sim8 "1000Mb/s Full aneg=off link=yes"
  ctl show 4/0
  check t1_1000/running-word "$out" has_row "$out" "Link mode 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER"
  ctl set-modes 4/0 aneg speeds=1000 roles=leader
  check t1_1000/aneg-refused "exit $rc $out" has "$out" "(13): sim8: this 100/1000BASE-T1 PHY has no auto-negotiation"
}
