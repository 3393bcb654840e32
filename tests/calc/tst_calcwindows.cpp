/*
 * Checks the two calculator windows, circuitcalc and parallelcalc, each built fresh for every data
 * row by makeForm and destroyed when the test function ends. window checks the title, font,
 * position, client size and that every top-level control fits. layout checks each control's class,
 * parent, geometry, caption and wrapping. focusAndTabOrder follows the Tab chain from the initial
 * focus widget. compute types into the three edit boxes and clicks Button1, expecting Label6 to
 * stay empty until the click. initTestCase installs a font substitution before any form is built,
 * so size hints use an installed family.
 */
#include "circuitcalc/Unit1.h"
#include "parallelcalc/Unit1.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Any program name other than "circuitcalc" gives the parallelcalc form. The caller owns the
// widget through the unique_ptr.
std::unique_ptr<QWidget> makeForm(const QString &program)
{
    if (program == u"circuitcalc") {
        return std::make_unique<circuitcalc::TForm1>();
    }
    return std::make_unique<parallelcalc::TForm1>();
}

// Returns the text a control shows, whichever class holds it: label, edit or button text, or a
// group's title. Other kinds give an empty string, so a row whose expected text is empty also
// passes for them.
QString controlText(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        return label->text();
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        return edit->text();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        return button->text();
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(control)) {
        return group->title();
    }
    return {};
}

} // namespace

class TestCalcWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window_data();
    void window();
    void layout_data();
    void layout();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
    void compute_data();
    void compute();
};

void TestCalcWindows::initTestCase()
{
    QFont::insertSubstitution(u"MS Sans Serif"_s, u"Liberation Sans"_s);
}

void TestCalcWindows::window_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("outerSize");
    QTest::addColumn<int>("fontPixels");

    // position is the window's top-left corner, outerSize the size with a frame, and fontPixels
    // the pixel size the form's font must report.
    QTest::addRow("circuitcalc") << u"circuitcalc"_s << QPoint(293, 179) << QSize(300, 260) << 11;
    QTest::addRow("parallelcalc") << u"parallelcalc"_s << QPoint(461, 292) << QSize(364, 282) << 13;
}

