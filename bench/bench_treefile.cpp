// Loading and saving a large topic tree file, and moving it in and out of the
// main window's tree widget. Run: QT_QPA_PLATFORM=offscreen ./bench_treefile [lines]
#include "BenchTiming.h"
#include "TreeFile.h"
#include "TreeWidgetIO.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

// A course-like file: depths 0 to 3, each line at most one deeper than the
// last, Cyrillic titles of typical length.
QByteArray makeFile(int lines)
{
    // Titles are built from these words in random order, so they need not read as real sentences.
    static const QStringList words { u"Электрический"_s, u"ток"_s, u"Закон"_s, u"Ома"_s, u"для"_s, u"участка"_s,
        u"цепи"_s, u"Сопротивление"_s, u"проводника"_s, u"Работа"_s, u"и"_s, u"мощность"_s, u"Последовательное"_s,
        u"параллельное"_s, u"соединение"_s, u"Напряжение"_s };
    // A fixed seed makes every run build the same file for a given line count.
    QRandomGenerator random(2026);
    QString text;
    int depth = 0;
    for (int i = 0; i < lines; ++i) {
        // Depth is written as that many leading tab characters before the title.
        text += QString(depth, u'\t') + u"Тема %1."_s.arg(i + 1);
        // bounded(5) yields 0 to 4, so each title gets 2 to 6 words after its "Тема N." prefix.
        const int count = 2 + int(random.bounded(5));
        for (int w = 0; w < count; ++w) {
            text += u' ' + words.at(int(random.bounded(words.size())));
        }
        text += u"\r\n"_s;
        // The next depth is drawn from 0 to min(depth + 1, 3): from depth 1 it can be 0, 1 or 2,
        // and from depth 3 it can be 0 to 3, so a line is never more than one deeper than the one
        // before and never deeper than 3.
        depth = int(random.bounded(std::min(depth + 1, 3) + 1));
    }
    // The text is stored in windows-1251, so the load and decode timings include converting from
    // that encoding.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

qsizetype countNodes(const TreeNodes &nodes)
{
    // The count covers the nodes of this level, and the recursion adds every descendant below
    // them.
    qsizetype count = nodes.size();
    for (const TreeNodeData &node : nodes) {
        count += countNodes(node.children);
    }
    return count;
}

void report(const QString &what, double ms)
{
    // The label is padded left-aligned to 44 characters so the millisecond figures line up, shown
    // with one decimal.
    out << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(0) << Qt::right << QString::number(ms, 'f', 1)
        << " ms" << Qt::endl;
}

// What the tree widget's own item-by-item path costs, for comparison.
void fillOneByOne(QTreeWidget *tree, const TreeNodes &nodes)
{
    tree->clear();
    // The lambda is held in a std::function so that it can call itself for the children.
    std::function<void(QTreeWidgetItem *, const TreeNodes &)> add
        = [&](QTreeWidgetItem *parent, const TreeNodes &list) {
              for (const TreeNodeData &node : list) {
                  // Top-level nodes become items of the tree itself; nested ones become children
                  // of the item built for their parent.
                  auto *item = parent ? new QTreeWidgetItem(parent, QStringList { node.text })
                                      : new QTreeWidgetItem(tree, QStringList { node.text });
                  add(item, node.children);
              }
          };
    add(nullptr, nodes);
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is the default so the benchmark runs without a display, while a value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.log"_s);
    const QByteArray bytes = makeFile(lines);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            out << "cannot write " << path << Qt::endl;
            return 1;
        }
    }
    out << lines << " lines, " << bytes.size() / 1024 << " KiB" << Qt::endl;

    TreeNodes nodes;
    report(u"load file (read + decode + build)"_s, timeIt([&] { TreeFile::read(path, nodes); }));
    // Decoding the bytes already in memory separates the cost of parsing from the cost of reading
    // the file.
    report(u"decode only"_s, timeIt([&] { TreeFile::decode(bytes, nodes); }));
    out << "  nodes: " << countNodes(nodes) << ", top-level: " << nodes.size() << Qt::endl;
    // Saving writes over the same file that was loaded.
    report(u"save file (encode + atomic write)"_s, timeIt([&] { TreeFile::write(path, nodes); }));

    QTreeWidget tree;
    tree.resize(345, 700);
    // A blank 16×16 pixmap serves as the icon given to every filled item.
    const QIcon icon(QPixmap(16, 16));
    report(u"fillTree, hidden widget"_s, timeIt([&] { TreeWidgetIO::fillTree(&tree, nodes, icon); }));
    TreeNodes back;
    report(u"readTree"_s, timeIt([&] { back = TreeWidgetIO::readTree(&tree); }));
    // The round trip is checked by comparing the encoded bytes of both trees, not by walking the
    // nodes.
    out << "  read back equals loaded: " << (TreeFile::encode(back) == TreeFile::encode(nodes) ? "yes" : "NO")
        << Qt::endl;

    tree.show();
    // Once the widget is shown, processEvents runs inside the timed call so the widget's handling
    // of the new items is counted as well.
    report(u"fillTree, shown widget"_s, timeIt([&] {
        TreeWidgetIO::fillTree(&tree, nodes, icon);
        QCoreApplication::processEvents();
    }));
    // The trailing 1 passed to timeIt goes with the "once" in the label; this is the slow path
    // kept only for comparison.
    report(u"  (item by item, shown widget, once)"_s,
        timeIt(
            [&] {
                fillOneByOne(&tree, nodes);
                QCoreApplication::processEvents();
            },
            1));
    // This clears the tree left by the item-by-item fill.
    report(u"clear the widget"_s, timeIt([&] { tree.clear(); }, 1));
    return 0;
}
