/*
 * Items are walked in index order and their column texts collected into a string list that a test
 * can compare whole.
 */
#include "tree_texts.h"

#include <QTreeWidget>

QStringList top_labels(const QTreeWidget *tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        labels << tree->topLevelItem(i)->text(0);
    return labels;
}

QStringList child_labels(const QTreeWidget *tree, int top)
{
    QStringList labels;
    // top must be an existing index; topLevelItem() returns null for others.
    const QTreeWidgetItem *node = tree->topLevelItem(top);
    for (int i = 0; i < node->childCount(); ++i)
        labels << node->child(i)->text(0);
    return labels;
}

QStringList rows_of(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
    return rows;
}