void TestCalcWindows::window()
{
    QFETCH(QString, program);
    QFETCH(QPoint, position);
    QFETCH(QSize, outerSize);
    QFETCH(int, fontPixels);

    const auto form = makeForm(program);
    // The class name includes the namespace, so the circuitcalc row expects "circuitcalc::TForm1".
    QCOMPARE(form->metaObject()->className(), QByteArray(program.toLatin1() + "::TForm1"));
    QCOMPARE(form->windowTitle(), u"Сила тока"_s);
    QCOMPARE(form->font().family(), u"MS Sans Serif"_s);
    QCOMPARE(form->font().pixelSize(), fontPixels);
    QCOMPARE(form->pos(), position);
    // The client area is what is left inside a usual sizeable frame, and all
    // controls fit in it without scrolling.
    QVERIFY(form->width() < outerSize.width() && form->width() >= outerSize.width() - 12);
    // For circuitcalc's 300×260 frame, the width must lie in 288..299 and the height in 228..259.
    // The 12 and 32 pixels are the room allowed for the frame's borders and title bar.
    QVERIFY(form->height() < outerSize.height() && form->height() >= outerSize.height() - 32);
    // Only direct children are checked against the form's rectangle. The radio buttons have
    // geometry relative to GroupBox1, so they are covered through the group.
    for (const QWidget *control : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(form->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
}

void TestCalcWindows::layout_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Each row is named "program/name", e.g. "circuitcalc/Label1". Names pass through fromLatin1
    // and must be ASCII; the Cyrillic caption arrives as a QString instead.
    const auto row = [](const char *program, const char *name, const char *kind, const char *parent, QRect geometry,
                         const QString &text) {
        QTest::addRow("%s/%s", program, name)
            << QString::fromLatin1(program) << QString::fromLatin1(name) << QString::fromLatin1(kind)
            << QString::fromLatin1(parent) << geometry << text;
    };
    // circuitcalc: left edges as the window shows them, 10 pixels right of
    // where they were designed; the choices sit inside their group.
    row("circuitcalc", "Label1", "QLabel", "Form1", { 8, 8, 273, 33 },
        u"Программа вычислит силу тока в электрической цепи, которая состоит из двух сопротивлений."_s);
    row("circuitcalc", "Label2", "QLabel", "Form1", { 8, 64, 102, 13 }, u"Напряжение (вольт)"_s);
    row("circuitcalc", "Edit1", "QLineEdit", "Form1", { 120, 56, 49, 21 }, {});
    row("circuitcalc", "Label3", "QLabel", "Form1", { 8, 88, 81, 13 }, u"Сопротивление:"_s);
    row("circuitcalc", "Label4", "QLabel", "Form1", { 8, 120, 39, 13 }, u"R1 (Ом)"_s);
    row("circuitcalc", "Edit2", "QLineEdit", "Form1", { 56, 112, 65, 21 }, {});
    row("circuitcalc", "Label5", "QLabel", "Form1", { 8, 152, 39, 13 }, u"R2 (Ом)"_s);
    row("circuitcalc", "Edit3", "QLineEdit", "Form1", { 56, 144, 65, 21 }, {});
    row("circuitcalc", "Button1", "QPushButton", "Form1", { 8, 192, 75, 25 }, u"Вычислить"_s);
    row("circuitcalc", "Label6", "QLabel", "Form1", { 96, 192, 185, 25 }, {});
    row("circuitcalc", "GroupBox1", "QGroupBox", "Form1", { 144, 88, 137, 89 }, u"Тип соединения"_s);
    // Geometry of the two radio buttons is in GroupBox1's coordinates, not the form's.
    row("circuitcalc", "RadioButton1", "QRadioButton", "GroupBox1", { 8, 24, 113, 17 }, u"последовательное"_s);
    row("circuitcalc", "RadioButton2", "QRadioButton", "GroupBox1", { 8, 56, 113, 17 }, u"параллельное"_s);
    // parallelcalc: no connection choice; the explanation has no full stop.
    row("parallelcalc", "Label1", "QLabel", "Form1", { 8, 8, 321, 57 },
        u"Программа вычислит силу тока в электрической цепи, которая состоит из двух параллельно соединенных "
        u"сопротивлений (резисторов)"_s);
    row("parallelcalc", "Label2", "QLabel", "Form1", { 8, 88, 131, 16 }, u"Напряжение (вольт)"_s);
    // In parallelcalc, Edit2 is the voltage box and Edit1 holds R1; compute relies on this order.
    row("parallelcalc", "Edit2", "QLineEdit", "Form1", { 152, 80, 65, 24 }, {});
    row("parallelcalc", "Label3", "QLabel", "Form1", { 8, 112, 107, 16 }, u"Сопротивление:"_s);
    row("parallelcalc", "Label4", "QLabel", "Form1", { 8, 144, 47, 16 }, u"R1 (Ом)"_s);
    row("parallelcalc", "Edit1", "QLineEdit", "Form1", { 64, 136, 65, 24 }, {});
    row("parallelcalc", "Label6", "QLabel", "Form1", { 160, 136, 121, 57 }, {});
    row("parallelcalc", "Label5", "QLabel", "Form1", { 8, 176, 47, 16 }, u"R2 (Ом)"_s);
    row("parallelcalc", "Edit3", "QLineEdit", "Form1", { 64, 168, 65, 24 }, {});
    row("parallelcalc", "Button1", "QPushButton", "Form1", { 8, 216, 97, 25 }, u"Вычислить"_s);
}

void TestCalcWindows::layout()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    const auto form = makeForm(program);
    // findChild searches recursively by default, so controls inside GroupBox1 are found too.
    const auto *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->metaObject()->className(), kind.toLatin1());
    // A control placed directly on the form expects the parent name "Form1".
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // Position and height must match exactly; width is checked separately below.
    QCOMPARE(control->pos(), geometry.topLeft());
    QCOMPARE(control->height(), geometry.height());
    // One-line captions are widened, never cut, when the installed font runs
    // wider than the designed one; everything else keeps its designed width.
    const bool oneLineCaption = qobject_cast<const QRadioButton *>(control)
        || (qobject_cast<const QLabel *>(control) && name != u"Label1" && name != u"Label6");
    // Example: a radio button designed 113 wide whose size hint is 120 must be 120 wide; with a
    // hint of 100 it stays 113.
    QCOMPARE(
        control->width(), oneLineCaption ? std::max(geometry.width(), control->sizeHint().width()) : geometry.width());
    QCOMPARE(controlText(control), text);
    // Controls that are not labels skip the word-wrap check.
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        // Only the explanation and the result area wrap their text.
        QCOMPARE(label->wordWrap(), name == u"Label1" || name == u"Label6");
    }
}

