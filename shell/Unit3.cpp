/*
 * Implements the picture window and its drawing area. TForm3 fills its client area with one
 * PictureBox; loadPicture picks a decoder by the lowercased file extension and passes the image to
 * the box, which repaints it scaled with placement. The window is centred on its first show only.
 */
#include "Unit3.h"

#include "AppError.h"
#include "FormKit.h"
#include "Metafile.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

TForm3 *Form3 = nullptr;

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{ }

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRect PictureBox::placement(const QSize &picture, const QSize &area)
{
    // An empty picture or area gives an empty rectangle, which also keeps the divisions below off
    // a zero size.
    if (picture.isEmpty() || area.isEmpty()) {
        return {};
    }
    // The smaller ratio keeps both sides inside the area: a 400x200 picture in a 287x182 area
    // gives ratios 0.7175 and 0.91, so 0.7175, and 287x143.5 truncates to 287x143.
    const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    return { 0, 0, int(std::trunc(picture.width() * scale)), int(std::trunc(picture.height() * scale)) };
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placement(m_picture.size(), size()), m_picture);
}

TForm3::TForm3(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"Form3"_s);
    setWindowTitle(u"Графическое изображение"_s);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    setFont(font);
    resize(287, 182);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new PictureBox(this);
    Image1->setObjectName(u"Image1"_s);
    layout->addWidget(Image1);
}

void TForm3::loadPicture(const QString &path)
{
    // Lowercased so that "PIC.JPG" and "pic.jpg" take the same branch.
    const QString extension = QFileInfo(path).suffix().toLower();
    QImage picture;
    if (extension == u"wmf"_s || extension == u"emf"_s) {
        picture = Metafile::render(path);
    } else if (extension == u"jpg"_s || extension == u"jpeg"_s || extension == u"bmp"_s || extension == u"ico"_s) {
        // The reader is given "jpg" for ".jpeg" and the extension itself for the other formats.
        const QByteArray format = extension == u"jpeg"_s ? QByteArray("jpg") : extension.toLatin1();
        QImageReader reader(path, format);
        // With content sniffing off, a file is decoded only as its extension says, so a mismatched
        // file reads as null and throws below.
        reader.setDecideFormatFromContent(false);
        picture = reader.read();
        if (picture.isNull()) {
            throw AppError(u"%1: %2"_s.arg(QFileInfo(path).fileName(), reader.errorString()));
        }
    } else {
        throw AppError(u"Unknown picture file extension (.%1)"_s.arg(QFileInfo(path).suffix()));
    }
    // Reached only when decoding succeeded, so a failure leaves the old picture shown.
    Image1->setPicture(picture);
}

void TForm3::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        FormKit::centre(this);
    }
    QWidget::showEvent(event);
}
