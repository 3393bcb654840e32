#pragma once

#include "TreeFile.h"

#include <QIcon>

class QTreeWidget;

// Moving the topic tree between a QTreeWidget and its file form. Items are
// built detached, each list handed over in one call, with drawing suspended:
// a tree of 100,000 topics goes in in well under a second (bench_treefile).
namespace TreeWidgetIO {

// Replaces the widget's items by the nodes, all collapsed, each with the icon.
void fillTree(QTreeWidget *tree, const TreeNodes &nodes, const QIcon &icon = {});

// The widget's items (column 0) in their current order.
TreeNodes readTree(const QTreeWidget *tree);

} // namespace TreeWidgetIO
