// SPDX-License-Identifier: GPL-2.0
/*
 * Emulated automotive-Ethernet PHYs for the real-kernel test tier.
 *
 * Each cable is a platform device with an MDIO bus of its own holding two
 * PHYs (addresses 1 and 2) whose registers are modelled closely enough that
 * the kernel's own drivers bind by PHY ID and run them: microchip_t1 for a
 * LAN8770, nxp-tja11xx for a TJA1100. Each PHY gets a netdev attached through
 * phylib (phylib's ethtool operations, polled), named simN in cable order.
 * On kernels that have their drivers (6.12): a LAN8670 (microchip_t1s,
 * 10BASE-T1S) with PLCA registers in its vendor MMD, and a LAN887x
 * (microchip_t1, 100/1000BASE-T1, Clause 45 registers), both reached through
 * registers 13/14.
 *
 * The cable links the two ends only when both are powered (BMCR power-down
 * clear), it is plugged, no fault is injected, no cable test runs, and
 * exactly one end is leader. Frames pass while both ends have carrier.
 *
 * debugfs, per port (/sys/kernel/debug/phy_sim/simN/):
 *   cable   "plugged" | "pulled"; write "plug" or "pull" (the whole cable)
 *   sqi     0..7, the signal quality the PHY reports
 *   fault   "none" | "open METRES" | "short METRES" (the cable test's answer)
 *   reason  the link-down reason the MAC reports: "STATE SUBSTATE" numbers
 *           of enum ethtool_link_ext_state, "none" to clear
 *   regs    the Clause 22 registers as the PHY holds them: "0xNN 0xVVVV"
 *   state   the PHY's own view: "kind=K power=on|off leader=yes|no link=up|down",
 *           on a LAN8670 also "plca=on|off node=N count=N up=yes|no"
 *
 * Module parameter: cables="lan8770-lan8770,tja1100-tja1100" (kind pairs;
 * kinds lan8770, tja1100, lan8670, lan887x).
 * The first end of every cable starts as leader, the second as follower.
 */
#include <linux/debugfs.h>
#include <linux/etherdevice.h>
#include <linux/ethtool.h>
#include <linux/kernel.h>
#include <linux/mdio.h>
#include <linux/mii.h>
#include <linux/module.h>
#include <linux/mutex.h>
#include <linux/netdevice.h>
#include <linux/phy.h>
#include <linux/platform_device.h>
#include <linux/slab.h>
#include <linux/string.h>

#define SIM_MAX_CABLES 6

/* BASE-T1 abilities (Linux 6.1's headers name the 10BASE-T1L one only). */
#ifndef MDIO_PMA_PMD_BT1_B100_ABLE
#define MDIO_PMA_PMD_BT1_B100_ABLE 0x0001
#define MDIO_PMA_PMD_BT1_B1000_ABLE 0x0002
#endif
#define SIM_NAME "phy_sim"

enum sim_kind { SIM_LAN8770, SIM_TJA1100, SIM_LAN8670, SIM_LAN887X };

static const struct {
	const char *name;
	u32 phy_id;
} sim_kinds[] = {
	[SIM_LAN8770] = { "lan8770", 0x0007c150 },
	[SIM_TJA1100] = { "tja1100", 0x0180dc40 },
	[SIM_LAN8670] = { "lan8670", 0x0007c162 },
	[SIM_LAN887X] = { "lan887x", 0x0007c1f0 },
};

enum sim_fault { SIM_FAULT_NONE, SIM_FAULT_OPEN, SIM_FAULT_SHORT };

struct sim_cable;

struct sim_phy {
	struct sim_cable *cable;
	int index; /* 0 or 1: the end of the cable */
	enum sim_kind kind;
	u16 regs[32];
	u16 ext[8][256]; /* LAN8770 banked registers (bank, address) */
	u16 ext_read;	 /* LAN8770: the banked value last latched for reading */
	u16 mmd_address; /* LAN8670, LAN887x: the MMD address register 14 selects */
	struct {
		u8 devad;
		u16 address, value;
	} mmd[96]; /* LAN8670, LAN887x: the MMD registers written so far */
	int mmd_count;
	bool cable_test;
	u8 sqi;
	int reason_state; /* -1: none set */
	int reason_substate;
	struct net_device *ndev;
	struct phy_device *phydev;
	struct dentry *dir;
};

struct sim_cable {
	struct mutex lock; /* the register models, the cable's state */
	struct platform_device *pdev;
	struct mii_bus *bus;
	struct sim_phy end[2];
	bool pulled;
	enum sim_fault fault;
	unsigned int fault_metres;
};

static char *cables = "lan8770-lan8770,tja1100-tja1100";
module_param(cables, charp, 0444);
MODULE_PARM_DESC(cables, "comma-separated cables, each KIND-KIND (lan8770, tja1100, lan8670, lan887x)");

static struct sim_cable *sim_cables[SIM_MAX_CABLES];
static int sim_cable_count;
static struct dentry *sim_debugfs;

/* ---- MMD register storage (the LAN8670's, the LAN887x's) */

