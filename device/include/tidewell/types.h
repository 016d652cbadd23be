/*
 * Tidewell.Types: the vocabulary shared by the window, the command line, the
 * client library and the device service. Plain C11 so that the library's C ABI
 * and the service can use it; compiles unchanged as C++20.
 */
#ifndef TIDEWELL_TYPES_H
#define TIDEWELL_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TW_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TW_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Status of every library call but tw_client_shutdown. 0 is success; the type
 * carries any 16-bit value, named below or not. */
typedef uint16_t Ttw_status;

/* The status vocabulary, one row per value: name, value, and whether the value
 * has a text of its own (1) or renders through the default text (0).
 * The constants and tw_status_type_to_str are both generated from this list. */
#define TW_STATUS_MAP(XX)                                   \
  XX(TW_STATUS_SUCCESS, 0, 1)                               \
  XX(TW_STATUS_OPERATION_NOT_PERMITTED, 10, 1)              \
  XX(TW_STATUS_OPERATION_FAILED, 11, 1)                     \
  XX(TW_STATUS_OPERATION_NOT_SUPPORTED_BY_DEVICE, 12, 1)    \
  XX(TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, 13, 1) \
  XX(TW_STATUS_TIMED_OUT, 100, 1)                           \
  XX(TW_STATUS_NOT_CONNECTED, 101, 1)                       \
  XX(TW_STATUS_UNKNOWN_NETWORK_ERROR, 102, 1)               \
  XX(TW_STATUS_UNABLE_TO_CONNECT, 103, 1)                   \
  XX(TW_STATUS_UNABLE_TO_OPEN_SOCKET, 104, 1)               \
  XX(TW_STATUS_SOCKET_WRITE_ERROR, 105, 1)                  \
  XX(TW_STATUS_SOCKET_READ_ERROR, 106, 1)                   \
  XX(TW_STATUS_NOT_IMPLEMENTED, 200, 1)                     \
  XX(TW_STATUS_BUFFER_TOO_SMALL, 201, 1)                    \
  XX(TW_STATUS_UNKNOWN_DEVICE, 202, 1)                      \
  XX(TW_STATUS_UNKNOWN_INTERFACE, 203, 1)                   \
  XX(TW_STATUS_PROTOCOL_ERROR, 204, 1)                      \
  XX(TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE, 205, 1)  \
  XX(TW_STATUS_INVALID_INTERFACE, 206, 1)                   \
  XX(TW_STATUS_INVALID_USAGE, 207, 1)                       \
  XX(TW_STATUS_INVALID_UTF8, 208, 1)                        \
  XX(TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT, 301, 1)       \
  XX(TW_STATUS_UNABLE_TO_ALLOCATE_MEMORY, 302, 0)           \
  XX(TW_STATUS_INVALID_ARGUMENT, 303, 1)                    \
  XX(TW_STATUS_INVALID_COMBINATION, 304, 1)                 \
  XX(TW_STATUS_PARAMETER_NOT_SET, 401, 0)                   \
  XX(TW_STATUS_UNSPECIFIED_ERROR, 1000, 1)                  \
  XX(TW_STATUS_MAX, 65535, 0)

#define TW_STATUS_ENUM_ROW(name, value, has_text) name = value,
enum { TW_STATUS_MAP(TW_STATUS_ENUM_ROW) };
#undef TW_STATUS_ENUM_ROW

/* Interface type, 8 bits; values 0, 1 and 2 are the Ethernet types. */
typedef uint8_t Ttw_interface_type;
enum {
  TW_INTERFACE_T1 = 0,     /* 100/1000BASE-T1 automotive Ethernet */
  TW_INTERFACE_T1S = 1,    /* 10BASE-T1S automotive Ethernet */
  TW_INTERFACE_T = 2,      /* 10/100/1000BASE-T standard Ethernet */
  TW_INTERFACE_CAN = 3,    /* classic CAN */
  TW_INTERFACE_CAN_FD = 4, /* CAN FD */
  TW_INTERFACE_CAN_XL = 5, /* CAN XL */
  TW_INTERFACE_LIN = 6     /* LIN */
};

/* State of an Ethernet link, 8 bits. */
typedef uint8_t Ttw_eth_link_state;
enum {
  TW_ETH_LINK_STATE_DOWN = 0, /* no link */
  TW_ETH_LINK_STATE_UP = 1    /* link established */
};

/* Bits of the 16-bit link-mode word: the mode a link runs in, and the modes
 * configured for an interface. 0x0008, 0x0010, 0x0020, 0x0800, 0x4000 and
 * 0x8000 have no name. */
