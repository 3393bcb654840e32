/*
 * Rewrites one terminal line in place. Each call formats the counts and skips the write when the
 * text is unchanged. Otherwise it pads with blanks over what a longer earlier line left behind.
 * The destructor ends the line only if something was shown.
 */
#include "TerminalProgress.h"

#include <QLocale>

using namespace Qt::StringLiterals;

TerminalProgress::TerminalProgress(FILE *stream, QString caption)
    : m_stream(stream)
    , m_caption(std::move(caption))
{ }

TerminalProgress::~TerminalProgress()
{
    if (!m_shown.isEmpty()) {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
    }
}

QString TerminalProgress::line(const QString &caption, qint64 done, qint64 total)
{
    // A done count above total is taken as the total, so the percentage stays at most 100: done
    // 250 of 200 shows 100%, and 0 of 0 also shows 100%.
    total = std::max(total, done);
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    // Digit groups as the desktop writes them: 200 000 on a Russian one.
    const QLocale locale;
    return u"%1 %2% (%3 из %4 строк журнала)"_s.arg(caption)
        .arg(percent, 3)
        .arg(locale.toString(done), locale.toString(total));
}

void TerminalProgress::operator()(qint64 done, qint64 total)
{
    const QString text = line(m_caption, done, total);
    if (text == m_shown) {
        return;
    }
    // Blanks wipe what a longer line before left behind.
    const qsizetype wipe = std::max<qsizetype>(0, m_shown.size() - text.size());
    std::fputs((u'\r' + text + QString(wipe, u' ')).toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
    m_shown = text;
}
