#pragma once

#include <QString>
#include <QStringList>

// Builds the demonstration course "Электрический ток" into a directory: the
// course database with its topics, a few journal rows and the password; the
// topic tree file; lesson pages (HTML and web archives) with their pictures;
// schemes; a video, a melody, a narration; a 40-question test; the start
// and about pages; and copies of the calculator programs.
class DemoCourse {
public:
    struct Programs {
        QString circuitcalc; // full paths of the built programs; empty: not attached
        QString parallelcalc;
    };

    explicit DemoCourse(QString dir);

    // Throws AppError on any failure, and when the directory already holds a
    // course database unless replace is set. The database is written last,
    // so a directory with db1.sqlite holds a complete course.
    void build(const QString &password, const Programs &programs, bool replace);

    // What was made, one line each, for the tool's output.
    const QStringList &report() const { return m_report; }

private:
    QString path(const QString &stored) const;
    void writeFile(const QString &stored, const QByteArray &bytes);
    QString lessonHtml(const QString &content, const QString &title) const;
    void writePage(const QString &content, const QString &title, const QString &stored);
    void writeArchive(const QString &content, const QString &title, const QString &stored, bool relativePictures);
    void writeSchemes();
    void writeMedia();
    void writeTest();
    QString copyProgram(const QString &program);
    void writeTree();
    void writeSettings();
    void writeDatabase(const QString &password);

    QString m_dir;
    QStringList m_report;
    QStringList m_pagePictures; // drawn already into lessons/img
    QString m_circuitcalc; // stored paths of the copied programs
    QString m_parallelcalc;
};
