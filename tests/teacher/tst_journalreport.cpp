/*
 * Tests JournalReport, which lays rows from a row source out into ReportDocument pages of placed
 * elements measured in millimetres, and can paint those pages or write them to a PDF file.
 * Elements are found by the name of their design item (QRDBText1 to QRDBText5 for the five fields,
 * QRShape for rules, QRLabel for captions), so most checks count or measure elements page by page.
 * ListRowSource supplies made-up rows. The last test reads a real Table through TableRowSource, to
 * check that only the rows in view are printed and that the table's cursor ends where it began.
 * initTestCase stops the run unless Arial or Liberation Sans is the font in use, because every
 * width and cut depends on its metrics.
 */
#include "AppError.h"
#include "JournalDatabase.h"
#include "JournalReport.h"
#include "ListRowSource.h"
#include "TableRowSource.h"
#include "Unit2.h"

#include <QDate>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Field order of every row: field n fills item QRDBText n+1.
const QStringList kFields { u"fio"_s, u"gruppa"_s, u"urok"_s, u"ocenka"_s, u"data"_s };

// Row i is "Ученик i" with topic "Тема i", i mod 101 points (so 0 to 100), and a date i days after
// 1 September 2024. The numbered names show the order in which rows are printed.
ListRowSource journalRows(int count)
{
    ListRowSource rows(kFields);
    for (int i = 1; i <= count; ++i) {
        rows.append(
            { u"Ученик %1"_s.arg(i), u"П-21"_s, u"Тема %1"_s.arg(i), qint64(i % 101), QDate(2024, 9, 1).addDays(i) });
    }
    return rows;
}

// Returns every element laid out from the named design item on this page, in page order, one for
// each time its band was placed.
QList<const ReportElement *> elementsOf(const ReportPage &page, const QString &item)
{
    QList<const ReportElement *> found;
    for (const ReportElement &e : page.elements) {
        if (e.design->name == item) {
            found.append(&e);
        }
    }
    return found;
}

// Null unless the item appears exactly once. QVERIFY(single(...)) therefore also checks that the
// item was not repeated.
const ReportElement *single(const ReportPage &page, const QString &item)
{
    const auto found = elementsOf(page, item);
    return found.size() == 1 ? found.first() : nullptr;
}

int countOnPages(const ReportDocument &doc, const QString &item)
{
    int n = 0;
    for (const ReportPage &page : doc.pages) {
        n += int(elementsOf(page, item).size());
    }
    return n;
}

// A pixel with a gray level below 128 counts as ink.
bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The area is first clipped to the image, so probes near the paper's edge never read outside it.
int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += isDark(image.pixel(x, y));
        }
    }
    return n;
}

} // namespace

class TestJournalReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void linesThroughTheMiddle_data();
    void linesThroughTheMiddle();
    void pagination_data();
    void pagination();
    void emptyJournal();
    void fieldTexts_data();
    void fieldTexts();
    void longTextsCutToTheCell_data();
    void longTextsCutToTheCell();
    void paintsAtPaperPositions();
    void writesPdf();
    void writePdfFailureThrows();
    void printsTheJournalTableInView_data();
    void printsTheJournalTableInView();

private:
    JournalReport m_report;
};

void TestJournalReport::initTestCase()
{
    // Wrapping and cutting are worked out with the font's metrics: they must
    // be Arial's or its metric twin's, never some arbitrary fallback.
    const QString family = QFontInfo(m_report.font(m_report.reportTemplate().bands.at(1).items.at(1))).family();
    // QFontInfo reports the family that was actually resolved, so a substitute font shows up here
    // instead of the requested name.
    if (family != u"Arial"_s && family != u"Liberation Sans"_s) {
        QFAIL(qPrintable(
            u"install fonts-liberation: neither Arial nor Liberation Sans is installed (got %1)"_s.arg(family)));
    }
}

