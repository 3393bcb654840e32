#pragma once

#include <QImage>
#include <QRegion>
#include <QRgb>

// The sign-in window's background picture: a paper scroll on a red field.
// The red is the window's colour key, so no pixel of the scroll itself may
// be exactly that colour.
namespace SignInArt {

inline constexpr QRgb keyColour = 0xffff0000; // RGB 255, 0, 0
inline constexpr int width = 712;
inline constexpr int height = 390;

// Drawn on every call (a few milliseconds); the window keeps its copy.
QImage render();

// The pixels of the picture that are not the key colour.
QRegion visibleRegion(const QImage &picture);

} // namespace SignInArt
