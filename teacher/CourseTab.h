#pragma once

#include "CourseSettings.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The editor window's tab of the course's own settings: the title, subtitle,
// credits and place the sign-in window draws and the status bar shows, or a
// complete sign-in picture of the course's own. Kept in korvent.ini.
class CourseTab : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseTab)

public:
    explicit CourseTab(QWidget *parent = nullptr);

    // Fills the boxes from the settings of the course directory.
    void load();

    QLineEdit *TitleEdit;
    QLineEdit *SubtitleEdit;
    QPlainTextEdit *CreditsEdit;
    QLineEdit *PlaceEdit;
    QLineEdit *PictureEdit;
    QPushButton *PictureButton;
    QPushButton *SaveButton;

    // Handlers; they throw AppError for the application's error box.
    void PictureButtonClick();
    void SaveButtonClick();

    // A sign-in picture must be a PNG or BMP of the sign-in window's size
    // inside the course folder; the text to store for it (relative, "/"
    // separated). Throws AppError saying what is wrong.
    static QString checkedPicture(const QString &courseDir, const QString &chosen);

Q_SIGNALS:
    void saved(const CourseSettings::Course &course);

protected:
    void showEvent(QShowEvent *event) override;
};
