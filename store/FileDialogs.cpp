/*
 * Shows file-open and file-save dialogs built from "description|patterns" filter strings, and can
 * add a picture preview. chooseFile() first asks a chooser installed with setChooser(); only
 * without one does it build a QFileDialog. The chooser lives in a function-local static shared by
 * every call.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A function-local static, created on first use and shared by setChooser and chooseFile.
FileDialogs::Chooser &chooserSlot()
{
    static FileDialogs::Chooser chooser;
    return chooser;
}

// Shows a reduced copy of the picture under the cursor beside the list.
void addPicturePreview(QFileDialog &dialog)
{
    auto *preview = new QLabel(&dialog);
    preview->setObjectName(u"PicturePreview"_s);
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // The preview is placed only when the dialog's layout is a grid. It takes a new column on the
    // right, spanning from row 1 down to the second-last row.
    if (auto *layout = qobject_cast<QGridLayout *>(dialog.layout())) {
        layout->addWidget(preview, 1, layout->columnCount(), layout->rowCount() - 1, 1);
    }
    // A path that is not a readable image (a folder, say) gives a null image and clears the
    // preview.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            preview->clear();
            return;
        }
        preview->setPixmap(
            QPixmap::fromImage(image.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
}

} // namespace

namespace FileDialogs {

QString qtFilter(const QString &pairs)
{
    const QStringList items = pairs.split(u'|');
    QStringList filters;
    // Items are read in pairs; a trailing item with no pair is dropped, so "A|*.a|B" gives "A
    // (*.a)".
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        QString patterns = items.at(i + 1);
        patterns.replace(u';', u' ');
        filters.append(items.at(i) + u" ("_s + patterns + u')');
    }
    return filters.join(u";;"_s);
}

void setChooser(Chooser chooser)
{
    chooserSlot() = std::move(chooser);
}

QString chooseFile(const Request &request)
{
    // An installed chooser answers instead of any dialog.
    if (chooserSlot()) {
        return chooserSlot()(request);
    }
    QFileDialog dialog(request.parent, request.title, request.directory, qtFilter(request.filter));
    // AnyFile accepts a name that does not exist yet, which a save dialog needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The preview needs Qt's own dialog, since a native dialog has no layout to add it to.
    dialog.setOption(QFileDialog::DontUseNativeDialog, request.previewPictures);
    if (request.previewPictures) {
        addPicturePreview(dialog);
    }
    // A cancelled dialog, or one accepted with nothing selected, returns an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace FileDialogs