static u16 *mmd_slot(struct sim_phy *phy, u8 devad, u16 address)
{
	int i;

	for (i = 0; i < phy->mmd_count; i++)
		if (phy->mmd[i].devad == devad && phy->mmd[i].address == address)
			return &phy->mmd[i].value;
	if (phy->mmd_count == ARRAY_SIZE(phy->mmd))
		return NULL;
	phy->mmd[phy->mmd_count].devad = devad;
	phy->mmd[phy->mmd_count].address = address;
	phy->mmd[phy->mmd_count].value = 0;
	return &phy->mmd[phy->mmd_count++].value;
}

static u16 mmd_get(struct sim_phy *phy, u8 devad, u16 address)
{
	u16 *slot = mmd_slot(phy, devad, address);

	return slot ? *slot : 0;
}

static void mmd_set(struct sim_phy *phy, u8 devad, u16 address, u16 value)
{
	u16 *slot = mmd_slot(phy, devad, address);

	if (slot)
		*slot = value;
}

static bool lan887x_1000(struct sim_phy *phy)
{
	return mmd_get(phy, MDIO_MMD_PMAPMD, MDIO_CTRL1) & MDIO_PMA_CTRL1_SPEED1000;
}

/* ---- the cable */

static bool sim_powered(struct sim_phy *phy)
{
	return !(phy->regs[MII_BMCR] & BMCR_PDOWN);
}

static bool sim_leader(struct sim_phy *phy)
{
	if (phy->kind == SIM_TJA1100)
		return phy->regs[18] & BIT(15);
	if (phy->kind == SIM_LAN8670)
		return false; /* 10BASE-T1S has no roles */
	if (phy->kind == SIM_LAN887X)
		return mmd_get(phy, MDIO_MMD_PMAPMD, MDIO_PMA_PMD_BT1_CTRL) & MDIO_PMA_PMD_BT1_CTRL_CFG_MST;
	return phy->regs[MII_CTRL1000] & CTL1000_AS_MASTER;
}

static bool sim_link(struct sim_cable *cable)
{
	struct sim_phy *a = &cable->end[0], *b = &cable->end[1];
	bool roles = a->kind == SIM_LAN8670 || sim_leader(a) != sim_leader(b);
	bool speeds = a->kind != SIM_LAN887X || b->kind != SIM_LAN887X ||
		      lan887x_1000(a) == lan887x_1000(b);

	return !cable->pulled && cable->fault == SIM_FAULT_NONE && sim_powered(a) && sim_powered(b) &&
	       !a->cable_test && !b->cable_test && roles && speeds;
}

/* ---- LAN8770 (microchip_t1) */

#define LAN_EXT_CTL 0x14
#define LAN_EXT_RD_DATA 0x15
#define LAN_EXT_WR_DATA 0x16
#define LAN_EXT_RD BIT(12)
#define LAN_EXT_WR BIT(11)
#define LAN_BANK_DSP 4
#define LAN_DSP_CABLE_DIAG 90
#define LAN_DSP_SQI 0xc3

/* The cable test's peak times: cycle << 7 | phase, 96 phases a cycle. */
static u16 lan_peak_time(unsigned int phases)
{
	return ((phases / 96) & 0x7f) << 7 | (phases % 96);
}

static u16 lan_ext_value(struct sim_phy *phy, unsigned int bank, unsigned int address)
{
	const struct sim_cable *cable = phy->cable;
	/* About ten phases a metre; the negative peak 120 phases after the
	 * positive one means open, the reverse a short. */
	unsigned int first = 200 + 10 * cable->fault_metres, second = first + 120;
	bool open = cable->fault == SIM_FAULT_OPEN, faulty = cable->fault != SIM_FAULT_NONE;

	if (bank != LAN_BANK_DSP)
		return phy->ext[bank][address];
	switch (address) {
	case LAN_DSP_CABLE_DIAG:
		return phy->ext[bank][address] | (phy->cable_test ? BIT(1) : 0);
	case LAN_DSP_SQI:
		return (phy->ext[bank][address] & ~GENMASK(3, 1)) | (phy->sqi << 1);
	case 151: /* gain index */
		return 0;
	case 153: /* positive peak */
	case 154: /* negative peak */
		return faulty ? 100 : 0;
	case 156: /* positive peak time */
		return faulty ? lan_peak_time(open ? first : second) : 0;
	case 157: /* negative peak time */
		return faulty ? lan_peak_time(open ? second : first) : 0;
	default:
		return phy->ext[bank][address];
	}
}

static void lan_ext_access(struct sim_phy *phy, u16 control)
{
	unsigned int bank = (control >> 8) & 7, address = control & 0xff;

	if (control & LAN_EXT_WR) {
		phy->ext[bank][address] = phy->regs[LAN_EXT_WR_DATA];
		if (bank == LAN_BANK_DSP && address == LAN_DSP_CABLE_DIAG)
			phy->cable_test = phy->regs[LAN_EXT_WR_DATA] & BIT(0);
	}
	if (control & LAN_EXT_RD)
		phy->ext_read = lan_ext_value(phy, bank, address);
}

