#pragma once

#include <QString>

class QFileDevice;

// The reason a file or database operation failed, as a Russian teacher reads
// it: the common causes (file missing, no permission, disk full, database
// busy or locked, not a database) said in Russian, with the system's own
// text kept after it in brackets for an administrator. Other texts stay as
// the system gave them.
namespace SystemReason {

QString explain(const QString &technical);
QString of(const QFileDevice &file);

} // namespace SystemReason
