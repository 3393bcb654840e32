// A teacher's own course as `Korvent --new-course DIR --title TEXT` makes it:
// its first start shows the sign-in window with the course's title, then the
// main window on its start page, with no error box; credits set in the
// editor show in the status bar.
#include "CourseDatabase.h"
#include "CourseTab.h"
#include "CourseTemplate.h"
#include "Messages.h"
#include "PageView.h"
#include "SignInArt.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"
#include "Windows.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNewCourse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsCleanly();
};

void TestNewCourse::startsCleanly()
{
    QTemporaryDir dir;
    const QString course = dir.filePath(u"optics"_s);
    CourseDatabase::createCourse(course, u"x"_s);
    CourseTemplate::write(course, u"Оптика"_s);
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(course);
    RecordingMessages messages;
    Messages::setInstance(&messages);

    Windows windows;
    windows.create();
    Form6->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form6));
    const SignInArt::Texts texts = SignInArt::courseTexts(course);
    QCOMPARE(texts.title, u"Оптика"_s);
    QCOMPARE(Form6->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
        SignInArt::render(texts).convertToFormat(QImage::Format_RGB32));
    // For looking at by eye: the window as the student sees it.
    if (const QString shots = qEnvironmentVariable("KORVENT_SCREENSHOTS"); !shots.isEmpty()) {
        Form6->grab().save(QDir(shots).filePath(u"signin-new-course.png"_s));
    }

    Form6->Edit1->setText(u"Иванова Анна"_s);
    Form6->Image2Click();
    for (int tick = 0; tick < 30 && Form6->isVisible(); ++tick) {
        Form6->Timer2Timer();
    }
    QVERIFY(!Form6->isVisible());
    QVERIFY(Form1->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(Form1->WebBrowser1->title(), u"Оптика"_s, 30000);
    QCOMPARE(Form1->StatusBar1[2]->text(), QString());
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));

    Form4->CourseSheet->load();
    Form4->CourseSheet->CreditsEdit->setPlainText(u"Авторы:\nИ. Н. Иванова, учитель физики"_s);
    Form4->CourseSheet->SaveButton->click();
    QCOMPARE(Form1->StatusBar1[2]->text(), u"Авторы: И. Н. Иванова, учитель физики"_s);
    QCOMPARE(CourseSettings(course).course()->title, u"Оптика"_s);

    Form1->close();
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
    windows.destroy();
    Messages::setInstance(nullptr);
    QDir::setCurrent(oldCwd);
}

QTEST_MAIN(TestNewCourse)
#include "tst_newcourse.moc"