static u16 lan_read(struct sim_phy *phy, int reg)
{
	bool link = sim_link(phy->cable);

	switch (reg) {
	case MII_BMCR:
		/* Speed and duplex are fixed: the driver reads them from here. */
		return phy->regs[reg] | BMCR_SPEED100 | BMCR_FULLDPLX;
	case MII_BMSR:
		return BMSR_ERCAP | (link ? BMSR_LSTATUS : 0);
	case MII_CTRL1000:
		/* Bit 12 (role forced) always: the role is never "preferred". */
		return phy->regs[reg] | CTL1000_ENABLE_MASTER;
	case MII_STAT1000:
		return link && sim_leader(phy) ? LPA_1000MSRES : 0;
	case 0x11: /* mode status: bit 0 is the link the driver reads */
		return link ? BIT(0) : 0;
	case LAN_EXT_RD_DATA:
		return phy->ext_read;
	case 0x18: /* interrupt source, clear on read */
		return 0;
	default:
		return phy->regs[reg];
	}
}

static void lan_write(struct sim_phy *phy, int reg, u16 value)
{
	switch (reg) {
	case MII_BMCR:
		/* The reset bit clears itself; the role (a strap) survives it. */
		phy->regs[reg] = value & (BMCR_PDOWN | BMCR_LOOPBACK | BMCR_ISOLATE);
		break;
	case 0x10:
		/* Bit 7 (hardware initialisation) is done at once. */
		phy->regs[reg] = value & ~BIT(7);
		break;
	case LAN_EXT_CTL:
		phy->regs[reg] = value & ~(LAN_EXT_RD | LAN_EXT_WR);
		lan_ext_access(phy, value);
		break;
	case MII_BMSR:
	case MII_PHYSID1:
	case MII_PHYSID2:
	case MII_STAT1000:
		break;
	default:
		phy->regs[reg] = value;
	}
}

/* ---- TJA1100 (nxp-tja11xx) */

#define TJA_ECTRL 17
#define TJA_ECTRL_CONFIG_EN BIT(2)
#define TJA_ECTRL_WAKE BIT(0)
#define TJA_CFG1 18
#define TJA_CFG2 19
#define TJA_INTSRC 21
#define TJA_COMMSTAT 23
#define TJA_GENSTAT 24
#define TJA_EXTSTAT 25

static u16 tja_read(struct sim_phy *phy, int reg)
{
	bool link = sim_link(phy->cable);

	switch (reg) {
	case MII_BMCR:
		return phy->regs[reg] | BMCR_SPEED100 | BMCR_FULLDPLX;
	case MII_BMSR:
		return BMSR_ERCAP | BMSR_ESTATEN | (link ? BMSR_LSTATUS : 0);
	case TJA_INTSRC:
		return 0;
	case TJA_COMMSTAT:
		return (link ? BIT(15) : 0) | (link ? phy->sqi << 5 : 0);
	case TJA_GENSTAT:
		return BIT(14); /* PLL locked */
	case TJA_EXTSTAT:
		return phy->cable->fault == SIM_FAULT_OPEN ? BIT(7) :
		       phy->cable->fault == SIM_FAULT_SHORT ? BIT(8) : 0;
	default:
		return phy->regs[reg];
	}
}

static void tja_write(struct sim_phy *phy, int reg, u16 value)
{
	switch (reg) {
	case MII_BMCR:
		phy->regs[reg] = value & (BMCR_PDOWN | BMCR_LOOPBACK | BMCR_ISOLATE);
		break;
	case TJA_ECTRL:
		phy->regs[reg] = value & ~TJA_ECTRL_WAKE;
		break;
	case TJA_CFG1:
	case TJA_CFG2:
		/* Configuration registers take writes only while enabled. */
		if (phy->regs[TJA_ECTRL] & TJA_ECTRL_CONFIG_EN)
			phy->regs[reg] = value;
		break;
	case MII_BMSR:
	case MII_PHYSID1:
	case MII_PHYSID2:
	case TJA_COMMSTAT:
	case TJA_GENSTAT:
	case TJA_EXTSTAT:
		break;
	default:
		phy->regs[reg] = value;
	}
}

/* ---- MMD registers through registers 13/14 (the LAN8670's, the LAN887x's) */

#define MMD_CTRL 13
#define MMD_DATA 14

static u16 t1s_mmd_read(struct sim_phy *phy, u8 devad, u16 address);
static void t1s_mmd_write(struct sim_phy *phy, u8 devad, u16 address, u16 value);
static u16 lan887x_mmd_read(struct sim_phy *phy, u8 devad, u16 address);
static void lan887x_mmd_write(struct sim_phy *phy, u8 devad, u16 address, u16 value);

/* Register 13: function in bits 15:14 (0: address), device in 4:0;
 * register 14: the address, or the data at it. */
static u16 mmd_data_read(struct sim_phy *phy)
{
	u8 devad = phy->regs[MMD_CTRL] & 0x1f;

	if (!(phy->regs[MMD_CTRL] >> 14))
		return phy->mmd_address;
	return phy->kind == SIM_LAN8670 ? t1s_mmd_read(phy, devad, phy->mmd_address) :
					  lan887x_mmd_read(phy, devad, phy->mmd_address);
}

