/*
 * Drives the sign-in window TForm6 as a widget test. Each test gets a fresh form from init, shown
 * with a plain QWidget as its main window, and freed in cleanup, so timers, position and opacity
 * never carry over between tests. The tests call the timer slots Timer1Timer and Timer2Timer
 * directly instead of waiting, so each fade step is a fixed 10 in opacity. Other tests post
 * hand-built mouse and key events to the form's child widgets and inspect the window mask. The
 * rest render SignInArt pictures, or load course settings from a temporary folder, to check the
 * texts and picture the window shows.
 */
#include "SignInArt.h"
#include "StudentIdentity.h"
#include "Unit6.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Builds the event by hand so the button can be any of the three, and takes the global position
// from mapToGlobal at send time. After the window moves, the same local point therefore maps to a
// new screen point. Moves report no button but carry the held one in buttons(), and a release
// holds none, as Qt's own mouse events do.
void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(
        type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fadeInStopsAt250();
    void entryFadesOutAndOpensMain_data();
    void entryFadesOutAndOpensMain();
    void redFieldIsMaskedOut();
    void identityIsTheBoxesText();
    void keyboard_tabGoesToGroup_enterDoesNothing();
    void dragByPictureWithAnyButton_data();
    void dragByPictureWithAnyButton();
    void firstShowCentres_laterKeepsPlace();
    void courseTexts_data();
    void courseTexts();
    void coursePicture_data();
    void coursePicture();

private:
    // Fresh for each test: created and shown in init, deleted in cleanup; m_main is only handed to
    // the form as the window it opens.
    TForm6 *m_form = nullptr;
    QWidget *m_main = nullptr;
};

// Every test starts from a shown form at opacity 0, with Timer1 running and Timer2 idle.
void TestSignIn::init()
{
    m_form = new TForm6;
    m_main = new QWidget;
    m_form->setMainWindow(m_main);
    m_form->show();
}

// identityIsTheBoxesText clears the global Form6 before this runs, so nothing is left pointing at
// the deleted form.
void TestSignIn::cleanup()
{
    delete m_form;
    delete m_main;
}

// Each Timer1Timer call adds 10 to an opacity that starts at 0 and is capped at 250. The first 24
// calls reach 240 and leave the timer running; the 25th reaches 250 and stops it. Both timers tick
// every 100 ms.
void TestSignIn::fadeInStopsAt250()
{
    QCOMPARE(m_form->opacity(), 0);
    QVERIFY(m_form->Timer1->isActive());
    QVERIFY(!m_form->Timer2->isActive());
    QCOMPARE(m_form->Timer1->interval(), 100);
    QCOMPARE(m_form->Timer2->interval(), 100);

    for (int tick = 1; tick <= 24; ++tick) {
        m_form->Timer1Timer();
    }
    QCOMPARE(m_form->opacity(), 240);
    QVERIFY(m_form->Timer1->isActive()); // 240 is not past 240
    m_form->Timer1Timer();
    QCOMPARE(m_form->opacity(), 250);
    QVERIFY(!m_form->Timer1->isActive());
    // windowOpacity is a fraction, so 250 comes back as 250/255 of full and is compared after
    // scaling by 255 and rounding.
    QCOMPARE(qRound(m_form->windowOpacity() * 255), 250);
    QVERIFY(m_form->isVisible());
}

// Each Timer2Timer call takes 10 off, and the fade-out ends on the step that leaves 30 or less.
// That step hides the form and shows the main window maximized. From 250 the fade takes 22 steps:
// 21 reach 40 and the 22nd gives 30. From 30 the one step gives 20, and a form still at 0 stays at
// 0.
void TestSignIn::entryFadesOutAndOpensMain_data()
{
    QTest::addColumn<int>("fadeInTicks"); // before the click
    QTest::addColumn<int>("lateFadeInTicks"); // between the click and the first fade-out tick
    QTest::addColumn<int>("fadeOutTicks");
    QTest::addColumn<int>("finalOpacity");

    QTest::addRow("after the fade-in, 250 to 30") << 25 << 0 << 22 << 30;
    QTest::addRow("during the fade-in, from 100") << 10 << 0 << 7 << 30;
    // Ten fade-in ticks give 100 and one more after the click gives 110, so seven steps reach 40
    // and the eighth ends at 30.
    QTest::addRow("one more fade-in tick first, from 110") << 10 << 1 << 8 << 30;
    QTest::addRow("at 40, one step") << 4 << 0 << 1 << 30;
    QTest::addRow("at 30, one step") << 3 << 0 << 1 << 20;
    QTest::addRow("before any fade-in, stays at 0") << 0 << 0 << 1 << 0;
}

