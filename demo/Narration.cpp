/*
 * Produces a topic's narration WAV. write first tries to have espeak-ng speak the Russian text
 * into the file and checks the result with looksLikeWav. On any failure it writes a C-major
 * arpeggio built by tones and wrapped by wavFile instead. The returned Source tells which of the
 * two happened.
 */
#include "Narration.h"

#include "AppError.h"
#include "LittleEndian.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using LittleEndian::put16;
using LittleEndian::put32;

namespace {

// A WAV file that starts with RIFF....WAVE and has a data chunk.
bool looksLikeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.read(64);
    // 44 bytes is the size of a bare PCM header as wavFile writes it, so the file must be larger
    // to hold any samples; only the first 64 bytes are searched for the data chunk.
    return file.size() > 44 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE" && head.contains("data");
}

bool speak(const QString &path, const QString &text)
{
    const QString program = QStandardPaths::findExecutable(u"espeak-ng"_s);
    if (program.isEmpty()) {
        return false;
    }
    // The text goes through standard input, so no shell and no quoting.
    QProcess process;
    process.start(program, { u"-v"_s, u"ru"_s, u"-s"_s, u"140"_s, u"-w"_s, path, u"--stdin"_s });
    if (!process.waitForStarted(10000)) {
        return false;
    }
    process.write(text.toUtf8());
    process.closeWriteChannel();
    // A timeout, crash or non-zero exit leaves no file behind, so the fallback in write starts
    // from a clean path.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        QFile::remove(path);
        return false;
    }
    if (!looksLikeWav(path)) {
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

namespace Narration {

QByteArray wavFile(const QList<qint16> &samples, int sampleRate)
{
    const auto dataBytes = quint32(samples.size() * 2);
    QByteArray out("RIFF", 4);
    // The RIFF size counts everything after its own eight bytes: 1000 samples give 2000 data bytes
    // and 2036 here, for a 2044-byte file.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate) * 2); // bytes per second
    put16(out, 2); // bytes per sample frame
    put16(out, 16); // bits per sample
    out += "data";
    put32(out, dataBytes);
    for (const qint16 s : samples) {
        put16(out, quint16(s));
    }
    return out;
}

QList<qint16> tones(const QList<double> &frequencies, double secondsEach, int sampleRate)
{
    QList<qint16> samples;
    // At 22050 Hz, 0.35 s gives 7717 samples per tone and the fade is 441 samples (20 ms). The
    // envelope rises linearly over the first 441 and falls over the last 441, and the factor 0.3
    // keeps the peak near 9830.
    const int each = int(secondsEach * sampleRate);
    const int fade = sampleRate / 50;
    for (const double f : frequencies) {
        for (int i = 0; i < each; ++i) {
            const double envelope = std::min({ 1.0, double(i) / fade, double(each - i) / fade });
            const double v = 0.3 * envelope * std::sin(2 * std::numbers::pi * f * i / sampleRate);
            samples.append(qint16(std::lround(v * 32767)));
        }
    }
    return samples;
}

Source write(const QString &path, const QString &russianText)
{
    if (speak(path, russianText)) {
        return Source::Speech;
    }
    // A rising and falling arpeggio in C major.
    const QList<double> notes { 261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 261.63 };
    const QByteArray wav = wavFile(tones(notes, 0.35, 22050), 22050);
    // QSaveFile replaces the file at path only when commit succeeds, so a failed write leaves no
    // half-written WAV.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size() || !file.commit()) {
        throw AppError(u"Не удаётся записать файл \"%1\": %2"_s.arg(path, file.errorString()));
    }
    return Source::Tones;
}

} // namespace Narration
