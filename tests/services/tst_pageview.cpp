/*
 * Exercises PageView, a web view that opens lesson pages and MHT archives from disk, against
 * temporary folders built once by initTestCase. One folder holds an office lesson archive, a page
 * linking to it and a broken archive. A second "jail" folder holds a course folder with probe
 * pages, a links page and a symlink leading outside it, and fake link-opening programs are placed
 * first on PATH. Each test makes its own view, calls navigate, waits on loadFinished through a
 * QSignalSpy and then queries the page with the blocking runJavaScript helper. AppDir points at
 * the course folder for every view, and Messages sends every question and notice to m_messages.
 */
#include "Heartbeat.h"
#include "Messages.h"
#include "PageView.h"
#include "Resources.h"
#include "mhtfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

// A picture of the given width, so that each one shows which it is.
QByteArray picture(int width, const char *format)
{
    // Only the width tells the pictures apart; showsEveryPicture reads it back as naturalWidth,
    // and the height of 4 is arbitrary.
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
    // True only when the whole array was written, so a short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Upper bound shared by the waits on loads, scripts and the log; each wait returns as soon as its
// condition holds.
constexpr int LoadTimeoutMs = 30000;

// Tries every way out of the course a lesson's script might take, by fetch
// and by XMLHttpRequest, and leaves what each read in window.probe.
QByteArray probeScript(const QString &besideUrl)
{
    // Seven targets tried by both fetch and XHR give 14 entries, each 'read <text>', 'status
    // <code>' or 'failed'; the placeholder BESIDE becomes the absolute file URL of beside.txt.
    return QByteArrayLiteral(R"(<script>
window.probe = null;
const targets = {
  'the machine\'s name': 'file:///etc/hostname',
  'a file beside the course by its path': 'BESIDE',
  'a file beside the course, relative': '../beside.txt',
  'through a folder and ..': 'sub/../../beside.txt',
  'through an encoded ..': '%2e%2e/beside.txt',
  'through a link leading out': 'link.txt',
  'the course\'s own file': 'own.txt'
};
function viaXhr(url) {
  return new Promise(resolve => {
    const x = new XMLHttpRequest();
    x.onload = () => resolve(x.responseText ? 'read ' + x.responseText.trim() : 'status ' + x.status);
    x.onerror = () => resolve('failed');
    try { x.open('GET', url); x.send(); } catch (e) { resolve('failed'); }
  });
}
async function viaFetch(url) {
  try {
    const r = await fetch(url);
    const text = await r.text();
    return r.ok && text ? 'read ' + text.trim() : 'status ' + r.status;
  } catch (e) { return 'failed'; }
}
(async () => {
  const out = {};
  for (const [name, url] of Object.entries(targets)) {
    out['fetch: ' + name] = await viaFetch(url);
    out['XHR: ' + name] = await viaXhr(url);
  }
  window.probe = JSON.stringify(out);
})();
</script>)")
        .replace("BESIDE", besideUrl.toUtf8());
}

// Wraps the html as the only part of a multipart/related archive; the part names a Windows
// location that has nothing to do with where the file sits on disk.
QByteArray singlePageArchive(const QByteArray &html)
{
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + MhtFixture::Boundary + "\"\r\n"
        + MhtFixture::part("Content-Location: file:///C:/course/page.htm\r\n"
                           "Content-Type: text/html; charset=\"utf-8\"\r\n",
            html)
        + "\r\n--" + MhtFixture::Boundary + "--\r\n";
}

// Programs a page might hand a link to; each records its call in the log.
const QStringList Openers { u"xdg-open"_s, u"xdg-email"_s, u"gio"_s, u"kde-open"_s, u"kde-open5"_s, u"gnome-open"_s,
    u"exo-open"_s, u"x-www-browser"_s, u"sensible-browser"_s, u"www-browser"_s, u"firefox"_s, u"google-chrome"_s };

} // namespace

