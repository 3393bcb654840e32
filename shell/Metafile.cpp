#include "Metafile.h"

#include "AppError.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Metafile {

QImage render(const QString &path)
{
    throw AppError(u"%1: metafiles cannot be shown yet"_s.arg(QFileInfo(path).fileName()));
}

} // namespace Metafile
