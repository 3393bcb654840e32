/*
 * Runs the demo-course tool once in initTestCase into a temporary folder, with the password on
 * standard input. It then opens the folder's db1.sqlite under the connection "demo-test", and
 * every test reads that one course. The tests compare the topic tree file with the urok rows and
 * check each stored resource file. They also check the password hash, journal rows, the answer key
 * with its test pages, the web archives and the AVI, MIDI and WAV byte layouts. The helpers below
 * read fixed-width integers and split multipart archives. Qt Test runs the slots in declaration
 * order, so existingCourseKept, which adds a journal row and reruns the tool, comes last.
 */
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "PasswordHash.h"
#include "Resources.h"
#include "TreeFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Sent to the tool as its password and later verified against the stored hash.
const QString password = u"Учитель-8А"_s;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so the caller's content checks fail
    // instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the tool with the password on standard input; gives its exit code.
int makeCourse(const QString &dir, const QStringList &extra = {})
{
    QProcess tool;
    // "-" as the password file makes the tool read the password from standard input.
    tool.start(QStringLiteral(MAKE_DEMO_COURSE),
        QStringList { dir, u"--password-file"_s, u"-"_s, u"--circuitcalc"_s, QStringLiteral(CIRCUITCALC),
            u"--parallelcalc"_s, QStringLiteral(PARALLELCALC) }
            + extra);
    if (!tool.waitForStarted()) {
        return -1;
    }
    // The password is sent as one newline-ended line. Closing the channel tells the tool input is
    // over.
    tool.write(password.toUtf8() + '\n');
    tool.closeWriteChannel();
    // A failed start, a crash or no exit within 120 seconds all give -1, apart from the tool's own
    // codes.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    if (tool.exitCode() != 0) {
        // The tool's error output is shown only when it reports failure.
        qWarning().noquote() << tool.readAllStandardError();
    }
    return tool.exitCode();
}

// Appends titles in pre-order, so parents come before their children.
void flatten(const TreeNodes &nodes, QStringList &titles)
{
    for (const TreeNodeData &node : nodes) {
        titles << node.text;
        flatten(node.children, titles);
    }
}

// Counts levels: an empty list is 0, and one root with one child is 2.
int depth(const TreeNodes &nodes)
{
    int deepest = 0;
    for (const TreeNodeData &node : nodes) {
        deepest = qMax(deepest, 1 + depth(node.children));
    }
    return deepest;
}

// Reads four bytes at the offset as little-endian, the order RIFF files (AVI, WAV) use. be32 reads
// big-endian, as MIDI headers do.
quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint32 be32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// One part of a web archive: its headers (names in lower case) and decoded body.
struct MhtPart {
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

// "=XY" becomes the byte with hex value XY (e.g. "=3D" gives '='). "=" followed by CR LF is a soft
// line break and is dropped.
QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '=') {
            out += text.at(i);
        } else if (text.mid(i + 1, 2) == "\r\n") {
            i += 2; // soft line break
        } else {
            out += char(QByteArray::fromHex(text.mid(i + 1, 2)).at(0));
            i += 2;
        }
    }
    return out;
}

// Splits a multipart/related archive by the boundary its header names.
QList<MhtPart> parseArchive(const QByteArray &archive)
{
    // The boundary is looked for only in the top header, up to the first blank line. Without it,
    // the multipart/related type or the closing "--" delimiter, the result is empty.
    const QRegularExpression boundaryRe(u"boundary=\"([^\"]+)\""_s);
    const auto match = boundaryRe.match(QString::fromLatin1(archive.left(archive.indexOf("\r\n\r\n"))));
    if (!match.hasMatch() || !archive.contains("multipart/related")) {
        return {};
    }
    const QByteArray delimiter = "\r\n--" + match.captured(1).toLatin1();
    if (!archive.contains(QByteArray(delimiter + "--"))) {
        return {};
    }
    QList<MhtPart> parts;
    qsizetype at = archive.indexOf(delimiter);
    // Parts continue while a delimiter is followed by CR LF. The closing delimiter is followed by
    // "--", which ends the loop.
    while (at >= 0 && archive.mid(at + delimiter.size(), 2) == "\r\n") {
        const qsizetype start = at + delimiter.size() + 2;
        const qsizetype next = archive.indexOf(delimiter, start);
        const QByteArray raw = archive.mid(start, next - start);
        const qsizetype blank = raw.indexOf("\r\n\r\n");
        MhtPart part;
        // Header lines are split on LF; trimmed() removes the CR, and names are lowercased for
        // lookup.
        for (const QByteArray &line : raw.left(blank).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const QByteArray body = raw.mid(blank + 4);
        const QByteArray encoding = part.headers.value("content-transfer-encoding");
        // Any part not marked base64 is decoded as quoted-printable.
        part.body = encoding == "base64" ? QByteArray::fromBase64(body) : decodeQuotedPrintable(body);
        parts << part;
        at = next;
    }
    return parts;
}

} // namespace

