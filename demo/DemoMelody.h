#pragma once

#include <QByteArray>

// The course's background melody: a calm tune of thirteen bars for flute
// over a piano accompaniment, about half a minute long.
namespace DemoMelody {

QByteArray midiFile();

} // namespace DemoMelody