static void mmd_data_write(struct sim_phy *phy, u16 value)
{
	u8 devad = phy->regs[MMD_CTRL] & 0x1f;

	if (!(phy->regs[MMD_CTRL] >> 14))
		phy->mmd_address = value;
	else if (phy->kind == SIM_LAN8670)
		t1s_mmd_write(phy, devad, phy->mmd_address, value);
	else
		lan887x_mmd_write(phy, devad, phy->mmd_address, value);
}

/* The Clause 22 side of both: BMCR (power-down, a reset that clears itself),
 * the IDs, registers 13/14. */
static u16 mmd_phy_read(struct sim_phy *phy, int reg)
{
	switch (reg) {
	case MII_BMSR:
		return BMSR_ERCAP | (sim_link(phy->cable) || phy->kind == SIM_LAN8670 ? BMSR_LSTATUS : 0);
	case MMD_DATA:
		return mmd_data_read(phy);
	default:
		return phy->regs[reg];
	}
}

static void mmd_phy_write(struct sim_phy *phy, int reg, u16 value)
{
	switch (reg) {
	case MII_BMCR:
		phy->regs[reg] = value & ~BMCR_RESET;
		break;
	case MMD_DATA:
		mmd_data_write(phy, value);
		break;
	case MII_BMSR:
	case MII_PHYSID1:
	case MII_PHYSID2:
		break;
	default:
		phy->regs[reg] = value;
	}
}

/* ---- LAN8670 (microchip_t1s): PLCA in the vendor MMD */

#define T1S_STS2 0x19
#define T1S_RESET_DONE BIT(11)
#define T1S_PLCA_IDVER 0xca00
#define T1S_PLCA_CTRL0 0xca01
#define T1S_PLCA_CTRL1 0xca02
#define T1S_PLCA_STATUS 0xca03
#define T1S_PLCA_TOTMR 0xca04
#define T1S_PLCA_BURST 0xca05
#define T1S_PLCA_ENABLE BIT(15)
#define T1S_PLCA_RESET BIT(14)

static const struct {
	u16 address, value;
} t1s_defaults[] = {
	{ T1S_PLCA_CTRL0, 0 },	    /* disabled */
	{ T1S_PLCA_CTRL1, 0x08ff }, /* node count 8, node id 255 */
	{ T1S_PLCA_TOTMR, 32 },
	{ T1S_PLCA_BURST, 0x0080 }, /* burst count 0, timer 128 */
};

static void t1s_plca_reset(struct sim_phy *phy)
{
	int i;

	for (i = 0; i < ARRAY_SIZE(t1s_defaults); i++)
		mmd_set(phy, MDIO_MMD_VEND2, t1s_defaults[i].address, t1s_defaults[i].value);
}

static bool t1s_plca_enabled(struct sim_phy *phy)
{
	return mmd_get(phy, MDIO_MMD_VEND2, T1S_PLCA_CTRL0) & T1S_PLCA_ENABLE;
}

static unsigned int t1s_node(struct sim_phy *phy)
{
	return mmd_get(phy, MDIO_MMD_VEND2, T1S_PLCA_CTRL1) & 0xff;
}

/* PLCA runs while the cable is plugged, this node takes part, and some node
 * taking part is the coordinator (node id 0). */
static bool t1s_plca_up(struct sim_phy *phy)
{
	struct sim_phy *peer = &phy->cable->end[!phy->index];
	bool coordinator = t1s_node(phy) == 0 ||
			   (peer->kind == SIM_LAN8670 && t1s_plca_enabled(peer) && t1s_node(peer) == 0);

	return !phy->cable->pulled && phy->cable->fault == SIM_FAULT_NONE && t1s_plca_enabled(phy) && coordinator;
}

static u16 t1s_mmd_read(struct sim_phy *phy, u8 devad, u16 address)
{
	if (devad != MDIO_MMD_VEND2)
		return 0;
	switch (address) {
	case T1S_STS2:
		return mmd_get(phy, devad, address) | T1S_RESET_DONE;
	case T1S_PLCA_IDVER:
		return 0x0a10; /* OPEN Alliance TC14, version 1.0 */
	case T1S_PLCA_STATUS:
		return t1s_plca_up(phy) ? BIT(15) : 0;
	default:
		return mmd_get(phy, devad, address);
	}
}

static void t1s_mmd_write(struct sim_phy *phy, u8 devad, u16 address, u16 value)
{
	if (devad != MDIO_MMD_VEND2 || address == T1S_PLCA_IDVER || address == T1S_PLCA_STATUS)
		return;
	if (address == T1S_PLCA_CTRL0 && (value & T1S_PLCA_RESET))
		t1s_plca_reset(phy);
	else
		mmd_set(phy, devad, address, value);
}

/* ---- LAN887x (6.12's microchip_t1): 100/1000BASE-T1, Clause 45 registers */

#define LAN887X_EFUSE_DAT9 0xf209
#define LAN887X_CHIP_SOFT_RST 0xf03f