class TestDemoCourse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void treeAndTopicsAgree();
    void resourcesExist();
    void databaseRows();
    void answerKeyAndPages();
    void archives_data();
    void archives();
    void video();
    void melody();
    void narration();
    void existingCourseKept();

private:
    QString coursePath(const QString &name) const { return m_dir.filePath(name); }
    QVariant urokField(const QString &title, const QString &field) const;

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

void TestDemoCourse::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tool must succeed here, since all later tests read this one course.
    QCOMPARE(makeCourse(m_dir.path()), 0);
    m_db = CourseDatabase::openConnection(coursePath(u"db1.sqlite"_s), u"demo-test"_s);
}

void TestDemoCourse::cleanupTestCase()
{
    m_db.close();
    // The handle is dropped before removeDatabase so no copy of the connection is still alive when
    // it is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"demo-test"_s);
}

QVariant TestDemoCourse::urokField(const QString &title, const QString &field) const
{
    QSqlQuery q(m_db);
    // The field name is pasted into the SQL while the title is bound. If no row has that title,
    // the result is an invalid QVariant.
    q.prepare(u"SELECT %1 FROM urok WHERE urok = ?"_s.arg(field));
    q.addBindValue(title);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

void TestDemoCourse::treeAndTopicsAgree()
{
    const QByteArray bytes = readAll(coursePath(u"log.log"_s));
    TreeNodes tree;
    TreeFile::decode(bytes, tree);
    // The file is in its one written form: Windows-1251, tabs, CR LF.
    QCOMPARE(TreeFile::encode(tree), bytes);
    QVERIFY(bytes.contains("\r\n\t\t"));
    QCOMPARE(depth(tree), 3);

    QStringList titles;
    flatten(tree, titles);
    QVERIFY2(titles.size() >= 10 && titles.size() <= 16, qPrintable(QString::number(titles.size())));

    QStringList rows;
    QSqlQuery q(u"SELECT urok FROM urok"_s, m_db);
    while (q.next()) {
        rows << q.value(0).toString();
    }
    // Every node finds exactly one row by its title, and no row is left without a node.
    for (const QString &title : std::as_const(titles)) {
        QVERIFY2(rows.count(title) == 1, qPrintable(title));
    }
    // Each title matches exactly one row, and the counts are equal, so no row lacks a node.
    QCOMPARE(rows.size(), titles.size());
}

void TestDemoCourse::resourcesExist()
{
    // The order matches the SELECT's columns after urok, so kinds.at(i) describes q.value(i + 1).
    const QList<ResourceKind> kinds { ResourceKind::Htm, ResourceKind::Jpg, ResourceKind::Avi, ResourceKind::Test,
        ResourceKind::Mid, ResourceKind::Wav, ResourceKind::Exe };
    QSet<ResourceKind> attached;
    int emptyTexts = 0;
    QSet<QString> pictureTypes;
    QSet<QString> pageTypes;
    QSqlQuery q(u"SELECT urok, htm, jpg, avi, test, mid, wav, exe FROM urok"_s, m_db);
    QVERIFY(q.isActive());
    while (q.next()) {
        const QString title = q.value(0).toString();
        QVERIFY2(!q.value(1).isNull(), qPrintable(title)); // every topic has its page
        for (int i = 0; i < kinds.size(); ++i) {
            const QVariant value = q.value(i + 1);
            // NULL means the topic has no resource of this kind; an empty text is counted
            // separately below.
            if (value.isNull()) {
                continue;
            }
            const QString stored = value.toString();
            if (stored.isEmpty()) {
                ++emptyTexts;
                continue;
            }
            const QString where = title + u": "_s + stored;
            // Stored as a Windows course stores them: relative, with backslashes.
            QVERIFY2(!stored.contains(u'/') && !stored.startsWith(u'\\') && !stored.contains(u':'), qPrintable(where));
            const QString file = Resources::resolveStoredPath(m_dir.path(), stored, kinds.at(i));
            QVERIFY2(Resources::fileExists(file), qPrintable(where));
            QVERIFY2(QFileInfo(file).size() > 0, qPrintable(where));
            if (kinds.at(i) == ResourceKind::Exe) {
                QVERIFY2(QFileInfo(file).isExecutable(), qPrintable(where));
            }
            if (kinds.at(i) == ResourceKind::Jpg) {
                pictureTypes << QFileInfo(file).suffix();
            }
            if (kinds.at(i) == ResourceKind::Htm) {
                pageTypes << QFileInfo(file).suffix();
            }
            attached << kinds.at(i);
        }
    }
    QCOMPARE(attached.size(), kinds.size()); // every kind of resource is shown somewhere
    // Exactly one stored path is an empty text.
    QCOMPARE(emptyTexts, 1); // the one detached picture
    QCOMPARE(pictureTypes, (QSet<QString> { u"jpg"_s, u"bmp"_s }));
    QCOMPARE(pageTypes, (QSet<QString> { u"htm"_s, u"mht"_s }));
    QVERIFY(QFileInfo::exists(coursePath(u"zas.mht"_s)));
    QVERIFY(QFileInfo::exists(coursePath(u"help.mht"_s)));
    // The course's name and authors are its own settings, not the program's.
    const std::optional<CourseSettings::Course> course = CourseSettings(m_dir.path()).course();
    QVERIFY(course.has_value());
    QCOMPARE(course->title, u"Электрический ток"_s);
    QCOMPARE(course->creditsLines().size(), 3);
}

void TestDemoCourse::databaseRows()
{
    QSqlQuery pas(u"SELECT pas FROM pas"_s, m_db);
    QVERIFY(pas.next());
    // The single pas row holds a hash that accepts the tool's password and rejects another one.
    QVERIFY(PasswordHash::verify(pas.value(0).toString(), password));
    QVERIFY(!PasswordHash::verify(pas.value(0).toString(), u"demo"_s));
    QVERIFY(!pas.next());

    // Sample journal rows name real topics; at least one is a test result.
    QSqlQuery jurnal(u"SELECT urok, data, ocenka, fio, gruppa FROM jurnal"_s, m_db);
    int rows = 0;
    int results = 0;
    while (jurnal.next()) {
        ++rows;
        // urokField is valid only when a topic with that title exists.
        QVERIFY(urokField(jurnal.value(0).toString(), u"urok"_s).isValid());
        QVERIFY(QDate::fromString(jurnal.value(1).toString(), Qt::ISODate).isValid());
        const int points = jurnal.value(2).toInt();
        QVERIFY(points >= 0 && points <= 100);
        // Points above zero count as a test result; zero is allowed but does not count.
        results += points > 0 ? 1 : 0;
        QVERIFY(!jurnal.value(3).toString().isEmpty() && !jurnal.value(4).toString().isEmpty());
    }
    QVERIFY(rows >= 3);
    QVERIFY(results >= 1);
}

void TestDemoCourse::answerKeyAndPages()
{
    QSqlQuery q(u"SELECT test FROM urok WHERE test IS NOT NULL AND test <> ''"_s, m_db);
    QVERIFY(q.next());
    const QString stored = q.value(0).toString();
    QVERIFY(!q.next()); // one test in the course
    const QString folder
        = QFileInfo(Resources::resolveStoredPath(m_dir.path(), stored, ResourceKind::Test)).absolutePath();

    const QByteArray key = readAll(folder + u"/otwet.txt"_s);
    QList<QByteArray> lines = key.split('\n');
    // The key ends with a line break, so splitting leaves a final empty element.
    QCOMPARE(lines.takeLast(), QByteArray()); // the last line ends too
    QCOMPARE(lines.size(), 40);
    QMap<char, int> letters;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // Every line must end in CR, i.e. CR LF line endings; a failure names the line, counting
        // from 1.
        QVERIFY2(line.endsWith('\r'), qPrintable(QString::number(i + 1)));
        line.chop(1);
        // The letter rule takes the last of A..E found, so exactly one may be there.
        QList<char> found;
        for (const char c : line) {
            if (c >= 'A' && c <= 'E') {
                found << c;
            }
        }
        QVERIFY2(found.size() == 1, line.constData());
        ++letters[found.first()];

        const QString page = QStringDecoder("windows-1251").decode(readAll(folder + u"/%1.htm"_s.arg(i + 1)));
        QVERIFY2(page.contains(u"windows-1251"_s), qPrintable(QString::number(i + 1)));
        for (const QString &choice : { u"A)"_s, u"B)"_s, u"C)"_s, u"D)"_s, u"E)"_s }) {
            QVERIFY2(page.contains(choice), qPrintable(QString::number(i + 1)));
        }
    }
    QCOMPARE(letters.size(), 5); // the right answers are spread over all five letters
    // There is no page beyond the 40 the key covers.
    QVERIFY(!QFileInfo::exists(folder + u"/41.htm"_s));
}

