/*
 * Drives the student's test window (TForm13) and result window (TForm5) through Qt Test against a
 * fresh course directory and SQLite database for every test function. init writes five topics with
 * their question pages and answer-key files through a separate connection, then builds the data
 * module and both forms, points the global DataModule2 at the module and installs a recording
 * Messages instance; cleanup tears these down in reverse. Tests click buttons as a student would,
 * read state back through the button text colours, the result labels and the jurnal table, and
 * compare the recorded error messages. main registers the page view's URL schemes before the
 * application object exists.
 */
#include "CourseDatabase.h"
#include "KeyFixtures.h"
#include "Messages.h"
#include "PageView.h"
#include "Resources.h"
#include "Table.h"
#include "TestImport.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit5.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

// One letter per button: r red, b black, - anything else (the colour buttons are created in).
QString colours(const auto &buttons)
{
    QString out;
    for (const QPushButton *button : buttons) {
        const QColor c = button->palette().color(QPalette::ButtonText);
        // Only exact red or black map to a letter; for example buttons with black, red and blue
        // text give "br-".
        out += c == QColor(Qt::red) ? u'r' : c == QColor(Qt::black) ? u'b' : u'-';
    }
    return out;
}

// One row for the urok table plus the files written for it under the course directory.
struct Topic {
    QString title;
    QString testPath; // as stored; empty for none (null)
    QString folder; // on disk, under the course directory
    // Written as otwet.txt in the folder; a null array writes no key file at all, while a non-null
    // one is written even if it is odd, as with the blank second line of "Ключ с пропуском".
    QByteArray key;
    // Number of question pages written, named 1.htm up to this count.
    int pages;
};

} // namespace

class TestWindowsTest : public QObject {
    Q_OBJECT

private:
    // Owns the course directory; cleanup resets it last, after everything that could still hold
    // its database file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataModule2> m_data;
    std::unique_ptr<TForm13> m_test;
    std::unique_ptr<TForm5> m_result;
    // Collects the errors the forms report; tests compare its errors list to check both what went
    // wrong and that nothing else did.
    RecordingMessages m_messages;
    // The result window reads these through lambdas at confirmation time, so a test can change
    // them after init (emptyName clears the name).
    QString m_name;
    QString m_group;

    // Uses the jurnal table's own connection, so the helpers see exactly the database the forms
    // write to.
    QSqlDatabase database() const { return DataModule2->Tjurnal->database(); }

    void exec(const QString &sql)
    {
        // On failure the current test is marked failed with the SQLite error text.
        QSqlQuery query(database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }

    // The journal as lines "fio|gruppa|urok|ocenka|data".
    QStringList journal()
    {
        QSqlQuery query(database());
        // Rows come in order of the код column; a failed query returns its error text as the only
        // line, so any comparison fails and shows why.
        if (!query.exec(u"SELECT fio, gruppa, urok, ocenka, data FROM jurnal ORDER BY \"код\""_s)) {
            return { query.lastError().text() };
        }
        QStringList rows;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < 4; ++i) {
                fields << query.value(i).toString();
            }
            // The date column is turned into yyyy-MM-dd form so it can be compared with
            // expectedRow.
            fields << query.value(4).toDate().toString(Qt::ISODate);
            rows << fields.join(u'|');
        }
        return rows;
    }

    QVariant runJavaScript(const QString &script)
    {
        QVariant result;
        bool done = false;
        // The page answers asynchronously; the callback stores the value and raises done while
        // qWaitFor keeps the event loop running.
        m_test->WebBrowser1->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 30000)) {
            // After 30 seconds without an answer a marker string is returned, so string
            // comparisons fail instead of matching an empty value.
            return u"<no answer>"_s;
        }
        return result;
    }

    // locate must find a row whose urok field equals the title, or the test fails here.
    void select(const QString &title) { QVERIFY(DataModule2->Turok->locate(u"urok"_s, title)); }

    // Answers the first `right` slots rightly and the next `wrong` wrongly.
    void answer(int right, int wrong)
    {
        // Slots are 1-based while button lists are 0-based; answer codes are also 1-based (A is 1,
        // matching AnswerCode(2) for B), hence the two -1 offsets. answer(37, 3) opens all 40
        // slots, answering 1–37 rightly and 38–40 with wrongFor's code.
        TestRun &run = m_test->run();
        for (int k = 1; k <= right + wrong; ++k) {
            m_test->numberButtons[k - 1]->click();
            const AnswerCode correct = run.slot(k).Correct;
            m_test->answerButtons[(k <= right ? correct : wrongFor(correct)) - 1]->click();
        }
    }

    QString expectedRow(const QString &topic, int percent) const
    {
        // Same shape as a journal() line, using the current name, group and today's date.
        return QStringList { m_name, m_group, topic, QString::number(percent),
            QDate::currentDate().toString(Qt::ISODate) }
            .join(u'|');
    }

