/*
 * Tidewell.Client.API: the functions of libclient_api_shared.so (the 17 and those of protocol 2), the one
 * contract between the program and the client library. C linkage; compiles as
 * C11 and as C++20.
 *
 * Devices are numbered 0..count-1 in the order of the last scan, interfaces
 * 0..count-1 within their device. Every function but tw_client_shutdown
 * returns a Ttw_status, 0 (TW_STATUS_SUCCESS) on success.
 *
 * Usage:
 *   uint16_t count = 0;
 *   tw_client_init();
 *   if (tw_scan_for_devices(&count) == TW_STATUS_SUCCESS) { ... }
 *   tw_client_shutdown();
 */
#ifndef TIDEWELL_CLIENT_API_H
#define TIDEWELL_CLIENT_API_H

#include <stdint.h>

#include "tidewell/types.h"

#if defined(TW_CLIENT_API_BUILD)
#define TW_API __attribute__((visibility("default")))
#else
#define TW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the library and tries to reach the device service. */
TW_API Ttw_status tw_client_init(void);
/* Releases the library; harmless when repeated or without init. */
TW_API void tw_client_shutdown(void);
/* Scans; the devices found are indices 0..*device_count-1 until the next scan. */
TW_API Ttw_status tw_scan_for_devices(uint16_t *device_count);
/* The device's interfaces are indices 0..*interface_count-1. */
TW_API Ttw_status tw_get_num_interfaces(uint16_t device, uint16_t *interface_count);
/* The device name, UTF-8, NUL-terminated within buffer_size bytes. */
TW_API Ttw_status tw_get_device_name(uint16_t device, char *buffer, uint64_t buffer_size);
/* The interface name, UTF-8, NUL-terminated within buffer_size bytes. */
TW_API Ttw_status tw_get_interface_name(uint16_t device, uint16_t interface_, char *buffer,
                                        uint64_t buffer_size);
/* The firmware version text, UTF-8, NUL-terminated within buffer_size bytes. */
TW_API Ttw_status tw_get_firmware_version(uint16_t device, char *buffer, uint64_t buffer_size);
/* Stores a new device name, given as NUL-terminated UTF-8. */
TW_API Ttw_status tw_set_device_name(uint16_t device, const char *name);
/* Stores a new interface name, given as NUL-terminated UTF-8. */
TW_API Ttw_status tw_set_interface_name(uint16_t device, uint16_t interface_, const char *name);
/* The device's serial number. */
TW_API Ttw_status tw_get_serial_number(uint16_t device, uint64_t *serial);
/* The device's firmware EAN. */
TW_API Ttw_status tw_get_firmware_ean(uint16_t device, uint64_t *ean);
/* The device's hardware EAN. */
TW_API Ttw_status tw_get_hardware_ean(uint16_t device, uint64_t *ean);
/* The interface's type and, for Ethernet, its link state and running link mode. */
TW_API Ttw_status tw_get_interface_status(uint16_t device, uint16_t interface_,
                                          Ttw_interface_status *status);
/* The configured link-mode word (TW_ETH_LINK_MODE_ bits); 0 for non-Ethernet types. */
TW_API Ttw_status tw_get_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t *mode);
/* Configures the link modes; refused for non-Ethernet interfaces and impossible words. */
TW_API Ttw_status tw_set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode);
/* Makes the device identify itself. */
TW_API Ttw_status tw_identify_device(uint16_t device);
/* Makes one interface of the device identify itself. */
TW_API Ttw_status tw_identify_interface(uint16_t device, uint16_t interface_);

/* Beside the 17: the CAN parameters. Each answers TW_STATUS_INVALID_INTERFACE
 * for an interface that is not CAN, CAN FD or CAN XL, and TW_STATUS_INVALID_ARGUMENT
 * for a record whose struct_size is too small. */
/* The interface's CAN settings in force. */
TW_API Ttw_status tw_get_can_settings(uint16_t device, uint16_t interface_, Ttw_can_settings *settings);
/* Changes the interface's CAN settings; TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE
 * for a setting the controller cannot run (data-phase rates on classic CAN, a
 * rate out of its range). */
TW_API Ttw_status tw_set_can_settings(uint16_t device, uint16_t interface_,
                                      const Ttw_can_settings *settings);
/* The controller state and error counters. */
TW_API Ttw_status tw_get_can_bus_state(uint16_t device, uint16_t interface_, Ttw_can_bus_state *state);

