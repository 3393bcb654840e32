/*
 * Writes every file of the demonstration course into one directory, then its database and
 * settings. Stored paths keep backslashes, as the database holds them, and path() turns them into
 * file-system paths under m_dir. writeFile creates folders and replaces files whole. Lesson texts
 * come from Qt resources, and their {{title}}, {{body}} and {{pic:name}} placeholders are filled
 * with pictures drawn by DemoPictures. One topics table feeds the pages, the tree and the database
 * rows.
 */
#include "DemoCourse.h"

#include "AppError.h"
#include "AviWriter.h"
#include "CourseDatabase.h"
#include "CourseSettings.h"
#include "DemoMelody.h"
#include "DemoPictures.h"
#include "MhtWriter.h"
#include "Narration.h"
#include "OhmTest.h"
#include "TreeFile.h"
#include "Windows1251.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// How a topic's page is saved. Html is a Windows-1251 .htm page. The other two are .mht web
// archives whose pictures are referenced by full URL, or by a path relative to the page for
// ArchiveRelative.
enum class PageForm { Html, Archive, ArchiveRelative };

// Bit flags OR-ed into Topic::extras. Each one fills one optional column of the topic's database
// row. When both calculator flags are set, WithCircuitCalc wins.
enum Extra : unsigned {
    NoExtra = 0,
    WithVideo = 1,
    WithMelody = 2,
    WithNarration = 4,
    WithTest = 8,
    WithCircuitCalc = 16,
    WithParallelCalc = 32,
};

struct Topic {
    int level;
    const char16_t *title;
    const char16_t *content; // content/<content>.html, and the page's file name
    PageForm form;
    const char16_t *scheme; // stored path of the picture; nullptr: none, u"": detached
    // NoExtra leaves the video, test, melody, narration and program columns NULL.
    unsigned extras;
};

// The course: titles are the keys by which the tree finds the rows.
constexpr Topic topics[] = {
    { 0, u"Электрический ток", u"tok", PageForm::Html, nullptr, WithMelody },
    { 1, u"Что такое электрический ток", u"chto_takoe_tok", PageForm::Html, u"schemes\\provodnik.jpg", WithVideo },
    { 1, u"Источники тока", u"istochniki", PageForm::Html, u"schemes\\istochniki.bmp", NoExtra },
    { 0, u"Электрическая цепь", u"cep", PageForm::ArchiveRelative, u"schemes\\cep.jpg", NoExtra },
    { 1, u"Сила тока. Амперметр", u"sila_toka", PageForm::Html, u"schemes\\ampermetr.jpg", NoExtra },
    { 1, u"Напряжение. Вольтметр", u"napryazhenie", PageForm::Html, u"schemes\\voltmetr.bmp", NoExtra },
    // Its picture was detached in the editor: the field holds the empty text.
    { 1, u"Сопротивление проводника", u"soprotivlenie", PageForm::Html, u"", NoExtra },
    { 0, u"Закон Ома", u"zakon_oma", PageForm::Archive, u"schemes\\zakon_oma.jpg", WithNarration },
    { 1, u"Закон Ома для участка цепи", u"oma_uchastok", PageForm::Html, u"schemes\\oma.bmp", NoExtra },
    { 2, u"Вольт-амперная характеристика", u"vah", PageForm::Html, u"schemes\\vah.jpg", NoExtra },
    { 2, u"Проверь себя: закон Ома", u"proverka", PageForm::Html, nullptr, WithTest },
    { 1, u"Последовательное соединение", u"posledovatelnoe", PageForm::Html, u"schemes\\posledovatelnoe.bmp",
        WithCircuitCalc },
    { 1, u"Параллельное соединение", u"parallelnoe", PageForm::Html, u"schemes\\parallelnoe.jpg", WithParallelCalc },
    { 0, u"Работа и мощность тока", u"rabota", PageForm::Html, u"schemes\\lampa.jpg", NoExtra },
    { 1, u"Электробезопасность", u"bezopasnost", PageForm::Html, u"schemes\\opasno.bmp", NoExtra },
};

// The pictures behind the schemes of the picture command.
struct Scheme {
    // The path as it is stored in the topic table and written under the course directory. Its
    // extension picks BMP or JPEG.
    const char16_t *stored;
    const char16_t *picture;
};

