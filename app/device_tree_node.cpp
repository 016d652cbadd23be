/*
 * Builds the device tree's items and reads addresses back from them. The index is stored as item
 * data, apart from the label, and having a parent is what marks an interface.
 */
#include "device_tree_node.h"

#include <QTreeWidgetItem>

namespace {
constexpr int IndexRole = Qt::UserRole;
}

QTreeWidgetItem *make_device_node(uint16_t device, const QString &label)
{
    auto *node = new QTreeWidgetItem(QStringList{label});
    node->setData(0, IndexRole, unsigned(device));
    return node;
}

QTreeWidgetItem *make_interface_node(QTreeWidgetItem *deviceNode, uint16_t interface_,
                                     const QString &label)
{
    // The constructor appends the item to deviceNode, which then owns it.
    auto *node = new QTreeWidgetItem(deviceNode, QStringList{label});
    node->setData(0, IndexRole, unsigned(interface_));
    return node;
}

uint16_t node_index(const QTreeWidgetItem *node)
{
    return static_cast<uint16_t>(node->data(0, IndexRole).toUInt());
}

std::optional<NodeAddress> node_address(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    if (!node->parent())
        return NodeAddress{true, node_index(node), 0};
    // A child with index 2 under a top-level node with index 1 gives {false, 1, 2}.
    return NodeAddress{false, node_index(node->parent()), node_index(node)};
}