void TestJournalReport::linesThroughTheMiddle_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QLineF>("line");

    // Page coordinates: band positions plus the 10 mm margins. The heading
    // starts at y = 10, the first row at 24.82, the second at 30.91; page 2
    // starts again at 10.
    QTest::addRow("title rule") << 0 << u"QRShape1"_s << 0 << QLineF(10, 18.60, 199.44, 18.60);
    QTest::addRow("header bottom rule") << 0 << u"QRShape2"_s << 0 << QLineF(10, 24.685, 199.44, 24.685);
    QTest::addRow("header left rule") << 0 << u"QRShape4"_s << 0 << QLineF(10.135, 18.47, 10.135, 25.08);
    QTest::addRow("header points rule") << 0 << u"QRShape8"_s << 0 << QLineF(180.255, 18.73, 180.255, 25.34);
    // The first row's band starts at 24.82 (10 + 14.82 for the heading) and ends at 24.82 + 6.09 =
    // 30.91, so its rule at 30.24 lies inside it.
    QTest::addRow("first row rule") << 0 << u"QRShape3"_s << 0 << QLineF(10, 30.24, 199.44, 30.24);
    QTest::addRow("first row group rule") << 0 << u"QRShape10"_s << 0 << QLineF(59.075, 24.29, 59.075, 30.11);
    // nth = 1 picks the second placement of the item on page 1, which belongs to the second row.
    QTest::addRow("second row date rule") << 0 << u"QRShape14"_s << 1 << QLineF(180.255, 30.65, 180.255, 36.47);
    // Page 2 has no heading, so its first row starts at 10. The rule sits at the same place within
    // the band: 10 + (30.24 − 24.82) = 15.42. The signature line below it is at 16.09 + 10.58 +
    // 0.795 = 27.465.
    QTest::addRow("page 2 first row rule") << 1 << u"QRShape3"_s << 0 << QLineF(10, 15.42, 199.44, 15.42);
    // 44 rows: the closing band goes under row 44, the first row of page 2,
    // at y = 16.09.
    QTest::addRow("signature line") << 1 << u"QRShape16"_s << 0 << QLineF(140.70, 27.465, 200.23, 27.465);
}

void TestJournalReport::linesThroughTheMiddle()
{
    QFETCH(int, page);
    QFETCH(QString, item);
    QFETCH(int, nth);
    QFETCH(QLineF, line);

    // With 44 rows, page 1 takes 43 and row 44 becomes the first row of page 2.
    ListRowSource rows = journalRows(44);
    const ReportDocument doc = m_report.layout(rows);
    QCOMPARE(doc.pages.size(), 2);
    const auto found = elementsOf(doc.pages.at(page), item);
    QVERIFY(nth < found.size());
    const QLineF got = found.at(nth)->line;
    // Coordinates are compared rounded to 0.001 mm, so rounding error from adding up band offsets
    // cannot fail the test.
    QCOMPARE(qRound(got.x1() * 1000), qRound(line.x1() * 1000));
    QCOMPARE(qRound(got.y1() * 1000), qRound(line.y1() * 1000));
    QCOMPARE(qRound(got.x2() * 1000), qRound(line.x2() * 1000));
    QCOMPARE(qRound(got.y2() * 1000), qRound(line.y2() * 1000));
}

void TestJournalReport::pagination_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("signaturePage");

    // 277 mm between the margins: page 1 holds the 14.82 mm heading and 43
    // rows of 6.09 mm, later pages 45 rows; the 18.52 mm closing band fits
    // under at most 40 rows on page 1 and 42 rows on a later page.
    QTest::addRow("one row") << 1 << QList<int> { 1 } << 0;
    QTest::addRow("signature just fits") << 40 << QList<int> { 40 } << 0;
    // With 40 rows the page needs 14.82 + 40 × 6.09 + 18.52 = 276.94 mm, which fits in 277. With
    // 41 rows it would need 283.03, so the closing band goes to page 2 and that page has no rows.
    QTest::addRow("signature alone on page 2") << 41 << QList<int> { 41, 0 } << 1;
    QTest::addRow("page 1 full") << 43 << QList<int> { 43, 0 } << 1;
    QTest::addRow("one row over") << 44 << QList<int> { 43, 1 } << 1;
    // On a later page 42 × 6.09 + 18.52 = 274.30 mm fits. One more row gives 280.39, which is why
    // 86 rows push the signature to page 3.
    QTest::addRow("page 2 full with signature") << 85 << QList<int> { 43, 42 } << 1;
    QTest::addRow("page 2 full, signature on 3") << 86 << QList<int> { 43, 43, 0 } << 2;
    // The middle page holds a full 45 rows because it carries no closing band: 45 × 6.09 = 274.05
    // mm.
    QTest::addRow("three pages") << 100 << QList<int> { 43, 45, 12 } << 2;
}