enum {
  TW_ETH_LINK_MODE_10MBIT = 0x0001,
  TW_ETH_LINK_MODE_100MBIT = 0x0002,
  TW_ETH_LINK_MODE_1000MBIT = 0x0004,
  TW_ETH_LINK_MODE_DUPLEX_HALF = 0x0040,
  TW_ETH_LINK_MODE_DUPLEX_FULL = 0x0080,
  TW_ETH_LINK_MODE_FOLLOWER = 0x0100,
  TW_ETH_LINK_MODE_LEADER = 0x0200,
  TW_ETH_LINK_MODE_ANEG = 0x0400,
  TW_ETH_LINK_MODE_PREFER = 0x1000,
  TW_ETH_LINK_MODE_LEGACY = 0x2000,
  TW_ETH_LINK_MODE_LEADER_PREFERRED = 0x1200,  /* leader with prefer */
  TW_ETH_LINK_MODE_FOLLOWER_PREFERRED = 0x1100 /* follower with prefer */
};

/* The status record of one interface: exactly 7 bytes, no gaps, 16-bit fields
 * little-endian. type_ tells which branch of phy_interface holds. */
#pragma pack(push, 1)
typedef struct {
  uint8_t placeholder;
} Ttw_phy_placeholder;

typedef struct {
  Ttw_eth_link_state link_state; /* byte 2 */
  uint8_t _padding2;             /* byte 3, no meaning */
  uint16_t link_mode;            /* bytes 4-5, the mode the link runs in */
  union {
    Ttw_phy_placeholder t;
    Ttw_phy_placeholder t1;
    Ttw_phy_placeholder t1s;
  } phy; /* byte 6 */
} Ttw_eth_interface_status;

typedef struct {
  uint16_t bitrate; /* bytes 2-3 */
  union {
    Ttw_phy_placeholder classic;
    Ttw_phy_placeholder fd;
    Ttw_phy_placeholder xl;
  } version; /* byte 4 */
} Ttw_can_interface_status;

typedef struct {
  uint8_t foo; /* byte 2 */
} Ttw_lin_interface_status;

typedef struct {
  Ttw_interface_type type_; /* byte 0 */
  uint8_t _padding;         /* byte 1, no meaning */
  union {
    Ttw_eth_interface_status eth; /* types 0, 1, 2 */
    Ttw_can_interface_status can; /* types 3, 4, 5 */
    Ttw_lin_interface_status lin; /* type 6 */
  } phy_interface;            /* bytes 2-6 */
} Ttw_interface_status;
#pragma pack(pop)

TW_STATIC_ASSERT(sizeof(Ttw_interface_status) == 7, "interface status is 7 bytes");
TW_STATIC_ASSERT(offsetof(Ttw_interface_status, type_) == 0, "type_ at byte 0");
TW_STATIC_ASSERT(offsetof(Ttw_interface_status, phy_interface) == 2, "phy_interface at byte 2");
TW_STATIC_ASSERT(offsetof(Ttw_eth_interface_status, link_state) == 0, "eth.link_state at byte 2");
TW_STATIC_ASSERT(offsetof(Ttw_eth_interface_status, link_mode) == 2, "eth.link_mode at byte 4");
TW_STATIC_ASSERT(offsetof(Ttw_eth_interface_status, phy) == 4, "eth.phy at byte 6");
TW_STATIC_ASSERT(sizeof(Ttw_eth_interface_status) == 5, "eth branch is bytes 2 to 6");
TW_STATIC_ASSERT(offsetof(Ttw_can_interface_status, version) == 2, "can.version at byte 4");
TW_STATIC_ASSERT(sizeof(Ttw_can_interface_status) == 3, "can branch is bytes 2 to 4");
TW_STATIC_ASSERT(sizeof(Ttw_lin_interface_status) == 1, "lin branch is byte 2");
/* State of a CAN controller, 8 bits. */
typedef uint8_t Ttw_can_state;
enum {
  TW_CAN_STATE_STOPPED = 0,       /* not on the bus (interface down) */
  TW_CAN_STATE_ERROR_ACTIVE = 1,  /* both error counters below 96 */
  TW_CAN_STATE_ERROR_WARNING = 2, /* a counter at 96 or above */
  TW_CAN_STATE_ERROR_PASSIVE = 3, /* a counter at 128 or above */
  TW_CAN_STATE_BUS_OFF = 4        /* transmit counter above 255: off the bus */
};

/* The settable parameters of a CAN interface. struct_size is sizeof the record
 * the caller knows, so the record can grow: set it before every call. Sample
 * points are in tenths of a percent (875 = 87.5 %); 0 asks for the controller's
 * default. The data-phase fields are CAN FD only: 0 on classic CAN. */
typedef struct {
  uint32_t struct_size;
  uint32_t bitrate;           /* nominal bit rate, bit/s */
  uint16_t sample_point;      /* nominal sample point, 1/1000 */
  uint32_t data_bitrate;      /* CAN FD data-phase bit rate, bit/s; 0 = none */
  uint16_t data_sample_point; /* CAN FD data-phase sample point, 1/1000 */
  uint32_t restart_ms;        /* automatic restart after bus-off, ms; 0 = never */
} Ttw_can_settings;

/* The bus state of a CAN interface; struct_size as above. */
typedef struct {
  uint32_t struct_size;
  Ttw_can_state state;
  uint16_t tx_errors; /* transmit error counter */
  uint16_t rx_errors; /* receive error counter */
} Ttw_can_bus_state;

