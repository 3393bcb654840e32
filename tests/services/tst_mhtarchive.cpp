/*
 * Checks MhtArchive: parsing multipart MIME web archives into a flat list of parts, picking the
 * main part, and decoding transfer encodings and charsets. It also checks resolving a reference
 * from one part to another part's index, rewriting a part's text so that each reference that
 * resolves points at a URL built by a callback, and rejecting or tolerating damaged input.
 * Archives are built in memory by helpers, or come from the shared fixture builder and fixture
 * files. Parse and load report failures as AppError, and the tests compare the start of the
 * message or the file name it contains.
 */
#include "AppError.h"
#include "MhtArchive.h"
#include "mhtfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Distinct binary bodies with zero and high bytes, so comparing whole bodies shows that decoding
// kept every byte and that no two parts were swapped.
const QByteArray Jpeg = "\xFF\xD8\xFF\xE0 jpeg bytes \x00\x01\xFF\xD9"_ba;
const QByteArray Png = "\x89PNG\r\n\x1A\n png bytes \x00\x02"_ba;
const QByteArray CidPng = "\x89PNG\r\n\x1A\n another \x00\x03"_ba;

// The tests rely on the fixture's part order: page at 0, JPEG at 1, PNG at 2, a PNG reachable only
// by Content-ID at 3, and an XML file list at 4.
QByteArray officeLesson()
{
    return MhtFixture::officeLesson(Jpeg, Png, CidPng);
}

// Saved by a browser from a web site: http locations and a style sheet
// whose picture is named relative to the style sheet.
QByteArray browserPage()
{
    // There are four parts, page, style sheet, base64 picture and second sheet, at indices 0 to 3,
    // all with absolute http locations. The page quotes its url() with HTML entities, and the
    // sheet puts blanks and single quotes inside the parentheses, so resolving must cope with both
    // forms.
    return "From: <Saved by a browser>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; type=\"text/html\"; boundary=\"=_b\"\r\n"
           "\r\n"
           "--=_b\r\n"
           "Content-Type: text/html; charset=\"utf-8\"\r\n"
           "Content-Location: http://example.org/course/page.html\r\n"
           "\r\n"
           "<link rel=stylesheet href=\"css/style.css\">\r\n"
           "<p style=\"background: url(&quot;css/img/bg.png&quot;)\">text</p>\r\n"
           "--=_b\r\n"
           "Content-Type: text/css\r\n"
           "Content-Location: http://example.org/course/css/style.css\r\n"
           "\r\n"
           "body { background: url( 'img/bg.png' ) }\r\n"
           "@import \"print.css\";\r\n"
           "--=_b\r\n"
           "Content-Type: image/png\r\n"
           "Content-Location: http://example.org/course/css/img/bg.png\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n"
           "iVBORw0K\r\n"
           "--=_b\r\n"
           "Content-Type: text/css\r\n"
           "Content-Location: http://example.org/course/css/print.css\r\n"
           "\r\n"
           "p { color: black }\r\n"
           "--=_b--\r\n"_ba;
}

// The root named by the "start" parameter inside a nested alternative,
// relative locations, 8bit text whose charset only its meta tag gives.
QByteArray nestedPage()
{
    // The picture comes first and the HTML root sits inside an inner alternative, so taking the
    // first part as root would be wrong. The HTML part's headers declare no charset, and its body
    // holds KOI8-R bytes.
    return "Content-Type: multipart/related; type=\"text/html\"; start=\"<page@x>\"; boundary=outer\r\n"
           "\r\n"
           "--outer\r\n"
           "Content-Type: image/gif\r\n"
           "Content-Location: images/pic.gif\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n"
           "R0lGODlhAQABAAAAACw=\r\n"
           "--outer\r\n"
           "Content-Type: multipart/alternative; boundary=\"inner\"\r\n"
           "\r\n"
           "--inner\r\n"
           "Content-Type: text/plain\r\n"
           "\r\n"
           "plain\r\n"
           "--inner\r\n"
           "Content-Type: text/html\r\n"
           "Content-ID: <page@x>\r\n"
           "Content-Transfer-Encoding: 8bit\r\n"
           "\r\n"
           "<html><head><meta charset=\"koi8-r\"></head><body>"_ba
        + QByteArray(QStringEncoder("koi8-r").encode(u"Привет"_s))
        + "<img src=\"images/pic.gif\"></body></html>\r\n"
          "--inner--\r\n"
          "--outer--\r\n"_ba;
}