void TestDemoCourse::archives_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("zas.mht") << coursePath(u"zas.mht"_s);
    QTest::addRow("help.mht") << coursePath(u"help.mht"_s);
    // Besides the two fixed archives, each topic page stored as .mht becomes a row.
    QSqlQuery q(u"SELECT htm FROM urok WHERE htm LIKE '%.mht'"_s, m_db);
    while (q.next()) {
        const QString stored = q.value(0).toString();
        QTest::addRow("%s", qPrintable(stored))
            << Resources::resolveStoredPath(m_dir.path(), stored, ResourceKind::Htm);
    }
}

void TestDemoCourse::archives()
{
    QFETCH(QString, file);
    const QList<MhtPart> parts = parseArchive(readAll(file));
    QVERIFY(parts.size() >= 2);
    // The first part is the HTML page; the rest are pictures keyed by their content-location.
    const MhtPart &html = parts.first();
    QVERIFY(html.headers.value("content-type").contains("text/html"));
    QVERIFY(html.headers.value("content-type").contains("windows-1251"));
    const QUrl base(QString::fromLatin1(html.headers.value("content-location")));
    QCOMPARE(base.scheme(), u"file"_s);

    QHash<QString, QByteArray> pictures;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString location = QString::fromLatin1(parts.at(i).headers.value("content-location"));
        QVERIFY2(location.startsWith(u"file:///C:/"_s), qPrintable(location));
        pictures.insert(location, parts.at(i).body);
    }
    const QString page = QStringDecoder("windows-1251").decode(html.body);
    QVERIFY(page.contains(u"<h1>"_s));
    const QRegularExpression src(u"src=\"([^\"]+)\""_s);
    int references = 0;
    for (const auto &m : src.globalMatch(page)) {
        ++references;
        // Relative src values are resolved against the page's own location before lookup.
        const QString location = base.resolved(QUrl(m.captured(1))).toString();
        QVERIFY2(pictures.contains(location), qPrintable(location));
        // Each referenced picture must begin with the PNG file signature.
        QVERIFY(pictures.value(location).startsWith("\x89PNG\r\n\x1a\n"));
    }
    QVERIFY(references >= 1);
}

