/*
 * Round-trips a nested node list through TreeWidgetIO. fillTree replaces whatever the tree held,
 * sets the given icon on items and leaves them collapsed with updates enabled. readTree gives back
 * nodes that encode to the same TreeFile text, including a node with an empty title. Filling with
 * an empty list clears the tree.
 */
#include "TreeWidgetIO.h"

#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

class TestTreeWidgetIO : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillThenRead_givesTheNodesBack();
};

void TestTreeWidgetIO::fillThenRead_givesTheNodesBack()
{
    const TreeNodes nodes {
        { u"Электрический ток"_s, { { u"Сила тока"_s, { { u"Амперметр"_s, {} } } }, { u""_s, {} } } },
        { u"Закон Ома"_s, {} },
    };
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList { u"old"_s });
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);

    TreeWidgetIO::fillTree(&tree, nodes, QIcon(picture));

    QVERIFY(tree.updatesEnabled());
    QCOMPARE(tree.topLevelItemCount(), 2);
    QTreeWidgetItem *first = tree.topLevelItem(0);
    QCOMPARE(first->child(0)->child(0)->text(0), u"Амперметр"_s);
    QVERIFY(!first->isExpanded());
    QVERIFY(!first->child(0)->icon(0).isNull());
    QCOMPARE(TreeFile::encode(TreeWidgetIO::readTree(&tree)), TreeFile::encode(nodes));

    TreeWidgetIO::fillTree(&tree, {});
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(TreeWidgetIO::readTree(&tree).isEmpty());
}

QTEST_MAIN(TestTreeWidgetIO)
#include "tst_treewidgetio.moc"
