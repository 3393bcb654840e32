#pragma once

#include <QString>

#include <functional>

class QWidget;

// File-open dialogs. Filters are written as description|patterns pairs
// separated by vertical bars ("Все файлы|*.*"); the first entry is selected.
// Tests replace the dialog with a function that answers at once.
namespace FileDialogs {

struct Request {
    QWidget *parent = nullptr;
    QString title;
    QString directory;
    QString filter;
    bool previewPictures = false;
    // A save dialog: asks before replacing a file; a name without an
    // extension gets defaultSuffix.
    bool save = false;
    QString defaultSuffix {};
};

// Returns the full path chosen, or an empty text when cancelled.
QString chooseFile(const Request &request);

using Chooser = std::function<QString(const Request &)>;
// Replaces the dialog (tests); an empty function restores it.
void setChooser(Chooser chooser);

// "Все звуки|*.mid;*.wav|Все файлы|*.*" -> "Все звуки (*.mid *.wav);;Все файлы (*.*)"
QString qtFilter(const QString &pairs);

} // namespace FileDialogs