// Each non-empty scheme path in topics has its row here. Without a row, its picture file would
// never be written.
constexpr Scheme schemes[] = {
    { u"schemes\\provodnik.jpg", u"electrons_flow" },
    { u"schemes\\istochniki.bmp", u"cells" },
    { u"schemes\\cep.jpg", u"scheme_simple" },
    { u"schemes\\ampermetr.jpg", u"scheme_ammeter" },
    { u"schemes\\voltmetr.bmp", u"scheme_voltmeter" },
    { u"schemes\\zakon_oma.jpg", u"ohm_triangle" },
    { u"schemes\\oma.bmp", u"scheme_ohm" },
    { u"schemes\\vah.jpg", u"graph_iu" },
    { u"schemes\\posledovatelnoe.bmp", u"scheme_series" },
    { u"schemes\\parallelnoe.jpg", u"scheme_parallel" },
    { u"schemes\\lampa.jpg", u"lamp_power" },
    { u"schemes\\opasno.bmp", u"danger_sign" },
};

// Shared by the file writers and the database rows, so a file and the column pointing at it name
// the same path.
const QString videoPath = u"video\\tok.avi"_s;
const QString melodyPath = u"music\\melody.mid"_s;
const QString narrationPath = u"sound\\zakon_oma.wav"_s;
const QString testFolder = u"tests\\ohm"_s;
// The first question's page, which is the one the topic row points to. writeTest numbers pages
// from 1.
const QString testPath = u"tests\\ohm\\1.htm"_s;

// Where an office suite would have saved the page before packing it.
const QString archiveFolder = u"file:///C:/0A3F7C21/"_s;
// MIME boundary handed to MhtWriter for every archive. It must not occur inside any part's
// content.
const QString archiveBoundary = u"----=_NextPart_01DA3C5E.6B2F8A40"_s;

const QRegularExpression &picturePlaceholder()
{
    // Built once on first use. It captures the name after pic:, and only lowercase letters and
    // underscores match. A placeholder with other characters stays in the text and trips the
    // leftover-{{ check.
    static const QRegularExpression re(u"\\{\\{pic:([a-z_]+)\\}\\}"_s);
    return re;
}

QString readResource(const QString &name)
{
    // Lesson texts are compiled in as Qt resources under :/content/ and read as UTF-8.
    QFile file(u":/content/"_s + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(u"Нет текста \"%1\" среди исходных текстов курса"_s.arg(name));
    }
    return QString::fromUtf8(file.readAll());
}

QByteArray encodeImage(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // BMP files of old courses are 24-bit pictures without alpha.
    const QImage picture = image.convertToFormat(QImage::Format_RGB888);
    // A quality of -1 keeps the image writer's default.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, quality)) {
        throw AppError(u"Не удаётся сохранить рисунок в формате %1"_s.arg(QString::fromLatin1(format)));
    }
    return bytes;
}

QString optionalText(const char16_t *text)
{
    // Callers pass the null test alongside this value, since field decides NULL from that flag and
    // not from the string.
    return text == nullptr ? QString() : QString::fromUtf16(text);
}

// Binds a resource field: a null QString becomes NULL, the empty text stays
// the empty text (which QString() and u""_s would not tell apart).
QVariant field(const QString &value, bool isNull)
{
    // A QVariant typed QString that holds no value binds as SQL NULL.
    return isNull ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

void exec(QSqlQuery &query)
{
    // Turns a failed statement into an AppError carrying the driver's message. That unwinds
    // writeDatabase into its cleanup.
    if (!query.exec()) {
        throw AppError(query.lastError().text());
    }
}

} // namespace

// Made absolute and cleaned once. Every path() result and every error message then names the same
// full directory, even if the working directory changes.
DemoCourse::DemoCourse(QString dir)
    : m_dir(QDir::cleanPath(QDir(dir).absolutePath()))
{ }

QString DemoCourse::path(const QString &stored) const
{
    // For example, lessons\img\cells.png becomes <dir>/lessons/img/cells.png.
    QString relative = stored;
    relative.replace(u'\\', u'/');
    return m_dir + u'/' + relative;
}

