/*
 * Checks the test importer. It covers parsing GIFT, Aiken and CSV text into questions, decoding
 * the usual code pages, refusing bad files without writing anything, writing the folder a test
 * window reads, choosing a free folder name, and running an imported test to a full score. dump
 * flattens a parsed test into one line per question plus its skipped report, so each parser case
 * compares against one string. init gives each test a fresh temporary folder. writeSource puts
 * inputs under src, targets go under course, and the listing of course shows what an import wrote.
 */
#include "AppError.h"
#include "KeyFixtures.h"
#include "TestImport.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One question a line: "line|text|option/option/…|right letter|pictures".
QString dump(const TestImport::ImportedTest &test)
{
    // The right index becomes a letter, with 0 as A. Pictures print as source->stored name, and
    // the report of skipped questions follows the questions.
    QStringList lines;
    for (const TestImport::Question &q : test.questions) {
        QStringList pictures;
        for (const TestImport::Picture &p : q.pictures) {
            pictures << p.source + u"->"_s + p.name;
        }
        lines << u"%1|%2|%3|%4|%5"_s.arg(q.line).arg(
            q.text, q.options.join(u'/'), QString(QChar(u'A' + q.right)), pictures.join(u','));
    }
    for (const QString &s : TestImport::skippedReport(test)) {
        lines << u"skipped "_s + s;
    }
    return lines.join(u'\n');
}

QByteArray cp1251(const QString &text)
{
    return QStringEncoder("windows-1251").encode(text);
}

} // namespace

class TestImportTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // Writes the bytes to src/name under the temporary folder, creating folders on the way. A
    // failed or short write ends the whole run through qFatal.
    QString writeSource(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(u"src/"_s + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the source file");
        }
        return path;
    }

    // An empty array stands for a file that could not be opened, so a comparison against expected
    // content then fails.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void gift_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::addRow("title, feedback, comments and a category are not part of the question")
            << u"// вопросы по теме\n$CATEGORY: Оптика\n\n::Q1:: Что такое свет? {\n"
               "  ~звук#нет\n  =волна#да\n  ~частица\n####общий отзыв\n}\n"_s
            << u"4|Что такое свет?|звук/волна/частица|B|"_s;
        // Escaped =, ~, {, } and # become plain characters, \n becomes <br>, and < becomes &lt;,
        // since the text is kept as HTML.
        QTest::addRow("escaped marks, a line break and markup characters stay text")
            << u"Верно ли 2 \\= 2 \\{x\\} \\# a<b?\\nВыберите: {~нет ~\\~да =ровно \\= 2}"_s
            << u"1|Верно ли 2 = 2 {x} # a&lt;b?<br>Выберите:|нет/~да/ровно = 2|C|"_s;
        // Text after the answer block stays, and the block itself becomes a gap of five
        // underscores.
        QTest::addRow("an answer inside the sentence leaves a gap")
            << u"Свет распространяется {=прямолинейно ~по кругу} в однородной среде."_s
            << u"1|Свет распространяется _____ в однородной среде.|прямолинейно/по кругу|A|"_s;
        // A 100% weight marks the right option, and the weights are removed from the option text.
        QTest::addRow("a full weight marks the right answer")
            << u"Выберите {~%100%верный ~%0%неверный ~другой}"_s << u"1|Выберите|верный/неверный/другой|A|"_s;
        QTest::addRow("five options on separate lines")
            << u"Пять?\n{\n=а\n~б\n~в\n~г\n~д\n}"_s << u"1|Пять?|а/б/в/г/д|A|"_s;
        QTest::addRow("other kinds are skipped with their lines")
            << u"Земля круглая? {T}\n\nСтолица? {=Москва =москва}\n\nПары {=a -> 1 =b -> 2}\n\n"
               "Сколько? {#3:1}\n\nРасскажите {}\n\nПросто текст\n\nНесколько {~%50%a ~%50%b ~c}\n\n"
               "Один {=да ~нет}"_s
            << u"15|Один|да/нет|A|\n"
               "skipped строка 1: верно/неверно\nskipped строка 3: короткий ответ\n"
               "skipped строка 5: на соответствие\nskipped строка 7: числовой ответ\nskipped строка 9: эссе\n"
               "skipped строка 11: описание без ответов\nskipped строка 13: несколько верных ответов с весами"_s;
        // The @@PLUGINFILE@@ prefix and the percent encoding are removed from the picture path.
        // The picture keeps its subfolder as its source, but only its bare name in the page.
        QTest::addRow("html keeps formatting and pictures, loses scripts, styles, links and attributes")
            << u"[html]<p onclick=\"x()\">Что на <b>рисунке</b>?</p><script>alert(1)</script>"
               "<img src=\"@@PLUGINFILE@@/img/lens%20one.png\" onerror=\"x()\"><a href=\"http://h\">ссылка</a>"
               "<style>p\\{color: red\\}</style>{=<i>линза</i> ~<img src\\='zerkalo.png'>}"_s
            << u"1|<p>Что на <b>рисунке</b>?</p><img src=\"lens one.png\" alt=\"\">ссылка|"
               "<i>линза</i>/<img src=\"zerkalo.png\" alt=\"\">|A|img/lens one.png->lens one.png,zerkalo.png->zerkalo.png"_s;
        // The second p.png, from folder b, is stored as 2_p.png. The repeat of a/p.png maps back
        // to the same p.png.
        QTest::addRow("pictures of one name from two folders do not overwrite each other")
            << u"[html]<img src=\"a/p.png\">? {=1 ~2}\n\n[html]<img src=\"b/p.png\"><img src=\"a/p.png\">? {=1 ~2}"_s
            << u"1|<img src=\"p.png\" alt=\"\">?|1/2|A|a/p.png->p.png\n"
               "3|<img src=\"2_p.png\" alt=\"\"><img src=\"p.png\" alt=\"\">?|1/2|A|b/p.png->2_p.png,a/p.png->p.png"_s;
    }

    void gift()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(dump(TestImport::parseGift(text)), expected);
    }

    void aiken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::addRow("two questions, dots and brackets, a wrapped option")
            << u"Что измеряют в омах?\nA. Ток\nB) Сопротивление\nC. Напряжение,\nкоторое приложено\nANSWER: B\n\n"
               "Второй <вопрос>\nA. да\nB. нет\nANSWER: a\n"_s
            << u"1|Что измеряют в омах?|Ток/Сопротивление/Напряжение, которое приложено|B|\n"
               "8|Второй &lt;вопрос&gt;|да/нет|A|"_s;
        QTest::addRow("questions without blank lines between them")
            << u"Первый\nA. 1\nB. 2\nANSWER: B\nВторой\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nANSWER: E"_s
            << u"1|Первый|1/2|B|\n5|Второй|1/2/3/4/5|E|"_s;
    }

    void aiken()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(dump(TestImport::parseAiken(text)), expected);
    }

    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        // The heading row is skipped, so rows count from 2. Empty option cells are dropped, and
        // commas inside cells do not split when semicolons separate.
        QTest::addRow("semicolons, UTF-8 with a mark, a heading row, fewer options")
            << u"\uFEFFВопрос;A;B;C;D;E;Ответ\r\nСколько будет 2,5+1?;3,5;4;;;;a\r\nЦвет неба;синий;красный;зелёный;;;A\r\n"_s
                   .toUtf8()
            << u"2|Сколько будет 2,5+1?|3,5/4|A|\n3|Цвет неба|синий/красный/зелёный|A|"_s;
        QTest::addRow("commas, Windows-1251, quoted cells with commas, quotes and a line break")
            << cp1251(u"\"Что такое \"\"ом\"\", кратко?\",единица сопротивления,\"единица\nтока\",A\n"
                      "Второй,да,нет,B\n"_s)
            << u"1|Что такое &quot;ом&quot;, кратко?|единица сопротивления/единица<br>тока|A|\n"
               "3|Второй|да/нет|B|"_s;
    }

    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // Every CSV case goes through decodeText first, so code-page detection is part of each
        // one.
        QCOMPARE(dump(TestImport::parseCsv(TestImport::decodeText(bytes))), expected);
    }

    // Every refusal names what is wrong and where, and writes nothing.
    void badInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        const QString noRight = u"у вопроса нет верного ответа"_s;
        const QString twoRight = u"у вопроса больше одного верного ответа"_s;
        // A message names the file and, when one question is at fault, the line where that
        // question starts. badInput adds the final full stop.
        QTest::addRow("gift, no right answer")
            << u"t.gift"_s << "Q1 {=a ~b}\n\nQ2 {\n~a\n~b\n}"_qba << u"Файл «t.gift», строка 3: "_s + noRight;
        QTest::addRow("gift, two right answers")
            << u"t.gift"_s << "\n\nQ {=a =b ~c}"_qba << u"Файл «t.gift», строка 3: "_s + twoRight;
        QTest::addRow("gift, six options") << u"t.gift"_s << "Q {=1 ~2 ~3 ~4 ~5 ~6}"_qba
                                           << u"Файл «t.gift», строка 1: больше пяти вариантов ответа (6)"_s;
        QTest::addRow("gift, unclosed answers")
            << u"t.gift"_s << "Q {=1 ~2"_qba << u"Файл «t.gift», строка 1: блок ответов не закрыт скобкой «}»"_s;
        QTest::addRow("gift, only other kinds")
            << u"t.gift"_s << "A? {T}\n\nB? {=x =y}"_qba
            << u"Файл «t.gift»: в файле нет вопросов с выбором одного ответа из нескольких; пропущены: строка 1: "
               "верно/неверно; строка 3: короткий ответ"_s;
        QTest::addRow("gift, a picture outside the file's folder")
            << u"t.gift"_s << "[html]<img src=\"../secret.png\"> {=a ~b}"_qba
            << u"Файл «t.gift», строка 1: рисунок «../secret.png» должен лежать в папке файла теста"_s;
        // link.png is the symbolic link that badInput makes to a file outside src, so a link
        // beside the test file counts as outside too.
        QTest::addRow("gift, a picture linked from outside the file's folder")
            << u"t.gift"_s << "[html]<img src=\"link.png\"> {=a ~b}"_qba
            << u"Файл «t.gift», строка 1: рисунок «link.png» должен лежать в папке файла теста"_s;
        QTest::addRow("gift, a missing picture")
            << u"t.gift"_s << "Q {=a ~b}\n\n[html]<img src=\"nope.png\"> {=a ~b}"_qba
            << u"Файл «t.gift», строка 3: нет файла рисунка «nope.png» рядом с файлом теста"_s;
        QTest::addRow("aiken, no answer line") << u"t.txt"_s << "Q1\nA. a\nB. b\nANSWER: A\n\nQ2\nA. a\nB. b\n"_qba
                                               << u"Файл «t.txt», строка 6: нет строки «ANSWER:» с верным ответом"_s;
        QTest::addRow("aiken, answer letter not among the options")
            << u"t.txt"_s << "Q1\nA. a\nB. b\nANSWER: C\n"_qba
            << u"Файл «t.txt», строка 1: у вопроса нет верного ответа: в строке «ANSWER:» нет буквы одного из "
               "вариантов"_s;
        QTest::addRow("aiken, two answers")
            << u"t.txt"_s << "Q1\nA. a\nB. b\nANSWER: A, B\n"_qba << u"Файл «t.txt», строка 1: "_s + twoRight;
        QTest::addRow("aiken, six options") << u"t.txt"_s << "Q1\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nANSWER: A\n"_qba
                                            << u"Файл «t.txt», строка 1: больше пяти вариантов ответа (6)"_s;
        QTest::addRow("csv, no right answer")
            << u"t.csv"_s << "Q1;a;b;A\nQ2;a;b;\n"_qba << u"Файл «t.csv», строка 2: у вопроса нет верного ответа"_s;
        QTest::addRow("csv, two right answers")
            << u"t.csv"_s << "Q1;a;b;c;A,C\n"_qba << u"Файл «t.csv», строка 1: "_s + twoRight;
        QTest::addRow("csv, six options")
            << u"t.csv"_s << "Q1;1;2;3;4;5;6;A\n"_qba << u"Файл «t.csv», строка 1: больше пяти вариантов ответа (6)"_s;
        QTest::addRow("csv, a Cyrillic letter")
            << u"t.csv"_s << u"Q1;a;b;c;С\n"_s.toUtf8()
            << u"Файл «t.csv», строка 1: верный ответ нужно указать латинской буквой A–E, а не «С»"_s;
        // A byte-order mark, a space and blank lines still count as an empty file.
        QTest::addRow("empty file") << u"t.gift"_s << "\xEF\xBB\xBF \r\n\r\n"_qba << u"Файл «t.gift»: файл пуст"_s;
        QTest::addRow("only comments") << u"t.gift"_s << "// nothing yet\n"_qba
                                       << u"Файл «t.gift»: в файле нет ни одного вопроса"_s;
        QTest::addRow("not text") << u"t.txt"_s << QByteArray("Q1\nA. a\n\x89PNG\x00\x01", 14)
                                  << u"Файл «t.txt», строка 3: файл не является текстом (в нём есть двоичные данные)"_s;
        QTest::addRow("no known format") << u"t.txt"_s << "просто текст\n"_qba
                                         << u"Файл «t.txt»: не удалось узнать формат файла: ожидается GIFT, Aiken или "
                                            "таблица CSV"_s;
    }

    void badInput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString source = writeSource(name, bytes);
        // A picture beside the file that is a link to one elsewhere.
        writeSource(u"../outside.png"_s, "png"_qba);
        QVERIFY(QFile::link(m_dir->filePath(u"outside.png"_s), m_dir->filePath(u"src/link.png"_s)));
        // The target is never created, so the course folder must still be empty afterwards.
        const QString target = m_dir->filePath(u"course/test1"_s);
        QDir().mkpath(m_dir->filePath(u"course"_s));
        QString error;
        // An import that succeeds leaves error empty, and the comparison below then fails.
        try {
            TestImport::importFile(source, target);
        } catch (const AppError &e) {
            error = e.message();
        }
        QCOMPARE(error, message + u'.');
        QCOMPARE(QDir(m_dir->filePath(u"course"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // The same text must come back from UTF-8 with and without a mark, from Windows-1251, and from
    // UTF-16 LE with its mark.
    void decodesBothCodePages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = u"Ёмкость — «C»"_s;
        QTest::addRow("UTF-8") << text.toUtf8();
        QTest::addRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF"_qba + text.toUtf8();
        QTest::addRow("Windows-1251") << cp1251(text);
        QTest::addRow("UTF-16 with a byte-order mark")
            << QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text));
    }

    void decodesBothCodePages()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(TestImport::decodeText(bytes), u"Ёмкость — «C»"_s);
    }

    // The folder the test window reads: the key line by line and one page per
    // question, in the course's code page, with the pictures beside them.
    void writesTestFolder()
    {
        // The picture's content is only copied, never read as an image.
        writeSource(u"img/lens.png"_s, "not really a png"_qba);
        const QString source = writeSource(u"optics.gift"_s,
            u"[html]Что на <b>рисунке</b>? <img src=\"img/lens.png\"> {~зеркало =линза ~призма}\n\n"
            "Ω-символ? {~да =нет}\r\n"_s.toUtf8());
        const QString target = m_dir->filePath(u"course/optics"_s);
        TestImport::importFile(source, target);

        QDir folder(target);
        // The folder holds one page per question, named by its number, plus the picture and the
        // key otwet.txt, and no other file.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
            QStringList({ u"1.htm"_s, u"2.htm"_s, u"lens.png"_s, u"otwet.txt"_s }));
        // The key holds one right letter per question, with CRLF line ends; both questions have
        // their right option second.
        QCOMPARE(readAll(folder.filePath(u"otwet.txt"_s)), "B\r\nB\r\n"_qba);
        QCOMPARE(readAll(folder.filePath(u"lens.png"_s)), "not really a png"_qba);
        const QString page = QStringDecoder("windows-1251").decode(readAll(folder.filePath(u"1.htm"_s)));
        QVERIFY(page.contains(u"charset=windows-1251"_s));
        QVERIFY(
            page.contains(u"<div class=\"question\">Что на <b>рисунке</b>? <img src=\"lens.png\" alt=\"\"></div>"_s));
        QVERIFY(page.contains(u"<span class=\"letter\">A)</span> зеркало</li>"_s));
        QVERIFY(page.contains(u"<span class=\"letter\">C)</span> призма</li>"_s));
        // The first question has three options, so the letter D never appears.
        QVERIFY(!page.contains(u"D)"_s));
        // A character the code page lacks survives as a reference.
        QVERIFY(readAll(folder.filePath(u"2.htm"_s)).contains("&#937;-"));
        // The CRLF at the end of the source does not become an empty line in the page.
        QVERIFY(!readAll(folder.filePath(u"2.htm"_s)).contains("\n\n"));
        // The import writes nothing in course except its own folder.
        QCOMPARE(QDir(m_dir->filePath(u"course"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({ u"optics"_s }));
    }

    void existingFolderIsLeftAlone()
    {
        const QString source = writeSource(u"t.gift"_s, "Q {=a ~b}"_qba);
        const QString target = m_dir->filePath(u"course/old"_s);
        QVERIFY(QDir().mkpath(target));
        QFile keep(target + u"/otwet.txt"_s);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("C\r\n");
        keep.close();
        try {
            TestImport::importFile(source, target);
            // Reaching this line means no error was thrown.
            QFAIL("an existing folder was overwritten");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(u"уже существует"_s), qPrintable(e.message()));
        }
        QCOMPARE(readAll(target + u"/otwet.txt"_s), "C\r\n"_qba);
        QCOMPARE(QDir(m_dir->filePath(u"course"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({ u"old"_s }));
    }

    void freeFolder()
    {
        const QString course = m_dir->path();
        // Characters unfit for a folder name, here the colon and the question mark, are dropped
        // along with the extension.
        QCOMPARE(TestImport::freeFolderFor(course, u"/x/Тема 1: свет?.gift"_s), course + u"/Тема 1 свет"_s);
        QVERIFY(QDir().mkpath(course + u"/Тема 1 свет"_s));
        QVERIFY(QDir().mkpath(course + u"/Тема 1 свет 2"_s));
        // With the name and its variant 2 already taken, the next free suffix is 3.
        QCOMPARE(TestImport::freeFolderFor(course, u"/x/Тема 1: свет?.gift"_s), course + u"/Тема 1 свет 3"_s);
        // A base name of nothing but dots falls back to test.
        QCOMPARE(TestImport::freeFolderFor(course, u"/x/...csv"_s), course + u"/test"_s);
    }

    // Longer tests than 40 questions import whole; the run draws its 40 slots
    // from all of them, and answering each slot with the key's letter scores 100 %.
    void importedTestRuns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("questions");
        // giftOf and aikenOf build n questions whose right options follow giftRightOption and
        // aikenRightOption, and the answer loop below uses those same functions.
        QTest::addRow("GIFT of 45") << u"big.gift"_s << giftOf(45) << 45;
        QTest::addRow("Aiken of 40") << u"aiken.txt"_s << aikenOf(40) << 40;
    }

    void importedTestRuns()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, questions);
        const QString course = m_dir->filePath(u"course"_s);
        TestImport::importFile(writeSource(name, bytes), course + u"/t"_s);

        // The run asks for stored paths that are relative and use backslashes; the resolver joins
        // them to the course folder with forward slashes.
        TestRun run([course](const QString &stored) -> QString {
            return course + u'/' + QString(stored).replace(u'\\', u'/');
        });
        run.ClearRun();
        run.LoadRun(u"t\\otwet.txt"_s);
        QCOMPARE(run.keyLines(), questions);
        // Even a 45-line key draws exactly 40 slots.
        QCOMPARE(run.drawnCount(), 40);
        for (int k = 1; k <= 40; ++k) {
            const std::optional<TestRun::SlotPage> page = run.SelectSlot(k);
            QVERIFY(page);
            QVERIFY2(QFileInfo(page->pagePath).isFile(), qPrintable(page->pagePath));
            // Question is the source question's number, counted from 1 as in giftOf and aikenOf.
            // AnswerCode counts from 1, so option 0 is answered as 1.
            const int question = run.slot(k).Question;
            const int right = name.endsWith(u".gift"_s) ? giftRightOption(question) : aikenRightOption(question);
            QVERIFY(run.SetAnswer(AnswerCode(right + 1)));
        }
        QVERIFY(run.FinishRun());
        // Forty right answers give the top mark, 5.
        QCOMPARE(run.RightCount(), 40);
        QCOMPARE(run.ScoreMark(), 5);
    }
};

QTEST_GUILESS_MAIN(TestImportTest)
#include "tst_testimport.moc"