void TestDemoCourse::video()
{
    const QString stored = urokField(u"Что такое электрический ток"_s, u"avi"_s).toString();
    const QByteArray avi = readAll(Resources::resolveStoredPath(m_dir.path(), stored, ResourceKind::Avi));
    QVERIFY(avi.startsWith("RIFF"));
    // The RIFF size counts every byte after the first 8.
    QCOMPARE(qsizetype(le32(avi, 4)) + 8, avi.size());
    QCOMPARE(avi.mid(8, 4), QByteArray("AVI "));
    const qsizetype avih = avi.indexOf("avih");
    QVERIFY(avih > 0);
    // Inside avih's data, after the 8-byte chunk header, the frame count is at 16, the width at 32
    // and the height at 36.
    const quint32 frames = le32(avi, avih + 8 + 16);
    QCOMPARE(le32(avi, avih + 8 + 32), 320u);
    QCOMPARE(le32(avi, avih + 8 + 36), 240u);
    const qsizetype strh = avi.indexOf("strh");
    QCOMPARE(avi.mid(strh + 8, 8), QByteArray("vidsMJPG"));
    // Duration in seconds: frames × scale / rate.
    const double seconds = double(frames) * le32(avi, strh + 8 + 20) / le32(avi, strh + 8 + 24);
    QVERIFY2(seconds >= 2 && seconds <= 10, qPrintable(QString::number(seconds)));

    // Walk the movi list: every chunk a JPEG frame, as many as the header says,
    // and the index points at each of them.
    const qsizetype movi = avi.indexOf("movi");
    const qsizetype moviEnd = movi - 4 + qsizetype(le32(avi, movi - 4));
    QList<qsizetype> offsets;
    for (qsizetype at = movi + 4; at < moviEnd;) {
        QCOMPARE(avi.mid(at, 4), QByteArray("00dc"));
        const quint32 size = le32(avi, at + 4);
        QVERIFY(avi.mid(at + 8, 2) == "\xFF\xD8");
        // Offsets are taken from the "movi" tag, the base the idx1 entries are compared with
        // below.
        offsets << at - movi;
        // Chunks are padded to an even length: a 5-byte frame moves the walk on by 14.
        at += 8 + size + size % 2;
    }
    QCOMPARE(quint32(offsets.size()), frames);
    const qsizetype idx1 = avi.indexOf("idx1", moviEnd);
    // Each idx1 entry is 16 bytes, and its frame offset sits 8 bytes in.
    QCOMPARE(le32(avi, idx1 + 4), frames * 16);
    for (quint32 i = 0; i < frames; ++i) {
        QCOMPARE(qsizetype(le32(avi, idx1 + 8 + i * 16 + 8)), offsets.at(i));
    }
}

