#pragma once

#include <QImage>
#include <QString>

// Windows metafiles (WMF and EMF), the format office suites save drawings in.
namespace Metafile {
// Renders the drawing; throws AppError naming the file when it cannot.
QImage render(const QString &path);
} // namespace Metafile