void TestJournalReport::pagination()
{
    QFETCH(int, rowCount);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, signaturePage);

    ListRowSource rows = journalRows(rowCount);
    const ReportDocument doc = m_report.layout(rows);
    // Laying out reads the source through to its last row.
    QCOMPARE(rows.position(), rows.rowCount()); // the source is left at its end

    QList<int> counted;
    QStringList printedNames;
    for (const ReportPage &page : doc.pages) {
        const auto names = elementsOf(page, u"QRDBText1"_s);
        counted.append(int(names.size()));
        for (const ReportElement *name : names) {
            printedNames.append(name->text());
            // 287 mm is the 297 mm height of A4 minus the 10 mm bottom margin.
            QVERIFY(name->box.bottom() <= 287); // inside the bottom margin
        }
    }
    QCOMPARE(counted, rowsPerPage);
    QCOMPARE(printedNames.size(), rowCount);
    QCOMPARE(printedNames.first(), u"Ученик 1"_s);
    QCOMPARE(printedNames.last(), u"Ученик %1"_s.arg(rowCount)); // in the source's order

    // Title and captions on page 1 only, the signature once, after the last row.
    for (const QString &item : { u"QRLabel1"_s, u"QRLabel2"_s, u"QRLabel6"_s, u"QRShape1"_s }) {
        QVERIFY2(single(doc.pages.first(), item), qPrintable(item));
        QCOMPARE(countOnPages(doc, item), 1);
    }
    QCOMPARE(countOnPages(doc, u"QRLabel7"_s), 1);
    const ReportElement *signature = single(doc.pages.at(signaturePage), u"QRLabel7"_s);
    QVERIFY(signature);
    QCOMPARE(signature->text(), u"Роспись преподавателя"_s);
    // The signature always lands on the last page, even when that page holds no rows.
    QCOMPARE(signaturePage, doc.pages.size() - 1);
    const auto lastRules = elementsOf(doc.pages.last(), u"QRShape3"_s);
    // A page that holds only the signature has no row rule to compare with, so the check is
    // skipped there.
    if (!lastRules.isEmpty()) {
        QVERIFY(single(doc.pages.last(), u"QRShape16"_s)->line.y1() > lastRules.last()->line.y1());
    }
}

void TestJournalReport::emptyJournal()
{
    // A journal with no rows still gives one page: the heading, one ruled row with empty cells,
    // and the closing band.
    ListRowSource rows(kFields);
    const ReportDocument doc = m_report.layout(rows);
    QCOMPARE(doc.pages.size(), 1);
    const ReportPage &page = doc.pages.first();
    QVERIFY(single(page, u"QRLabel1"_s));
    QCOMPARE(single(page, u"QRLabel1"_s)->text(), u"Результаты учебной деятельности учащихся"_s);
    QCOMPARE(single(page, u"QRLabel2"_s)->text(), u"ФИО  учащихся"_s);
    QVERIFY(single(page, u"QRLabel7"_s));

    // One ruled row: its rule and six vertical lines, every cell empty.
    for (const QString &item : { u"QRShape3"_s, u"QRShape10"_s, u"QRShape11"_s, u"QRShape12"_s, u"QRShape13"_s,
             u"QRShape14"_s, u"QRShape15"_s }) {
        QVERIFY2(single(page, item), qPrintable(item));
    }
    for (const QString &item : { u"QRDBText1"_s, u"QRDBText2"_s, u"QRDBText3"_s, u"QRDBText4"_s, u"QRDBText5"_s }) {
        QVERIFY2(single(page, item), qPrintable(item));
        // No text lines means the field cell prints nothing.
        QVERIFY(single(page, item)->lines.isEmpty());
    }
}