void TestDemoCourse::melody()
{
    const QString stored = urokField(u"Электрический ток"_s, u"mid"_s).toString();
    QVERIFY(stored.endsWith(u".mid"_s));
    const QByteArray midi = readAll(Resources::resolveStoredPath(m_dir.path(), stored, ResourceKind::Mid));
    QVERIFY(midi.startsWith("MThd"));
    // The MThd header is always 6 bytes long, and the track count sits at offset 10.
    QCOMPARE(be32(midi, 4), 6u);
    const quint16 tracks = qFromBigEndian<quint16>(midi.constData() + 10);
    int found = 0;
    int notes = 0;
    // Track chunks follow the 14-byte header back to back until the file ends.
    for (qsizetype at = 14; at < midi.size(); ++found) {
        QCOMPARE(midi.mid(at, 4), QByteArray("MTrk"));
        const quint32 size = be32(midi, at + 4);
        const QByteArray track = midi.mid(at + 8, size);
        QCOMPARE(qsizetype(size), track.size());
        QVERIFY(track.endsWith(QByteArray("\xFF\x2F\x00", 3)));
        for (const char c : track) {
            notes += (uchar(c) & 0xF0) == 0x90 ? 1 : 0; // an upper bound, enough to see notes are there
        }
        at += 8 + size;
    }
    QCOMPARE(found, int(tracks));
    QVERIFY(notes > 50);
}

void TestDemoCourse::narration()
{
    const QString stored = urokField(u"Закон Ома"_s, u"wav"_s).toString();
    const QByteArray wav = readAll(Resources::resolveStoredPath(m_dir.path(), stored, ResourceKind::Wav));
    QVERIFY(wav.startsWith("RIFF"));
    QCOMPARE(qsizetype(le32(wav, 4)) + 8, wav.size());
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // The format tag is at 20 and the byte rate at 28 in a standard fmt chunk.
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
    const quint32 byteRate = le32(wav, 28);
    // The search starts past the fmt chunk.
    const qsizetype data = wav.indexOf("data", 36);
    QVERIFY(data > 0);
    const quint32 dataBytes = le32(wav, data + 4);
    QVERIFY(data + 8 + qsizetype(dataBytes) <= wav.size());
    QVERIFY(dataBytes >= byteRate); // at least a second of sound
}

void TestDemoCourse::existingCourseKept()
{
    // A second run must not wipe the teacher's course and journal...
    QSqlQuery count(u"SELECT count(*) FROM jurnal"_s, m_db);
    QVERIFY(count.next());
    const int before = count.value(0).toInt();
    QSqlQuery add(m_db);
    QVERIFY(add.exec(u"INSERT INTO jurnal (urok, ocenka, fio, gruppa) VALUES ('Закон Ома', 0, 'Петров', '9В')"_s));
    // A rerun on an existing course reports 1, and the row just added is still there.
    QCOMPARE(makeCourse(m_dir.path()), 1);
    QVERIFY(count.exec() && count.next());
    QCOMPARE(count.value(0).toInt(), before + 1);

    // ...unless told to replace it, which starts a fresh course in a new directory too.
    QTemporaryDir other;
    QCOMPARE(makeCourse(other.path()), 0);
    // In a fresh folder the plain run succeeds, and --force then replaces that course.
    QCOMPARE(makeCourse(other.path(), { u"--force"_s }), 0);
    {
        QSqlDatabase db = CourseDatabase::openConnection(other.filePath(u"db1.sqlite"_s), u"demo-other"_s);
        QSqlQuery rows(u"SELECT count(*) FROM jurnal"_s, db);
        QVERIFY(rows.next());
        // The replaced course holds only the sample journal rows, the same count as the first
        // course had before the insert.
        QCOMPARE(rows.value(0).toInt(), before);
    }
    // The inner block has already destroyed the QSqlDatabase, so the connection can be removed.
    QSqlDatabase::removeDatabase(u"demo-other"_s);
}

QTEST_GUILESS_MAIN(TestDemoCourse)
#include "tst_democourse.moc"