void TestSignIn::entryFadesOutAndOpensMain()
{
    QFETCH(int, fadeInTicks);
    QFETCH(int, lateFadeInTicks);
    QFETCH(int, fadeOutTicks);
    QFETCH(int, finalOpacity);

    for (int i = 0; i < fadeInTicks; ++i) {
        m_form->Timer1Timer();
    }
    // Empty boxes are no obstacle.
    QTest::mouseClick(m_form->Image2, Qt::LeftButton, {}, QPoint(70, 20));
    QVERIFY(m_form->Timer2->isActive());
    // A second click on Image2 must leave the running fade-out alone; a restarted timer would get
    // a new id.
    const int runningTimer = m_form->Timer2->timerId();
    QTest::mouseClick(m_form->Image2, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(m_form->Timer2->timerId(), runningTimer); // not restarted
    // Fade-in ticks that arrive after the click still add 10, so the fade-out starts from the
    // raised value.
    for (int i = 0; i < lateFadeInTicks; ++i) {
        m_form->Timer1Timer();
    }

    // Every step but the last keeps the form visible and the main window hidden, with Timer1
    // already stopped.
    const int start = m_form->opacity();
    for (int tick = 1; tick < fadeOutTicks; ++tick) {
        m_form->Timer2Timer();
        QVERIFY(!m_form->Timer1->isActive());
        QCOMPARE(m_form->opacity(), start - 10 * tick);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_main->isVisible());
    }
    m_form->Timer2Timer();
    QVERIFY(!m_form->Timer1->isActive());
    QCOMPARE(m_form->opacity(), finalOpacity);
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->Timer2->isActive());
    QVERIFY(m_main->isVisible());
    QVERIFY(m_main->windowState() & Qt::WindowMaximized);
}

void TestSignIn::redFieldIsMaskedOut()
{
    const QRegion mask = m_form->mask();
    for (const QPoint outside :
        { QPoint(0, 0), QPoint(711, 0), QPoint(0, 389), QPoint(711, 389), QPoint(20, 250), QPoint(690, 250) }) {
        QVERIFY2(!mask.contains(outside), qPrintable(u"%1,%2"_s.arg(outside.x()).arg(outside.y())));
    }
    for (const QPoint inside : { QPoint(356, 250), QPoint(512, 304), QPoint(120, 350), QPoint(640, 30),
             m_form->Edit1->geometry().center(), m_form->Edit2->geometry().center() }) {
        QVERIFY2(mask.contains(inside), qPrintable(u"%1,%2"_s.arg(inside.x()).arg(inside.y())));
    }

    // Nothing on the paper may be keyed out (the box stays inside the sheet's
    // waving sides and the ends of its rolls).
    const QImage art = SignInArt::render({ u"Электронный учебник"_s, u"Электрический ток"_s, u"для 8–9 классов"_s,
        { u"Авторы:"_s, u"И. И. Иванов"_s, u"П. П. Петров"_s }, u"Город 2026"_s });
    // The rendered art is exactly the window's size.
    QCOMPARE(art.size(), QSize(712, 390));
    // Scans rows 4 to 381 and columns 100 to 629 for a pixel exactly equal to keyColour; any hit
    // would become a hole in the scroll.
    for (int y = 4; y < 382; ++y) {
        for (int x = 100; x < 630; ++x) {
            if (art.pixel(x, y) == SignInArt::keyColour) {
                QFAIL(qPrintable(u"pure red on the scroll at %1,%2"_s.arg(x).arg(y)));
            }
        }
    }
    // Between the title's letters past the scroll's edge the field shows through.
    int keyedInTitle = 0;
    // Counts key-coloured pixels in rows 80 to 133, columns 2 to 69, where the title reaches
    // beyond the scroll; a single one passes.
    for (int y = 80; y < 134; ++y) {
        for (int x = 2; x < 70; ++x) {
            keyedInTitle += art.pixel(x, y) == SignInArt::keyColour;
        }
    }
    QVERIFY(keyedInTitle > 0);
}

// StudentIdentity reads through the global Form6. With it set, the name and group are the two
// boxes' texts, and before anything is typed both are empty strings.
void TestSignIn::identityIsTheBoxesText()
{
    Form6 = m_form;
    QCOMPARE(StudentIdentity::name(), QString());
    QCOMPARE(StudentIdentity::group(), QString());
    m_form->Edit1->setText(u"  Иванова Анна "_s);
    m_form->Edit2->setText(u"8Б"_s);
    // Taken as typed: blanks are kept, nothing is trimmed.
    QCOMPARE(StudentIdentity::name(), u"  Иванова Анна "_s);
    QCOMPARE(m_form->studentGroup(), u"8Б"_s);
    QCOMPARE(StudentIdentity::group(), u"8Б"_s);
    // Cleared before cleanup deletes the form; with no form set, the name is an empty string
    // again.
    Form6 = nullptr;
    QCOMPARE(StudentIdentity::name(), QString());
}