void TestJournalReport::fieldTexts_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QStringList>("printed"); // fio, gruppa, urok, ocenka, data

    const QDate date(2024, 3, 5);
    // Dates print in the system locale's short format. The expected text is built the same way, so
    // the test passes under any locale.
    const QString shortDate = QLocale::system().toString(date, QLocale::ShortFormat);
    QTest::addRow("test result") << QVariantList { u"Иванов"_s, u"П-21"_s, u"Закон Ома"_s, qint64(85), date }
                                 << QStringList { u"Иванов"_s, u"П-21"_s, u"Закон Ома"_s, u"85"_s, shortDate };
    QTest::addRow("visit prints 0") << QVariantList { u"Иванов"_s, u"П-21"_s, u"Закон Ома"_s, qint64(0), date }
                                    << QStringList { u"Иванов"_s, u"П-21"_s, u"Закон Ома"_s, u"0"_s, shortDate };
    // A null value prints as empty text, not as "0" or a default date.
    QTest::addRow("nulls print nothing") << QVariantList { QVariant(), QVariant(), QVariant(), QVariant(), QVariant() }
                                         << QStringList { {}, {}, {}, {}, {} };
    // Texts are printed as stored, without trimming, and a null date prints nothing.
    QTest::addRow("texts as stored") << QVariantList { u"  O'Brien "_s, u" "_s, u"Тема"_s, qint64(100), QVariant() }
                                     << QStringList { u"  O'Brien "_s, u" "_s, u"Тема"_s, u"100"_s, {} };
}

void TestJournalReport::fieldTexts()
{
    QFETCH(QVariantList, row);
    QFETCH(QStringList, printed);

    ListRowSource rows(kFields, { row });
    const ReportDocument doc = m_report.layout(rows);
    const ReportPage &page = doc.pages.first();
    const QStringList items { u"QRDBText1"_s, u"QRDBText2"_s, u"QRDBText3"_s, u"QRDBText4"_s, u"QRDBText5"_s };
    // items[i] and printed[i] both follow the order of kFields.
    for (int i = 0; i < items.size(); ++i) {
        const ReportElement *cell = single(page, items.at(i));
        QVERIFY(cell);
        QCOMPARE(cell->text(), printed.at(i));
    }
}

void TestJournalReport::longTextsCutToTheCell_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    const QString title = u"Расчёт токов и напряжений в разветвлённых электрических цепях постоянного тока "
                          u"методом узловых потенциалов и методом контурных токов"_s;
    QTest::addRow("long topic title") << 2 << title;
    QTest::addRow("long name") << 0 << u"Константинопольский Александр Вячеславович"_s;
    QTest::addRow("one long word") << 1 << u"ГРУППА-ЭЛЕКТРОТЕХНИКОВ-ВЕЧЕРНЕГО-ОТДЕЛЕНИЯ"_s;
    QTest::addRow("line breaks") << 2 << u"Первая строка\nвторая строка\nтретья"_s;
}

