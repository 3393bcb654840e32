#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The pictures of the demonstration course, drawn in code: circuit
// diagrams, a graph, drawings of sources and devices, the title banner and
// the frames of the short video.
namespace DemoPictures {

QStringList names();

// Throws AppError for a name that names() does not list.
QImage draw(const QString &name);

// Frame index (from 0) of the video: electrons drifting along a
// wire while an ammeter's needle swings up to its reading.
QImage videoFrame(int index, int framesPerSecond, QSize size);

} // namespace DemoPictures