// Focus starts in the name box and Tab moves it to the group box. Neither Return nor Enter in
// either box starts the fade-out or shows the main window; entry is by the click on Image2 tested
// above.
void TestSignIn::keyboard_tabGoesToGroup_enterDoesNothing()
{
    QCOMPARE(m_form->focusWidget(), m_form->Edit1);
    QTest::keyClick(m_form->Edit1, Qt::Key_Tab);
    QCOMPARE(m_form->focusWidget(), m_form->Edit2);

    for (QLineEdit *box : { m_form->Edit1, m_form->Edit2 }) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
    }
    QVERIFY(!m_form->Timer2->isActive());
    QVERIFY(m_form->isVisible());
    QVERIFY(!m_main->isVisible());
}

void TestSignIn::dragByPictureWithAnyButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addRow("left") << Qt::LeftButton;
    QTest::addRow("right") << Qt::RightButton;
    QTest::addRow("middle") << Qt::MiddleButton;
}

// Runs once per button. The drag is measured from the press point: pressing at (50,60) and moving
// to (80,100) shifts the window by (30,40), from (100,100) to (130,140).
void TestSignIn::dragByPictureWithAnyButton()
{
    QFETCH(Qt::MouseButton, button);
    m_form->move(100, 100);
    QCOMPARE(m_form->pos(), QPoint(100, 100));

    // Moves before a press are ignored.
    sendMouse(m_form->Image1, QEvent::MouseMove, Qt::NoButton, QPoint(300, 300));
    QCOMPARE(m_form->pos(), QPoint(100, 100));

    sendMouse(m_form->Image1, QEvent::MouseButtonPress, button, QPoint(50, 60));
    sendMouse(m_form->Image1, QEvent::MouseMove, button, QPoint(80, 100));
    QCOMPARE(m_form->pos(), QPoint(130, 140));
    // The window followed, so the pointer is back over the grabbed point.
    sendMouse(m_form->Image1, QEvent::MouseMove, button, QPoint(50, 60));
    QCOMPARE(m_form->pos(), QPoint(130, 140));
    // Off the screen is allowed.
    sendMouse(m_form->Image1, QEvent::MouseMove, button, QPoint(-5000, 60));
    // A move to x = -5000 is 5050 left of the grab point, so the window goes to x = 130 - 5050
    // with no clamping to the screen.
    QCOMPARE(m_form->pos(), QPoint(130 - 5050, 140));
    // After the release, moves no longer drag the window.
    sendMouse(m_form->Image1, QEvent::MouseButtonRelease, button, QPoint(50, 60));
    sendMouse(m_form->Image1, QEvent::MouseMove, Qt::NoButton, QPoint(10, 10));
    QCOMPARE(m_form->pos(), QPoint(130 - 5050, 140));

    // Presses on the boxes or on the entry area do not arm a drag.
    m_form->move(100, 100);
    // A press on Edit1, Edit2 or Image2 does not arm the drag, even when the following move lands
    // on Image1.
    for (QWidget *control : std::initializer_list<QWidget *> { m_form->Edit1, m_form->Edit2, m_form->Image2 }) {
        sendMouse(control, QEvent::MouseButtonPress, button, QPoint(5, 5));
        sendMouse(m_form->Image1, QEvent::MouseMove, button, QPoint(200, 200));
        sendMouse(control, QEvent::MouseButtonRelease, button, QPoint(5, 5));
    }
    QCOMPARE(m_form->pos(), QPoint(100, 100));
}

// The form opens at 712 by 390, frameless, and centred on the primary screen's available area
// within 2 pixels of Manhattan distance. After a move, hiding and showing it again keeps the new
// place, so centring is not repeated on a later show.
void TestSignIn::firstShowCentres_laterKeepsPlace()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_form->size(), QSize(712, 390));
    QVERIFY((m_form->geometry().center() - screen.center()).manhattanLength() <= 2);
    QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);

    m_form->hide();
    m_form->move(10, 20);
    m_form->show();
    QCOMPARE(m_form->pos(), QPoint(10, 20));
}