void DemoCourse::writeFile(const QString &stored, const QByteArray &bytes)
{
    const QString target = path(stored);
    // Creates every missing parent folder, however deep the stored path goes.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        throw AppError(u"Не удаётся создать папку \"%1\""_s.arg(QFileInfo(target).absolutePath()));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file intact.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppError(u"Не удаётся записать файл \"%1\": %2"_s.arg(target, file.errorString()));
    }
}

QString DemoCourse::lessonHtml(const QString &content, const QString &title) const
{
    // The title is escaped, while the body goes in as raw HTML. The title is substituted before
    // the body is inserted, so the body is never searched for {{title}}. A {{title}} inside the
    // body is caught later as an unfilled placeholder.
    QString html = readResource(u"page.html"_s);
    html.replace(u"{{title}}"_s, title.toHtmlEscaped());
    html.replace(u"{{body}}"_s, readResource(content + u".html"_s));
    return html;
}

void DemoCourse::writePage(const QString &content, const QString &title, const QString &stored)
{
    QString html = lessonHtml(content, title);
    // Names are collected before any replacing, so the matches are taken from the unchanged text.
    // Duplicates do no harm: the second pass finds nothing left to replace, and the picture is
    // already listed in m_pagePictures.
    QRegularExpressionMatchIterator it = picturePlaceholder().globalMatch(html);
    QStringList used;
    while (it.hasNext()) {
        used << it.next().captured(1);
    }
    for (const QString &name : std::as_const(used)) {
        // Pages live in lessons/, so img/<name>.png resolves to lessons/img, where the picture
        // file is written.
        html.replace(u"{{pic:"_s + name + u"}}"_s, u"img/"_s + name + u".png"_s);
        // m_pagePictures spans all pages of one build, so a picture shared by several pages is
        // drawn and written once.
        if (!m_pagePictures.contains(name)) {
            writeFile(u"lessons\\img\\"_s + name + u".png"_s, encodeImage(DemoPictures::draw(name), "PNG"));
            m_pagePictures << name;
        }
    }
    // Catches any placeholder that was not filled, such as {{title}} inside a body or a picture
    // name with capitals.
    if (html.contains(u"{{"_s)) {
        throw AppError(u"В тексте \"%1\" осталась незаполненная вставка"_s.arg(content));
    }
    QString crlf = html;
    // Existing CRLF pairs are first folded to LF, so that turning every LF into CRLF does not
    // yield CR CR LF.
    crlf.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    writeFile(stored, Windows1251::encodeHtml(crlf));
}

void DemoCourse::writeArchive(
    const QString &content, const QString &title, const QString &stored, bool relativePictures)
{
    QString html = lessonHtml(content, title);
    // For example, lessons\cep.mht gives the base cep, the page location …/cep.htm and the picture
    // folder cep_files/.
    const QString base = QFileInfo(path(stored)).completeBaseName();
    const QString pageLocation = archiveFolder + base + u".htm"_s;
    const QString filesFolder = base + u"_files/"_s;
    MhtWriter archive(archiveBoundary);
    QStringList used;
    QRegularExpressionMatchIterator it = picturePlaceholder().globalMatch(html);
    while (it.hasNext()) {
        // Keeps unique names in order of first appearance. Each name's position decides its
        // picture's number.
        const QString name = it.next().captured(1);
        if (!used.contains(name)) {
            used << name;
        }
    }
    for (qsizetype i = 0; i < used.size(); ++i) {
        // Zero-padded to three digits, so the first picture is image001.png.
        const QString file = u"image%1.png"_s.arg(int(i + 1), 3, 10, QChar(u'0'));
        const QString location = archiveFolder + filesFolder + file;
        // Office suites write either a path relative to the page or the full URL.
        html.replace(u"{{pic:"_s + used.at(i) + u"}}"_s, relativePictures ? filesFolder + file : location);
        // The part is always addressed by its full URL, whichever form the HTML uses. Pictures are
        // drawn anew for each archive, unlike writePage's shared folder.
        archive.addPart(location, u"image/png"_s, encodeImage(DemoPictures::draw(used.at(i)), "PNG"));
    }
    if (html.contains(u"{{"_s)) {
        throw AppError(u"В тексте \"%1\" осталась незаполненная вставка"_s.arg(content));
    }
    // Set only after every placeholder is replaced, so the page part carries the final picture
    // references.
    archive.setHtml(pageLocation, html);
    writeFile(stored, archive.toBytes());
}

