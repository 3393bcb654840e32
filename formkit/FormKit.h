#pragma once

#include "FormDesign.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QStringList>

class QFrame;
class QWidget;

// Puts designed layouts on screen: controls named, captioned, styled and
// placed as designed, and windows centred.
namespace FormKit {

inline const QColor Navy { 0, 0, 128 };
inline const QColor Red { 255, 0, 0 };
// The shade of boxes and columns that are only read (or mostly chosen rather
// than typed).
inline const QColor Grey { 192, 192, 192 };
inline const QColor White { 255, 255, 255 };

// A font of the first installed family of the list (metric-compatible
// stand-ins follow the designed font), at a pixel size.
QFont font(const QStringList &families, int pixelSize, bool bold = false);

// Names, captions, styles and places a control as designed.
void apply(QWidget *widget, const ControlDesign &design);

// A designed panel: a raised frame holding absolutely placed controls.
void raisePanel(QFrame *panel);

// Places the window in the middle of its screen. Windows do this on their
// first showing only; later they reappear where they were left.
void centre(QWidget *window);

// The frame a whole window was designed with (a sizeable border of 4 pixels
// and a 19-pixel caption bar). The designed outer size minus this frame is
// the client area the controls were laid out in.
QSize nominalFrame();

// Builds a window's controls from its table: each control named, placed,
// captioned and chained in tab order as designed.
void build(QWidget *form, const FormDesign &design);

} // namespace FormKit
