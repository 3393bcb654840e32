/*
 * Converts between TreeNodes and QTreeWidget items. makeItems builds detached item trees
 * recursively, and fillTree hands the top level over in one call with painting suspended.
 * readItems walks an item's children recursively back into nodes, keeping only column 0.
 */
#include "TreeWidgetIO.h"

#include <QScopeGuard>
#include <QTreeWidget>

namespace {

QList<QTreeWidgetItem *> makeItems(const TreeNodes &nodes, const QIcon &icon)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    for (const TreeNodeData &node : nodes) {
        auto *item = new QTreeWidgetItem(QStringList { node.text });
        if (!icon.isNull()) {
            item->setIcon(0, icon);
        }
        // Children go in while the item is still detached: no view hears of them.
        if (!node.children.isEmpty()) {
            item->addChildren(makeItems(node.children, icon));
        }
        items.append(item);
    }
    return items;
}

TreeNodes readItems(const QTreeWidgetItem *parent)
{
    TreeNodes nodes;
    const int count = parent->childCount();
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem *item = parent->child(i);
        nodes.append(TreeNodeData { item->text(0), readItems(item) });
    }
    return nodes;
}

} // namespace

namespace TreeWidgetIO {

void fillTree(QTreeWidget *tree, const TreeNodes &nodes, const QIcon &icon)
{
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    // The guard restores the earlier update state even when building or adding the items throws,
    // so the widget is never left frozen.
    const auto restore = qScopeGuard([tree, updates] { tree->setUpdatesEnabled(updates); });
    // The old items are deleted before the new ones go in.
    tree->clear();
    tree->addTopLevelItems(makeItems(nodes, icon));
}

TreeNodes readTree(const QTreeWidget *tree)
{
    return readItems(tree->invisibleRootItem());
}

} // namespace TreeWidgetIO
