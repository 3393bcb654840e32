#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes a Standard MIDI File of format 1: a first track with the tempo and
// time signature, then one track per voice. Times are in ticks from the
// start of the piece; events are sorted when the file is written.
class MidiWriter {
public:
    explicit MidiWriter(int ticksPerQuarter);

    int ticksPerQuarter() const { return m_ticksPerQuarter; }

    void setTempo(int beatsPerMinute);
    void setTimeSignature(int numerator, int denominator);
    void setTitle(const QString &title);

    // Returns the new track's number for the calls below.
    int addTrack(const QString &name, int channel, int program);
    void addNote(int track, int startTick, int lengthTicks, int key, int velocity);

    QByteArray toBytes() const;

private:
    struct Event {
        int tick;
        int order; // note-offs before note-ons at the same tick
        QByteArray bytes;
    };
    struct Track {
        QString name;
        int channel;
        int program;
        QList<Event> events;
    };

    static QByteArray trackChunk(QList<Event> events);

    int m_ticksPerQuarter;
    int m_tempo = 120;
    int m_numerator = 4;
    int m_denominator = 4;
    QString m_title;
    QList<Track> m_tracks;
};
