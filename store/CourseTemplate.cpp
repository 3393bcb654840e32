/*
 * Supplies the default pages of a new course folder. Each page fills one HTML template, is packed
 * by MhtWriter under a fixed part boundary and a file address, and becomes zas.mht (the start
 * page) or help.mht (the about page). write() creates only the files that are missing and adds a
 * [course] section holding the title only when none can be read, so a teacher's own pages and
 * settings are kept.
 */
#include "CourseTemplate.h"

#include "AppError.h"
#include "CourseSettings.h"
#include "MhtWriter.h"
#include "SystemReason.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QString boundary = u"----=_NextPart_01DC6E2A.4B6F7276"_s;
const QString folder = u"file:///C:/Course/"_s;

QString page(const QString &title, const QString &heading, const QString &body)
{
    // Title and heading are HTML-escaped, while body is inserted as is, since callers pass ready
    // markup; the multi-argument arg() fills all three in one pass, so a "%2" inside a title is
    // not replaced again.
    return uR"(<html>
<head>
<meta http-equiv=Content-Type content="text/html; charset=windows-1251">
<title>%1</title>
<style>
body { font-family: "Times New Roman", serif; font-size: 14pt; color: #1a1a1a; margin: 28px 40px; }
h1 { font-family: Arial, sans-serif; color: #1f3f7a; font-size: 24pt; margin-bottom: 4px; }
.sub { font-family: Arial, sans-serif; color: #5a5a5a; font-size: 12pt; margin-top: 0; }
.note { border-left: 4px solid #1f3f7a; background: #eef2f8; padding: 8px 14px; }
</style>
</head>
<body lang=RU>
<h1>%2</h1>
%3
</body>
</html>
)"_s.arg(title.toHtmlEscaped(), heading.toHtmlEscaped(), body);
}

QByteArray archive(const QString &name, const QString &html)
{
    MhtWriter writer(boundary);
    writer.setHtml(folder + name + u".htm"_s, html);
    return writer.toBytes();
}

void writeIfMissing(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // An existing file is never replaced, even one that holds something other than these pages.
    if (QFileInfo::exists(path)) {
        return;
    }
    // QSaveFile writes aside and renames only on commit(), so a short or failed write leaves no
    // partial page behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppError(
            u"Не удаётся создать файл \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), SystemReason::of(file)));
    }
}

} // namespace

namespace CourseTemplate {

QByteArray startPage(const QString &title)
{
    const QString body = uR"(<p class=sub>Электронный учебник</p>
<p>Добро пожаловать! Выберите тему в списке слева: справа откроется её урок. Команды меню вверху окна
показывают рисунок темы, видео, включают озвучивание и открывают тест.</p>
<p class=note>Учителю: эту страницу можно заменить своей — сохраните её из текстового редактора как
веб-архив (MHT) под именем zas.mht в папке курса.</p>
)"_s;
    return archive(u"zas"_s, page(title, title, body));
}

QByteArray aboutPage(const QString &title)
{
    const QString body = uR"(<p class=sub>О программе</p>
<p>Электронный учебник «%1» работает в обучающей оболочке Korvent: темы курса с уроками, рисунками,
видео и звуком, тесты из 40 вопросов с оценкой и журнал, в который попадают открытые темы и результаты
тестов.</p>
<p class=note>Учителю: сведения об учебнике и его авторах можно записать на эту страницу — файл help.mht в
папке курса.</p>
)"_s.arg(title.toHtmlEscaped());
    // The window title is fixed, while the heading shows the course title.
    return archive(u"help"_s, page(u"О программе"_s, title, body));
}

void write(const QString &courseDir, const QString &title)
{
    const QDir dir(courseDir);
    writeIfMissing(dir, u"zas.mht"_s, startPage(title));
    writeIfMissing(dir, u"help.mht"_s, aboutPage(title));
    CourseSettings settings(courseDir);
    // This also fills the section when the settings file exists but cannot be read, since course()
    // then returns nothing too.
    if (!settings.course()) {
        CourseSettings::Course course;
        course.title = title;
        settings.setCourse(course);
    }
}

} // namespace CourseTemplate