void DemoCourse::writeSchemes()
{
    for (const Scheme &s : schemes) {
        const QString stored = QString::fromUtf16(s.stored);
        const QImage picture = DemoPictures::draw(QString::fromUtf16(s.picture));
        // A .bmp path is encoded as BMP; any other path becomes JPEG at quality 90.
        writeFile(stored, stored.endsWith(u".bmp"_s) ? encodeImage(picture, "BMP") : encodeImage(picture, "JPG", 90));
    }
    m_report << u"схемы: %1 файлов JPEG и BMP в schemes/"_s.arg(std::size(schemes));
}

void DemoCourse::writeMedia()
{
    constexpr int fps = 10;
    constexpr int seconds = 4;
    const QSize size(320, 240);
    AviWriter video(size, fps);
    // 10 frames per second for 4 seconds gives 40 frames, numbered 0 to 39.
    for (int i = 0; i < fps * seconds; ++i) {
        video.addFrame(DemoPictures::videoFrame(i, fps, size));
    }
    writeFile(videoPath, video.toBytes());
    m_report << u"видео: %1, %2 кадров %3×%4, %5 кадров/с"_s.arg(videoPath)
                    .arg(video.frameCount())
                    .arg(size.width())
                    .arg(size.height())
                    .arg(fps);

    writeFile(melodyPath, DemoMelody::midiFile());
    m_report << u"мелодия: %1"_s.arg(melodyPath);

    // Narration::write takes a file-system path instead of bytes, so the folder that writeFile
    // would make is created here.
    const QString narrationFile = path(narrationPath);
    if (!QDir().mkpath(QFileInfo(narrationFile).absolutePath())) {
        throw AppError(u"Не удаётся создать папку \"%1\""_s.arg(QFileInfo(narrationFile).absolutePath()));
    }
    const Narration::Source source = Narration::write(narrationFile, readResource(u"narration.txt"_s));
    m_report << (source == Narration::Source::Speech
            ? u"озвучка: %1 (речь espeak-ng)"_s.arg(narrationPath)
            : u"озвучка: %1 (espeak-ng не найден, записана мелодия из тонов)"_s.arg(narrationPath));
}

void DemoCourse::writeTest()
{
    const QList<OhmTest::Question> questions = OhmTest::questions();
    // The answer key and one page per question go into tests\ohm. Pages are numbered from 1, so
    // the first one is testPath.
    writeFile(testFolder + u"\\otwet.txt"_s, OhmTest::answerKey(questions));
    for (qsizetype i = 0; i < questions.size(); ++i) {
        writeFile(testFolder + u'\\' + QString::number(i + 1) + u".htm"_s, OhmTest::page(int(i + 1), questions.at(i)));
    }
    m_report << u"тест: %1 вопросов в %2, ключ otwet.txt"_s.arg(questions.size()).arg(testFolder);
}

QString DemoCourse::copyProgram(const QString &program)
{
    // An empty path means the program is not attached. Nothing is copied, and the empty result
    // makes the topic's exe column NULL.
    if (program.isEmpty()) {
        return {};
    }
    const QFileInfo source(program);
    if (!source.isFile() || !source.isExecutable()) {
        throw AppError(u"Программа \"%1\" не найдена"_s.arg(program));
    }
    // The name stays the program's own: "circuitcalc" here, "circuitcalc.exe" on Windows.
    const QString stored = u"programs\\"_s + source.fileName();
    const QString target = path(stored);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        throw AppError(u"Не удаётся создать папку \"%1\""_s.arg(QFileInfo(target).absolutePath()));
    }
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier build is
    // removed first. A failed removal then shows up as a failed copy.
    QFile::remove(target);
    if (!QFile::copy(source.absoluteFilePath(), target) || !QFile::setPermissions(target, source.permissions())) {
        throw AppError(u"Не удаётся скопировать программу \"%1\" в \"%2\""_s.arg(program, target));
    }
    m_report << u"программа: %1"_s.arg(stored);
    return stored;
}