// Maps the archive column of resolve_data to bytes. Any name other than office or browser gives
// the nested page.
QByteArray archiveNamed(const QString &name)
{
    if (name == u"office"_s)
        return officeLesson();
    if (name == u"browser"_s)
        return browserPage();
    return nestedPage();
}

// Takes the array by value, so the caller's data is untouched. Each CRLF becomes LF, to show that
// the parser also accepts bare LF line breaks.
QByteArray withLfOnly(QByteArray data)
{
    return data.replace("\r\n", "\n");
}

} // namespace

class TestMhtArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void officeLesson_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addRow("CRLF line breaks") << ::officeLesson();
        QTest::addRow("LF line breaks") << withLfOnly(::officeLesson());
    }

    void officeLesson()
    {
        QFETCH(QByteArray, data);
        const MhtArchive archive = MhtArchive::parse(data);
        const QList<MhtArchive::Part> &parts = archive.parts();
        // There is no start parameter here, so the main part is found without one and is part 0.
        QCOMPARE(parts.size(), 5);
        QCOMPARE(archive.mainPart(), 0);

        QCOMPARE(parts[0].mimeType, "text/html");
        QCOMPARE(parts[0].charset, "windows-1251");
        QCOMPARE(parts[0].location, u"file:///C:/D7A4C5F1/lesson1.htm"_s);
        QString expected = MhtFixture::lessonHtml();
        // Decoded text keeps the line breaks of the raw data. LF input yields the fixture text as
        // it is, and CRLF input yields the same text with each LF turned into CRLF.
        if (!data.contains("\r\n"))
            QCOMPARE(archive.text(0), expected);
        else // quoted-printable keeps the CRLF line breaks it was written with
            QCOMPARE(archive.text(0), expected.replace(u"\n"_s, u"\r\n"_s));

        QCOMPARE(parts[1].mimeType, "image/jpeg");
        QCOMPARE(parts[1].body, Jpeg);
        QCOMPARE(parts[2].body, Png);
        // Part 3 has no location, so only its Content-ID can reach it; the cid rows of resolve
        // rely on this.
        QCOMPARE(parts[3].contentId, u"picture3@korvent"_s);
        QVERIFY(parts[3].location.isEmpty());
        QCOMPARE(parts[3].body, CidPng);
        QCOMPARE(parts[4].mimeType, "text/xml");
    }

    void linkedTextRewritesEveryPartReference()
    {
        // linkedText replaces each reference that resolves to a part with the callback's result
        // for that index. References that resolve to -1 are left as written.
        const MhtArchive archive = MhtArchive::parse(withLfOnly(::officeLesson()));
        const QString linked = archive.linkedText(0, [](int i) { return u"part:%1"_s.arg(i); });
        QString expected = MhtFixture::lessonHtml();
        expected.replace(u"lesson1.files/filelist.xml"_s, u"part:4"_s)
            .replace(u"file:///C:/Users/x/AppData/Local/Temp/msohtml1/01/clip_image002.jpg"_s, u"part:1"_s)
            .replace(u"lesson1.files/image001.png"_s, u"part:2"_s)
            .replace(u"cid:picture3@korvent"_s, u"part:3"_s);
        // beside.png is not in the archive and "#top" points into the page: both stay.
        QCOMPARE(linked, expected);

        // In the page, the entity-quoted url() becomes url(part:2) without quotes. The sheet keeps
        // its own quotes and blanks around the new name. The line break before each boundary is
        // not part of the text.
        const MhtArchive browser = MhtArchive::parse(browserPage());
        QCOMPARE(browser.linkedText(0, [](int i) { return u"part:%1"_s.arg(i); }),
            u"<link rel=stylesheet href=\"part:1\">\r\n<p style=\"background: url(part:2)\">text</p>"_s);
        QCOMPARE(browser.linkedText(1, [](int i) { return u"part:%1"_s.arg(i); }),
            u"body { background: url( 'part:2' ) }\r\n@import \"part:3\";"_s);
        // A picture part is no text to rewrite.
        QCOMPARE(archive.linkedText(1, [](int) { return u"x"_s; }), archive.text(1));
    }

    // Each row gives an archive, the index of the part the reference is written in, the reference,
    // and the expected part index, with -1 for none. The office rows show that matching ignores
    // letter case, treats backslashes and bare drive paths like file URLs, applies dot segments
    // and percent-decoding, and drops a fragment.
    void resolve_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("expected");
        const QString office = u"office"_s;
        QTest::addRow("file URL as written")
            << office << 0 << u"file:///C:/Users/x/AppData/Local/Temp/msohtml1/01/clip_image002.jpg"_s << 1;
        QTest::addRow("file URL, other case, backslashes")
            << office << 0 << u"file:///c:\\users\\X\\AppData\\Local\\Temp\\MSOHTML1\\01\\CLIP_IMAGE002.JPG"_s << 1;
        QTest::addRow("bare Windows path")
            << office << 0 << u"C:\\Users\\x\\AppData\\Local\\Temp\\msohtml1\\01\\clip_image002.jpg"_s << 1;
        QTest::addRow("relative to the page") << office << 0 << u"lesson1.files/image001.png"_s << 2;
        QTest::addRow("relative, other case") << office << 0 << u"Lesson1.files/IMAGE001.png"_s << 2;
        QTest::addRow("relative with dot segments") << office << 0 << u"./x/../lesson1.files/image001.png"_s << 2;
        QTest::addRow("percent-encoded") << office << 0 << u"lesson1.files/image%30%301.png"_s << 2;
        // Part 3 has no location of its own, yet the relative name still reaches part 2, as it
        // does from the page.
        QTest::addRow("relative to a part without location") << office << 3 << u"lesson1.files/image001.png"_s << 2;
        QTest::addRow("cid") << office << 0 << u"cid:picture3@korvent"_s << 3;
        // An upper-case scheme and percent-encoded angle brackets around the id still match part
        // 3.
        QTest::addRow("cid in encoded brackets") << office << 0 << u"CID:%3Cpicture3@korvent%3E"_s << 3;
        QTest::addRow("the page with a fragment") << office << 0 << u"lesson1.htm#top"_s << 0;
        QTest::addRow("not in the archive") << office << 0 << u"beside.png"_s << -1;
        // A bare fragment points into the page it is written in, and resolve gives it no part.
        QTest::addRow("fragment only") << office << 0 << u"#top"_s << -1;
        QTest::addRow("unknown cid") << office << 0 << u"cid:nothing"_s << -1;
        QTest::addRow("empty") << office << 0 << QString() << -1;
        // An index beyond the five parts gives -1 rather than failing.
        QTest::addRow("no such part") << office << 7 << u"lesson1.htm"_s << -1;

        const QString browser = u"browser"_s;
        // A relative name resolves against the location of the part it is written in, here the
        // style sheet under css/, not the page.
        QTest::addRow("relative to a style sheet") << browser << 1 << u"img/bg.png"_s << 2;
        QTest::addRow("relative to the page") << browser << 0 << u"css/style.css"_s << 1;
        QTest::addRow("absolute http, host in capitals")
            << browser << 0 << u"http://EXAMPLE.org/course/css/print.css"_s << 3;
        // A scheme-relative reference takes the scheme of the part it appears in and then matches
        // the page's full location.
        QTest::addRow("scheme-relative") << browser << 1 << u"//example.org/course/page.html"_s << 0;
        // Only the whole location counts: the same file name under another path on the same host
        // gives -1.
        QTest::addRow("same name elsewhere on the site") << browser << 0 << u"http://example.org/img/bg.png"_s << -1;

        // In the nested archive all locations are relative, and a reference from the root at index
        // 2 still finds the picture at index 0.
        QTest::addRow("relative locations only") << u"nested"_s << 2 << u"images/pic.gif"_s << 0;
    }

    void resolve()
    {
        QFETCH(QString, archive);
        QFETCH(int, from);
        QFETCH(QString, reference);
        QFETCH(int, expected);
        QCOMPARE(MhtArchive::parse(archiveNamed(archive)).resolve(from, reference), expected);
    }

    void nestedRootAndCharsetFromMeta()
    {
        const MhtArchive archive = MhtArchive::parse(nestedPage());
        // The inner alternative does not become a part itself: its two children take its place,
        // giving picture, plain text and HTML in that order.
        QCOMPARE(archive.parts().size(), 3); // the alternative's two parts take its place
        QCOMPARE(archive.mainPart(), 2); // named by "start", not the first part
        // The Cyrillic word comes out right only if the charset is taken from the meta tag, since
        // the part's headers name none.
        QVERIFY(archive.text(2).contains(u"<body>Привет<img"_s));
        QCOMPARE(archive.parts()[0].body, "GIF89a\x01\x00\x01\x00\x00\x00\x00,"_ba);
    }

    // Each row wraps raw in a one-part archive with the given Content-Transfer-Encoding and
    // expects the decoded body. Encoding names match in any letter case. Quoted-printable drops
    // soft breaks, even after blanks, and reads hex in either case. Base64 skips line breaks and
    // stray characters. 8bit and unknown encodings keep their bytes.
    void transferEncodings_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("decoded");
        QTest::addRow("QP soft break CRLF, =3D, high byte") << "quoted-printable"_ba
                                                            << "abc=\r\ndef=3D=C0"_ba
                                                            << "abcdef=\xC0"_ba;
        QTest::addRow("QP soft break LF") << "quoted-printable"_ba
                                          << "abc=\ndef"_ba
                                          << "abcdef"_ba;
        QTest::addRow("QP soft break after blanks") << "Quoted-Printable"_ba
                                                    << "abc= \t\r\ndef"_ba
                                                    << "abcdef"_ba;
        QTest::addRow("QP lower-case hex") << "quoted-printable"_ba
                                           << "=c0=3d"_ba
                                           << "\xC0="_ba;
        // An equals sign followed by no valid hex pair is kept as written, with the characters
        // after it.
        QTest::addRow("QP stray equals sign kept") << "quoted-printable"_ba
                                                   << "a=zz b=4"_ba
                                                   << "a=zz b=4"_ba;
        // A lone equals sign at the very end counts as a soft break and vanishes.
        QTest::addRow("QP equals sign at the end") << "quoted-printable"_ba
                                                   << "abc="_ba
                                                   << "abc"_ba;
        QTest::addRow("base64 in lines") << "base64"_ba
                                         << "SGVs\r\nbG8=\r\n"_ba
                                         << "Hello"_ba;
        // The input has no padding, and a blank and an asterisk sit between its characters, yet it
        // still decodes.
        QTest::addRow("base64 with stray characters") << "BASE64"_ba
                                                      << "SG Vs*bG8"_ba
                                                      << "Hello"_ba;
        QTest::addRow("8bit kept") << "8bit"_ba
                                   << "\xD0\x9F=3D"_ba
                                   << "\xD0\x9F=3D"_ba;
        QTest::addRow("unknown encoding kept") << "x-uuencode"_ba
                                               << "=3D"_ba
                                               << "=3D"_ba;
    }

    void transferEncodings()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, decoded);
        // The CRLF before the closing delimiter belongs to the delimiter, so the body equals raw
        // exactly.
        const QByteArray data = "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
                                "Content-Type: application/octet-stream\r\n"
                                "Content-Transfer-Encoding: "
            + encoding + "\r\n\r\n" + raw + "\r\n--b--\r\n";
        const MhtArchive archive = MhtArchive::parse(data);
        QCOMPARE(archive.parts().size(), 1);
        QCOMPARE(archive.parts()[0].body, decoded);
    }

    // Errors are expected for input with no MIME headers, for a multipart type without a boundary,
    // and where no part can be found. A single-part message, a part without headers, a missing
    // closing delimiter and a truncated base64 body still yield parts.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("parts"); // -1: an error is expected
        QTest::addColumn<QString>("firstText"); // start of part 0's text, or of the error
        QTest::addRow("empty") << QByteArray() << -1 << u"it is not a MIME message"_s;
        QTest::addRow("plain HTML") << "<html><body>x</body></html>"_ba << -1 << u"it is not a MIME message"_s;
        QTest::addRow("binary") << "\x00\xFF\x10\x80:\r\n\r\n"_ba << -1 << u"it is not a MIME message"_s;
        QTest::addRow("multipart without boundary") << "Content-Type: multipart/related\r\n\r\n--b\r\n"_ba << -1
                                                    << u"the multipart message names no boundary"_s;
        // The headers are cut off before their blank line but still name a boundary, so the error
        // is that no part follows, not that the input is no MIME message.
        QTest::addRow("cut off in the headers")
            << "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\""_ba << -1
            << u"no part was found"_s;
        QTest::addRow("boundary never occurs")
            << "Content-Type: multipart/related; boundary=b\r\n\r\n<html>"_ba << -1 << u"no part was found"_s;
        // A message that is not multipart becomes one part, decoded by its own transfer encoding
        // and charset.
        QTest::addRow("single-part message")
            << "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n<p>=D0=9F</p>"_ba
            << 1 << u"<p>П</p>"_s;
        QTest::addRow("part without headers")
            << "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\n<html>x</html>\r\n--b--"_ba << 1
            << u"<html>x</html>"_s;
        // Only a line that is the delimiter alone, trailing blanks allowed, splits parts. The same
        // text inside a line stays body text.
        QTest::addRow("boundary inside a line is text")
            << "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\n\r\nsee --b here\r\n--b  \r\n\r\nnext\r\n--b--"_ba
            << 2 << u"see --b here"_s;
        QTest::addRow("no closing delimiter")
            << "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\n\r\nuntil the end"_ba << 1
            << u"until the end"_s;
        // The base64 body stops partway through a group, and part 0 must still begin with the
        // decoded word and its blank.
        QTest::addRow("truncated base64") << "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
                                             "Content-Transfer-Encoding: base64\r\n\r\nSGVsbG8gd"_ba
                                          << 1 << u"Hello "_s;
        // Twenty multiparts are nested, each the only child of the one before, each with its own
        // boundary, and none is closed. Parsing must succeed with one part. The empty firstText
        // matches any text, so only the count is checked.
        QByteArray deep = "Content-Type: multipart/related; boundary=b0\r\n\r\n";
        for (int i = 1; i <= 20; ++i)
            deep += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b"
                + QByteArray::number(i) + "\r\n\r\n";
        QTest::addRow("nested twenty deep") << deep << 1 << QString();
    }

    void malformed()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, parts);
        QFETCH(QString, firstText);
        // For error rows, parse must throw, and only the start of the AppError message is
        // compared.
        if (parts < 0) {
            try {
                MhtArchive::parse(data);
                QFAIL("no error");
            } catch (const AppError &e) {
                QVERIFY2(e.message().startsWith(firstText), qPrintable(e.message()));
            }
            return;
        }
        const MhtArchive archive = MhtArchive::parse(data);
        QCOMPARE(archive.parts().size(), parts);
        QVERIFY2(archive.text(0).startsWith(firstText), qPrintable(archive.text(0)));
    }

    // These are files from the shared fixture directory. Besides the count and text, the rows that
    // parse must also keep part 0 as the main part.
    void malformedFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("parts"); // -1: an error is expected
        QTest::addColumn<QString>("firstText");
        const QString page = u"<!DOCTYPE html><html lang=\"en\" class=\" supports csstransforms3d preserve3d\">"_s;
        QTest::addRow("boundary never occurs") << u"missing_boundary.mhtml"_s << -1 << u"no part was found"_s;
        QTest::addRow("part without locations") << u"missing_headers.mhtml"_s << 2 << page;
        QTest::addRow("cut off in the first part")
            << u"unexpected_eof.mhtml"_s << 1
            << u"<!DOCTYPE html><html lang=\"en\" class=\" supports csstransforms3d preserv"_s;
    }

    void malformedFixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, parts);
        QFETCH(QString, firstText);
        // The directory comes from a compile-time define. When the files are absent, the test is
        // skipped rather than failed.
        const QString path = QStringLiteral(KORVENT_FIXTURES_DIR "/mht/") + file;
        if (!QFile::exists(path))
            QSKIP("the malformed web archives of the shared fixtures are not present");
        if (parts < 0) {
            try {
                MhtArchive::load(path);
                QFAIL("no error");
            } catch (const AppError &e) {
                // The message names the file, then says what is wrong.
                QVERIFY2(e.message().contains(file) && e.message().contains(firstText), qPrintable(e.message()));
            }
            return;
        }
        const MhtArchive archive = MhtArchive::load(path);
        QCOMPARE(archive.parts().size(), parts);
        QCOMPARE(archive.mainPart(), 0);
        QVERIFY2(archive.text(0).startsWith(firstText), qPrintable(archive.text(0)));
    }

    // A missing file must raise an AppError whose message names it, Cyrillic name included.
    void unreadableFileIsNamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"нет такого.mht"_s);
        try {
            MhtArchive::load(path);
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(u"нет такого.mht"_s), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestMhtArchive)
#include "tst_mhtarchive.moc"
