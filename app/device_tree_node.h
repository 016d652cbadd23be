// The nodes of the device tree: a top-level node stands for a device, its
// children for the device's interfaces. Every node carries its index.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

class QTreeWidgetItem;

// Where a node points: a device, or one interface of a device.
struct NodeAddress {
    bool isDevice = false;
    uint16_t device = 0;
    uint16_t interface_ = 0;  // meaningful only when !isDevice
    bool operator==(const NodeAddress &) const = default;
};

QTreeWidgetItem *make_device_node(uint16_t device, const QString &label);
QTreeWidgetItem *make_interface_node(QTreeWidgetItem *deviceNode, uint16_t interface_,
                                     const QString &label);

// The index stored in a node, read back as 16 bits.
uint16_t node_index(const QTreeWidgetItem *node);

// A top-level node is a device node whether or not it has children, so a device
// that reports no interfaces is never taken for an interface. Empty for null.
std::optional<NodeAddress> node_address(const QTreeWidgetItem *node);
