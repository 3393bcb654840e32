/*
 * Checks CurrentCalculation::resultText as a pure function of three typed texts and a connection;
 * no widget is involved. results rows cover decimal points or commas, surrounding blanks, series
 * and parallel formulas, the unit chosen by size (А, мА, мкА, or a power of ten) and rounding to
 * four significant digits. badInput rows check each field's empty, non-numeric and non-positive
 * cases. They also check that the first faulty field is the one reported and that the message is
 * the same for both connections.
 */
#include "CurrentCalculation.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCurrentCalculation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void results_data();
    void results();
    void badInput_data();
    void badInput();
};

void TestCurrentCalculation::results_data()
{
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("r1");
    QTest::addColumn<QString>("r2");
    QTest::addColumn<Connection>("connection");
    QTest::addColumn<QString>("expected");

    const auto S = Connection::Series;
    const auto P = Connection::Parallel;
    // Series: 12/(10.5 + 13.5) = 0.5, shown with a decimal comma.
    QTest::addRow("series, points") << u"12"_s << u"10.5"_s << u"13.5"_s << S << u"Сила тока: 0,5 А"_s;
    QTest::addRow("series, commas") << u"12"_s << u"10,5"_s << u"13,5"_s << S << u"Сила тока: 0,5 А"_s;
    // 4/(1 + 2) = 1.3333…, kept to four significant digits as 1,333.
    QTest::addRow("series, four digits kept") << u"4"_s << u"1"_s << u"2"_s << S << u"Сила тока: 1,333 А"_s;
    // 12·(3 + 6)/(3·6) = 6
    QTest::addRow("parallel") << u"12"_s << u"3"_s << u"6"_s << P << u"Сила тока: 6 А"_s;
    // Blanks around the voltage are ignored: 1.5/0.5 + 1.5/1.5 = 3 + 1 = 4.
    QTest::addRow("parallel, commas, blanks") << u" 1,5 "_s << u"0,5"_s << u"1,5"_s << P << u"Сила тока: 4 А"_s;
    // 5/(60 + 40) = 0.05 A, which is below 0.1 A and so shown as 50 мА.
    QTest::addRow("below 0.1 A, in mA") << u"5"_s << u"60"_s << u"40"_s << S << u"Сила тока: 50 мА"_s;
    // 220/100 000 = 2.2 mA
    QTest::addRow("small, in mA") << u"220"_s << u"40000"_s << u"60000"_s << S << u"Сила тока: 2,2 мА"_s;
    // 1/1 000 000 = 1e-6 A, shown as 1 мкА.
    QTest::addRow("smaller, in µA") << u"1"_s << u"500000"_s << u"500000"_s << S << u"Сила тока: 1 мкА"_s;
    // 0.99996/(0.5 + 0.5) rounds to 1.000 at four digits. The unit is therefore chosen after
    // rounding, giving 1 А rather than 1000 мА.
    QTest::addRow("rounded up into the next unit") << u"0.99996"_s << u"0.5"_s << u"0.5"_s << S << u"Сила тока: 1 А"_s;
    QTest::addRow("large, whole amperes") << u"10000"_s << u"0.4"_s << u"0.4"_s << P << u"Сила тока: 50000 А"_s;
    // 123456/(0.5 + 0.5) = 123456, rounded to four significant digits: 123500.
    QTest::addRow("large, rounded to four digits")
        << u"123456"_s << u"0,5"_s << u"0,5"_s << S << u"Сила тока: 123500 А"_s;
    // 1e9/0.5 + 1e9/0.5 = 4e9, written with a superscript power of ten.
    QTest::addRow("very large, power of ten") << u"1e9"_s << u"0.5"_s << u"0.5"_s << P << u"Сила тока: 4·10⁹ А"_s;
    // 0.0015/(1e6 + 5e5) = 1e-9.
    QTest::addRow("very small, power of ten") << u"0,0015"_s << u"1e6"_s << u"5e5"_s << S << u"Сила тока: 1·10⁻⁹ А"_s;
    // The product of the resistances underflows; the branch currents do not.
    QTest::addRow("tiny resistances in parallel")
        << u"1e-300"_s << u"1e-200"_s << u"1e-200"_s << P << u"Сила тока: 2·10⁻¹⁰⁰ А"_s;
    QTest::addRow("zero voltage") << u"0"_s << u"1"_s << u"2"_s << P << u"Сила тока: 0 А"_s;
    // A negative voltage is accepted and gives -3/(1 + 2) = -1.
    QTest::addRow("negative voltage") << u"-3"_s << u"1"_s << u"2"_s << S << u"Сила тока: -1 А"_s;
}