// Each row's texts are joined as kind|title|audience|credits|place, with the credit lines joined
// by '/'. Without a course section, the title falls back to the course folder's name and the other
// fields are empty. In the credits value the file holds a backslash and an n, which splits it into
// two lines.
void TestSignIn::courseTexts_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected"); // kind|title|audience|credits|place

    QTest::addRow("no settings: neutral, the folder's name") << QByteArray() << u"Электронный учебник|Оптика|||"_s;
    QTest::addRow("settings without a course section")
        << QByteArray("[database]\nhost=h\ndbname=d\n") << u"Электронный учебник|Оптика|||"_s;
    QTest::addRow("the course's own texts")
        << u"[course]\ntitle=Геометрия\nsubtitle=для 7 класса\ncredits=Авторы:\\nА. Б. Сидорова\n"
           "place=Курск, 2026\n"_s.toUtf8()
        << u"Электронный учебник|Геометрия|для 7 класса|Авторы:/А. Б. Сидорова|Курск, 2026"_s;
    // An empty title counts as missing, while place is still read.
    QTest::addRow("an empty title keeps the folder's name")
        << QByteArray("[course]\ntitle=\nplace=X\n") << u"Электронный учебник|Оптика|||X"_s;
}

// The course is a folder named Оптика inside a temporary directory. korvent.ini is written there
// only when the row has settings, so the first row has no file at all.
void TestSignIn::courseTexts()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString course = dir.filePath(u"Оптика"_s);
    QVERIFY(QDir().mkpath(course));
    if (!ini.isEmpty()) {
        QFile file(course + u"/korvent.ini"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    const SignInArt::Texts t = SignInArt::courseTexts(course);
    QCOMPARE(QStringList({ t.kind, t.title, t.audience, t.credits.join(u'/'), t.place }).join(u'|'), expected);
}

// A course's own complete picture replaces the drawn one, when it is a PNG
// or BMP of the window's size; its red is the colour key like the drawn one's.
void TestSignIn::coursePicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("used");

    // picture= paths are relative to the folder holding korvent.ini, which is also the working
    // directory while the form is built; the BMP row uses a subfolder.
    QTest::addRow("PNG of the window's size") << u"vhod.png"_s << QByteArray("PNG") << QSize(712, 390) << true;
    QTest::addRow("BMP of the window's size") << u"art/vhod.bmp"_s << QByteArray("BMP") << QSize(712, 390) << true;
    QTest::addRow("PNG of another size") << u"vhod.png"_s << QByteArray("PNG") << QSize(800, 600) << false;
    // A JPEG of the right size is written, yet the drawn picture is still the one shown.
    QTest::addRow("JPEG is not offered") << u"vhod.jpg"_s << QByteArray("JPG") << QSize(712, 390) << false;
    // With no format nothing is saved, so picture= names a file that does not exist.
    QTest::addRow("missing file") << u"none.png"_s << QByteArray() << QSize(712, 390) << false;
}

// The course picture is dark green with a 60-pixel red strip at the left. That makes it easy to
// tell from the drawn art at (300,200), and its mask differs from the drawn one's at x = 690.
void TestSignIn::coursePicture()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, used);

    QTemporaryDir dir;
    QImage own(size, QImage::Format_RGB32);
    own.fill(QColor(0, 128, 0));
    QPainter(&own).fillRect(0, 0, 60, 390, QColor(255, 0, 0));
    if (!format.isEmpty()) {
        // mkpath of the file's folder creates art/ for the BMP row and succeeds at once for files
        // at the top.
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(file).path()));
        QVERIFY(own.save(dir.filePath(file), format.constData()));
    }
    QFile ini(dir.filePath(u"korvent.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(u"[course]\ntitle=Оптика\npicture=%1\n"_s.arg(file).toUtf8());
    ini.close();

    const QString oldCwd = QDir::currentPath();
    // TForm6 reads korvent.ini from the working directory while it is built. The directory is
    // switched just around the constructor and restored before any check can fail and leave it
    // changed.
    QDir::setCurrent(dir.path());
    TForm6 form;
    QDir::setCurrent(oldCwd);
    // Converted to RGB32 so it compares equal to the saved image when the course picture is used.
    const QImage shown = form.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(712, 390));
    QCOMPARE(shown == own, used);
    QCOMPARE(shown.pixel(300, 200) == qRgb(0, 128, 0), used);
    // Red is keyed out in either picture; the drawn one's field beside the
    // scroll is red, the course's own picture is green there.
    QCOMPARE(form.mask().contains(QPoint(30, 200)), false);
    // At x = 690 the drawn art's field is red and keyed out, but the course picture is green there
    // and stays in the mask.
    QCOMPARE(form.mask().contains(QPoint(690, 200)), used);
}

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
