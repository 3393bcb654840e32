/*
 * Gives the teacher's editor a form for the course's sign-in texts and its optional sign-in
 * picture, and keeps that form in step with the course settings. Each time the tab is shown,
 * load() refills the boxes from CourseSettings of AppDir::path(), so unsaved typing is replaced.
 * The picture button and the save button both pass the picture through checkedPicture, which turns
 * it into a path relative to the course folder or throws AppError. Save writes only after every
 * check has passed, and only then emits saved().
 */
#include "CourseTab.h"

#include "AppError.h"
#include "ErrorHandler.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The sign-in window's size: a picture of its own fills it exactly.
constexpr QSize signInSize(712, 390);

// Creates an edit owned by parent, so Qt deletes it together with the tab, and sets its object
// name and grey placeholder text.
QLineEdit *lineEdit(QWidget *parent, const QString &name, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

CourseTab::CourseTab(QWidget *parent)
    : QWidget(parent)
{
    TitleEdit = lineEdit(this, u"TitleEdit"_s, u"например: Оптика"_s);
    SubtitleEdit = lineEdit(this, u"SubtitleEdit"_s, u"например: для учащихся 9 классов"_s);
    CreditsEdit = new QPlainTextEdit(this);
    CreditsEdit->setObjectName(u"CreditsEdit"_s);
    CreditsEdit->setPlaceholderText(u"Авторы:\nИ. О. Фамилия, учитель физики"_s);
    // A fixed height keeps the credits box a few lines tall, so one author per line stays visible
    // without it taking over the form.
    CreditsEdit->setFixedHeight(70);
    PlaceEdit = lineEdit(this, u"PlaceEdit"_s, u"например: Томск 2026"_s);
    PictureEdit = lineEdit(this, u"PictureEdit"_s, u"не задан: окно входа рисуется из полей выше"_s);
    PictureButton = new QPushButton(u"Выбрать…"_s, this);
    PictureButton->setObjectName(u"PictureButton"_s);
    SaveButton = new QPushButton(u"Сохранить"_s, this);
    SaveButton->setObjectName(u"SaveButton"_s);

    // The stretch factor 1 lets the path box take all spare width while the button keeps its
    // natural size.
    auto *picture = new QHBoxLayout;
    picture->addWidget(PictureEdit, 1);
    picture->addWidget(PictureButton);

    auto *form = new QFormLayout;
    form->addRow(u"Название курса:"_s, TitleEdit);
    form->addRow(u"Для кого курс:"_s, SubtitleEdit);
    form->addRow(u"Авторы (по строке):"_s, CreditsEdit);
    form->addRow(u"Место и год:"_s, PlaceEdit);
    form->addRow(u"Свой рисунок окна входа:"_s, picture);

    // The 712 × 390 in this text repeats signInSize by hand; if that constant changes, this hint
    // has to change with it.
    auto *hint = new QLabel(u"Название, авторы, место и год показываются в окне входа; авторы — ещё и в строке "
                            "состояния главного окна. Свой рисунок окна входа — файл PNG или BMP размером 712 × 390 "
                            "точек в папке курса; чисто красные точки (255, 0, 0) в нём прозрачны."_s,
        this);
    hint->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);

    // Passing this makes the column the tab's own layout; the final stretch keeps the form at the
    // top when the tab is taller than its contents.
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(hint);
    column->addLayout(buttons);
    column->addStretch(1);

    // The handlers throw AppError, so each is wrapped by ErrorHandler::slot, which receives the
    // failure instead of letting it leave the click signal.
    connect(PictureButton, &QPushButton::clicked, this, ErrorHandler::slot(this, &CourseTab::PictureButtonClick));
    connect(SaveButton, &QPushButton::clicked, this, ErrorHandler::slot(this, &CourseTab::SaveButtonClick));
}

void CourseTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reloading on every showing means the boxes reflect the settings file as it is now, and edits
    // that were not saved are discarded.
    load();
}

void CourseTab::load()
{
    // When the settings hold no course yet, a default-constructed Course fills the boxes.
    const CourseSettings::Course course = CourseSettings(AppDir::path()).course().value_or(CourseSettings::Course {});
    TitleEdit->setText(course.title);
    SubtitleEdit->setText(course.subtitle);
    CreditsEdit->setPlainText(course.credits);
    PlaceEdit->setText(course.place);
    PictureEdit->setText(course.picture);
}

QString CourseTab::checkedPicture(const QString &courseDir, const QString &chosen)
{
    // Example: with courseDir "C:/course", a chosen "C:/course/pics/in.png" gives "pics/in.png",
    // while "C:/other/a.png" gives "../other/a.png" and is rejected. A file on another drive comes
    // back absolute and is rejected as well, and ".." alone means the parent folder itself.
    const QString relative = QDir(courseDir).relativeFilePath(chosen);
    if (QFileInfo(relative).isAbsolute() || relative.startsWith(u"../"_s) || relative == u".."_s) {
        throw AppError(u"Рисунок окна входа должен лежать в папке курса: скопируйте его туда и выберите снова"_s);
    }
    // The format is taken from the file's bytes rather than its extension, so a PNG renamed to
    // .bmp still counts as PNG. size() reads only the header; a file that cannot be read yields an
    // empty format or an invalid size and fails the check.
    QImageReader reader(chosen);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if ((format != "png" && format != "bmp") || reader.size() != signInSize) {
        throw AppError(u"Рисунок окна входа должен быть файлом PNG или BMP размером %1 × %2 точек: \"%3\""_s
                           .arg(signInSize.width())
                           .arg(signInSize.height())
                           .arg(QFileInfo(chosen).fileName()));
    }
    // The relative text is what gets stored, so the setting stays valid when the whole course
    // folder is moved.
    return relative;
}

void CourseTab::PictureButtonClick()
{
    FileDialogs::Request request;
    request.parent = this;
    request.directory = AppDir::path();
    request.filter = u"Рисунки|*.png;*.bmp|Все файлы|*.*"_s;
    request.previewPictures = true;
    const QString chosen = FileDialogs::chooseFile(request);
    // An empty result means the dialog was cancelled, and the box is left alone. If checkedPicture
    // throws, the box keeps its previous value.
    if (!chosen.isEmpty()) {
        PictureEdit->setText(checkedPicture(AppDir::path(), chosen));
    }
}

void CourseTab::SaveButtonClick()
{
    CourseSettings::Course course;
    // Surrounding blanks are trimmed from every field before it is stored.
    course.title = TitleEdit->text().trimmed();
    course.subtitle = SubtitleEdit->text().trimmed();
    course.credits = CreditsEdit->toPlainText().trimmed();
    course.place = PlaceEdit->text().trimmed();
    course.picture = PictureEdit->text().trimmed();
    // The box can be typed into by hand, and the file can change after it was chosen, so the
    // stored text is resolved against the course folder and checked again. An empty box means no
    // picture of the course's own.
    if (!course.picture.isEmpty()) {
        course.picture = checkedPicture(AppDir::path(), QDir(AppDir::path()).absoluteFilePath(course.picture));
    }
    // This point is reached only when every check has passed; a throw above leaves both the
    // settings and any listeners of saved untouched.
    CourseSettings(AppDir::path()).setCourse(course);
    Q_EMIT saved(course);
}