static u16 lan887x_mmd_read(struct sim_phy *phy, u8 devad, u16 address)
{
	if (devad == MDIO_MMD_PMAPMD) {
		switch (address) {
		case MDIO_STAT1:
			return sim_link(phy->cable) ? MDIO_STAT1_LSTATUS : 0;
		case MDIO_STAT2:
			return MDIO_PMA_STAT2_EXTABLE;
		case MDIO_PMA_EXTABLE:
			return MDIO_PMA_EXTABLE_BT1;
		case MDIO_PMA_PMD_BT1:
			return MDIO_PMA_PMD_BT1_B100_ABLE | MDIO_PMA_PMD_BT1_B1000_ABLE;
		}
	}
	if (devad == MDIO_MMD_AN && address == MDIO_AN_T1_STAT)
		return 0; /* no auto-negotiation */
	if (devad == MDIO_MMD_VEND1 && address == LAN887X_EFUSE_DAT9)
		return 0x0201; /* RGMII, SGMII disabled */
	if (devad == MDIO_MMD_VEND1 && address == LAN887X_CHIP_SOFT_RST)
		return 0; /* done at once */
	return mmd_get(phy, devad, address);
}

static void lan887x_mmd_write(struct sim_phy *phy, u8 devad, u16 address, u16 value)
{
	mmd_set(phy, devad, address, value);
}

static void sim_phy_reset(struct sim_phy *phy, bool leader)
{
	memset(phy->regs, 0, sizeof(phy->regs));
	phy->regs[MII_PHYSID1] = sim_kinds[phy->kind].phy_id >> 16;
	phy->regs[MII_PHYSID2] = sim_kinds[phy->kind].phy_id & 0xffff;
	phy->sqi = 7;
	phy->reason_state = -1;
	if (phy->kind == SIM_TJA1100) {
		phy->regs[TJA_ECTRL] = 0x3 << 11; /* power mode normal */
		phy->regs[TJA_CFG1] = leader ? BIT(15) : 0;
	} else if (phy->kind == SIM_LAN8670) {
		t1s_plca_reset(phy);
	} else if (phy->kind == SIM_LAN887X) {
		mmd_set(phy, MDIO_MMD_PMAPMD, MDIO_PMA_PMD_BT1_CTRL, leader ? MDIO_PMA_PMD_BT1_CTRL_CFG_MST : 0);
	} else {
		phy->regs[MII_CTRL1000] = leader ? CTL1000_AS_MASTER : 0;
	}
}

/* ---- the MDIO bus */

static struct sim_phy *sim_phy_at(struct mii_bus *bus, int addr)
{
	struct sim_cable *cable = bus->priv;

	return addr == 1 || addr == 2 ? &cable->end[addr - 1] : NULL;
}

static int sim_mdio_read(struct mii_bus *bus, int addr, int reg)
{
	struct sim_phy *phy = sim_phy_at(bus, addr);
	u16 value;

	if (!phy || reg < 0 || reg > 31)
		return 0xffff;
	mutex_lock(&phy->cable->lock);
	if (phy->kind == SIM_TJA1100)
		value = tja_read(phy, reg);
	else if (phy->kind == SIM_LAN8670 || phy->kind == SIM_LAN887X)
		value = mmd_phy_read(phy, reg);
	else
		value = lan_read(phy, reg);
	mutex_unlock(&phy->cable->lock);
	return value;
}

static int sim_mdio_write(struct mii_bus *bus, int addr, int reg, u16 value)
{
	struct sim_phy *phy = sim_phy_at(bus, addr);

	if (!phy || reg < 0 || reg > 31)
		return 0;
	mutex_lock(&phy->cable->lock);
	if (phy->kind == SIM_TJA1100)
		tja_write(phy, reg, value);
	else if (phy->kind == SIM_LAN8670 || phy->kind == SIM_LAN887X)
		mmd_phy_write(phy, reg, value);
	else
		lan_write(phy, reg, value);
	mutex_unlock(&phy->cable->lock);
	return 0;
}

/* ---- the netdev */

static struct sim_phy *sim_port(struct net_device *ndev)
{
	return *(struct sim_phy **)netdev_priv(ndev);
}

static void sim_adjust_link(struct net_device *ndev)
{
	/* phylib sets the carrier itself; nothing else follows the link. */
}

static int sim_open(struct net_device *ndev)
{
	if (!ndev->phydev)
		return -ENODEV;
	phy_start(ndev->phydev);
	netif_start_queue(ndev);
	return 0;
}

static int sim_stop(struct net_device *ndev)
{
	netif_stop_queue(ndev);
	if (ndev->phydev)
		phy_stop(ndev->phydev);
	return 0;
}

static netdev_tx_t sim_xmit(struct sk_buff *skb, struct net_device *ndev)
{
	struct sim_phy *phy = sim_port(ndev);
	struct net_device *peer = phy->cable->end[!phy->index].ndev;
	unsigned int length = skb->len;
	/* The LAN8670's driver reports link up always: the cable decides too. */
	bool wire = peer && !phy->cable->pulled && netif_carrier_ok(ndev) && netif_carrier_ok(peer);

	if (wire && dev_forward_skb(peer, skb) == NET_RX_SUCCESS) {
		ndev->stats.tx_packets++;
		ndev->stats.tx_bytes += length;
		peer->stats.rx_packets++;
		peer->stats.rx_bytes += length;
	} else {
		if (!wire)
			dev_kfree_skb(skb);
		ndev->stats.tx_dropped++;
	}
	return NETDEV_TX_OK;
}

