/*
 * Tests TreeFile: decoding bytes into a node tree, encoding it back, checking which titles can be
 * stored, and how saving behaves after a failed load or a failed write. The decode test first
 * turns each tree into indented, bracketed lines and then compares those lines, so a wrong shape
 * shows as a plain list difference. The file tests write raw bytes with the helpers, run load and
 * save in a fixed order, and then read the bytes back. One rule holds across them: after a failed
 * load, save writes only once markChanged has been called, and the first such write keeps the old
 * file as a ".bak" copy. Error texts are compared exactly, including the system's own message.
 */
#include "AppError.h"
#include "TreeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The expected output of encode for Cyrillic titles is built with this code page, so the test data
// can be written as readable text.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// The tree as lines, two blanks per level, so a wrong shape shows at a glance.
void dump(const TreeNodes &nodes, int level, QStringList &out)
{
    for (const TreeNodeData &node : nodes) {
        // Level 1 node "B" becomes "  [B]"; the brackets make blanks at the ends and empty texts
        // ("[]") visible.
        out << QString(level * 2, u' ') + u'[' + node.text + u']';
        dump(node.children, level + 1, out);
    }
}

QStringList dump(const TreeNodes &nodes)
{
    QStringList out;
    dump(nodes, 0, out);
    return out;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker instead of empty bytes, so a file that is missing differs from one that is
        // empty when compared.
        return "<missing>";
    }
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // False both when the file cannot be opened and when fewer bytes are written than given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString native(const QString &path)
{
    // Absolute path with the platform's separators, the form the error messages quote.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A file the tree file fails on at line 3, and the part of it that loads.
const QByteArray brokenFile = "A\r\n\tB\r\n\t\t\tC\r\nD\r\n";

} // namespace

class TestTreeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodeAndRewrite_data();
    void decodeAndRewrite();
    void canEncode_data();
    void canEncode();
    void saveRefusesUnstorableTitle();
    void loadMissingFile_keepsNodes();
    void failedLoad_unchangedTree_leavesFileAlone();
    void failedLoad_changedTree_keepsBackup();
    void saveFailingMidWrite_keepsOriginal();
    void saveToUnwritablePlace_data();
    void saveToUnwritablePlace();

private:
    // Shared by the tests; each one uses its own file name inside it.
    QTemporaryDir m_dir;
};

