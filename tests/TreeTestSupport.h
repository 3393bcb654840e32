#pragma once

// Reading a topic tree widget in tests: as indented text, and by title.
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace TreeTestSupport {

// One line per node in pre-order, two blanks per level.
inline QString dumpTree(const QTreeWidget *tree)
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        lines.append(QString(depth * 2, u' ') + item->text(0));
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return lines.join(u'\n');
}

// The first node with this title anywhere in the tree.
inline QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

} // namespace TreeTestSupport
