/*
 * Exercises TestRun through Qt Test data-driven cases. The cases cover the letter rule that turns
 * a key line into an answer code, splitting key-file bytes into lines, loading a key from a
 * folder, drawing slots, scoring, and the rule that answers, selections and finishes count only
 * inside a started run. Before each test function, init builds a fresh temporary directory and a
 * TestRun whose path resolver maps stored "\"-separated paths onto it. Key files written by
 * writeKey are therefore the ones LoadRun reads. Each start is ClearRun followed by LoadRun, and a
 * refused load surfaces as an AppError whose message the tests inspect.
 */
#include "AppError.h"
#include "KeyFixtures.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRunTest : public QObject {
    Q_OBJECT

private:
    // Replaced in init before each test function; the temporary directory and every key written
    // into it go away with the old object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Built in init around a resolver bound to the current temporary root, so it must be rebuilt
    // whenever m_dir is.
    std::unique_ptr<TestRun> m_run;

    // Writes otwet.txt into a folder given as stored in the database ("\" separated).
    void writeKey(const QString &folder, const QByteArray &content)
    {
        // The copy is needed because replace works in place and folder is const; "Тесты\\Тест 1\\"
        // becomes "Тесты/Тест 1/" before filePath joins it to the root.
        const QString path = m_dir->filePath(QString(folder).replace(u'\\', u'/'));
        // A failed QVERIFY here only returns from this helper; the calling test continues but is
        // already marked failed.
        QVERIFY(QDir().mkpath(path));
        QFile file(path + u"/otwet.txt"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the written size makes a short write fail the test rather than leave a
        // truncated key.
        QCOMPARE(file.write(content), content.size());
    }

    void start(const QString &folder, const QVariant &topic = {})
    {
        // Clearing first lets every start begin from an empty run, which startClearsEverySlot
        // checks.
        m_run->ClearRun();
        // Appending "1.htm" gives a test path whose directory part is the folder, from which
        // LoadRun takes the key.
        m_run->LoadRun(folder + u"\\1.htm"_s, topic);
    }

    // Returns an empty string when LoadRun succeeds, so callers tell success by isEmpty;
    // exceptions other than AppError still propagate.
    QString loadError(const QString &testPath)
    {
        m_run->ClearRun();
        try {
            m_run->LoadRun(testPath);
        } catch (const AppError &e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString root = m_dir->path();
        // The resolver turns "T\\otwet.txt" into root + "/T/otwet.txt".
        m_run = std::make_unique<TestRun>(
            [root](const QString &stored) -> QString { return root + u'/' + QString(stored).replace(u'\\', u'/'); });
    }

    void letterRule_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        // Across the rows, A to E give 1 to 5 and the letter furthest along the alphabet wins:
        // "DA" gives 4 for D, "ABE" gives 5 for E. Lower case, letters past E and empty lines give
        // 0.
        QTest::addRow("DA: the latest letter decides") << u"DA"_s << 4;
        QTest::addRow("ABE") << u"ABE"_s << 5;
        QTest::addRow("12 C") << u"12 C"_s << 3;
        QTest::addRow("letter among Russian text") << u"Ответ: B)"_s << 2;
        QTest::addRow("lower case") << u"a b c d e"_s << 0;
        // These are Cyrillic code points shaped like Latin letters, so none of them counts.
        QTest::addRow("Cyrillic look-alikes") << u"\u0410\u0412\u0421\u0415"_s << 0; // А В С Е
        QTest::addRow("F and beyond") << u"FXZ"_s << 0;
        QTest::addRow("empty") << QString() << 0;
    }
    void letterRule()
    {
        QFETCH(QString, line);
        QFETCH(int, code);
        QCOMPARE(int(TestRun::letterCode(line)), code);
    }

    void keyLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("empty file") << QByteArray() << QStringList();
        QTest::addRow("no final line end") << "A\nB"_ba << QStringList { u"A"_s, u"B"_s };
        QTest::addRow("final LF adds no line") << "A\nB\n"_ba << QStringList { u"A"_s, u"B"_s };
        QTest::addRow("CRLF") << "A\r\nB\r\n"_ba << QStringList { u"A"_s, u"B"_s };
        QTest::addRow("empty lines count") << "A\n\n\nB"_ba << QStringList { u"A"_s, u""_s, u""_s, u"B"_s };
        // A CR not followed by LF is dropped, not treated as a break: "A\rB" joins into "AB", and
        // the trailing "C\r" gives "C".
        QTest::addRow("lone CR ignored") << "A\rB\nC\r"_ba << QStringList { u"AB"_s, u"C"_s };
        // A 0x1A byte at the start of a line stops reading, so the lines after it are never
        // returned.
        QTest::addRow("Ctrl+Z first in a line ends the file") << "A\nB\n\x1A"
                                                                 "C\nD\n"_ba
                                                              << QStringList { u"A"_s, u"B"_s };
        QTest::addRow("Ctrl+Z first in the file") << "\x1A"
                                                     "A\n"_ba
                                                  << QStringList();
        // Inside a line, 0x1A only cuts the rest of that line: "A\x1AE" gives "A", "C\x1A" gives
        // "C", and "D" is still read.
        QTest::addRow("Ctrl+Z inside a line ends its text") << "A\x1A"
                                                               "E\nC\x1A\nD"_ba
                                                            << QStringList { u"A"_s, u"C"_s, u"D"_s };
        // Key bytes are decoded as Windows-1251, not UTF-8.
        QTest::addRow("Windows-1251 text") << "\xce\xf2\xe2\xe5\xf2 C\n"_ba << QStringList { u"Ответ C"_s };
    }
    void keyLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(TestRun::splitKeyLines(bytes), lines);
    }

    // Keys that start (codes given) and keys refused with a message naming the file and the line.
    void loadKey_data()
    {
        // An empty error column means the key must load and yield the listed codes.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("error");
        const QList<int> none;
        QTest::addRow("letter rule per line") << "DA\r\nABE\r\n12 C\r\n"_ba << QList<int> { 4, 5, 3 } << QString();
        QTest::addRow("blank tail ignored") << "A\nB\n\n  \r\n\n"_ba << QList<int> { 1, 2 } << QString();
        QTest::addRow("Ctrl+Z ends the key") << "A\nB\n\x1A"
                                                "no answer here\n"_ba
                                             << QList<int> { 1, 2 } << QString();
        QTest::addRow("empty file") << QByteArray() << none << u"нет ни одного ответа"_s;
        QTest::addRow("blank lines only") << "\r\n\r\n \n"_ba << none << u"нет ни одного ответа"_s;
        QTest::addRow("blank line between answers") << "A\n\nB\n"_ba << none << u"строка 2:"_s;
        QTest::addRow("lower-case line") << "A\nB\nc\nD\n"_ba << none << u"строка 3:"_s;
        QTest::addRow("Cyrillic look-alikes") << "\xc0\xc2\xd1\xc5\nA\n"_ba << none << u"строка 1:"_s;
        QTest::addRow("text after the last answer") << "A\nB\n\xe8\xf2\xee\xe3\xee\n"_ba << none << u"строка 3:"_s;
        // One line past KeyCapacity is enough to refuse the key.
        QTest::addRow("over the key capacity") << cyclingKey(KeyCapacity + 1) << none << u"больше 1000 вопросов"_s;
    }
    void loadKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, codes);
        QFETCH(QString, error);
        writeKey(u"T"_s, content);

        const QString message = loadError(u"T\\1.htm"_s);
        if (!error.isEmpty()) {
            QVERIFY2(message.contains(error), qPrintable(message));
            QVERIFY2(
                message.contains(QDir::toNativeSeparators(m_dir->filePath(u"T/otwet.txt"_s))), qPrintable(message));
            // A refused key leaves the run stopped: nothing drawn, and slot selection and
            // finishing are both refused.
            QVERIFY(!m_run->isRunning());
            QCOMPARE(m_run->drawnCount(), 0);
            QVERIFY(!m_run->SelectSlot(1));
            QVERIFY(!m_run->FinishRun());
            return;
        }
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY(m_run->isRunning());
        // All these keys have fewer lines than SlotCount, so each line is drawn once in count;
        // keyEntry is 1-based.
        QCOMPARE(m_run->keyLines(), codes.size());
        QCOMPARE(m_run->drawnCount(), codes.size());
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(int(m_run->keyEntry(i + 1)), codes[i]);
        }
    }

    void unreadableKey_data()
    {
        QTest::addColumn<QString>("testPath");
        QTest::addColumn<QString>("error");
        QTest::addRow("no such folder") << u"Нет\\1.htm"_s << u"Не найден файл ответов теста"_s;
        QTest::addRow("folder named like the key") << u"D\\1.htm"_s << u"не является файлом"_s;
    }
    void unreadableKey()
    {
        QFETCH(QString, testPath);
        QFETCH(QString, error);
        // A directory named otwet.txt under D makes the "D" row meet a directory where the key
        // file should be, while the other row's folder does not exist.
        QVERIFY(QDir(m_dir->path()).mkpath(u"D/otwet.txt"_s));
        const QString message = loadError(testPath);
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(message.contains(u"otwet.txt"_s));
        QVERIFY(!m_run->isRunning());
    }

    // The test path names a file of the test folder; its directory part leads to the key and the pages.
    void testFolder_data()
    {
        QTest::addColumn<QString>("testPath");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pageDir");
        // testFolder keeps the stored backslashes and trailing separator, while the page path is
        // resolved with slashes.
        QTest::addRow("nested folder") << u"Тесты\\Тест 1\\1.htm"_s << u"Тесты\\Тест 1\\"_s << u"Тесты/Тест 1/"_s;
        QTest::addRow("no folder: the course directory") << u"otwet.txt"_s << QString() << QString();
    }
    void testFolder()
    {
        QFETCH(QString, testPath);
        QFETCH(QString, folder);
        QFETCH(QString, pageDir);
        // With no directory part the key sits at the course root, which writeKey reaches through
        // ".".
        writeKey(folder.isEmpty() ? u"."_s : folder, "B\n"_ba);
        m_run->ClearRun();
        m_run->LoadRun(testPath);
        QCOMPARE(m_run->testFolder(), folder);
        const auto page = m_run->SelectSlot(1);
        QVERIFY(page);
        // The one-line key can only draw question 1, so slot 1's page is "1.htm" inside the
        // resolved folder.
        QCOMPARE(page->pagePath, m_dir->path() + u'/' + pageDir + u"1.htm"_s);
    }

    // Every right count of a 40-question run, and runs of other key lengths,
    // which are scored over the slots they drew.
    void scores_data()
    {
        QTest::addColumn<int>("keyLines");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("answeredWrong");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("mark");
        // 2.5 per right answer, an exact half going to the even neighbour.
        const int percents[] = { 0, 2, 5, 8, 10, 12, 15, 18, 20, 22, 25, 28, 30, 32, 35, 38, 40, 42, 45, 48, 50, 52, 55,
            58, 60, 62, 65, 68, 70, 72, 75, 78, 80, 82, 85, 88, 90, 92, 95, 98, 100 };
        // Thresholds by right count: 20 right (50%) still gets mark 2, and 21 right (52%) gets 3.
        const auto markFor = [](int right) {
            return right <= 4 ? 0 : right <= 11 ? 1 : right <= 20 ? 2 : right <= 27 ? 3 : right <= 36 ? 4 : 5;
        };
        for (int right = 0; right <= SlotCount; ++right) {
            // Half of the others answered wrongly, the rest left unanswered: both count as wrong.
            QTest::addRow("40 lines, %d right", right)
                << 40 << right << (SlotCount - right) / 2 << percents[right] << markFor(right);
        }
        QTest::addRow("10 lines, all answered wrongly") << 10 << 0 << 10 << 0 << 0;
        QTest::addRow("10 lines, none answered") << 10 << 0 << 0 << 0 << 0;
        QTest::addRow("10 lines, 3 right") << 10 << 3 << 7 << 30 << 2; // mark 1.5 goes to 2
        QTest::addRow("10 lines, all right") << 10 << 10 << 0 << 100 << 5;
        QTest::addRow("1 line, right") << 1 << 1 << 0 << 100 << 5;
        QTest::addRow("1 line, unanswered") << 1 << 0 << 0 << 0 << 0;
        // Only SlotCount slots are drawn from the 100 lines, so 37 of 40 gives 92.5, which rounds
        // to the even 92.
        QTest::addRow("100 lines, 37 right") << 100 << 37 << 3 << 92 << 5;
    }
    void scores()
    {
        QFETCH(int, keyLines);
        QFETCH(int, right);
        QFETCH(int, answeredWrong);
        QFETCH(int, percent);
        QFETCH(int, mark);
        writeKey(u"T"_s, cyclingKey(keyLines));
        start(u"T"_s);
        const int drawn = std::min(keyLines, SlotCount);
        QCOMPARE(m_run->drawnCount(), drawn);
        // Slots 1..right get the correct code, the next answeredWrong slots a wrong one, and the
        // rest stay unanswered.
        for (int k = 1; k <= right + answeredWrong; ++k) {
            QVERIFY(m_run->SelectSlot(k));
            const AnswerCode correct = m_run->slot(k).Correct;
            // wrongFor must return a code other than correct; otherwise RightCount would exceed
            // right.
            QVERIFY(m_run->SetAnswer(k <= right ? correct : wrongFor(correct)));
        }
        QVERIFY(m_run->FinishRun());
        QCOMPARE(m_run->RightCount(), right);
        // Unanswered slots count as wrong, so WrongCount is drawn - right whatever answeredWrong
        // is.
        QCOMPARE(m_run->WrongCount(), drawn - right);
        QCOMPARE(m_run->ScorePercent(), percent);
        QCOMPARE(m_run->ScoreMark(), mark);
    }

    void draws_data()
    {
        QTest::addColumn<int>("keyLines");
        QTest::addColumn<bool>("coverAll");
        QTest::addRow("1 line") << 1 << true;
        QTest::addRow("7 lines") << 7 << true;
        QTest::addRow("40 lines") << 40 << true;
        QTest::addRow("100 lines: 40 slots drawn from all") << 100 << true;
        QTest::addRow("1000 lines") << KeyCapacity << false; // too many to see all in a few runs
    }
    void draws()
    {
        QFETCH(int, keyLines);
        QFETCH(bool, coverAll);
        writeKey(u"T"_s, cyclingKey(keyLines));
        const int drawn = std::min(keyLines, SlotCount);
        QSet<int> seen;
        QSet<QList<int>> sequences;
        bool repeated = false;
        // A hundred starts give enough draws to see every question of the small keys and to
        // compare run sequences.
        for (int run = 0; run < 100; ++run) {
            start(u"T"_s);
            QCOMPARE(m_run->drawnCount(), drawn);
            QList<int> sequence;
            for (int k = 1; k <= SlotCount; ++k) {
                const TestSlot &s = m_run->slot(k);
                // Slots past the drawn count must stay at their default value.
                if (k > drawn) {
                    QCOMPARE(s, TestSlot {});
                    continue;
                }
                QVERIFY2(s.Question >= 1 && s.Question <= keyLines, qPrintable(QString::number(s.Question)));
                // Each drawn slot carries the key entry of the question it drew.
                QCOMPARE(s.Correct, m_run->keyEntry(s.Question));
                repeated = repeated || sequence.contains(s.Question);
                sequence.append(s.Question);
                seen.insert(s.Question);
            }
            sequences.insert(sequence);
        }
        if (coverAll) {
            QCOMPARE(seen.size(), keyLines);
        }
        if (keyLines > 1) {
            // With replacement: one question may land in several slots of a run.
            QVERIFY(repeated);
            // Reseeded at every start: runs do not repeat one another.
            QVERIFY(sequences.size() > 90);
        }
    }

    // Nothing of an earlier run, or of another test's folder, survives a start.
    void startClearsEverySlot()
    {
        writeKey(u"Long"_s, cyclingKey(40));
        writeKey(u"Short"_s, cyclingKey(10));
        start(u"Long"_s, u"Длинный"_s);
        for (int k = 1; k <= SlotCount; ++k) {
            QVERIFY(m_run->SelectSlot(k));
            // Answering every slot of the long run makes any surviving Chosen value visible after
            // the next start.
            QVERIFY(m_run->SetAnswer(wrongFor(m_run->slot(k).Correct)));
        }
        QVERIFY(m_run->FinishRun());

        start(u"Short"_s, u"Короткий"_s);
        QCOMPARE(m_run->runTopic(), QVariant(u"Короткий"_s));
        QCOMPARE(m_run->currentSlot(), 0);
        QCOMPARE(m_run->RightCount() + m_run->WrongCount(), 0);
        for (int k = 1; k <= SlotCount; ++k) {
            QCOMPARE(m_run->slot(k).Chosen, AnswerCode(0));
            if (k > 10) {
                QCOMPARE(m_run->slot(k), TestSlot {});
                // Entries past the short key's ten lines are 0, so none of the long key survives.
                QCOMPARE(m_run->keyEntry(k), AnswerCode(0));
            }
        }
        // Left alone, the ten drawn slots are all wrong; no slot of the long run is scored.
        QVERIFY(m_run->FinishRun());
        QCOMPARE(m_run->RightCount(), 0);
        QCOMPARE(m_run->WrongCount(), 10);

        // A start that fails keeps nothing either.
        QVERIFY(!loadError(u"Missing\\1.htm"_s).isEmpty());
        QCOMPARE(m_run->slot(1), TestSlot {});
        QCOMPARE(m_run->keyEntry(1), AnswerCode(0));
        QCOMPARE(m_run->runTopic(), QVariant());
    }

    // Answers, selections and finishes count only inside a started run; a
    // finished run gives one result.
    void onlyInsideARun()
    {
        writeKey(u"T"_s, cyclingKey(5));
        // Never started.
        QVERIFY(!m_run->SetAnswer(1));
        QVERIFY(!m_run->SelectSlot(1));
        QVERIFY(!m_run->FinishRun());
        QCOMPARE(m_run->RightCount() + m_run->WrongCount(), 0);
        QCOMPARE(m_run->ScorePercent(), 0);
        QVERIFY(!m_run->hasUnrecordedResult());

        start(u"T"_s, u"Тема"_s);
        QVERIFY(!m_run->SetAnswer(1)); // no slot picked yet
        // 0 and SlotCount + 1 are out of range, while 6 and SlotCount lie past the five drawn
        // slots.
        for (const int k : { 0, 6, SlotCount, SlotCount + 1 }) {
            QVERIFY2(!m_run->SelectSlot(k), qPrintable(QString::number(k)));
        }
        // The selection result exposes the slot's page path and its current choice.
        const auto first = m_run->SelectSlot(2);
        QVERIFY(first);
        QCOMPARE(first->chosen, AnswerCode(0));
        const AnswerCode correct = m_run->slot(2).Correct;
        QVERIFY(m_run->SetAnswer(wrongFor(correct)));
        QVERIFY(m_run->SetAnswer(correct)); // a later answer replaces the earlier
        const auto again = m_run->SelectSlot(2);
        QCOMPARE(again->pagePath, first->pagePath);
        QCOMPARE(again->chosen, correct);
        // 0 and 6 fall outside the codes 1..5, so both are refused and slot 2 keeps its answer.
        QVERIFY(!m_run->SetAnswer(0));
        QVERIFY(!m_run->SetAnswer(6));
        QCOMPARE(m_run->slot(2).Chosen, correct);

        QVERIFY(m_run->FinishRun());
        QCOMPARE(m_run->RightCount(), 1);
        // One right of five drawn slots; the four others, answered or not, are wrong.
        QCOMPARE(m_run->WrongCount(), 4);
        QCOMPARE(m_run->runTopic(), QVariant(u"Тема"_s));
        // The result stays unrecorded after the finish until markResultRecorded is called.
        QVERIFY(m_run->hasUnrecordedResult());

        // After the finish: no answering, no second finish, the result stays.
        QVERIFY(!m_run->SetAnswer(wrongFor(correct)));
        QCOMPARE(m_run->slot(2).Chosen, correct);
        QVERIFY(!m_run->SelectSlot(2));
        QVERIFY(!m_run->FinishRun());
        QCOMPARE(m_run->RightCount(), 1);
        // One right over five drawn slots gives 20 percent.
        QCOMPARE(m_run->ScorePercent(), 20);
        m_run->markResultRecorded();
        QVERIFY(!m_run->hasUnrecordedResult());

        // The slot picked last in the previous run is not current in the next.
        start(u"T"_s);
        // A new start drops the pending result flag and leaves no slot current.
        QVERIFY(!m_run->hasUnrecordedResult());
        QVERIFY(!m_run->SetAnswer(1));
        for (int k = 1; k <= SlotCount; ++k) {
            QCOMPARE(m_run->slot(k).Chosen, AnswerCode(0));
        }
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRunTest)
#include "tst_testrun.moc"