/* What a change event reports (tw_read_change), 8 bits. A kind this header
 * does not name still says that something of the device changed. */
typedef uint8_t Ttw_change_kind;
enum {
  TW_CHANGE_DEVICE_APPEARED = 1, /* a device is served that was not */
  TW_CHANGE_DEVICE_VANISHED = 2, /* a device is no longer served */
  TW_CHANGE_DEVICE_NAME = 3,
  TW_CHANGE_INTERFACES = 4,      /* interfaces came, went or changed type */
  TW_CHANGE_INTERFACE_NAME = 5,
  TW_CHANGE_CONFIGURED_MODE = 6, /* the configured link-mode word */
  TW_CHANGE_LINK = 7,            /* the link state or the running link mode */
  TW_CHANGE_CAN = 8,             /* the CAN settings or the CAN bus state */
  TW_CHANGE_DIAGNOSTICS = 9,     /* SQI, link-down reason or count (protocol 3) */
  TW_CHANGE_CABLE_TEST = 10,     /* a cable test began or ended (protocol 3) */
  TW_CHANGE_PLCA = 11            /* PLCA settings, status or segment check (protocol 3) */
};
/* The interface field of a change of the device itself. */
#define TW_NO_INTERFACE 0xFFFFu

/* One change the service saw; struct_size as above. Devices are named by
 * serial number, since indices move when devices come and go. */
typedef struct {
  uint32_t struct_size;
  Ttw_change_kind kind;
  uint16_t interface_; /* interface index, or TW_NO_INTERFACE */
  uint64_t serial;     /* the device's serial number */
} Ttw_change;

/* What an Ethernet PHY tells beyond its link (protocol 3); struct_size as
 * above. A field whose _valid flag is 0 is absent (not 0). */
typedef struct {
  uint32_t struct_size;
  uint8_t sqi_valid;             /* 1 while the link is up on a PHY with SQI */
  uint32_t sqi;                  /* signal quality index, 0 (worst) to sqi_max */
  uint32_t sqi_max;
  uint8_t link_down_valid;       /* 1 while the link is down and the driver says why */
  uint8_t link_down_state;       /* the kernel's extended link state */
  uint8_t link_down_substate;    /* the state's substate, 0 for none */
  uint8_t link_down_count_valid; /* 1 where the PHY counts link losses */
  uint32_t link_down_count;
} Ttw_eth_diagnostics;

/* Where a port's cable test stands, 8 bits. */
typedef uint8_t Ttw_cable_test_state;
enum {
  TW_CABLE_TEST_NONE = 0,    /* none run on the port since the service started */
  TW_CABLE_TEST_RUNNING = 1, /* the link is down while it runs */
  TW_CABLE_TEST_DONE = 2     /* pairs hold the result */
};

/* One pair's result, 8 bits. */
typedef uint8_t Ttw_cable_pair_result;
enum {
  TW_CABLE_PAIR_UNKNOWN = 0,
  TW_CABLE_PAIR_OK = 1,
  TW_CABLE_PAIR_OPEN = 2,
  TW_CABLE_PAIR_SHORT = 3,             /* the pair's two wires touch */
  TW_CABLE_PAIR_CROSS_SHORT = 4,       /* a wire touches another pair */
  TW_CABLE_PAIR_IMPEDANCE_MISMATCH = 5
};

typedef struct {
  uint8_t pair;                  /* 0 is pair A */
  Ttw_cable_pair_result result;
  uint8_t fault_length_valid;    /* 1 where the PHY measured the distance */
  uint32_t fault_length_cm;      /* from the port to the fault */
} Ttw_cable_pair;

/* A port's last cable test; struct_size as above. */
typedef struct {
  uint32_t struct_size;
  Ttw_cable_test_state state;
  uint8_t pair_count;            /* when done: 1 on T1 and T1S, 4 on BASE-T */
  Ttw_cable_pair pairs[4];
} Ttw_cable_test_result;

/* The PLCA settings of a 10BASE-T1S port (protocol 3); struct_size as above.
 * The last three fields are read only: a set ignores them. */
typedef struct {
  uint32_t struct_size;
  uint8_t enabled;
  uint32_t node_id;      /* 0 is the coordinator; 255: no node id */
  uint32_t node_count;   /* 1 to 255, the coordinator's cycle */
  uint32_t to_timer;     /* transmit-opportunity timer, bit times, 0 to 255 */
  uint32_t burst_count;  /* extra frames per opportunity, 0 to 255 */
  uint32_t burst_timer;  /* bit times, 0 to 255 */
  uint8_t status_up;     /* 1: PLCA runs (on, and a coordinator is on the segment) */
  uint8_t on_segment;    /* 1: the port is on a segment the service knows */
  char segment_problems[1024]; /* the segment check's findings, one per line ("" none), NUL-terminated */
} Ttw_plca_settings;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the interface status record crosses the library boundary little-endian"
#endif

#endif /* TIDEWELL_TYPES_H */