void TestJournalReport::longTextsCutToTheCell()
{
    QFETCH(int, field);
    QFETCH(QString, text);

    QVariantList row { u"Иванов"_s, u"П-21"_s, u"Тема"_s, qint64(5), QDate(2024, 3, 5) };
    row[field] = text;
    // Two equal rows, so the distance between the first row's and the second row's cells can be
    // measured.
    ListRowSource rows(kFields, { row, row });
    const ReportDocument doc = m_report.layout(rows);
    const ReportPage &page = doc.pages.first();
    // Field indexes count from 0 while item names count from 1.
    const auto cells = elementsOf(page, u"QRDBText%1"_s.arg(field + 1));
    QCOMPARE(cells.size(), 2);
    const ReportElement *cell = cells.first();

    // 8 pt lines are about 3.2 mm high: one fits in the 4.5 mm cell.
    QCOMPARE(cell->lines.size(), 1);
    const QString shown = cell->lines.first();
    QVERIFY(!shown.isEmpty());
    // The shown line must be a true prefix of the text: the text is cut at the cell's edge, and
    // nothing is appended to mark the cut.
    QVERIFY2(text.startsWith(shown) && shown.size() < text.size(), qPrintable(shown));
    const QFontMetricsF fm(m_report.font(*cell->design)); // hundredths of a millimetre
    // The advance is divided by 100 to turn the metrics' hundredths into millimetres before
    // comparing with the cell width.
    QVERIFY(fm.horizontalAdvance(shown) / 100 <= cell->box.width());
    // A long text keeps the cell at the height set in the design.
    QCOMPARE(cell->box.height(), cell->design->box.height());

    // The row band never grows: the next row starts 6.09 mm lower.
    QCOMPARE(qRound((cells.at(1)->box.top() - cell->box.top()) * 100), 609);
}

void TestJournalReport::paintsAtPaperPositions()
{
    ListRowSource rows(kFields);
    const ReportDocument doc = m_report.layout(rows);

    // 254 dots per inch: 10 pixels per millimetre.
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m_report.paintPage(painter, doc.pages.first());
    }
    // px turns millimetres into pixels. darkAround looks at a 5 × 5 square centred on the point,
    // which allows 0.2 mm either way.
    const auto px = [](qreal mm) { return qRound(mm * 10); };
    const auto darkAround
        = [&](qreal xMm, qreal yMm) { return darkPixels(image, QRect(px(xMm) - 2, px(yMm) - 2, 5, 5)) > 0; };

    QVERIFY(darkAround(100, 18.60)); // title rule
    QVERIFY(darkAround(59.075, 21.5)); // header rule between name and group
    QVERIFY(darkAround(100, 30.24)); // the empty row's rule
    QVERIFY(darkAround(180.255, 27)); // the empty row's date rule
    QVERIFY(darkAround(170, 42.285)); // signature line: the row ends at 30.91, + 10.58 + 0.795
    QVERIFY(!darkAround(100, 5)); // top margin
    QVERIFY(!darkAround(150, 22)); // between the captions
    QVERIFY(!darkAround(100, 60)); // below the signature
    QVERIFY(!darkAround(205, 18.60)); // right margin

    // Texts are painted inside their cells.
    for (const QString &item : { u"QRLabel1"_s, u"QRLabel2"_s, u"QRLabel5"_s, u"QRLabel7"_s }) {
        const ReportElement *label = single(doc.pages.first(), item);
        const QRect cell(px(label->box.left()), px(label->box.top()), px(label->box.width()), px(label->box.height()));
        // More than 50 dark pixels means glyphs were drawn inside the box, not just the edge of a
        // nearby rule.
        QVERIFY2(darkPixels(image, cell) > 50, qPrintable(item));
    }
    const ReportElement *title = single(doc.pages.first(), u"QRLabel1"_s);
    // The title's box is wider than 80 mm but ends before 190 mm, which leaves blank paper to its
    // right to probe.
    QVERIFY(title->box.width() > 80 && title->box.right() < 190);
    // A 30 mm strip starting 0.3 mm right of the title's box, 8 mm high from the top margin, must
    // hold no ink, so the title is not painted past its box.
    QCOMPARE(darkPixels(image, QRect(px(title->box.right()) + 3, px(10), 300, px(8))), 0);
}