void TestTreeFile::decodeAndRewrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("error");
    // What the loaded tree is written back as (only when it loaded).
    QTest::addColumn<QByteArray>("rewritten");

    QTest::addRow("children and a sibling after them")
        << QByteArray("A\r\n\tB\r\n\tC\r\nD\r\n") << QStringList { u"[A]"_s, u"  [B]"_s, u"  [C]"_s, u"[D]"_s }
        << QString() << QByteArray("A\r\n\tB\r\n\tC\r\nD\r\n");
    // Each tab or blank is one level: " \t\tD" has three markers, so D is at level 3. On rewrite,
    // each level becomes one tab.
    QTest::addRow("tabs and blanks in any mix, each one level")
        << QByteArray("A\r\n B\r\n\t C\r\n \t\tD\r\n\tE")
        << QStringList { u"[A]"_s, u"  [B]"_s, u"    [C]"_s, u"      [D]"_s, u"  [E]"_s } << QString()
        << QByteArray("A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\tE\r\n");
    QTest::addRow("blanks inside and after the text stay")
        << QByteArray("a  b \t\r\n\tc ") << QStringList { u"[a  b \t]"_s, u"  [c ]"_s } << QString()
        << QByteArray("a  b \t\r\n\tc \r\n");
    QTest::addRow("up several levels at once")
        << QByteArray("A\n\tB\n\t\tC\n\t\t\tD\n\tE\nF")
        << QStringList { u"[A]"_s, u"  [B]"_s, u"    [C]"_s, u"      [D]"_s, u"  [E]"_s, u"[F]"_s } << QString()
        << QByteArray("A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\tE\r\nF\r\n");
    QTest::addRow("lone LF line ends") << QByteArray("A\n\tB\nC\n") << QStringList { u"[A]"_s, u"  [B]"_s, u"[C]"_s }
                                       << QString() << QByteArray("A\r\n\tB\r\nC\r\n");
    QTest::addRow("lone CR line ends") << QByteArray("A\r\tB\rC\r") << QStringList { u"[A]"_s, u"  [B]"_s, u"[C]"_s }
                                       << QString() << QByteArray("A\r\n\tB\r\nC\r\n");
    // "D\r\r\n" is a lone CR followed by a CR LF, so an empty node comes between D and E.
    QTest::addRow("mixed line ends, CR CR LF is two")
        << QByteArray("A\nB\rC\r\nD\r\r\nE")
        << QStringList { u"[A]"_s, u"[B]"_s, u"[C]"_s, u"[D]"_s, u"[]"_s, u"[E]"_s } << QString()
        << QByteArray("A\r\nB\r\nC\r\nD\r\n\r\nE\r\n");
    QTest::addRow("last line without line end")
        << QByteArray("A\r\n\tB") << QStringList { u"[A]"_s, u"  [B]"_s } << QString() << QByteArray("A\r\n\tB\r\n");
    QTest::addRow("empty lines are empty top-level nodes")
        << QByteArray("A\r\n\tB\r\n\r\n\n\tC") << QStringList { u"[A]"_s, u"  [B]"_s, u"[]"_s, u"[]"_s, u"  [C]"_s }
        << QString() << QByteArray("A\r\n\tB\r\n\r\n\r\n\tC\r\n");
    QTest::addRow("one line end only") << QByteArray("\r\n") << QStringList { u"[]"_s } << QString()
                                       << QByteArray("\r\n");
    QTest::addRow("a line of blanks only is a deeper empty node")
        << QByteArray("A\r\n\t\r\n\t\t") << QStringList { u"[A]"_s, u"  []"_s, u"    []"_s } << QString()
        << QByteArray("A\r\n\t\r\n\t\t\r\n");
    // The size is given because the literal holds a NUL, which would otherwise end the array;
    // everything after the NUL is dropped, line ends included.
    QTest::addRow("NUL ends the text, also past later line ends") << QByteArray("A\r\n\tB\0C\r\nD\r\n",
        12) << QStringList { u"[A]"_s, u"  [B]"_s } << QString() << QByteArray("A\r\n\tB\r\n");
    // A NUL at the very start leaves no text at all, so there are no nodes, and encode gives empty
    // bytes.
    QTest::addRow("NUL first") << QByteArray("\0A\r\n", 4) << QStringList {} << QString() << QByteArray();
    QTest::addRow("first line indented is still top-level")
        << QByteArray("\t\tA\r\n\tB\r\nC") << QStringList { u"[A]"_s, u"  [B]"_s, u"[C]"_s } << QString()
        << QByteArray("A\r\n\tB\r\nC\r\n");
    // The first line is level 0 whatever its marker, and the next is measured against that.
    QTest::addRow("all lines equally indented")
        << QByteArray("\tA\r\n\tB\r\n\tC\r\n") << QStringList { u"[A]"_s, u"  [B]"_s, u"  [C]"_s } << QString()
        << QByteArray("A\r\n\tB\r\n\tC\r\n");
    // A is level 0 and "\t\tB" is level 2, two deeper at once, so decode throws. The reported
    // level is the raw marker count.
    QTest::addRow("jump by two right after the first line")
        << QByteArray("A\r\n\t\tB\r\nC\r\n") << QStringList { u"[A]"_s } << u"Invalid level (2) for item \"B\""_s
        << QByteArray();
    QTest::addRow("jump by two keeps the nodes before it")
        << brokenFile << QStringList { u"[A]"_s, u"  [B]"_s } << u"Invalid level (3) for item \"C\""_s << QByteArray();
    QTest::addRow("blanks count in the jump")
        << QByteArray("A\r\n  B") << QStringList { u"[A]"_s } << u"Invalid level (2) for item \"B\""_s << QByteArray();
    QTest::addRow("empty file") << QByteArray() << QStringList {} << QString() << QByteArray();
    // The line starts with 'x' so that tab and blank, bytes 9 and 32, fall inside the text and are
    // not read as indentation. NUL is left out because it ends the text.
    QByteArray everyByte = "x";
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            everyByte += char(b);
        }
    }
    // The expected title comes from the same code page, so every byte must survive the round trip
    // unchanged.
    QStringDecoder decoder("windows-1251");
    QTest::addRow("every byte but the line ends comes back as it was")
        << everyByte + "\r\n"
        << QStringList { u'[' + QString(decoder.decode(everyByte)) + u']' } << QString() << everyByte + "\r\n";
    QTest::addRow("Windows-1251 titles") << cp1251(u"Электрический ток\r\n\tЗакон Ома №1 — «опыт»\r\n"_s)
                                         << QStringList { u"[Электрический ток]"_s, u"  [Закон Ома №1 — «опыт»]"_s }
                                         << QString() << cp1251(u"Электрический ток\r\n\tЗакон Ома №1 — «опыт»\r\n"_s);
}