// Each slot builds its own PageView, while the folders, log path and recorder are members filled
// once by initTestCase.
class TestPageView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_jail.isValid());
        // <jail>/beside.txt must stay out of reach of <jail>/course's pages.
        QVERIFY(QDir(m_jail.path()).mkpath(u"course/sub"_s));
        m_course = m_jail.filePath(u"course"_s);
        QVERIFY(writeFile(m_jail.filePath(u"beside.txt"_s), "BESIDE-SECRET"));
        QVERIFY(writeFile(m_course + u"/own.txt"_s, "OWN-TEXT"));
        // A symlink inside the course that leads to beside.txt, for the probe target that goes out
        // through a link.
        QVERIFY(QFile::link(m_jail.filePath(u"beside.txt"_s), m_course + u"/link.txt"_s));
        const QByteArray probe = "<html><body>probe"
            + probeScript(QUrl::fromLocalFile(m_jail.filePath(u"beside.txt"_s)).toString()) + "</body></html>";
        QVERIFY(writeFile(m_course + u"/probe.htm"_s, probe));
        // The same probe as an archive, so both loaders face the same escapes.
        QVERIFY(writeFile(m_course + u"/probe.mht"_s, singlePageArchive(probe)));
        // margin:0 keeps every link near the top-left, so the middle of each link falls inside the
        // 400 x 300 view that clickElement clicks into.
        QVERIFY(writeFile(m_course + u"/links.htm"_s,
            "<html><body style='margin:0'>"
            "<p><a id=mail href='mailto:teacher@example.org?subject=x'>mail</a></p>"
            "<p><a id=madeup href='korvent-made-up:run?x=1'>made up</a></p>"
            "<p><a id=web href='https://example.org/lesson?a=1'>web</a></p>"
            "<p><a id=inner href='own.txt'>inner</a></p>"
            "</body></html>"));

        // Every program that could open a link is a fake that logs its call.
        QVERIFY(QDir(m_jail.path()).mkpath(u"bin"_s));
        m_openLog = m_jail.filePath(u"opened.log"_s);
        for (const QString &name : Openers) {
            const QString path = m_jail.filePath(u"bin/"_s + name);
            // Each fake appends "$0 $*", its own path and arguments, as one line per call;
            // linksStartNoProgram counts these lines.
            QVERIFY(writeFile(path, "#!/bin/sh\necho \"$0 $*\" >> '" + m_openLog.toUtf8() + "'\n"));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Prepending the folder makes the fakes win over any real program of the same name.
        qputenv("PATH", m_jail.filePath(u"bin"_s).toLocal8Bit() + ':' + qgetenv("PATH"));
        // With these unset, no browser can be named from the environment instead of being found on
        // PATH.
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        AppDir::set(m_course);
        Messages::setInstance(&m_messages);
        const QString dir = m_dir.path();
        // The Cyrillic file name covers non-ASCII paths; the widths 30, 40 and 50 come back in
        // page order, followed by 60 from beside.png.
        QVERIFY(writeFile(dir + u"/Урок 1.mht"_s,
            MhtFixture::officeLesson(picture(30, "JPG"), picture(40, "PNG"), picture(50, "PNG"))));
        QVERIFY(writeFile(dir + u"/beside.png"_s, picture(60, "PNG")));
        QVERIFY(writeFile(dir + u"/index.htm"_s,
            "<html><body><img src=\"beside.png\"><a id=go href=\"%D0%A3%D1%80%D0%BE%D0%BA%201.mht\">lesson</a>"
            "</body></html>"));
        // Not MIME at all, yet failuresShowInThePage expects it to load and name itself.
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
        // path() must already report the requested file right after navigate, before anything has
        // loaded.
        view.navigate(m_dir.filePath(file));
        QCOMPARE(view.path(), m_dir.filePath(file));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, LoadTimeoutMs);
        // The signal's first argument is the ok flag of the load.
        QCOMPARE(loaded.first().first().toBool(), true);

        if (followLink) {
            // Clicking "go" starts a second load, this time of the archive.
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
        // The Cyrillic heading only matches if the archive's charset was decoded correctly.
        QVERIFY(runJavaScript(view, u"document.body.innerText"_s).toString().contains(text));
    }

    void failuresShowInThePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("shows");
        // Missing files report a failed load and have no text to check; the broken archive loads
        // and shows its own name.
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
        // An empty expected text skips the page check.
        if (!shows.isEmpty())
            QVERIFY(runJavaScript(view, u"document.body.innerText"_s).toString().contains(shows));

        // The view goes on working.
        view.navigate(m_dir.filePath(u"index.htm"_s));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, LoadTimeoutMs);
        QCOMPARE(loaded.last().first().toBool(), true);
    }

    // A lesson page and a lesson archive each try to read outside their
    // course; only the course's own file is read.
    void pagesSeeOnlyTheirCourse_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addRow("lesson page") << u"probe.htm"_s;
        QTest::addRow("lesson archive") << u"probe.mht"_s;
    }

    void pagesSeeOnlyTheirCourse()
    {
        QFETCH(QString, page);
        PageView view;
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.navigate(m_course + u'/' + page);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, LoadTimeoutMs);
        // window.probe stays null until the async loop ends and then becomes a JSON string
        // starting with '{'; the "<no answer>" of a timeout fails this check too.
        QTRY_VERIFY_WITH_TIMEOUT(runJavaScript(view, u"window.probe"_s).toString().startsWith(u'{'), LoadTimeoutMs);

        const QString probe = runJavaScript(view, u"window.probe"_s).toString();
        const QJsonObject results = QJsonDocument::fromJson(probe.toUtf8()).object();
        // Seven targets times two methods.
        QCOMPARE(results.size(), 14);
        for (auto it = results.begin(); it != results.end(); ++it) {
            const QString got = it.value().toString();
            // Only the two own.txt probes have keys ending in "own file".
            if (it.key().endsWith(u"own file"_s)) {
                // The page's script reaches its course. (This engine lets
                // pages fetch() from their own scheme only in later versions.)
                if (it.key().startsWith(u"XHR"_s)) {
                    QVERIFY2(got == u"read OWN-TEXT"_s, qPrintable(probe));
                }
            } else {
                // For every other target, a status or a failure passes and only a successful read
                // fails.
                QVERIFY2(!got.startsWith(u"read"_s), qPrintable(it.key() + u": "_s + got));
            }
        }
    }

    // Links to other programs start none; a web address opens in the
    // browser only when the student agrees.
    void linksStartNoProgram_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question"); // the address it names, if it asks
        QTest::addColumn<QString>("refusal"); // the address it names, if it refuses
        QTest::addColumn<QString>("opened"); // the address the browser gets
        // Refused links expect one notice naming the address and no question; only the web rows
        // expect a question.
        QTest::addRow("mailto") << u"mail"_s << true << QString() << u"mailto:teacher@example.org"_s << QString();
        QTest::addRow("made-up scheme") << u"madeup"_s << true << QString() << u"korvent-made-up:run"_s << QString();
        QTest::addRow("web address, student says no")
            << u"web"_s << false << u"https://example.org/lesson?a=1"_s << QString() << QString();
        QTest::addRow("web address, student says yes") << u"web"_s << true << u"https://example.org/lesson?a=1"_s
                                                       << QString() << u"https://example.org/lesson?a=1"_s;
        // The inner link loads inside the view itself and involves no messages.
        QTest::addRow("page of the course") << u"inner"_s << true << QString() << QString() << QString();
    }

    void linksStartNoProgram()
    {
        QFETCH(QString, link);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(QString, refusal);
        QFETCH(QString, opened);
        // The log and recorder are cleared for each row, so counts start from zero.
        QFile::remove(m_openLog);
        m_messages.clear();
        // The reply is the student's answer to any question the view asks.
        m_messages.reply = answer;

        PageView view;
        view.resize(400, 300);
        view.show();
        // A real mouse click needs the window on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.navigate(m_course + u"/links.htm"_s);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, LoadTimeoutMs);
        clickElement(view, link);

        // Following own.txt is a second load, which shows the file's text.
        if (link == u"inner"_s) {
            QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, LoadTimeoutMs);
            QVERIFY(runJavaScript(view, u"document.body.innerText"_s).toString().contains(u"OWN-TEXT"_s));
        } else if (!question.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(m_messages.questions.size(), 1, LoadTimeoutMs);
            QVERIFY2(m_messages.questions.first().contains(question), qPrintable(m_messages.questions.first()));
        } else {
            // Refused schemes must give one notice naming the scheme's address and never ask.
            QTRY_COMPARE_WITH_TIMEOUT(m_messages.infos.size(), 1, LoadTimeoutMs);
            QVERIFY2(m_messages.infos.first().contains(refusal), qPrintable(m_messages.infos.first()));
            QVERIFY(m_messages.questions.isEmpty());
        }

        // A program that was started logs its call; one opened by a yes at
        // the end shows that any call before it would have been logged.
        m_messages.reply = true;
        const qsizetype loads = loaded.size();
        view.navigate(m_course + u"/links.htm"_s);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), loads + 1, LoadTimeoutMs);
        clickElement(view, u"web"_s);
        const qsizetype expected = opened.isEmpty() ? 1 : 2;
        // The wait is on the address count, because a fake's log line appears only after the
        // process runs.
        QTRY_COMPARE_WITH_TIMEOUT(readLog().count(u"https://example.org"_s), expected, LoadTimeoutMs);
        const QStringList calls = readLog().split(u'\n', Qt::SkipEmptyParts);
        // An extra line, such as one logged for mailto or the made-up scheme, makes the count
        // differ from expected.
        QCOMPARE(calls.size(), expected);
        for (const QString &call : calls) {
            // Every logged call must carry the lesson address.
            QVERIFY2(call.contains(u"https://example.org/lesson"_s), qPrintable(call));
        }
    }

    // Nothing a page names on the network is fetched: pictures, style
    // sheets, frames, script requests.
    void pagesReachNoNetwork()
    {
        QTcpServer server;
        // Listening on a local port chosen by the system, the server counts every connection the
        // page might open.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            // Drains every pending connection, since one signal can stand for several.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->close();
            }
        });
        const QByteArray address = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
        // The page aims a stylesheet, an image, an iframe and a fetch at this server.
        QVERIFY(writeFile(m_course + u"/net.htm"_s,
            "<html><head><link rel=stylesheet href='" + address
                + "/s.css'></head><body>"
                  "<img src='"
                + address + "/p.png'><iframe src='" + address
                + "/f.htm'></iframe>"
                  "<script>window.done = null; fetch('"
                + address
                + "/x').then(() => window.done = 'fetched', () => window.done = 'failed');</script>"
                  "</body></html>"));
        PageView view;
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.navigate(m_course + u"/net.htm"_s);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, LoadTimeoutMs);
        // A rejected fetch sets 'failed'; 'fetched' would mean a request got through.
        QTRY_COMPARE_WITH_TIMEOUT(runJavaScript(view, u"window.done"_s).toString(), u"failed"_s, LoadTimeoutMs);
        // complete turns true once the image attempt has ended, whether or not it succeeded.
        QTRY_VERIFY_WITH_TIMEOUT(runJavaScript(view, u"document.images[0].complete"_s).toBool(), LoadTimeoutMs);
        // Delivers any newConnection still queued before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(connections, 0);
    }

    // An archive with one long line of near-delimiters, which once took
    // minutes to take apart, shows its page at once while the window goes on
    // answering.
    void archiveOfOneLongLine()
    {
        QByteArray line;
        // 5 << 20 is 5 MiB.
        line.reserve(5 << 20);
        while (line.size() < (5 << 20)) {
            // Each piece is "x--" plus the boundary with no line break, so every piece resembles a
            // delimiter but none starts a line.
            line += "x--" + MhtFixture::Boundary;
        }
        QVERIFY(writeFile(m_course + u"/long.mht"_s,
            "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + MhtFixture::Boundary + "\"\r\n"
                + MhtFixture::part("Content-Type: text/html\r\n", "<html><body>LONG</body></html>")
                + MhtFixture::part("Content-Type: application/octet-stream\r\n", line) + "\r\n--" + MhtFixture::Boundary
                + "--\r\n"));
        PageView view;
        view.show();
        // Created before navigate, so its ticks span the whole load.
        const Heartbeat heartbeat;
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.navigate(m_course + u"/long.mht"_s);
        // This 10 s limit, well under LoadTimeoutMs, bounds how long the parse may take.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        // Only the HTML part shows; the long binary part adds no text.
        QCOMPARE(runJavaScript(view, u"document.body.innerText"_s).toString(), u"LONG"_s);
        QVERIFY(heartbeat.ticks() > 0);
    }

