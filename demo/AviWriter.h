#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

// Writes a Motion-JPEG video in an AVI file: one video stream, every frame a
// JPEG picture and a key frame, with the index that players seek by.
class AviWriter {
public:
    AviWriter(QSize frameSize, int framesPerSecond);

    // The frame is scaled to the frame size if it differs. Throws AppError
    // when the picture cannot be encoded.
    void addFrame(const QImage &frame);

    int frameCount() const { return int(m_frames.size()); }
    QByteArray toBytes() const;

private:
    QSize m_size;
    int m_fps;
    QList<QByteArray> m_frames;
};
