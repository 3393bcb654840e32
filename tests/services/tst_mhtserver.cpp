/*
 * Checks MhtServer, which maps files and web-archive parts to URLs of its own scheme and answers
 * each URL with a Reply. A reply has a status, a MIME type, and either inline bytes or a path to a
 * file. initTestCase builds a course folder in a temporary directory, and each test asks a fresh
 * server for a URL with urlFor, then fetches URLs derived from it as a browser engine would. The
 * tests cover rewriting archive pages so that their pictures resolve, confining requests to a root
 * folder, answering damaged archives with HTML, and reading an archive again once its file
 * changes.
 */
#include "MhtServer.h"
#include "mhtfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Distinct binary bodies, so each served answer shows which part or file it came from.
const QByteArray Jpeg = "\xFF\xD8\xFF\xE0 jpeg \x00\xFF\xD9"_ba;
const QByteArray Png = "\x89PNG\r\n\x1A\n one \x00"_ba;
const QByteArray CidPng = "\x89PNG\r\n\x1A\n two \x00"_ba;
const QByteArray Beside = "\x89PNG\r\n\x1A\n beside \x00"_ba;

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the engine would receive for a URL: the bytes and the content type.
QByteArray fetch(MhtServer &server, const QUrl &url, QByteArray *mimeType = nullptr)
{
    // A reply that is not Ok becomes a marker holding the status number, so table rows can expect
    // failures as plain byte arrays.
    const MhtServer::Reply reply = server.serve(url);
    if (reply.status != MhtServer::Reply::Status::Ok)
        return "<status " + QByteArray::number(int(reply.status)) + ">";
    if (mimeType)
        *mimeType = reply.mimeType;
    // An empty file path means the reply carries its bytes inline; otherwise the body is read from
    // that file.
    return reply.filePath.isEmpty() ? reply.data : readFile(reply.filePath);
}

} // namespace

class TestMhtServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // <tmp>/course/lesson1.mht beside the course's other files;
        // <tmp>/outside.txt must stay out of reach.
        QVERIFY(QDir(m_dir.path()).mkpath(u"course/sub"_s));
        m_course = m_dir.filePath(u"course"_s);
        QVERIFY(writeFile(m_course + u"/lesson1.mht"_s, MhtFixture::officeLesson(Jpeg, Png, CidPng)));
        QVERIFY(writeFile(m_course + u"/beside.png"_s, Beside));
        QVERIFY(writeFile(m_course + u"/sub/Deep Name.txt"_s, "deep"));
        QVERIFY(writeFile(m_dir.filePath(u"outside.txt"_s), "secret"));
        // A symbolic link inside the course that leads to the file outside it, for the link row of
        // directoryIsTheLimit.
        QVERIFY(QFile::link(m_dir.filePath(u"outside.txt"_s), m_course + u"/link-out.txt"_s));
        // Two .mht files that do not parse as archives, one plain text and one plain HTML, for
        // unreadableArchives.
        QVERIFY(writeFile(m_course + u"/broken.mht"_s, "just some text, no archive"));
        QVERIFY(writeFile(m_course + u"/saved-as-html.mht"_s, "<!DOCTYPE html><html><body>plain</body></html>"));
    }

    void everyPartOfTheLessonIsServed()
    {
        MhtServer server;
        // The URL has the server's own scheme, and its path is the archive's name below the folder
        // being served. directoryIsTheLimit changes the host to show that the server answers only
        // hosts it issued.
        const QUrl page = server.urlFor(m_course + u"/lesson1.mht"_s);
        QCOMPARE(page.scheme(), u"korvent-mht"_s);
        QCOMPARE(page.path(), u"/lesson1.mht"_s);

        QByteArray mimeType;
        const QByteArray served = fetch(server, page, &mimeType);
        // The page is served as UTF-8 led by a byte order mark. The three mark bytes are stripped
        // before the text is searched.
        QCOMPARE(mimeType, "text/html;charset=utf-8");
        QVERIFY(served.startsWith("\xEF\xBB\xBF"));
        const QString html = QString::fromUtf8(served.mid(3));
        QVERIFY(html.contains(u"Закон Ома для участка цепи"_s));

        // Follow every picture as the engine would, relative to the page.
        static const QRegularExpression src(u"<img[^>]*src=[\"']?([^\"' >]+)"_s);
        QList<QByteArray> pictures;
        QList<QByteArray> types;
        // Each img src is resolved against the page URL as the engine would. The rewritten
        // references must therefore be URLs the server answers, and beside.png, which is not in
        // the archive, must come from the course folder.
        for (auto it = src.globalMatch(html); it.hasNext();) {
            const QUrl url = page.resolved(QUrl(it.next().captured(1)));
            QByteArray type;
            pictures.append(fetch(server, url, &type));
            types.append(type);
        }
        QCOMPARE(pictures, (QList<QByteArray> { Jpeg, Png, CidPng, Beside }));
        QCOMPARE(types, (QList<QByteArray> { "image/jpeg", "image/png", "image/png", "image/png" }));
        // The fragment link stays as written, and no file: or cid: reference survives the
        // rewriting.
        QVERIFY(html.contains(u"href=\"#top\""_s));
        QVERIFY(!html.contains(u"file:"_s));
        QVERIFY(!html.contains(u"cid:"_s));
    }

    // Each path is set on the archive's URL. Files beside and below the archive are found with
    // letter case ignored, and an archive part is found by its number whatever name follows.
    // Missing items give status 1, while escaping the folder by .. or by a link gives status 2.
    void directoryIsTheLimit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("file beside the archive") << u"/beside.png"_s << Beside;
        QTest::addRow("letter case ignored") << u"/BESIDE.PNG"_s << Beside;
        QTest::addRow("subfolder, name with a blank") << u"/SUB/deep name.txt"_s << "deep"_ba;
        QTest::addRow("part of the archive") << u"/lesson1.mht/1/any-name.jpg"_s << Jpeg;
        QTest::addRow("no such part") << u"/lesson1.mht/99/x.jpg"_s << "<status 1>"_ba;
        QTest::addRow("part number not a number") << u"/lesson1.mht/first"_s << "<status 1>"_ba;
        QTest::addRow("no such file") << u"/nothing.png"_s << "<status 1>"_ba;
        QTest::addRow("a folder") << u"/sub"_s << "<status 1>"_ba;
        QTest::addRow("below a plain file") << u"/beside.png/1"_s << "<status 1>"_ba;
        QTest::addRow("parent folder") << u"/../outside.txt"_s << "<status 2>"_ba;
        QTest::addRow("link leading out") << u"/link-out.txt"_s << "<status 2>"_ba;
    }

    void directoryIsTheLimit()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, expected);
        MhtServer server;
        QUrl url = server.urlFor(m_course + u"/lesson1.mht"_s);
        // DecodedMode lets the blank and the .. pass as written, and the server sees them as they
        // stand.
        url.setPath(path, QUrl::DecodedMode);
        QCOMPARE(fetch(server, url), expected);

        // A host that urlFor never issued gives status 1, even for a path that was served just
        // above.
        url.setHost(u"dnotregistered"_s);
        QCOMPARE(fetch(server, url), "<status 1>"_ba);
    }

    void unreadableArchives_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shows");
        QTest::addRow("no archive: an error page naming it") << u"broken.mht"_s << u"broken.mht"_s;
        QTest::addRow("plain HTML under an archive's name") << u"saved-as-html.mht"_s << u"<body>plain</body>"_s;
    }

    void unreadableArchives()
    {
        QFETCH(QString, file);
        QFETCH(QString, shows);
        MhtServer server;
        QByteArray mimeType;
        // A file that fails to parse still gets an HTML reply: either an error page naming the
        // file, or the file's own markup when it is plain HTML.
        const QByteArray served = fetch(server, server.urlFor(m_course + u'/' + file), &mimeType);
        QVERIFY(mimeType.startsWith("text/html"));
        QVERIFY2(QString::fromUtf8(served).contains(shows), served.constData());
    }

    void changedArchiveIsReadAgain()
    {
        MhtServer server;
        const QString path = m_dir.filePath(u"changing.mht"_s);
        const auto archive = [](const QByteArray &text) -> QByteArray {
            return "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n" + text
                + "\r\n--b--\r\n";
        };
        // The same URL is fetched after the file is rewritten with other and longer content, and
        // the new text must be served rather than the first parse.
        QVERIFY(writeFile(path, archive("first")));
        const QUrl url = server.urlFor(path);
        QCOMPARE(fetch(server, url),
            "\xEF\xBB\xBF"
            "first"_ba);
        QVERIFY(writeFile(path, archive("second, longer")));
        QCOMPARE(fetch(server, url),
            "\xEF\xBB\xBF"
            "second, longer"_ba);
    }

    // A damaged archive is remembered as damaged until the file changes.
    void mendedArchiveIsReadAgain()
    {
        MhtServer server;
        const QString path = m_dir.filePath(u"mended.mht"_s);
        QVERIFY(writeFile(path, "damaged"));
        const QUrl url = server.urlFor(path);
        // Asked twice while the file is damaged, both replies name the file.
        QVERIFY(fetch(server, url).contains("mended.mht"));
        QVERIFY(fetch(server, url).contains("mended.mht"));
        QVERIFY(writeFile(path,
            "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: "
            "text/html\r\n\r\nmended\r\n--b--\r\n"));
        QCOMPARE(fetch(server, url),
            "\xEF\xBB\xBF"
            "mended"_ba);
    }

    // Under the course directory a page sees the whole course, its own
    // folder's neighbours included; elsewhere only its own folder.
    void theCourseIsTheRoot_data()
    {
        // Rows give the page and the root relative to the temporary folder, a reference written in
        // the page, and the expected bytes or status marker.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QByteArray>("served");
        QTest::addRow("page in a subfolder, picture in the course")
            << u"course/sub/Deep Name.txt"_s << u"course"_s << u"../beside.png"_s << Beside;
        QTest::addRow("page in the course folder itself")
            << u"course/beside.png"_s << u"course"_s << u"sub/deep name.txt"_s << "deep"_ba;
        // With the root elsewhere, the page's own folder sub is the top, so ../beside.png finds
        // nothing there and gives status 1.
        QTest::addRow("root elsewhere: only the page's folder")
            << u"course/sub/Deep Name.txt"_s << u"elsewhere"_s << u"../beside.png"_s << "<status 1>"_ba;
        // The resolved URL cannot climb above its path's root, so the request asks for outside.txt
        // inside the course, which is not there: status 1 rather than 2.
        QTest::addRow("beside the course stays out of reach")
            << u"course/beside.png"_s << u"course"_s << u"../outside.txt"_s << "<status 1>"_ba;
    }

    void theCourseIsTheRoot()
    {
        QFETCH(QString, page);
        QFETCH(QString, root);
        QFETCH(QString, reference);
        QFETCH(QByteArray, served);
        MhtServer server;
        const QUrl url = server.urlFor(m_dir.filePath(page), m_dir.filePath(root));
        // The engine resolves a page's references, ".." included, before asking.
        QCOMPARE(fetch(server, url.resolved(QUrl(reference))), served);
    }

private:
    // Created once by initTestCase and shared by every test; it is removed together with the test
    // object.
    QTemporaryDir m_dir;
    // The absolute path of the course folder, from which most test URLs are made.
    QString m_course;
};

QTEST_GUILESS_MAIN(TestMhtServer)
#include "tst_mhtserver.moc"
