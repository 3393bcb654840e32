#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The narration sound of a topic: Russian speech from the espeak-ng
// synthesizer when it is installed, otherwise a short tune of tones so the
// course still has a playable sound.
namespace Narration {

// What produced the file, for the tool's report.
enum class Source { Speech, Tones };

// Writes a WAV file to path. Throws AppError when the file cannot be written.
Source write(const QString &path, const QString &russianText);

// A 16-bit mono PCM WAV file around the samples.
QByteArray wavFile(const QList<qint16> &samples, int sampleRate);

// Soft sine tones with short fades, one after another.
QList<qint16> tones(const QList<double> &frequencies, double secondsEach, int sampleRate);

} // namespace Narration
