// Parsing web archives made of one long line, the shape that used to take
// time growing with the square of the size. Run: ./bench_mht [megabytes...]
#include "MhtArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);

const QByteArray Header = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
                          "--b\r\nContent-Type: text/html\r\nContent-Location: file:///C:/a.htm\r\n\r\n";

// One line of about `bytes` bytes: head, then unit over and over, then tail.
QByteArray oneLine(qsizetype bytes, const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    QByteArray data;
    data.reserve(bytes + tail.size() + unit.size());
    data += head;
    while (data.size() < bytes) {
        data += unit;
    }
    return data + tail;
}

// Delimiters that are not at a line start.
QByteArray delimiterLine(qsizetype bytes)
{
    return oneLine(bytes, Header, "x--b", "\r\n--b--\r\n");
}

// References the page would have rewritten.
QByteArray referenceLine(qsizetype bytes)
{
    return oneLine(bytes, Header, "<img src=\"a.htm\"><div style=\"background:url(a.htm\">", "\r\n--b--\r\n");
}

// A header that never ends.
QByteArray headerLine(qsizetype bytes)
{
    return oneLine(bytes, "Content-Type: multipart/related; boundary=\"b\"; x=\"", "--b;--b:", {});
}

double millisecondsFor(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<double> sizes { 0.3, 2.4, 4.8, 50 };
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            sizes.append(QByteArray(argv[i]).toDouble());
        }
    }
    const QList<std::pair<QString, QByteArray (*)(qsizetype)>> shapes {
        { u"delimiters in one line"_s, delimiterLine },
        { u"references in one line"_s, referenceLine },
        { u"one endless header"_s, headerLine },
    };
    for (const auto &[name, make] : shapes) {
        for (const double megabytes : sizes) {
            const QByteArray data = make(qsizetype(megabytes * 1024 * 1024));
            MhtArchive archive;
            const double parse = millisecondsFor([&] {
                try {
                    archive = MhtArchive::parse(data);
                } catch (...) { }
            });
            const double link = archive.parts().isEmpty()
                ? 0
                : millisecondsFor([&] { archive.linkedText(archive.mainPart(), [](int) { return u"p"_s; }); });
            out << qSetFieldWidth(26) << Qt::left << name << qSetFieldWidth(0)
                << u" %1 MB: parse %2 ms, rewrite %3 ms"_s.arg(megabytes, 5, 'f', 1)
                       .arg(parse, 8, 'f', 1)
                       .arg(link, 8, 'f', 1)
                << Qt::endl;
        }
    }
    return 0;
}
