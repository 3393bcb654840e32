#pragma once

#include <QImage>
#include <QString>

// Windows metafiles (WMF and EMF), the format office suites save drawings in.
namespace Metafile {
// Renders the drawing; throws AppError naming the file when it cannot.
QImage render(const QString &path);

// Whether the fonts libwmf draws a WMF's text with are installed (Debian
// package fonts-urw-base35); without them no WMF with text can be drawn.
bool wmfFontsInstalled();
} // namespace Metafile
