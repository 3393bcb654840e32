#pragma once

#include <QImage>
#include <QRegion>
#include <QRgb>
#include <QString>
#include <QStringList>

// The sign-in window's background picture: a paper scroll on a red field.
// The red is the window's colour key, so no pixel of the scroll itself may
// be exactly that colour.
namespace SignInArt {

inline constexpr QRgb keyColour = 0xffff0000; // RGB 255, 0, 0
inline constexpr int width = 712;
inline constexpr int height = 390;

// What the picture says of its course. The prompts and the button label are
// the window's own and not among them.
struct Texts {
    QString kind; // top line: the kind of course material
    QString title; // drawn in capitals across the picture
    QString audience;
    QStringList credits; // up to three lines; a first line ending in ':' is their heading
    QString place; // place and year
};

// Drawn on every call (a few milliseconds); the window keeps its copy.
QImage render(const Texts &texts);

// The texts of the course in courseDir: from its settings, or, without them,
// "Электронный учебник" and the folder's name.
Texts courseTexts(const QString &courseDir);

// The course's sign-in picture: the complete picture its settings name when
// that is a PNG or BMP of the window's size, otherwise one drawn from its texts.
QImage forCourse(const QString &courseDir);

// The pixels of the picture that are not the key colour.
QRegion visibleRegion(const QImage &picture);

} // namespace SignInArt
