/*
 * Checks the course database for a lock and shows a window only while it is busy. That window is a
 * modal dialog with a running bar, and a timer inside it asks about the lock again every RetryMs.
 * The timer accepts the dialog as soon as the lock is gone, while the cancel button ends the wait
 * and hands back the last busy reason.
 */
#include "CourseBusyWait.h"

#include "CourseDatabase.h"

#include <QDir>
#include <QProgressDialog>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace CourseBusyWait {

bool waitUntilFree(const QString &databasePath, QString *reason)
{
    QString busy = CourseDatabase::busyReason(databasePath);
    if (busy.isEmpty()) {
        return true;
    }

    QProgressDialog window;
    window.setObjectName(u"CourseBusyWait"_s);
    window.setWindowTitle(u"Korvent"_s);
    window.setLabelText(
        u"База данных курса \"%1\" занята другой программой.\n"
        "Korvent ждёт, когда она освободится, и сам продолжит запуск."_s.arg(QDir::toNativeSeparators(databasePath)));
    window.setCancelButtonText(u"Не ждать"_s);
    window.setRange(0, 0); // no end known: a running bar
    window.setMinimumDuration(0);
    window.setAutoClose(false);
    window.setAutoReset(false);

    QTimer retry;
    retry.setInterval(RetryMs);
    // Each tick overwrites busy, so on giving up *reason holds the latest cause rather than the
    // first.
    QObject::connect(&retry, &QTimer::timeout, &window, [&] {
        busy = CourseDatabase::busyReason(databasePath);
        if (busy.isEmpty()) {
            window.accept();
        }
    });
    retry.start();
    const bool freed = window.exec() == QDialog::Accepted;
    if (!freed && reason) {
        *reason = busy;
    }
    return freed;
}

} // namespace CourseBusyWait
