/*
 * Checks ErrorHandler against a RecordingMessages sink that init installs through
 * Messages::setInstance and cleanup removes and empties, so each test starts with nothing
 * recorded. boxText is checked table-wise for when a full stop is added to a message. guarded must
 * run its callable once, stop it at the first throw, and record one error per exception kind.
 * reportCurrent outside any catch block must record nothing.
 */
#include "AppError.h"
#include "ErrorHandler.h"
#include "Messages.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

class TestErrorHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Messages::setInstance(&m_messages); }
    void cleanup()
    {
        // The global pointer is dropped before the member is cleared, so no later code reaches
        // this test object's sink, and one test's errors never reach the next.
        Messages::setInstance(nullptr);
        m_messages.clear();
    }

    // A full stop is added after a letter, a digit or a slash. It is not added after a closing
    // parenthesis, a sentence mark, a hyphen, a quote or a trailing blank. An empty message stays
    // empty.
    void boxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addRow("letter") << u"No MCI device open"_s << u"No MCI device open."_s;
        QTest::addRow("cyrillic letter") << u"Файл не найден"_s << u"Файл не найден."_s;
        QTest::addRow("digit sorts after the stop") << u"Error 42"_s << u"Error 42."_s;
        QTest::addRow("closing parenthesis sorts before it")
            << u"Unknown extension (.png)"_s << u"Unknown extension (.png)"_s;
        QTest::addRow("full stop already there") << u"Done."_s << u"Done."_s;
        QTest::addRow("exclamation mark") << u"Stop!"_s << u"Stop!"_s;
        QTest::addRow("hyphen") << u"a -"_s << u"a -"_s;
        QTest::addRow("slash sorts after it") << u"C:/"_s << u"C:/."_s;
        QTest::addRow("quote sorts before it") << u"File \"x\""_s << u"File \"x\""_s;
        QTest::addRow("blank") << u"text "_s << u"text "_s;
        QTest::addRow("empty") << QString() << QString();
    }

    void boxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorHandler::boxText(message), shown);
    }

    // Kind picks what the callable throws: 0 an AppError, 1 a std::exception whose UTF-8 bytes
    // must come out as Cyrillic, anything else a plain int, reported with a fixed message.
    void guardedReportsOnceAndGoesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addRow("AppError") << 0 << u"No MCI device open."_s;
        QTest::addRow("std::exception as UTF-8") << 1 << u"Ошибка чтения."_s;
        QTest::addRow("anything else") << 2 << u"Произошла неизвестная ошибка."_s;
    }

    void guardedReportsOnceAndGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        bool stepDone = false;
        bool afterThrowRan = false;
        ErrorHandler::guarded([&] {
            stepDone = true;
            switch (kind) {
            case 0:
                throw AppError(u"No MCI device open"_s);
            case 1:
                throw std::runtime_error("Ошибка чтения");
            default:
                throw 42;
            }
            // Never reached, because the throw above leaves the callable. The check afterThrowRan
            // confirms that guarded does not resume it.
            afterThrowRan = true;
        });
        QVERIFY(stepDone);
        QVERIFY(!afterThrowRan);
        QCOMPARE(m_messages.errors, QStringList { shown });
        QVERIFY(m_messages.infos.isEmpty());
    }

    void guardedSilentWhenNothingThrown()
    {
        int runs = 0;
        ErrorHandler::guarded([&] { ++runs; });
        QCOMPARE(runs, 1);
        QVERIFY(m_messages.errors.isEmpty());
        // Called outside a catch block there is nothing to report.
        ErrorHandler::reportCurrent();
        QVERIFY(m_messages.errors.isEmpty());
    }

private:
    RecordingMessages m_messages;
};

QTEST_GUILESS_MAIN(TestErrorHandler)
#include "tst_errorhandler.moc"
