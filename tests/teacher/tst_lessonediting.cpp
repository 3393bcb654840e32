/*
 * Checks two helpers of LessonEditing without any window: topicTitle, which tidies a typed topic
 * title or refuses it with an AppError, and storedPath, which turns a chosen file into the text
 * kept for it. Each accepted title is also encoded and decoded as a TreeFile child node to show it
 * comes back unchanged at the same depth.
 */
#include "AppError.h"
#include "LessonEditing.h"
#include "TreeFile.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLessonEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void topicTitle_data();
    void topicTitle();
    void refusedTitles_data();
    void refusedTitles();
    void storedPath_data();
    void storedPath();
};

void TestLessonEditing::topicTitle_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::addRow("plain") << u"Закон Ома"_s << u"Закон Ома"_s;
    QTest::addRow("empty stays empty") << QString() << QString();
    // Leading blanks and tabs go; inner and trailing ones stay.
    QTest::addRow("leading blanks and tabs") << u" \t  Закон Ома"_s << u"Закон Ома"_s;
    QTest::addRow("only blanks") << u"  \t "_s << QString();
    QTest::addRow("inner and trailing blanks kept") << u"Закон  Ома\t(1) "_s << u"Закон  Ома\t(1) "_s;
    // Every line break, with CR LF counting as one, becomes a single blank.
    QTest::addRow("line feed") << u"Закон\nОма"_s << u"Закон Ома"_s;
    QTest::addRow("CR LF is one blank") << u"Закон\r\nОма"_s << u"Закон Ома"_s;
    QTest::addRow("lone CR") << u"Закон\rОма"_s << u"Закон Ома"_s;
    // The break turns into a blank first, and that blank then leads.
    QTest::addRow("leading line break") << u"\r\n\tЗакон Ома"_s << u"Закон Ома"_s;
    QTest::addRow("apostrophe and quotes") << u"Ом's \"закон\" — №1"_s << u"Ом's \"закон\" — №1"_s;
}

void TestLessonEditing::topicTitle()
{
    QFETCH(QString, typed);
    QFETCH(QString, title);
    const QString made = LessonEditing::topicTitle(typed);
    QCOMPARE(made, title);
    // Whatever is made survives the tree file at the same depth.
    TreeNodes nodes { TreeNodeData { u"Раздел"_s, { TreeNodeData { made, {} } } } };
    TreeNodes read;
    TreeFile::decode(TreeFile::encode(nodes), read);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].children.size(), 1);
    QCOMPARE(read[0].children[0].text, made);
}

void TestLessonEditing::refusedTitles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    // A character outside Windows-1251 is refused; the message names the encoding and shows the
    // character in guillemets, or NUL by its code point.
    QTest::addRow("Greek letter") << u"Закон Ω"_s << u"«Ω»"_s;
    QTest::addRow("outside the basic plane") << u"Тема 😀"_s << u"«😀»"_s;
    QTest::addRow("NUL") << u"Тема\u0000x"_s << u"U+0000"_s;
}

void TestLessonEditing::refusedTitles()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    try {
        LessonEditing::topicTitle(typed);
        // Reaching this line means no AppError was thrown.
        QFAIL("the title was accepted");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(u"Windows-1251"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
}

void TestLessonEditing::storedPath_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    // The part below the course directory is kept with backslashes as separators.
    QTest::addRow("file in the course") << u"/home/t/course"_s << u"/home/t/course/lessons/a.htm"_s
                                        << u"lessons\\a.htm"_s;
    QTest::addRow("file beside the course") << u"/home/t/course"_s << u"/home/t/course/a.htm"_s << u"a.htm"_s;
    // The root already ends in a separator, so only that one character is dropped.
    QTest::addRow("course at the root") << u"/"_s << u"/lessons/a.htm"_s << u"lessons\\a.htm"_s;
    // The dropped characters are not compared with the directory: 15 go.
    QTest::addRow("file outside the course")
        << u"/home/t/course"_s << u"/mnt/usb/lesson/pics/b.jpg"_s << u"\\pics\\b.jpg"_s;
    // A path shorter than the dropped count gives an empty text.
    QTest::addRow("path shorter than the directory") << u"/home/t/course"_s << u"/a.htm"_s << QString();
}

void TestLessonEditing::storedPath()
{
    QFETCH(QString, appDir);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QCOMPARE(LessonEditing::storedPath(appDir, chosen), stored);
}

// No widget is used, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestLessonEditing)
#include "tst_lessonediting.moc"
