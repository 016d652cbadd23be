// The device tree's widget. It tells of every left click anywhere in it (on a
// node, on an expand button or on the empty space below the nodes) once the
// click has had its effect on the selection, and a right click leaves the
// selection alone (the context menu still opens).
#pragma once

#include <QTreeWidget>

class DeviceTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DeviceTreeView(QWidget *parent);

signals:
    // A left button pressed and released inside the tree; the release of a
    // double click is not a second click.
    void treeClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool leftPressed_ = false;
};