void DemoCourse::writeTree()
{
    TreeNodes roots;
    // levels[k] points at the list that takes the next topic of level k: the roots, or the
    // children of the last topic one level up.
    QList<TreeNodes *> levels { &roots };
    for (const Topic &t : topics) {
        // Drops every deeper entry and returns to this level. A topic may be at most one level
        // deeper than the topic before it, because resize fills new entries with null.
        levels.resize(t.level + 1);
        TreeNodes *siblings = levels.at(t.level);
        siblings->append({ QString::fromUtf16(t.title), {} });
        // Pushed after the append, so it points into the new node. A later sibling at this level
        // truncates the pointer away before that list grows again.
        levels.append(&siblings->last().children);
    }
    TreeFile::write(path(u"log.log"_s), roots);
    m_report << u"дерево тем: log.log, %1 тем"_s.arg(std::size(topics));
}

void DemoCourse::writeDatabase(const QString &password)
{
    // createCourse makes the database file and stores the password before any row goes in. The
    // named connection stays apart from any default one.
    CourseDatabase::createCourse(m_dir, password);
    const QString dbPath = path(QString::fromLatin1(CourseDatabase::FileName));
    const QString connection = u"korvent-demo-course"_s;
    try {
        {
            QSqlDatabase db = CourseDatabase::openConnection(dbPath, connection);
            // All topic and journal rows go into one transaction, committed only after the last
            // row.
            if (!db.transaction()) {
                throw AppError(db.lastError().text());
            }
            QSqlQuery insert(db);
            if (!insert.prepare(u"INSERT INTO urok (urok, htm, jpg, avi, test, mid, wav, exe) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s)) {
                throw AppError(insert.lastError().text());
            }
            for (const Topic &t : topics) {
                const QString content = QString::fromUtf16(t.content);
                const QString page = u"lessons\\"_s + content + (t.form == PageForm::Html ? u".htm"_s : u".mht"_s);
                // An empty stored path binds as NULL below. That covers topics without a
                // calculator flag and programs that were not attached.
                const QString exe = (t.extras & WithCircuitCalc) != 0 ? m_circuitcalc
                    : (t.extras & WithParallelCalc) != 0              ? m_parallelcalc
                                                                      : QString();
                insert.addBindValue(QString::fromUtf16(t.title));
                insert.addBindValue(page);
                insert.addBindValue(field(optionalText(t.scheme), t.scheme == nullptr));
                // Each media column holds the shared path when its flag is set, and NULL
                // otherwise.
                insert.addBindValue(field(videoPath, (t.extras & WithVideo) == 0));
                insert.addBindValue(field(testPath, (t.extras & WithTest) == 0));
                insert.addBindValue(field(melodyPath, (t.extras & WithMelody) == 0));
                insert.addBindValue(field(narrationPath, (t.extras & WithNarration) == 0));
                insert.addBindValue(field(exe, exe.isEmpty()));
                exec(insert);
            }

            // A few days of a class's work, so the teacher's journal has rows to show.
            struct Visit {
                int daysAgo;
                const char16_t *topic;
                int points;
                const char16_t *name;
                const char16_t *group;
            };
            // Each attempt at the test appears as two rows on the same day, one with 0 points and
            // one with the score.
            static constexpr Visit journal[] = {
                { 6, u"Электрический ток", 0, u"Иванов Пётр Сергеевич", u"8А" },
                { 6, u"Что такое электрический ток", 0, u"Иванов Пётр Сергеевич", u"8А" },
                { 6, u"Электрическая цепь", 0, u"Смирнова Анна Олеговна", u"8А" },
                { 5, u"Сила тока. Амперметр", 0, u"Смирнова Анна Олеговна", u"8А" },
                { 3, u"Закон Ома", 0, u"Кузнецов Илья Андреевич", u"8Б" },
                { 3, u"Закон Ома для участка цепи", 0, u"Кузнецов Илья Андреевич", u"8Б" },
                { 2, u"Проверь себя: закон Ома", 0, u"Смирнова Анна Олеговна", u"8А" },
                { 2, u"Проверь себя: закон Ома", 92, u"Смирнова Анна Олеговна", u"8А" },
                { 1, u"Проверь себя: закон Ома", 0, u"Кузнецов Илья Андреевич", u"8Б" },
                { 1, u"Проверь себя: закон Ома", 68, u"Кузнецов Илья Андреевич", u"8Б" },
            };
            QSqlQuery row(db);
            if (!row.prepare(u"INSERT INTO jurnal (data, fio, gruppa, urok, ocenka) VALUES (?, ?, ?, ?, ?)"_s)) {
                throw AppError(row.lastError().text());
            }
            const QDate today = QDate::currentDate();
            for (const Visit &v : journal) {
                // Dates count back from the build day, so the rows fall within the week before it.
                row.addBindValue(today.addDays(-v.daysAgo));
                row.addBindValue(QString::fromUtf16(v.name));
                row.addBindValue(QString::fromUtf16(v.group));
                row.addBindValue(QString::fromUtf16(v.topic));
                row.addBindValue(v.points);
                exec(row);
            }
            if (!db.commit()) {
                throw AppError(db.lastError().text());
            }
            // The queries and the connection must be released before removeDatabase. The enclosing
            // block ends db's scope for the same reason.
            insert = QSqlQuery();
            row = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    } catch (...) {
        // By this point db is already out of scope, so the connection can be removed before the
        // files are deleted. The exception is then rethrown unchanged.
        QSqlDatabase::removeDatabase(connection);
        // No half-filled course: without db1.sqlite the directory is not a course.
        QFile::remove(dbPath);
        QFile::remove(dbPath + u"-wal"_s);
        QFile::remove(dbPath + u"-shm"_s);
        throw;
    }
    m_report << u"база курса: db1.sqlite, %1 тем, журнал с примерами"_s.arg(std::size(topics));
}

void DemoCourse::build(const QString &password, const Programs &programs, bool replace)
{
    if (password.isEmpty()) {
        throw AppError(u"Пароль учителя не может быть пустым"_s);
    }
    const QString dbPath = path(QString::fromLatin1(CourseDatabase::FileName));
    if (QFileInfo::exists(dbPath)) {
        if (!replace) {
            throw AppError(
                u"В папке \"%1\" уже есть курс (db1.sqlite); чтобы заменить его, укажите --force"_s.arg(m_dir));
        }
        // Without replace, an existing course is refused. With it, the database and its -wal and
        // -shm files are removed first, and the other files are simply overwritten as they are
        // written.
        for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s }) {
            if (QFileInfo::exists(dbPath + suffix) && !QFile::remove(dbPath + suffix)) {
                throw AppError(u"Не удаётся удалить \"%1\""_s.arg(dbPath + suffix));
            }
        }
    }
    if (!QDir().mkpath(m_dir)) {
        throw AppError(u"Не удаётся создать папку курса \"%1\""_s.arg(m_dir));
    }

    for (const Topic &t : topics) {
        const QString content = QString::fromUtf16(t.content);
        const QString title = QString::fromUtf16(t.title);
        if (t.form == PageForm::Html) {
            writePage(content, title, u"lessons\\"_s + content + u".htm"_s);
        } else {
            writeArchive(content, title, u"lessons\\"_s + content + u".mht"_s, t.form == PageForm::ArchiveRelative);
        }
    }
    m_report << u"уроки: %1 страниц в lessons/, рисунки в lessons/img/"_s.arg(std::size(topics));
    // The start and help pages are archives too, with full-URL picture references, stored at the
    // course root.
    writeArchive(u"zas"_s, u"Электрический ток"_s, u"zas.mht"_s, false);
    writeArchive(u"help"_s, u"О программе"_s, u"help.mht"_s, false);
    m_report << u"начальная страница zas.mht, справка help.mht"_s;
    writeSchemes();
    writeMedia();
    writeTest();
    // Copied before writeDatabase, which reads these stored paths for the exe column.
    m_circuitcalc = copyProgram(programs.circuitcalc);
    m_parallelcalc = copyProgram(programs.parallelcalc);
    writeTree();
    // Written after every file its rows refer to; only the settings come after it.
    writeDatabase(password);
    writeSettings();
}

void DemoCourse::writeSettings()
{
    CourseSettings::Course course;
    course.title = u"Электрический ток"_s;
    course.subtitle = u"для учащихся 8–9 классов"_s;
    course.credits = u"Авторы-составители:\nканд. пед. наук, доцент И. П. Светлов\nканд. физ.-мат. наук О. Н. Кравец"_s;
    course.place = u"Новосибирск 2026"_s;
    // Stored through CourseSettings in the course directory. The \n breaks in credits separate its
    // lines.
    CourseSettings(m_dir).setCourse(course);
    m_report << u"настройки курса: korvent.ini (название, авторы)"_s;
}
