#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

// What a teacher does with the journal report: click the print button, save
// the preview as a PDF file through the save dialog, close the preview.
// Returns whether the preview showed and the file was chosen.
inline bool saveReportAsPdf(QAbstractButton *printButton, const QString &pdf)
{
    bool saved = false;
    QTimer fileDialogs; // the save dialog runs inside the preview's handler
    QObject::connect(&fileDialogs, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible()) {
                dialog->selectFile(pdf);
                static_cast<QDialog *>(dialog)->accept();
                saved = true;
            }
        }
    });
    fileDialogs.start(10);
    bool previewed = false;
    QTimer::singleShot(0, printButton, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(top); dialog && dialog->isVisible()) {
                previewed = true;
                if (auto *save = dialog->findChild<QAction *>(QStringLiteral("SavePdfAction"))) {
                    save->trigger();
                }
                dialog->reject();
            }
        }
    });
    printButton->click();
    return previewed && saved;
}

// Ghostscript, which reads a PDF's text back; empty when not installed.
inline QString ghostscript()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

// The text layer of a PDF file as Ghostscript extracts it.
inline QString pdfText(const QString &gs, const QString &pdf)
{
    QProcess text;
    text.start(gs,
        { QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
            QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-sOutputFile=-"), pdf });
    if (!text.waitForFinished(60000)) {
        return {};
    }
    return QString::fromUtf8(text.readAllStandardOutput());
}
