/*
 * Recognises a left click by remembering the press and checking the release, while right-button
 * events stop before the base class could change the selection.
 */
#include "device_tree_view.h"

#include <QMouseEvent>

DeviceTreeView::DeviceTreeView(QWidget *parent) : QTreeWidget(parent) {}

void DeviceTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();  // the context menu event still follows
        return;
    }
    QTreeWidget::mousePressEvent(event);
    leftPressed_ = event->button() == Qt::LeftButton;
}

void DeviceTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    // Qt sends press, release, double click, release; clearing the flag here keeps the last
    // release from counting.
    leftPressed_ = false;
}

void DeviceTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
    const bool click = leftPressed_ && event->button() == Qt::LeftButton
                       && viewport()->rect().contains(event->position().toPoint());
    // Cleared before the signal goes out, so a slot that runs an event loop doesn't meet a stale
    // press.
    leftPressed_ = false;
    if (click)
        emit treeClicked();
}