static const struct net_device_ops sim_netdev_ops = {
	.ndo_open = sim_open,
	.ndo_stop = sim_stop,
	.ndo_start_xmit = sim_xmit,
	.ndo_set_mac_address = eth_mac_addr,
	.ndo_validate_addr = eth_validate_addr,
};

/* The link-down reason a MAC driver reports: the one set through debugfs,
 * else "no cable" while the cable is pulled. */
static int sim_get_link_ext_state(struct net_device *ndev, struct ethtool_link_ext_state_info *info)
{
	struct sim_phy *phy = sim_port(ndev);
	int ret = -ENODATA;

	if (netif_carrier_ok(ndev))
		return -ENODATA;
	mutex_lock(&phy->cable->lock);
	if (phy->reason_state >= 0) {
		info->link_ext_state = phy->reason_state;
		info->__link_ext_substate = phy->reason_substate;
		ret = 0;
	} else if (phy->cable->pulled) {
		info->link_ext_state = ETHTOOL_LINK_EXT_STATE_NO_CABLE;
		ret = 0;
	}
	mutex_unlock(&phy->cable->lock);
	return ret;
}

static const struct ethtool_ops sim_ethtool_ops = {
	.get_link = ethtool_op_get_link,
	.get_link_ksettings = phy_ethtool_get_link_ksettings,
	.set_link_ksettings = phy_ethtool_set_link_ksettings,
	.nway_reset = phy_ethtool_nway_reset,
	.get_link_ext_state = sim_get_link_ext_state,
};

/* ---- debugfs */

static ssize_t sim_debugfs_reply(char __user *buffer, size_t count, loff_t *pos, const char *text)
{
	return simple_read_from_buffer(buffer, count, pos, text, strlen(text));
}

static int sim_debugfs_words(const char __user *buffer, size_t count, char *text, size_t size)
{
	if (count >= size)
		return -EINVAL;
	if (copy_from_user(text, buffer, count))
		return -EFAULT;
	text[count] = '\0';
	strim(text);
	return 0;
}

static ssize_t sim_cable_read(struct file *file, char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_phy *phy = file->private_data;

	return sim_debugfs_reply(buffer, count, pos, phy->cable->pulled ? "pulled\n" : "plugged\n");
}

static ssize_t sim_cable_write(struct file *file, const char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_phy *phy = file->private_data;
	char text[16];
	int ret = sim_debugfs_words(buffer, count, text, sizeof(text));

	if (ret)
		return ret;
	if (strcmp(text, "pull") && strcmp(text, "plug"))
		return -EINVAL;
	mutex_lock(&phy->cable->lock);
	phy->cable->pulled = !strcmp(text, "pull");
	mutex_unlock(&phy->cable->lock);
	return count;
}

static ssize_t sim_sqi_read(struct file *file, char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_phy *phy = file->private_data;
	char text[8];

	snprintf(text, sizeof(text), "%u\n", phy->sqi);
	return sim_debugfs_reply(buffer, count, pos, text);
}

static ssize_t sim_sqi_write(struct file *file, const char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_phy *phy = file->private_data;
	char text[8];
	unsigned int sqi;
	int ret = sim_debugfs_words(buffer, count, text, sizeof(text));

	if (ret)
		return ret;
	if (kstrtouint(text, 0, &sqi) || sqi > 7)
		return -EINVAL;
	mutex_lock(&phy->cable->lock);
	phy->sqi = sqi;
	mutex_unlock(&phy->cable->lock);
	return count;
}

static ssize_t sim_fault_read(struct file *file, char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_cable *cable = ((struct sim_phy *)file->private_data)->cable;
	char text[32];

	if (cable->fault == SIM_FAULT_NONE)
		return sim_debugfs_reply(buffer, count, pos, "none\n");
	snprintf(text, sizeof(text), "%s %u\n", cable->fault == SIM_FAULT_OPEN ? "open" : "short",
		 cable->fault_metres);
	return sim_debugfs_reply(buffer, count, pos, text);
}

static ssize_t sim_fault_write(struct file *file, const char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_cable *cable = ((struct sim_phy *)file->private_data)->cable;
	enum sim_fault fault;
	unsigned int metres = 0;
	char text[32], *argument;
	int ret = sim_debugfs_words(buffer, count, text, sizeof(text));

	if (ret)
		return ret;
	argument = strchr(text, ' ');
	if (argument)
		*argument++ = '\0';
	if (!strcmp(text, "none") && !argument)
		fault = SIM_FAULT_NONE;
	else if (!strcmp(text, "open") && argument && !kstrtouint(argument, 0, &metres) && metres <= 100)
		fault = SIM_FAULT_OPEN;
	else if (!strcmp(text, "short") && argument && !kstrtouint(argument, 0, &metres) && metres <= 100)
		fault = SIM_FAULT_SHORT;
	else
		return -EINVAL;
	mutex_lock(&cable->lock);
	cable->fault = fault;
	cable->fault_metres = metres;
	mutex_unlock(&cable->lock);
	return count;
}