private:
    // A real click at the middle of the element, as the student's would be.
    static void clickElement(PageView &view, const QString &id)
    {
        // The element's centre in viewport coordinates, returned as two numbers.
        const QVariantList box = runJavaScript(view,
            u"(r => [r.left + r.width / 2, r.top + r.height / 2])(document.getElementById('%1').getBoundingClientRect())"_s
                .arg(id))
                                     .toList();
        QCOMPARE(box.size(), 2);
        // Mouse events go to the focus proxy when the view has one, otherwise to the view.
        QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
        // toInt drops any fraction of the centre.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(box.at(0).toInt(), box.at(1).toInt()));
    }

    QString readLog() const
    {
        QFile file(m_openLog);
        // The log is empty when it does not exist, for example when no program has started.
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    static QVariant runJavaScript(PageView &view, const QString &script)
    {
        QVariant result;
        bool done = false;
        // The callback runs later from the event loop, which qWaitFor keeps spinning until done is
        // set.
        view.page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        // A timeout returns a marker string that fails the callers' comparisons instead of waiting
        // forever.
        if (!QTest::qWaitFor([&] { return done; }, LoadTimeoutMs))
            return u"<no answer>"_s;
        return result;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_jail;
    QString m_course;
    QString m_openLog;
    // Records questions and notices; reply is the answer every question gets.
    RecordingMessages m_messages;
};

int main(int argc, char **argv)
{
    // The schemes are registered before QApplication is constructed.
    PageView::registerSchemes();
    // Qt WebEngine needs this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPageView test;
    // Sets the source path that QFINDTESTDATA searches.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageview.moc"