/* Beside the 17: why a call was refused, and changes as they happen (protocol 2). */
/* Why the service refused the calling thread's most recent call, UTF-8,
 * NUL-terminated within buffer_size; "" when that call was not refused by the
 * service or it gave no reason (a service of protocol 1 gives none). For a
 * remote bench ($PELLION_HOST) that could not be reached or whose connection
 * ended during the call: one line saying why and what to do. */
TW_API Ttw_status tw_get_last_refusal_reason(char *buffer, uint64_t buffer_size);
/* Opens a second connection on which the service reports every change it
 * sees; *fd (unless fd is NULL) turns readable when changes may wait. Replaces
 * an earlier subscription. TW_STATUS_NOT_IMPLEMENTED from a protocol-1 service. */
TW_API Ttw_status tw_subscribe_changes(int *fd);
/* The next change, waiting up to timeout_ms (0: only what has arrived). Set
 * change->struct_size first. TW_STATUS_TIMED_OUT when none came (read until
 * then before waiting on the fd again); TW_STATUS_NOT_CONNECTED without a
 * subscription; any other failure (the service went away) ends the subscription. */
TW_API Ttw_status tw_read_change(Ttw_change *change, uint32_t timeout_ms);
/* Ends the subscription; harmless without one. tw_client_shutdown ends it too. */
TW_API void tw_unsubscribe_changes(void);

/* Beside the 17: where the library looks for the service, so that a caller can
 * say so when it is not there. The socket path at place `index` of the
 * library's order ($PELLION_SERVICE_SOCKET alone when set; else the per-user
 * socket, then the system one), NUL-terminated within buffer_size;
 * TW_STATUS_INVALID_ARGUMENT past the last place. Needs no tw_client_init. */
TW_API Ttw_status tw_get_service_socket(uint16_t index, char *buffer, uint64_t buffer_size);

/* Protocol 3: the whole bench in one answer, for a caller that reads much of it
 * at once (a listing) over a slow path. Takes a snapshot and holds it: until
 * tw_drop_snapshot, any set or identify call, or tw_client_shutdown, the scan,
 * device names, serial numbers, firmware versions and EANs, interface counts,
 * interface names, statuses and Ethernet modes are answered from it, each with
 * the result and status the service gave that very read when the snapshot was
 * taken (injected faults and refusals included); other reads go to the service.
 * TW_STATUS_NOT_IMPLEMENTED from an older service: nothing is held, and every
 * call is answered as before. */
TW_API Ttw_status tw_take_snapshot(void);
/* Lets go of the snapshot; harmless without one. */
TW_API void tw_drop_snapshot(void);
/* Restarts a bus-off CAN controller now (one without automatic restart stays
 * off the bus until then). TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, with
 * the reason, when it is not bus-off; TW_STATUS_NOT_IMPLEMENTED from an older service. */
TW_API Ttw_status tw_restart_can(uint16_t device, uint16_t interface_);
/* Beside the 17: T1 diagnostics, the cable test and PLCA (protocol 3; a
 * service of an older protocol answers TW_STATUS_NOT_IMPLEMENTED). Each
 * answers TW_STATUS_INVALID_ARGUMENT for a record whose struct_size is too small. */
/* SQI, why the link is down and how often; TW_STATUS_INVALID_INTERFACE on
 * a non-Ethernet interface. */
TW_API Ttw_status tw_get_eth_diagnostics(uint16_t device, uint16_t interface_, Ttw_eth_diagnostics *diagnostics);
/* Starts a cable test; the link goes down until it ends. Refused while one
 * runs on the port; TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE where the PHY cannot test. */
TW_API Ttw_status tw_start_cable_test(uint16_t device, uint16_t interface_);
/* The port's last cable test: running, or done with its result per pair. */
TW_API Ttw_status tw_get_cable_test_result(uint16_t device, uint16_t interface_, Ttw_cable_test_result *result);
/* The PLCA settings in force, the status and the segment check;
 * TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE on a port without PLCA. */
TW_API Ttw_status tw_get_plca_settings(uint16_t device, uint16_t interface_, Ttw_plca_settings *settings);
/* Changes the PLCA settings (all six values); TW_STATUS_INVALID_ARGUMENT for
 * a value out of range, TW_STATUS_INVALID_COMBINATION for PLCA on without a
 * node id, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE on a port without PLCA. */
TW_API Ttw_status tw_set_plca_settings(uint16_t device, uint16_t interface_, const Ttw_plca_settings *settings);

#ifdef __cplusplus
}
#endif

#endif /* TIDEWELL_CLIENT_API_H */
