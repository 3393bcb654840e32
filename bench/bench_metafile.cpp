// What drawing a metafile in a child process costs over drawing it in the
// window's own process. Run: QT_QPA_PLATFORM=offscreen build/bench/bench_metafile
#include "AppError.h"
#include "Metafile.h"
#include "shell/MetafileFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Median of a few runs, in milliseconds.
double medianOf(const std::function<void()> &run, int rounds = 15)
{
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Processor time the children used so far, in milliseconds: unlike the
// wall clock, it does not depend on how busy the machine is.
double childCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("KORVENT_EXECUTABLE")) {
        qputenv("KORVENT_EXECUTABLE", KORVENT_BINARY);
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<std::pair<QString, QByteArray>> files {
        { u"scheme.wmf"_s, MetafileFixture::placeableScheme() },
        { u"scheme.emf"_s, MetafileFixture::emfScheme() },
    };
    for (const auto &[name, bytes] : files) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return 1;
        }
        file.close();
        try {
            const double inProcess = medianOf([&] {
                QFile in(path);
                if (in.open(QIODevice::ReadOnly)) {
                    Metafile::paint(Metafile::convert(in.readAll(), name), name);
                }
            });
            const double cpuBefore = childCpuMs();
            constexpr int Rounds = 15;
            const double child = medianOf([&] { Metafile::render(path); }, Rounds);
            const double childCpu = (childCpuMs() - cpuBefore) / Rounds;
            std::printf("%-12s in process %7.1f ms, in a child %7.1f ms (extra %7.1f ms; the child's processor "
                        "time %5.1f ms)\n",
                qPrintable(name), inProcess, child, child - inProcess, childCpu);
        } catch (const AppError &e) {
            std::printf("%s: %s\n", qPrintable(name), qPrintable(e.message()));
            return 1;
        }
    }
    return 0;
}