void TestJournalReport::writesPdf()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"jurnal.pdf"_s);
    ListRowSource rows = journalRows(100);
    const ReportDocument doc = m_report.layout(rows);
    // 100 rows lay out as 43 + 45 + 12 rows on three pages.
    QCOMPARE(doc.pages.size(), 3);
    m_report.writePdf(doc, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    // One page object per laid-out page, each A4 (595 by 842 points).
    const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QCOMPARE(QString::fromLatin1(pdf).count(pageObject), 3);
    // 595 points is the width of A4. Only the width is checked here.
    QVERIFY(pdf.contains("/MediaBox [0 0 595"));
}

void TestJournalReport::writePdfFailureThrows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ListRowSource rows(kFields);
    const ReportDocument doc = m_report.layout(rows);
    // The subdirectory does not exist, so the file cannot be created. writePdf must throw AppError
    // and leave no file behind.
    const QString path = dir.filePath(u"missing/jurnal.pdf"_s);
    QVERIFY_THROWS_EXCEPTION(AppError, m_report.writePdf(doc, path));
    QVERIFY(!QFile::exists(path));
}

void TestJournalReport::printsTheJournalTableInView_data()
{
    QTest::addColumn<QList<FilterClause>>("filter");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QStringList>("printed"); // "fio|gruppa|ocenka|data" per row

    const QString date = QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    const QList<FilterClause> group { { u"gruppa"_s, u"П-21"_s } };
    // Filtering is off, so the group clause has no effect and all three rows print in the order
    // they were stored. O'Brien's null date prints as an empty text.
    QTest::addRow("whole journal") << group << false
                                   << QStringList { u"Иванов|П-21|0|"_s + date, u"Петров|П-22|85|"_s + date,
                                          u"O'Brien|П-21|100|"_s };
    QTest::addRow("rows in view only") << group << true
                                       << QStringList { u"Иванов|П-21|0|"_s + date, u"O'Brien|П-21|100|"_s };
    // A view with no rows still prints one row of empty cells, which joins to "|||".
    QTest::addRow("empty view") << QList<FilterClause> { { u"fio"_s, u"Никто"_s } } << true << QStringList { u"|||"_s };
}

void TestJournalReport::printsTheJournalTableInView()
{
    QFETCH(QList<FilterClause>, filter);
    QFETCH(bool, filtered);
    QFETCH(QStringList, printed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"db1.sqlite"_s);
    const QString failure = createJournalDatabase(path,
        u"INSERT INTO jurnal (fio, gruppa, urok, ocenka, data) VALUES "
        "('Иванов', 'П-21', 'Закон Ома', 0, '2024-03-05'), "
        "('Петров', 'П-22', 'Закон Ома', 85, '2024-03-05'), "
        "('O''Brien', 'П-21', 'Закон Ома', 100, NULL)"_s);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    TDataModule2 dm(path);
    Table &jurnal = *dm.Tjurnal;
    jurnal.setFilterClauses(filter);
    jurnal.setFiltered(filtered);
    // Moves the cursor to the last row in view, so the check below can see whether the layout put
    // it back.
    jurnal.last();
    const int before = jurnal.currentRow();
    ReportDocument doc;
    {
        // Scoped so the row source is destroyed before the cursor is checked.
        TableRowSource rows(jurnal);
        doc = m_report.layout(rows);
    }
    QCOMPARE(doc.pages.size(), 1);

    QStringList got;
    const ReportPage &page = doc.pages.first();
    const auto names = elementsOf(page, u"QRDBText1"_s);
    for (int i = 0; i < names.size(); ++i) {
        // Cells are matched by index: the ith element of each field item belongs to the ith
        // printed row. QRDBText3, the topic, is left out because every row shares it.
        got.append(QStringList { names.at(i)->text(), elementsOf(page, u"QRDBText2"_s).at(i)->text(),
            elementsOf(page, u"QRDBText4"_s).at(i)->text(), elementsOf(page, u"QRDBText5"_s).at(i)->text() }
                       .join(u'|'));
    }
    QCOMPARE(got, printed);
    // The table stands on its row from before again.
    QCOMPARE(jurnal.currentRow(), before);
}

QTEST_MAIN(TestJournalReport)
#include "tst_journalreport.moc"