static ssize_t sim_reason_read(struct file *file, char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_phy *phy = file->private_data;
	char text[24];

	if (phy->reason_state < 0)
		return sim_debugfs_reply(buffer, count, pos, "none\n");
	snprintf(text, sizeof(text), "%d %d\n", phy->reason_state, phy->reason_substate);
	return sim_debugfs_reply(buffer, count, pos, text);
}

static ssize_t sim_reason_write(struct file *file, const char __user *buffer, size_t count, loff_t *pos)
{
	struct sim_phy *phy = file->private_data;
	int state = -1, substate = 0;
	char text[24];
	int ret = sim_debugfs_words(buffer, count, text, sizeof(text));

	if (ret)
		return ret;
	if (strcmp(text, "none") && (sscanf(text, "%d %d", &state, &substate) != 2 || state < 0 ||
				     state > ETHTOOL_LINK_EXT_STATE_MODULE || substate < 0))
		return -EINVAL;
	mutex_lock(&phy->cable->lock);
	phy->reason_state = state;
	phy->reason_substate = substate;
	mutex_unlock(&phy->cable->lock);
	return count;
}

static int sim_regs_show(struct seq_file *file, void *unused)
{
	struct sim_phy *phy = file->private;
	int reg;

	for (reg = 0; reg < 32; reg++)
		seq_printf(file, "0x%02x 0x%04x\n", reg, sim_mdio_read(phy->cable->bus, phy->index + 1, reg));
	return 0;
}
DEFINE_SHOW_ATTRIBUTE(sim_regs);

static int sim_state_show(struct seq_file *file, void *unused)
{
	struct sim_phy *phy = file->private;

	mutex_lock(&phy->cable->lock);
	seq_printf(file, "kind=%s power=%s leader=%s link=%s", sim_kinds[phy->kind].name,
		   sim_powered(phy) ? "on" : "off", sim_leader(phy) ? "yes" : "no",
		   sim_link(phy->cable) ? "up" : "down");
	if (phy->kind == SIM_LAN8670) {
		u16 ctrl1 = mmd_get(phy, MDIO_MMD_VEND2, T1S_PLCA_CTRL1);

		seq_printf(file, " plca=%s node=%u count=%u up=%s", t1s_plca_enabled(phy) ? "on" : "off",
			   ctrl1 & 0xff, ctrl1 >> 8, t1s_plca_up(phy) ? "yes" : "no");
	}
	seq_puts(file, "\n");
	mutex_unlock(&phy->cable->lock);
	return 0;
}
DEFINE_SHOW_ATTRIBUTE(sim_state);

#define SIM_FOPS(name)                                                            \
	static const struct file_operations sim_##name##_fops = {                 \
		.owner = THIS_MODULE,                                             \
		.open = simple_open,                                              \
		.read = sim_##name##_read,                                        \
		.write = sim_##name##_write,                                      \
		.llseek = default_llseek,                                         \
	}
SIM_FOPS(cable);
SIM_FOPS(sqi);
SIM_FOPS(fault);
SIM_FOPS(reason);

static void sim_debugfs_add(struct sim_phy *phy)
{
	phy->dir = debugfs_create_dir(netdev_name(phy->ndev), sim_debugfs);
	debugfs_create_file("cable", 0600, phy->dir, phy, &sim_cable_fops);
	debugfs_create_file("sqi", 0600, phy->dir, phy, &sim_sqi_fops);
	debugfs_create_file("fault", 0600, phy->dir, phy, &sim_fault_fops);
	debugfs_create_file("reason", 0600, phy->dir, phy, &sim_reason_fops);
	debugfs_create_file("regs", 0400, phy->dir, phy, &sim_regs_fops);
	debugfs_create_file("state", 0400, phy->dir, phy, &sim_state_fops);
}

/* ---- cables */

static int sim_parse_kind(const char *name, enum sim_kind *kind)
{
	int i;

	for (i = 0; i < ARRAY_SIZE(sim_kinds); i++) {
		if (!strcmp(name, sim_kinds[i].name)) {
			*kind = i;
			return 0;
		}
	}
	return -EINVAL;
}

static void sim_cable_destroy(struct sim_cable *cable)
{
	int i;

	for (i = 0; i < 2; i++) {
		struct sim_phy *phy = &cable->end[i];

		debugfs_remove_recursive(phy->dir);
		if (phy->ndev) {
			if (phy->ndev->phydev)
				phy_disconnect(phy->ndev->phydev);
			unregister_netdev(phy->ndev);
			free_netdev(phy->ndev);
		}
	}
	if (cable->bus) {
		mdiobus_unregister(cable->bus);
		mdiobus_free(cable->bus);
	}
	if (cable->pdev)
		platform_device_unregister(cable->pdev);
	kfree(cable);
}