void TestCalcWindows::focusAndTabOrder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("chooseParallel");
    QTest::addColumn<QStringList>("chain");

    // Each chain starts with the initial focus widget and ends back at Edit1, so wrap-around is
    // proven. Six entries mean five Tab presses.
    QTest::addRow("circuitcalc") << u"circuitcalc"_s << false
                                 << QStringList { u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Button1"_s, u"RadioButton1"_s,
                                        u"Edit1"_s };
    // The chosen connection is the group's only tab stop.
    QTest::addRow("circuitcalc, parallel chosen")
        << u"circuitcalc"_s << true
        << QStringList { u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Button1"_s, u"RadioButton2"_s, u"Edit1"_s };
    QTest::addRow("parallelcalc") << u"parallelcalc"_s << false
                                  << QStringList { u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Button1"_s, u"Edit1"_s };
}

void TestCalcWindows::focusAndTabOrder()
{
    QFETCH(QString, program);
    QFETCH(bool, chooseParallel);
    QFETCH(QStringList, chain);

    const auto form = makeForm(program);
    if (chooseParallel) {
        // The choice is made before showing, so the tab order is read with RadioButton2 already
        // checked.
        form->findChild<QRadioButton *>(u"RadioButton2"_s)->setChecked(true);
    }
    // The window is shown before focus is read. The QVERIFY below fails if no widget has focus by
    // then.
    form->show();

    // The window's focus widget is the one that has the keyboard whenever the
    // window is active; following it needs no window manager.
    QVERIFY(form->focusWidget());
    QStringList visited;
    visited << form->focusWidget()->objectName();
    // Entry 0 is the initial focus, and each later entry is one Tab press.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        // The key goes to whichever widget has focus now, because each press moves it.
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        visited << form->focusWidget()->objectName();
    }
    QCOMPARE(visited, chain);
}

void TestCalcWindows::compute_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("boxes"); // texts for Edit1, Edit2, Edit3
    QTest::addColumn<bool>("chooseParallel");
    QTest::addColumn<QString>("expected");

    // The inputs are chosen so that mixing up the boxes or the connection
    // gives a different text.
    QTest::addRow("circuitcalc, series") << u"circuitcalc"_s << QStringList { u"12"_s, u"1"_s, u"3"_s } << false
                                         << u"Сила тока: 3 А"_s;
    // The same boxes give 12/(1+3) = 3 in series but 12/1 + 12/3 = 16 in parallel, so a wrong
    // connection shows.
    QTest::addRow("circuitcalc, parallel")
        << u"circuitcalc"_s << QStringList { u"12"_s, u"1"_s, u"3"_s } << true << u"Сила тока: 16 А"_s;
    // The zero typed into Edit3 produces the R2 message, which ties Edit3 to R2 in circuitcalc.
    QTest::addRow("circuitcalc, bad R2") << u"circuitcalc"_s << QStringList { u"12"_s, u"1"_s, u"0"_s } << false
                                         << u"Сопротивление R2 должно быть больше нуля"_s;
    // Here Edit1 is the first resistance and Edit2 the voltage: 12/1 + 12/3.
    QTest::addRow("parallelcalc") << u"parallelcalc"_s << QStringList { u"1"_s, u"12"_s, u"3"_s } << false
                                  << u"Сила тока: 16 А"_s;
    // Leaving Edit2 empty produces the voltage message, confirming Edit2 is parallelcalc's voltage
    // box.
    QTest::addRow("parallelcalc, no voltage")
        << u"parallelcalc"_s << QStringList { u"1"_s, u""_s, u"3"_s } << false << u"Введите напряжение"_s;
}

void TestCalcWindows::compute()
{
    QFETCH(QString, program);
    QFETCH(QStringList, boxes);
    QFETCH(bool, chooseParallel);
    QFETCH(QString, expected);

    const auto form = makeForm(program);
    const auto *result = form->findChild<QLabel *>(u"Label6"_s);
    for (int i = 0; i < 3; ++i) {
        // Fills Edit1, Edit2, Edit3 in that order with boxes[0..2]. An empty string types nothing
        // and leaves the box empty.
        QTest::keyClicks(form->findChild<QLineEdit *>(u"Edit"_s + QString::number(i + 1)), boxes.at(i));
    }
    if (chooseParallel) {
        // Clicked with the mouse, not set in code, so the choice arrives through the same signals
        // a user triggers.
        QTest::mouseClick(form->findChild<QRadioButton *>(u"RadioButton2"_s), Qt::LeftButton);
    }
    QCOMPARE(result->text(), QString()); // typing and choosing compute nothing by themselves
    // Only this click is expected to fill Label6.
    QTest::mouseClick(form->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QCOMPARE(result->text(), expected);
}

QTEST_MAIN(TestCalcWindows)
#include "tst_calcwindows.moc"
