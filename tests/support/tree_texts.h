// The texts a test reads back from the window's two tree widgets.
#pragma once

#include <QStringList>

class QTreeWidget;

// The texts of a tree's top-level nodes, and of the children of node `top`.
QStringList top_labels(const QTreeWidget *tree);
QStringList child_labels(const QTreeWidget *tree, int top);
// Rows as "item=data".
QStringList rows_of(const QTreeWidget *list);
