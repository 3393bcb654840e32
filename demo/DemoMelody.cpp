#include "DemoMelody.h"

#include "MidiWriter.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

constexpr int rest = -1;

struct Note {
    int key; // MIDI key number, or rest
    int eighths;
};

// The tune, bar by bar (8 eighths a bar), with the chord of each half bar.
struct Bar {
    QList<Note> melody;
    int chord1; // root key of the chord in the first half
    bool minor1;
    int chord2;
    bool minor2;
};

const QList<Bar> &tune()
{
    // C = 48, D = 50, E = 52, F = 53, G = 55, A = 57 (roots in the bass octave).
    static const QList<Bar> bars {
        { { { 64, 2 }, { 67, 2 }, { 72, 2 }, { 67, 2 } }, 48, false, 48, false },
        { { { 69, 2 }, { 72, 1 }, { 71, 1 }, { 69, 2 }, { 64, 2 } }, 57, true, 57, true },
        { { { 65, 2 }, { 69, 2 }, { 72, 3 }, { 69, 1 } }, 53, false, 53, false },
        { { { 67, 4 }, { 71, 2 }, { 74, 2 } }, 55, false, 55, false },
        { { { 76, 2 }, { 74, 1 }, { 72, 1 }, { 67, 2 }, { 72, 2 } }, 48, false, 48, false },
        { { { 72, 2 }, { 71, 1 }, { 69, 1 }, { 64, 4 } }, 57, true, 57, true },
        { { { 65, 2 }, { 69, 2 }, { 67, 2 }, { 71, 2 } }, 50, true, 55, false },
        { { { 72, 6 }, { rest, 2 } }, 48, false, 48, false },
        { { { 69, 2 }, { 72, 2 }, { 77, 2 }, { 72, 2 } }, 53, false, 53, false },
        { { { 71, 2 }, { 74, 2 }, { 79, 3 }, { 77, 1 } }, 55, false, 55, false },
        { { { 76, 2 }, { 74, 2 }, { 72, 2 }, { 71, 2 } }, 52, true, 57, true },
        { { { 69, 2 }, { 74, 2 }, { 71, 2 }, { 67, 2 } }, 50, true, 55, false },
        { { { 72, 8 } }, 48, false, 48, false },
    };
    return bars;
}

} // namespace

namespace DemoMelody {

QByteArray midiFile()
{
    constexpr int quarter = 480;
    constexpr int eighth = quarter / 2;
    MidiWriter midi(quarter);
    midi.setTempo(104);
    midi.setTimeSignature(4, 4);
    midi.setTitle(u"Electric current"_s);
    const int flute = midi.addTrack(u"Melody"_s, 0, 73);
    const int piano = midi.addTrack(u"Accompaniment"_s, 1, 0);

    int barStart = 0;
    const QList<Bar> &bars = tune();
    for (qsizetype b = 0; b < bars.size(); ++b) {
        const Bar &bar = bars.at(b);
        int t = barStart;
        for (const Note &n : bar.melody) {
            if (n.key != rest) {
                // A little shorter than written, so repeated notes are heard apart.
                midi.addNote(flute, t, n.eighths * eighth - 20, n.key, 92);
            }
            t += n.eighths * eighth;
        }
        const bool last = b + 1 == bars.size();
        for (int half = 0; half < 2; ++half) {
            const int root = half == 0 ? bar.chord1 : bar.chord2;
            const int third = root + ((half == 0 ? bar.minor1 : bar.minor2) ? 3 : 4);
            const int start = barStart + half * 4 * eighth;
            if (last) {
                // The closing chord, held.
                for (const int key : { root, root + 7, root + 12, third + 12 }) {
                    midi.addNote(piano, barStart, 8 * eighth, key, 64);
                }
                break;
            }
            // Broken chord: root, fifth, octave, third above.
            const int pattern[] = { root, root + 7, root + 12, third + 12 };
            for (int i = 0; i < 4; ++i) {
                midi.addNote(piano, start + i * eighth, eighth, pattern[i], i == 0 ? 70 : 56);
            }
        }
        barStart += 8 * eighth;
    }
    return midi.toBytes();
}

} // namespace DemoMelody
