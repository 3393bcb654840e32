// Renders the application icon's SVG to PNG files of the icon-theme sizes.
//   render_icon SVG OUTDIR SIZE...   writes OUTDIR/SIZExSIZE.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // Needs the SVG, the output directory and at least one size; wrong usage exits with 2, and any
    // later failure with 1.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render_icon SVG OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: %s is not a valid SVG\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir out(args.at(2));
    for (const QString &sizeText : args.mid(3)) {
        // A size that is not a number becomes 0, which gives a null image; its save then fails,
        // and the run ends with 1.
        const int size = sizeText.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle, the SVG is scaled over the whole square image.
        svg.render(&painter);
        painter.end();
        // For example, size 48 writes OUTDIR/48x48.png.
        const QString path = out.filePath(u"%1x%1.png"_s.arg(size));
        if (!image.save(path)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