void TestTreeFile::decodeAndRewrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, tree);
    QFETCH(QString, error);
    QFETCH(QByteArray, rewritten);

    // The tree starts with a leftover node. Every expected tree lacks it, so decode must replace
    // the contents, also when it throws.
    TreeNodes nodes { TreeNodeData { u"left over"_s, {} } };
    QString thrown;
    try {
        TreeFile::decode(bytes, nodes);
    } catch (const AppError &e) {
        thrown = e.message();
    }
    // An empty expected error means decode must not throw.
    QCOMPARE(thrown, error);
    QCOMPARE(dump(nodes), tree);
    // Encode is checked only when decoding succeeded; a partial tree has no defined rewrite.
    if (error.isEmpty()) {
        QCOMPARE(TreeFile::encode(nodes), rewritten);
    }
}

void TestTreeFile::canEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("storable");

    QTest::addRow("Cyrillic and 1251 punctuation") << u"Сила тока № 2 — «I» €"_s << true;
    QTest::addRow("empty") << QString() << true;
    QTest::addRow("leading blanks") << u"  Тема"_s << true;
    QTest::addRow("letter outside the code page") << u"Café"_s << false;
    QTest::addRow("CJK") << u"電流"_s << false;
    QTest::addRow("line feed") << u"a\nb"_s << false;
    QTest::addRow("carriage return") << u"a\rb"_s << false;
    // A single NUL character, the value that ends a title when decoding.
    QTest::addRow("NUL") << QString(QChar(0)) << false;
}

void TestTreeFile::canEncode()
{
    QFETCH(QString, text);
    QFETCH(bool, storable);
    QCOMPARE(TreeFile::canEncode(text), storable);
}

void TestTreeFile::saveRefusesUnstorableTitle()
{
    const QString path = m_dir.filePath(u"unstorable.log"_s);
    QVERIFY(writeAll(path, "old\r\n"));
    // The unstorable title sits in a child node, so the check must reach nested nodes. It must
    // also happen before anything is written, since the old bytes must stay.
    const TreeNodes nodes { { u"A"_s, { { u"Ohm's law 電流"_s, {} } } } };

    QString thrown;
    try {
        TreeFile(path).save(nodes);
    } catch (const AppError &e) {
        thrown = e.message();
    }
    QVERIFY2(thrown.contains(u"\"Ohm's law 電流\""_s), qPrintable(thrown));
    QCOMPARE(readAll(path), QByteArray("old\r\n"));
}

void TestTreeFile::loadMissingFile_keepsNodes()
{
    const QString path = m_dir.filePath(u"absent/log.log"_s);
    TreeFile file(path);
    // One empty node; the failed load must leave it in place.
    TreeNodes nodes { TreeNodeData {} };
    try {
        file.load(nodes);
        QFAIL("loading a missing file succeeded");
    } catch (const AppError &e) {
        QCOMPARE(e.message(),
            u"Cannot open file \"%1\". Файл или папка не найдены (No such file or directory)"_s.arg(native(path)));
    }
    QCOMPARE(dump(nodes), QStringList { u"[]"_s });
    // The failure is remembered on the object, and the save below depends on it.
    QVERIFY(file.loadFailed());

    // Nothing was read, nothing was changed: nothing is written either.
    file.save(nodes);
    // The "absent" directory was never created, so no save attempt could have made this file.
    QVERIFY(!QFileInfo::exists(path));
}

void TestTreeFile::failedLoad_unchangedTree_leavesFileAlone()
{
    const QString path = m_dir.filePath(u"unchanged.log"_s);
    QVERIFY(writeAll(path, brokenFile));
    TreeFile file(path);
    TreeNodes nodes;
    QVERIFY_THROWS_EXCEPTION(AppError, file.load(nodes));
    QCOMPARE(dump(nodes), (QStringList { u"[A]"_s, u"  [B]"_s }));

    file.save(nodes);
    // Without markChanged, a save after a failed load leaves the file byte for byte as it was and
    // makes no backup.
    QCOMPARE(readAll(path), brokenFile);
    QVERIFY(!QFileInfo::exists(path + u".bak"_s));
}

