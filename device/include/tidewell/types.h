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
  TW_CHANGE_CAN = 8              /* the CAN settings or the CAN bus state */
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

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the interface status record crosses the library boundary little-endian"
#endif

#endif /* TIDEWELL_TYPES_H */
