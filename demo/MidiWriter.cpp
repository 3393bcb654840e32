/*
 * Collects notes per track as timed raw MIDI events and serializes them into a Standard MIDI File
 * only when toBytes is called. addTrack hands out track indices that addNote then uses; each note
 * becomes a note-on and a velocity-0 note-on, each tagged with an order value. toBytes writes the
 * header and builds a conductor track from the title, tempo and time signature. It then passes
 * that track and each voice's events through trackChunk, which sorts them and turns absolute ticks
 * into delta times.
 */
#include "MidiWriter.h"

#include <QtEndian>

#include <algorithm>
#include <bit>

namespace {

// Delta times are variable-length numbers: seven bits a byte, the high bit
// set on every byte but the last.
QByteArray variableLength(quint32 value)
{
    // Built from the lowest seven bits up, each higher group prepended with the continuation bit:
    // 200 gives 0x81 0x48, and 0 gives the single byte 0x00.
    QByteArray out(1, char(value & 0x7F));
    while ((value >>= 7) != 0) {
        out.prepend(char((value & 0x7F) | 0x80));
    }
    return out;
}

QByteArray meta(quint8 type, const QByteArray &data)
{
    QByteArray out;
    out += char(0xFF);
    out += char(type);
    out += variableLength(quint32(data.size()));
    out += data;
    return out;
}

QByteArray be32(quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray be16(quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    return QByteArray(b, 2);
}

} // namespace

MidiWriter::MidiWriter(int ticksPerQuarter)
    : m_ticksPerQuarter(ticksPerQuarter)
{ }

void MidiWriter::setTempo(int beatsPerMinute)
{
    m_tempo = beatsPerMinute;
}

void MidiWriter::setTimeSignature(int numerator, int denominator)
{
    m_numerator = numerator;
    m_denominator = denominator;
}

void MidiWriter::setTitle(const QString &title)
{
    m_title = title;
}

int MidiWriter::addTrack(const QString &name, int channel, int program)
{
    m_tracks.append({ name, channel, program, {} });
    return int(m_tracks.size() - 1);
}

void MidiWriter::addNote(int track, int startTick, int lengthTicks, int key, int velocity)
{
    // track must be an index returned by addTrack; the channel keeps only its low four bits, so 17
    // lands on channel 1.
    Track &t = m_tracks[track];
    const char channel = char(t.channel & 0x0F);
    t.events.append({ startTick, 1, QByteArray {} + char(0x90 | channel) + char(key) + char(velocity) });
    // A note-on with velocity 0 ends the note, as most files do.
    t.events.append({ startTick + lengthTicks, 0, QByteArray {} + char(0x90 | channel) + char(key) + char(0) });
}

QByteArray MidiWriter::trackChunk(QList<Event> events)
{
    // Order breaks ties at equal ticks: the name (-2) and program change (-1) come first, then
    // note-offs (0) before note-ons (1), so a note ending where the next one of the same key
    // starts does not cut the new note off.
    std::stable_sort(events.begin(), events.end(),
        [](const Event &a, const Event &b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    QByteArray data;
    int now = 0;
    for (const Event &e : events) {
        // Deltas are relative to the previous event, so the sort must run first: ticks 0, 480, 480
        // give deltas 0, 480, 0.
        data += variableLength(quint32(e.tick - now));
        data += e.bytes;
        now = e.tick;
    }
    data += variableLength(0);
    data += meta(0x2F, {}); // end of track
    return "MTrk" + be32(quint32(data.size())) + data;
}

QByteArray MidiWriter::toBytes() const
{
    // The header body is always six bytes; the track count adds one for the conductor track built
    // below.
    QByteArray out = "MThd" + be32(6);
    out += be16(1); // format 1: tracks played together
    out += be16(quint16(m_tracks.size() + 1));
    out += be16(quint16(m_ticksPerQuarter));

    QList<Event> conductor;
    if (!m_title.isEmpty()) {
        conductor.append({ 0, 0, meta(0x03, m_title.toUtf8()) });
    }
    // 120 beats per minute gives 500000 microseconds per quarter; the tempo meta event takes only
    // the low three bytes of that big-endian value.
    const quint32 microsPerQuarter = 60000000u / quint32(m_tempo);
    conductor.append({ 0, 0, meta(0x51, be32(microsPerQuarter).mid(1)) });
    QByteArray signature;
    signature += char(m_numerator);
    // The denominator is stored as its exponent: 4 becomes 2 and 8 becomes 3.
    signature += char(std::countr_zero(unsigned(m_denominator))); // as a power of two
    signature += char(24); // MIDI clocks per metronome click
    signature += char(8); // 32nd notes per quarter
    conductor.append({ 0, 0, meta(0x58, signature) });
    out += trackChunk(conductor);

    for (const Track &t : m_tracks) {
        QList<Event> events = t.events;
        events.prepend({ 0, -1, QByteArray {} + char(0xC0 | (t.channel & 0x0F)) + char(t.program) });
        events.prepend({ 0, -2, meta(0x03, t.name.toUtf8()) });
        out += trackChunk(events);
    }
    return out;
}