void TestCurrentCalculation::results()
{
    QFETCH(QString, voltage);
    QFETCH(QString, r1);
    QFETCH(QString, r2);
    QFETCH(Connection, connection);
    QFETCH(QString, expected);
    QCOMPARE(CurrentCalculation::resultText(voltage, r1, r2, connection), expected);
}

void TestCurrentCalculation::badInput_data()
{
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("r1");
    QTest::addColumn<QString>("r2");
    QTest::addColumn<QString>("expected");

    QTest::addRow("voltage missing") << u""_s << u"1"_s << u"2"_s << u"Введите напряжение"_s;
    QTest::addRow("voltage blank") << u"   "_s << u"1"_s << u"2"_s << u"Введите напряжение"_s;
    QTest::addRow("voltage a word") << u"десять"_s << u"1"_s << u"2"_s << u"Напряжение должно быть числом"_s;
    QTest::addRow("voltage with unit") << u"12 В"_s << u"1"_s << u"2"_s << u"Напряжение должно быть числом"_s;
    // A text with both a comma and a point is rejected rather than read as a thousands separator.
    QTest::addRow("voltage two separators") << u"1,000.5"_s << u"1"_s << u"2"_s << u"Напряжение должно быть числом"_s;
    QTest::addRow("voltage not finite") << u"inf"_s << u"1"_s << u"2"_s << u"Напряжение должно быть числом"_s;
    QTest::addRow("r1 missing") << u"12"_s << u""_s << u"2"_s << u"Введите сопротивление R1"_s;
    QTest::addRow("r1 a word") << u"12"_s << u"abc"_s << u"2"_s << u"Сопротивление R1 должно быть числом"_s;
    QTest::addRow("r1 zero") << u"12"_s << u"0"_s << u"2"_s << u"Сопротивление R1 должно быть больше нуля"_s;
    // Negative zero counts as zero, not as a valid resistance.
    QTest::addRow("r1 negative zero") << u"12"_s << u"-0,0"_s << u"2"_s
                                      << u"Сопротивление R1 должно быть больше нуля"_s;
    QTest::addRow("r2 missing") << u"12"_s << u"1"_s << u""_s << u"Введите сопротивление R2"_s;
    QTest::addRow("r2 a word") << u"12"_s << u"1"_s << u"1..2"_s << u"Сопротивление R2 должно быть числом"_s;
    QTest::addRow("r2 negative") << u"12"_s << u"1"_s << u"-2,5"_s << u"Сопротивление R2 должно быть больше нуля"_s;
    // The voltage is checked before R1 and R2, so its fault is reported although R1 is zero and R2
    // is empty.
    QTest::addRow("first fault reported") << u"x"_s << u"0"_s << u""_s << u"Напряжение должно быть числом"_s;
    // 1e300/1e-100 is about 1e400, which is beyond the double range, so a message replaces the
    // number.
    QTest::addRow("current overflows") << u"1e300"_s << u"1e-100"_s << u"1e-100"_s
                                       << u"Сила тока слишком велика: проверьте введённые числа"_s;
}

void TestCurrentCalculation::badInput()
{
    QFETCH(QString, voltage);
    QFETCH(QString, r1);
    QFETCH(QString, r2);
    QFETCH(QString, expected);
    // The message does not depend on the connection.
    QCOMPARE(CurrentCalculation::resultText(voltage, r1, r2, Connection::Series), expected);
    QCOMPARE(CurrentCalculation::resultText(voltage, r1, r2, Connection::Parallel), expected);
}

QTEST_GUILESS_MAIN(TestCurrentCalculation)
#include "tst_currentcalculation.moc"
