#pragma once

#include <QString>

#include <cstdio>

// Progress of a long job on a terminal: one line rewritten in place
// ("\r…"), with the percentage and the rows done and in all. The line is
// ended when the job ends, however it ends, so what follows starts clean.
class TerminalProgress {
public:
    TerminalProgress(FILE *stream, QString caption);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    void operator()(qint64 done, qint64 total);

    // The line as shown for these counts.
    static QString line(const QString &caption, qint64 done, qint64 total);

private:
    FILE *m_stream;
    QString m_caption;
    QString m_shown;
};
