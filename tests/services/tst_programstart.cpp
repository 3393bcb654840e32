/*
 * Checks that ProgramStart::start runs a script, given by its full path, from a fresh folder per
 * row: names with blanks or shell characters must start, while a missing or non-executable file
 * must not. The script writes its working directory and argument count to a temporary file and
 * renames it to marker.txt, so the test waits for the complete marker.
 */
#include "ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProgramStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void start_data()
    {
        QTest::addColumn<QString>("program"); // relative to a fresh directory
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("started");
        QTest::addRow("path with blanks") << u"my prog/run me.sh"_s << true << true;
        // ';', '$( )' and '&' would split or substitute the command if it passed through a shell.
        QTest::addRow("shell characters in the name") << u"a;b $(x)/c&d.sh"_s << true << true;
        QTest::addRow("missing program") << u"my prog/absent.sh"_s << false << false;
        QTest::addRow("not executable") << u"my prog/plain.txt"_s << false << false;
    }

    void start()
    {
        QFETCH(QString, program);
        QFETCH(bool, executable);
        QFETCH(bool, started);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(program);
        const QString marker = dir.filePath(u"marker.txt"_s);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // The absent row writes nothing at all.
        if (!program.contains(u"absent"_s)) {
            QFile script(path);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Records its working directory and its arguments (there must be none).
            script.write(
                "#!/bin/sh\npwd > \"$0.tmp\"\necho \"$#\" >> \"$0.tmp\"\nmv \"$0.tmp\" '" + marker.toUtf8() + "'\n");
            script.close();
            if (executable)
                QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        }

        // The program runs in the process's current directory.
        const QString previous = QDir::currentPath();
        // The current folder is set just for the call and then restored.
        QVERIFY(QDir::setCurrent(dir.path()));
        const bool result = ProgramStart::start(path);
        QDir::setCurrent(previous);
        QCOMPARE(result, started);

        if (started) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
            QFile file(marker);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            // canonicalPath resolves any symlink in the temporary folder's path.
            QCOMPARE(QDir(QString::fromUtf8(lines.value(0))).canonicalPath(), QDir(dir.path()).canonicalPath());
            // "$#" of 0 means the program got no arguments.
            QCOMPARE(lines.value(1), "0");
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_programstart.moc"