private Q_SLOTS:
    void init()
    {
        // init runs before every test function and every data row, so each starts with an empty
        // journal and a new directory.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString dir = m_dir->path();
        // Creates the course database file that the fixture connection and the data module later
        // open.
        CourseDatabase::createCourse(dir, u"1"_s);
        AppDir::set(dir);

        // The five topics cover a 40-line key, a 10-line key, a NULL test path, a key whose second
        // line has no answer, and a folder with a page but no key file.
        const QList<Topic> topics {
            { u"Закон Ома"_s, u"Тесты\\Ом\\1.htm"_s, u"Тесты/Ом"_s, cyclingKey(40), 40 },
            { u"Короткий тест"_s, u"Тесты\\Короткий\\1.htm"_s, u"Тесты/Короткий"_s, cyclingKey(10), 10 },
            { u"Без теста"_s, QString(), QString(), {}, 0 },
            { u"Ключ с пропуском"_s, u"Тесты\\Пропуск\\1.htm"_s, u"Тесты/Пропуск"_s, "A\n\nC\n"_ba, 3 },
            { u"Без ключа"_s, u"Тесты\\Пусто\\1.htm"_s, u"Тесты/Пусто"_s, {}, 1 },
        };
        {
            // A separately named connection fills the database before the data module opens it,
            // and is removed again at the end of this block.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
            db.setDatabaseName(QDir(dir).filePath(QString::fromLatin1(CourseDatabase::FileName)));
            QVERIFY(db.open());
            QSqlQuery insert(db);
            QVERIFY(insert.prepare(u"INSERT INTO urok (urok, test) VALUES (?, ?)"_s));
            for (const Topic &t : topics) {
                insert.addBindValue(t.title);
                // An empty path is bound as a null QVariant so the column stores NULL rather than
                // an empty string.
                insert.addBindValue(t.testPath.isEmpty() ? QVariant() : QVariant(t.testPath));
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
                if (t.folder.isEmpty()) {
                    continue;
                }
                QVERIFY(QDir(dir).mkpath(t.folder));
                for (int n = 1; n <= t.pages; ++n) {
                    // For example n = 3 in the first topic writes Тесты/Ом/3.htm with the text
                    // "Question 3".
                    QFile page(QDir(dir).filePath(t.folder + u'/' + QString::number(n) + u".htm"_s));
                    QVERIFY(page.open(QIODevice::WriteOnly));
                    page.write("<html><body>Question " + QByteArray::number(n) + "</body></html>");
                }
                if (!t.key.isNull()) {
                    QFile key(QDir(dir).filePath(t.folder + u"/otwet.txt"_s));
                    QVERIFY(key.open(QIODevice::WriteOnly));
                    key.write(t.key);
                }
            }
            // The query and the connection are released before removeDatabase, which warns about a
            // connection that is still in use.
            insert = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"fixture"_s);

        m_data = std::make_unique<TDataModule2>(QDir(dir).filePath(QString::fromLatin1(CourseDatabase::FileName)));
        DataModule2 = m_data.get();
        m_test = std::make_unique<TForm13>();
        m_result = std::make_unique<TForm5>();
        // Constructing the forms has to set the Form13 and Form5 globals to these same objects;
        // the checks fail otherwise.
        QCOMPARE(Form13, m_test.get());
        QCOMPARE(Form5, m_result.get());
        m_name = u"Иванов Иван"_s;
        m_group = u"ТМ-21"_s;
        // Lambdas rather than values, so later changes to m_name or m_group reach the result
        // window.
        m_result->setStudentIdentity([this] { return m_name; }, [this] { return m_group; });
        m_messages.clear();
        Messages::setInstance(&m_messages);
    }

    void cleanup()
    {
        // Teardown is the reverse of init: messages, forms, data module and global pointer, then
        // the directory with the database file.
        Messages::setInstance(nullptr);
        m_result.reset();
        m_test.reset();
        DataModule2 = nullptr;
        m_data.reset();
        m_dir.reset();
    }

    void layout_data()
    {
        // Each row names the form, a child's object name, its expected geometry and, for push
        // buttons only, its caption; empty text marks widgets whose caption is not compared.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addRow("start") << u"Form13"_s << u"BitBtn41"_s << QRect(16, 6, 105, 22) << u"Начать  тест"_s;
        QTest::addRow("finish") << u"Form13"_s << u"BitBtn42"_s << QRect(864, 6, 105, 21) << u"Закончить  тест"_s;
        QTest::addRow("answer A") << u"Form13"_s << u"BitBtn43"_s << QRect(416, 5, 33, 25) << u"A)"_s;
        QTest::addRow("answer E") << u"Form13"_s << u"BitBtn47"_s << QRect(576, 5, 33, 25) << u"E)"_s;
        QTest::addRow("number panel") << u"Form13"_s << u"Panel2"_s << QRect(0, 32, 985, 41) << QString();
        QTest::addRow("number 1") << u"Form13"_s << u"BitBtn1"_s << QRect(16, 11, 22, 22) << u"1"_s;
        QTest::addRow("number 2") << u"Form13"_s << u"BitBtn2"_s << QRect(40, 11, 22, 22) << u"2"_s;
        QTest::addRow("number 40") << u"Form13"_s << u"BitBtn40"_s << QRect(952, 11, 22, 22) << u"40"_s;
        QTest::addRow("percentage") << u"Form5"_s << u"Label5"_s << QRect(264, 88, 65, 29) << QString();
        QTest::addRow("ok") << u"Form5"_s << u"Button1"_s << QRect(184, 184, 129, 33) << u"Ок"_s;
    }
    void layout()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QWidget *form = window == u"Form13"_s ? static_cast<QWidget *>(m_test.get()) : m_result.get();
        const auto *widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), place);
        if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
            QCOMPARE(button->text(), text);
        }
        // These window-wide checks do not depend on the row and are repeated for each one.
        QCOMPARE(m_test->windowTitle(), u"Тестирование"_s);
        QCOMPARE(m_result->windowTitle(), u"Результат тестирования"_s);
        QCOMPARE(m_result->Label2->text(), u"Что  составляет    -           %"_s);
        QVERIFY(m_test->Timer1->isActive());
    }

    // The clock runs whether the window is shown or not.
    void clock()
    {
        QVERIFY(!m_test->isVisible());
        // The timer slot is called directly instead of waiting for the timer to fire.
        m_test->Timer1Timer();
        QCOMPARE(
            m_test->statusPanels[0]->text(), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        // The second panel shows the time, checked only by its colon since the exact value changes
        // while the test runs.
        QVERIFY(m_test->statusPanels[1]->text().contains(u':'));
        QVERIFY(m_test->statusPanels[2]->text().isEmpty());
    }

    // A run through the buttons as a student clicks them, checking the captions after each step.
    void fullRun()
    {
        select(u"Закон Ома"_s);
        m_test->openForCurrentTopic();
        QVERIFY(m_test->isVisible());

        m_test->BitBtn41->click();
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
        QVERIFY(m_test->Panel2->isVisible());
        QVERIFY(!m_test->BitBtn41->isEnabled());
        // Right after a start all 40 numbers and all five answers are black.
        QCOMPARE(colours(m_test->numberButtons), QString(40, u'b'));
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);

        TestRun &run = m_test->run();
        // Opening slot 3 turns its number red and loads the page of the question drawn for that
        // slot.
        m_test->numberButtons[2]->click();
        QCOMPARE(colours(m_test->numberButtons).left(4), u"bbrb"_s);
        // Canonical paths are compared so separators and symbolic links in the temporary directory
        // do not matter.
        QCOMPARE(QFileInfo(m_test->WebBrowser1->path()).canonicalFilePath(),
            QFileInfo(m_dir->filePath(u"Тесты/Ом/%1.htm"_s.arg(run.slot(3).Question))).canonicalFilePath());
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);

        // The chosen answer turns red; choosing another leaves only the new one red and stores it
        // as the slot's Chosen code.
        m_test->answerButtons[3]->click(); // D)
        QCOMPARE(colours(m_test->answerButtons), u"bbbrb"_s);
        m_test->answerButtons[1]->click(); // B) replaces it
        QCOMPARE(colours(m_test->answerButtons), u"brbbb"_s);
        QCOMPARE(run.slot(3).Chosen, AnswerCode(2));

        // Opening slot 5 turns it red too, which is why the prefix later reads "bbrbrb".
        m_test->numberButtons[4]->click(); // an unanswered slot
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);
        m_test->numberButtons[2]->click(); // back: its answer shows again
        QCOMPARE(colours(m_test->answerButtons), u"brbbb"_s);
        QCOMPARE(colours(m_test->numberButtons).left(6), u"bbrbrb"_s);

        // 37 of 40 right: 92.5 % goes to the even 92, mark 5.
        answer(37, 3);
        QVERIFY(!m_result->isVisible());
        m_test->BitBtn42->click();
        QVERIFY(m_result->isVisible());
        // Label4 holds the count of right answers, Label5 the percentage and Label6 the mark.
        QCOMPARE(m_result->Label4->text(), u"37"_s);
        QCOMPARE(m_result->Label5->text(), u"92"_s);
        QCOMPARE(m_result->Label6->text(), u"5"_s);
        // Finishing re-enables the start button and hides the number panel.
        QVERIFY(m_test->BitBtn41->isEnabled());
        QVERIFY(!m_test->Panel2->isVisible());
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);
        QCOMPARE(colours(m_test->numberButtons), QString(40, u'r')); // opened numbers stay red

        // The student moves to another topic before confirming: the row still
        // names the topic the test was taken for.
        select(u"Короткий тест"_s);
        // Confirming hides both windows and writes one journal row.
        m_result->Button1->click();
        QVERIFY(!m_test->isVisible());
        QVERIFY(!m_result->isVisible());
        QCOMPARE(journal(), QStringList { expectedRow(u"Закон Ома"_s, 92) });

        // Shown and confirmed again, the same run gives no second row.
        m_result->showResult();
        m_result->Button1->click();
        QCOMPARE(journal().size(), 1);
        QVERIFY(m_messages.errors.isEmpty());
    }

    // Question files a teacher imported become tests a student takes: every
    // number shows the page of the question drawn for it, and answering by
    // the file's own right answers scores as the file says.
    void importedTestEndToEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("questions");
        // GIFT gives 45 questions, more than the window's numbers, while Aiken gives exactly 40.
        QTest::addRow("GIFT of 45") << u"optics.gift"_s << giftOf(45) << 45;
        QTest::addRow("Aiken of 40") << u"optics.txt"_s << aikenOf(40) << 40;
    }

    void importedTestEndToEnd()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(int, questions);
        QTemporaryDir sources;
        QFile source(sources.filePath(file));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(bytes);
        source.close();
        // freeFolderFor picks the folder under the course directory that importFile then fills
        // with pages and a key.
        const QString folder = TestImport::freeFolderFor(m_dir->path(), source.fileName());
        QCOMPARE(TestImport::importFile(source.fileName(), folder).questions.size(), questions);

        Table &urok = *DataModule2->Turok;
        urok.insert();
        urok.setValue(u"urok"_s, u"Оптика"_s);
        // Stored like the fixture rows: folder name, a backslash, then the first page, relative to
        // the course directory.
        urok.setValue(u"test"_s, QString(QDir(folder).dirName() + u"\\1.htm"_s));
        urok.post();
        select(u"Оптика"_s);
        m_test->openForCurrentTopic();
        m_test->BitBtn41->click();
        QVERIFY2(m_messages.errors.isEmpty(), qPrintable(m_messages.errors.join(u'\n')));
        // The key holds one line per imported question, 45 for GIFT, even though only SlotCount
        // numbers can be opened.
        QCOMPARE(m_test->run().keyLines(), questions);

        // 30 right and 10 wrong: 75 %, mark 4.
        const bool gift = file.endsWith(u".gift"_s);
        for (int k = 1; k <= SlotCount; ++k) {
            QVERIFY(m_test->numberButtons[k - 1]->isEnabled());
            m_test->numberButtons[k - 1]->click();
            QFile page(m_test->WebBrowser1->path());
            QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
            // Imported pages are read as windows-1251, and the question number is taken from the
            // page's "Вопрос номер" text.
            const QString html = QStringDecoder("windows-1251").decode(page.readAll());
            const QRegularExpressionMatch shown = QRegularExpression(u"Вопрос номер (\\d+)"_s).match(html);
            QVERIFY2(shown.hasMatch(), qPrintable(html));
            const int question = shown.captured(1).toInt();
            const int right = gift ? giftRightOption(question) : aikenRightOption(question);
            // Option indexes here are 0-based; a wrong answer is the next option, wrapping over 4
            // for GIFT and 3 for Aiken, so a GIFT right answer of index 3 becomes 0.
            const int given = k <= 30 ? right : (right + 1) % (gift ? 4 : 3);
            m_test->answerButtons[given]->click();
        }
        m_test->BitBtn42->click();
        QCOMPARE(m_result->Label4->text(), u"30"_s);
        QCOMPARE(m_result->Label5->text(), u"75"_s);
        QCOMPARE(m_result->Label6->text(), u"4"_s);
        m_result->Button1->click();
        QCOMPARE(journal(), QStringList { expectedRow(u"Оптика"_s, 75) });
    }

    // A picture a GIFT question shows lands beside its page and shows in the
    // test window's page view.
    void importedPictureShows()
    {
        QTemporaryDir sources;
        QImage lens(64, 48, QImage::Format_RGB32);
        lens.fill(Qt::blue);
        QVERIFY(QDir(sources.path()).mkpath(u"img"_s));
        QVERIFY(lens.save(sources.filePath(u"img/lens.png"_s)));
        QFile source(sources.filePath(u"lens.gift"_s));
        QVERIFY(source.open(QIODevice::WriteOnly));
        // In GIFT a backslash escapes the equals sign, so the file carries src\= and the importer
        // must unescape it.
        source.write(u"[html]Что на рисунке? <img src\\=\"img/lens.png\"> {=линза ~зеркало}\n"_s.toUtf8());
        source.close();
        TestImport::importFile(source.fileName(), m_dir->filePath(u"Линза"_s));

        Table &urok = *DataModule2->Turok;
        urok.insert();
        urok.setValue(u"urok"_s, u"Линза"_s);
        urok.setValue(u"test"_s, u"Линза\\1.htm"_s);
        urok.post();
        select(u"Линза"_s);
        m_test->openForCurrentTopic();
        m_test->BitBtn41->click();
        // The spy is attached before the click so the page's loadFinished cannot be missed.
        QSignalSpy loaded(m_test->WebBrowser1, &QWebEngineView::loadFinished);
        m_test->numberButtons[0]->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
        QVERIFY(loaded.first().first().toBool());
        // A picture still loading counts -1, one that failed 0.
        QTRY_COMPARE_WITH_TIMEOUT(
            runJavaScript(u"JSON.stringify(Array.from(document.images).map(i => i.complete ? i.naturalWidth : -1))"_s)
                .toString(),
            u"[64]"_s, 30000);
        // The page text must also show the right option under its letter.
        QVERIFY(runJavaScript(u"document.body.innerText"_s).toString().contains(u"A) линза"_s));
    }

    // A key shorter than the window's 40 numbers: the numbers beyond it are
    // out of reach, and the run is scored over the drawn slots only.
    void shortKey()
    {
        select(u"Короткий тест"_s);
        // Starting works without openForCurrentTopic, with the window never shown.
        m_test->BitBtn41->click();
        for (int n = 1; n <= SlotCount; ++n) {
            // With a 10-line key only numbers 1 to 10 can be clicked.
            QCOMPARE(m_test->numberButtons[n - 1]->isEnabled(), n <= 10);
        }
        // All ten answered wrongly: 0 right gives 0 %.
        answer(0, 10);
        m_test->BitBtn42->click();
        QCOMPARE(m_result->Label4->text(), u"0"_s);
        QCOMPARE(m_result->Label5->text(), u"0"_s);
        m_result->Button1->click();
        QCOMPARE(journal(), QStringList { expectedRow(u"Короткий тест"_s, 0) });
    }

    void failedStart_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("message");
        // Each message is matched as a substring of the single reported error.
        QTest::addRow("no test path") << u"Без теста"_s << u"У темы «Без теста» нет теста."_s;
        QTest::addRow("key line without answer") << u"Ключ с пропуском"_s << u"строка 2: нет ответа"_s;
        QTest::addRow("no key file") << u"Без ключа"_s << u"Не найден файл ответов теста"_s;
    }
    // A start that fails says why and leaves the window idle: nothing to
    // answer, nothing to finish.
    void failedStart()
    {
        QFETCH(QString, topic);
        QFETCH(QString, message);
        select(topic);
        m_test->BitBtn41->click();
        // Exactly one error per failed start.
        QCOMPARE(m_messages.errors.size(), 1);
        QVERIFY2(m_messages.errors.first().contains(message), qPrintable(m_messages.errors.first()));
        QVERIFY(m_test->BitBtn41->isEnabled());
        QVERIFY(!m_test->Panel2->isVisible());
        // An answer click does nothing because no run is active.
        m_test->answerButtons[0]->click();
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);
        // Finishing neither shows the result window nor reports a second error.
        m_test->BitBtn42->click();
        QVERIFY(!m_result->isVisible());
        QCOMPARE(m_messages.errors.size(), 1);
    }

    // Outside a run the answer and finish buttons do nothing, and a finished
    // run is recorded once.
    void idleWindow()
    {
        // Before any start.
        const QString untouched = colours(m_test->answerButtons);
        m_test->answerButtons[2]->click();
        QCOMPARE(colours(m_test->answerButtons), untouched);
        m_test->BitBtn42->click();
        QVERIFY(!m_result->isVisible());

        // The test command opens the window only for a topic with a test file.
        select(u"Без теста"_s);
        // A topic with a NULL test path keeps the window hidden.
        m_test->openForCurrentTopic();
        QVERIFY(!m_test->isVisible());
        select(u"Закон Ома"_s);
        m_test->openForCurrentTopic();
        QVERIFY(m_test->isVisible());

        m_test->BitBtn41->click();
        // After a start, an answer given before any number is opened changes nothing.
        m_test->answerButtons[0]->click(); // no number picked in this run yet
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);
        // Only slot 1 answered rightly: 1 of 40 is 2.5 %.
        answer(1, 0);
        m_test->BitBtn42->click();
        QVERIFY(m_result->isVisible());
        const QString percent = m_result->Label5->text();
        QCOMPARE(percent, u"2"_s); // 2.5 goes to the even 2

        // After the finish: no answer changes the finished run, no second finish.
        m_test->answerButtons[wrongFor(m_test->run().slot(1).Correct) - 1]->click();
        QCOMPARE(colours(m_test->answerButtons), u"bbbbb"_s);
        // Hidden by hand, the result window stays hidden on a second finish; showResult still
        // shows the first run's percentage.
        m_result->hide();
        m_test->BitBtn42->click();
        QVERIFY(!m_result->isVisible());
        m_result->showResult();
        QCOMPARE(m_result->Label5->text(), percent);

        // A new start while the result is still open: it shows nothing to
        // confirm, and confirming writes nothing.
        m_test->BitBtn41->click();
        // FormActivate is called directly, as it would run when the window gains focus; after the
        // new start it shows an empty count.
        m_result->FormActivate();
        QCOMPARE(m_result->Label4->text(), QString());
        m_result->Button1->click();
        QVERIFY(journal().isEmpty());
        QVERIFY(m_messages.errors.isEmpty());
    }

    void emptyName()
    {
        // With an empty name, confirming closes both windows but writes no row.
        m_name.clear();
        select(u"Закон Ома"_s);
        m_test->openForCurrentTopic();
        m_test->BitBtn41->click();
        m_test->BitBtn42->click();
        m_result->Button1->click();
        QVERIFY(!m_test->isVisible());
        QVERIFY(!m_result->isVisible());
        QVERIFY(journal().isEmpty());
    }

    // The database refuses the row: nothing half-written stays behind, the
    // result window stays open, and a later confirmation writes the row once.
    void refusedRow()
    {
        // The trigger aborts every insert into jurnal with this message, which the error must
        // carry through.
        exec(u"CREATE TRIGGER refuse BEFORE INSERT ON jurnal BEGIN SELECT RAISE(ABORT, 'диск переполнен'); END"_s);
        select(u"Закон Ома"_s);
        m_test->openForCurrentTopic();
        m_test->BitBtn41->click();
        answer(20, 0);
        m_test->BitBtn42->click();
        m_result->Button1->click();
        QCOMPARE(m_messages.errors.size(), 1);
        QVERIFY2(m_messages.errors.first().contains(u"диск переполнен"_s), qPrintable(m_messages.errors.first()));
        // The test window closes while the result window stays open for another confirmation.
        QVERIFY(!m_test->isVisible());
        QVERIFY(m_result->isVisible());
        // Browse state means the refused insert was not left pending in the table.
        QCOMPARE(DataModule2->Tjurnal->state(), Table::State::Browse);
        QVERIFY(journal().isEmpty());

        exec(u"DROP TRIGGER refuse"_s);
        // With the trigger dropped, the same confirmation writes 20 of 40, that is 50 %, exactly
        // once.
        m_result->Button1->click();
        QVERIFY(!m_result->isVisible());
        QCOMPARE(journal(), QStringList { expectedRow(u"Закон Ома"_s, 50) });
    }
};

int main(int argc, char **argv)
{
    // Runs before QApplication exists, since Qt WebEngine accepts custom URL scheme registration
    // only before that point.
    PageView::registerSchemes();
    QApplication app(argc, argv);
    TestWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testwindows.moc"