static int sim_port_add(struct sim_cable *cable, int index)
{
	struct sim_phy *phy = &cable->end[index];
	struct net_device *ndev;
	int ret;

	phy->phydev = mdiobus_get_phy(cable->bus, index + 1);
	if (!phy->phydev)
		return -ENODEV;
	ndev = alloc_etherdev(sizeof(struct sim_phy *));
	if (!ndev)
		return -ENOMEM;
	*(struct sim_phy **)netdev_priv(ndev) = phy;
	strscpy(ndev->name, "sim%d", IFNAMSIZ);
	ndev->netdev_ops = &sim_netdev_ops;
	ndev->ethtool_ops = &sim_ethtool_ops;
	SET_NETDEV_DEV(ndev, &cable->pdev->dev);
	eth_hw_addr_random(ndev);
	ret = register_netdev(ndev);
	if (ret) {
		free_netdev(ndev);
		return ret;
	}
	phy->ndev = ndev;
	netif_carrier_off(ndev);
	/* The LAN887x's driver takes RGMII or SGMII only. */
	ret = phy_connect_direct(ndev, phy->phydev, sim_adjust_link,
				 phy->kind == SIM_LAN887X ? PHY_INTERFACE_MODE_RGMII_ID : PHY_INTERFACE_MODE_MII);
	if (ret)
		return ret;
	sim_debugfs_add(phy);
	return 0;
}

/* The parent device of the netdevs must have a bound driver (phylib looks
 * at it on attach): this one binds every cable and does nothing else. */
static int sim_platform_probe(struct platform_device *pdev)
{
	return 0;
}

static struct platform_driver sim_platform_driver = {
	.probe = sim_platform_probe,
	.driver = { .name = SIM_NAME },
};

static int sim_cable_create(int id, enum sim_kind first, enum sim_kind second)
{
	struct sim_cable *cable = kzalloc(sizeof(*cable), GFP_KERNEL);
	int i, ret;

	if (!cable)
		return -ENOMEM;
	mutex_init(&cable->lock);
	for (i = 0; i < 2; i++) {
		cable->end[i].cable = cable;
		cable->end[i].index = i;
		cable->end[i].kind = i ? second : first;
		sim_phy_reset(&cable->end[i], i == 0);
	}
	sim_cables[id] = cable;
	cable->pdev = platform_device_register_simple(SIM_NAME, id, NULL, 0);
	if (IS_ERR(cable->pdev)) {
		ret = PTR_ERR(cable->pdev);
		cable->pdev = NULL;
		return ret;
	}
	cable->bus = mdiobus_alloc();
	if (!cable->bus)
		return -ENOMEM;
	cable->bus->name = SIM_NAME;
	snprintf(cable->bus->id, MII_BUS_ID_SIZE, SIM_NAME "-%d", id);
	cable->bus->read = sim_mdio_read;
	cable->bus->write = sim_mdio_write;
	cable->bus->priv = cable;
	cable->bus->parent = &cable->pdev->dev;
	cable->bus->phy_mask = ~(u32)(BIT(1) | BIT(2));
	ret = mdiobus_register(cable->bus);
	if (ret) {
		mdiobus_free(cable->bus);
		cable->bus = NULL;
		return ret;
	}
	for (i = 0; i < 2; i++) {
		ret = sim_port_add(cable, i);
		if (ret)
			return ret;
	}
	return 0;
}

static void sim_destroy_all(void)
{
	while (sim_cable_count > 0) {
		sim_cable_count--;
		if (sim_cables[sim_cable_count])
			sim_cable_destroy(sim_cables[sim_cable_count]);
		sim_cables[sim_cable_count] = NULL;
	}
	debugfs_remove_recursive(sim_debugfs);
	platform_driver_unregister(&sim_platform_driver);
}

static int __init sim_init(void)
{
	char *list, *cursor, *pair;
	int ret;

	ret = platform_driver_register(&sim_platform_driver);
	if (ret)
		return ret;
	sim_debugfs = debugfs_create_dir(SIM_NAME, NULL);
	list = kstrdup(cables, GFP_KERNEL);
	if (!list) {
		sim_destroy_all();
		return -ENOMEM;
	}
	cursor = list;
	while ((pair = strsep(&cursor, ",")) && *pair) {
		char *second = strchr(pair, '-');
		enum sim_kind a, b;

		ret = -EINVAL;
		if (sim_cable_count == SIM_MAX_CABLES || !second)
			break;
		*second++ = '\0';
		if (sim_parse_kind(pair, &a) || sim_parse_kind(second, &b))
			break;
		ret = sim_cable_create(sim_cable_count++, a, b);
		if (ret)
			break;
	}
	kfree(list);
	if (ret) {
		pr_err(SIM_NAME ": cables \"%s\" not made: %d\n", cables, ret);
		sim_destroy_all();
	}
	return ret;
}

static void __exit sim_exit(void)
{
	sim_destroy_all();
}

module_init(sim_init);
module_exit(sim_exit);
MODULE_DESCRIPTION("Emulated automotive-Ethernet PHYs behind the kernel's own PHY drivers, for tests");
MODULE_LICENSE("GPL");