void TestTreeFile::failedLoad_changedTree_keepsBackup()
{
    const QString path = m_dir.filePath(u"changed.log"_s);
    QVERIFY(writeAll(path, brokenFile));
    // A backup that is already there, to show the first save after the failed load replaces it.
    QVERIFY(writeAll(path + u".bak"_s, "stale backup"));
    TreeFile file(path);
    TreeNodes nodes;
    QVERIFY_THROWS_EXCEPTION(AppError, file.load(nodes));

    nodes.append(TreeNodeData { u"Новая тема"_s, {} });
    // Without this call the save would leave the file alone, as in the test above.
    file.markChanged();
    file.save(nodes);
    // The backup holds the broken original, not the stale text it replaced.
    QCOMPARE(readAll(path + u".bak"_s), brokenFile);
    QCOMPARE(readAll(path), cp1251(u"A\r\n\tB\r\nНовая тема\r\n"_s));

    // From now on the file holds the tree, so later saves just write it.
    nodes.removeLast();
    file.save(nodes);
    QCOMPARE(readAll(path), QByteArray("A\r\n\tB\r\n"));
    // The second save does not back up again, so the broken original stays in ".bak".
    QCOMPARE(readAll(path + u".bak"_s), brokenFile);

    // A good load rewrites as usual, without a backup.
    QVERIFY(writeAll(path, "X\n\tY"));
    // The old backup is removed so the check below can show that a good load and save make none.
    QVERIFY(QFile::remove(path + u".bak"_s));
    file.load(nodes);
    file.save(nodes);
    QCOMPARE(readAll(path), QByteArray("X\r\n\tY\r\n"));
    QVERIFY(!QFileInfo::exists(path + u".bak"_s));
}

void TestTreeFile::saveFailingMidWrite_keepsOriginal()
{
#ifdef Q_OS_UNIX
    // A file size limit makes the write fail part way, as a full disk would.
    const QString path = m_dir.filePath(u"full.log"_s);
    const QByteArray original = "Keep me\r\n\tand me\r\n";
    QVERIFY(writeAll(path, original));
    TreeNodes nodes;
    // Each "Тема N" line is at least 8 bytes in Windows-1251, so 500 of them far exceed the
    // 256-byte limit set below.
    for (int i = 0; i < 500; ++i) {
        nodes.append(TreeNodeData { u"Тема %1"_s.arg(i), {} });
    }

    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so setrlimit below can raise it back again.
    small.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString thrown;
    try {
        TreeFile(path).save(nodes);
    } catch (const AppError &e) {
        thrown = e.message();
    }
    // Restored before any check, because a failing QCOMPARE returns at once and would leave the
    // limit and handler in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(thrown.startsWith(u"Cannot create file \"%1\". "_s.arg(native(path))), qPrintable(thrown));
    QCOMPARE(readAll(path), original);
    // The only "full.log*" entry left is the original, so no temporary or backup file remains
    // after the failure.
    QCOMPARE(QDir(m_dir.path()).entryList({ u"full.log*"_s }), QStringList { u"full.log"_s });
#else
    QSKIP("needs a file size limit to fail a write part way");
#endif
}

void TestTreeFile::saveToUnwritablePlace_data()
{
    QTest::addColumn<bool>("lockDirectory");
    QTest::addColumn<bool>("lockFile");
    QTest::addRow("directory not writable") << true << false;
    QTest::addRow("file read-only") << false << true;
}

void TestTreeFile::saveToUnwritablePlace()
{
    QFETCH(bool, lockDirectory);
    QFETCH(bool, lockFile);

    // A temporary directory of its own, so locking it does not affect m_dir or the other tests.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.log"_s);
    QVERIFY(writeAll(path, "A\r\n"));
    // Owner read and execute on a directory allow listing and entering it but not creating files.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (lockFile) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    }
    if (lockDirectory) {
        QVERIFY(QFile::setPermissions(dir.path(), readOnly));
    }
    // Probes whether the lock really binds: append to the read-only file, or create a file in the
    // locked directory. If either works, the permissions are not enforced.
    const bool ignoresPermissions
        = lockFile ? QFile(path).open(QIODevice::Append) : QFile(dir.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    QString thrown;
    if (!ignoresPermissions) {
        try {
            TreeFile(path).save({ { u"B"_s, {} } });
        } catch (const AppError &e) {
            thrown = e.message();
        }
    }
    // Write access is given back before any skip or check, so the temporary directory and file can
    // be deleted.
    QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ignoresPermissions) {
        QSKIP("file permissions do not bind this user (root?)");
    }

    QCOMPARE(thrown, u"Cannot create file \"%1\". Нет прав доступа (Permission denied)"_s.arg(native(path)));
    // The failed save left the old content untouched.
    QCOMPARE(readAll(path), QByteArray("A\r\n"));
}

QTEST_GUILESS_MAIN(TestTreeFile)
#include "tst_treefile.moc"
