#include "PageView.h"
#include "mhtfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

// A picture of the given width, so that each one shows which it is.
QByteArray picture(int width, const char *format)
{
    QImage image(width, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

constexpr int LoadTimeoutMs = 30000;

} // namespace

class TestPageView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString dir = m_dir.path();
        QVERIFY(writeFile(dir + u"/Урок 1.mht"_s,
            MhtFixture::officeLesson(picture(30, "JPG"), picture(40, "PNG"), picture(50, "PNG"))));
        QVERIFY(writeFile(dir + u"/beside.png"_s, picture(60, "PNG")));
        QVERIFY(writeFile(dir + u"/index.htm"_s,
            "<html><body><img src=\"beside.png\"><a id=go href=\"%D0%A3%D1%80%D0%BE%D0%BA%201.mht\">lesson</a>"
            "</body></html>"));
        QVERIFY(writeFile(dir + u"/broken.mht"_s, "no archive at all"));
    }

    // The office suite's pictures (a pasted one under its temporary folder,
    // one placed beside the document, one known by its Content-ID) and a
    // picture beside the archive on disk all show.
    void showsEveryPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("followLink");
        QTest::addColumn<QString>("widths"); // of the page's pictures, in order
        QTest::addColumn<QString>("text"); // a text of the page, checking its charset
        const QString lesson = u"[30,40,50,60]"_s;
        const QString heading = u"Закон Ома для участка цепи"_s;
        QTest::addRow("archive opened by path") << u"Урок 1.mht"_s << false << lesson << heading;
        QTest::addRow("archive linked from a plain page") << u"index.htm"_s << true << lesson << heading;
        QTest::addRow("plain page") << u"index.htm"_s << false << u"[60]"_s << u"lesson"_s;
    }

    void showsEveryPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, followLink);
        QFETCH(QString, widths);
        QFETCH(QString, text);

        PageView view;
        view.resize(400, 300);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.navigate(m_dir.filePath(file));
        QCOMPARE(view.path(), m_dir.filePath(file));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, LoadTimeoutMs);
        QCOMPARE(loaded.first().first().toBool(), true);

        if (followLink) {
            runJavaScript(view, u"document.getElementById('go').click()"_s);
            QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, LoadTimeoutMs);
            QCOMPARE(loaded.last().first().toBool(), true);
        }
        // A picture still loading counts -1, one that failed 0.
        QTRY_COMPARE_WITH_TIMEOUT(
            runJavaScript(
                view, u"JSON.stringify(Array.from(document.images).map(i => i.complete ? i.naturalWidth : -1))"_s)
                .toString(),
            widths, LoadTimeoutMs);
        QVERIFY(runJavaScript(view, u"document.body.innerText"_s).toString().contains(text));
    }

    void failuresShowInThePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("shows");
        QTest::addRow("missing archive") << u"nothing.mht"_s << false << QString();
        QTest::addRow("missing page") << u"nothing.htm"_s << false << QString();
        QTest::addRow("file that is no archive") << u"broken.mht"_s << true << u"broken.mht"_s;
    }

    void failuresShowInThePage()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        QFETCH(QString, shows);
        PageView view;
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.navigate(m_dir.filePath(file));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, LoadTimeoutMs);
        QCOMPARE(loaded.first().first().toBool(), loads);
        if (!shows.isEmpty())
            QVERIFY(runJavaScript(view, u"document.body.innerText"_s).toString().contains(shows));

        // The view goes on working.
        view.navigate(m_dir.filePath(u"index.htm"_s));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, LoadTimeoutMs);
        QCOMPARE(loaded.last().first().toBool(), true);
    }

private:
    static QVariant runJavaScript(PageView &view, const QString &script)
    {
        QVariant result;
        bool done = false;
        view.page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, LoadTimeoutMs))
            return u"<no answer>"_s;
        return result;
    }

    QTemporaryDir m_dir;
};

int main(int argc, char **argv)
{
    PageView::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPageView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageview.moc"
