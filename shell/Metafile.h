#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Windows metafiles (WMF and EMF), the format office suites save drawings in.
namespace Metafile {

// What a converter hands over for painting.
struct Drawing {
    QByteArray svg;
    QSizeF size; // natural size in screen pixels
    QRectF viewBox; // the picture frame in the SVG's own coordinates; empty: the SVG as it is
};

// Renders the drawing; throws AppError naming the file when it cannot. The
// conversion runs in a child process (see childMain).
QImage render(const QString &path);

// The checks made before a converter sees the bytes: the format is known and
// every record lies inside the file, the last one ending it. Throws AppError.
void checkFront(const QByteArray &data, const QString &name);
// Converts in this process; throws AppError.
Drawing convert(const QByteArray &data, const QString &name);
// Paints a converted drawing at its natural size (at most 4096 pixels a side).
QImage paint(const Drawing &drawing, const QString &name);

// The child's side: converts the file and writes the drawing on standard
// output. Run as "Korvent --render-metafile FILE".
inline constexpr char ChildCommand[] = "--render-metafile";
int childMain(const QString &path);

// Whether the fonts libwmf draws a WMF's text with are installed (Debian
// package fonts-urw-base35); without them no WMF with text can be drawn.
bool wmfFontsInstalled();
} // namespace Metafile
