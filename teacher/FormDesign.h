#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

// One control as designed: its name, caption, place and text style. The
// forms of the teacher's tools keep these in their layout headers, apart
// from the handlers.
struct ControlDesign {
    QString name;
    QString caption;
    QRect geometry; // an empty size: sized to its caption
    int fontPixels = 0; // 0: the parent's font
    bool bold = false;
    QColor colour = {}; // invalid: the usual text colour
};

namespace FormDesign {

inline const QColor Navy { 0, 0, 128 };
inline const QColor Red { 255, 0, 0 };
// The shade of boxes and columns that are only read (or, for the lesson
// boxes, mostly chosen rather than typed).
inline const QColor Grey { 192, 192, 192 };
inline const QColor White { 255, 255, 255 };

// Names, captions, styles and places the control as designed.
inline void apply(QWidget *widget, const ControlDesign &design)
{
    widget->setObjectName(design.name);
    if (design.fontPixels > 0 || design.bold) {
        QFont font = widget->font();
        if (design.fontPixels > 0) {
            font.setPixelSize(design.fontPixels);
        }
        font.setBold(design.bold);
        widget->setFont(font);
    }
    if (design.colour.isValid()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, design.colour);
        palette.setColor(QPalette::ButtonText, design.colour);
        palette.setColor(QPalette::Text, design.colour);
        widget->setPalette(palette);
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(design.caption);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(design.caption);
    }
    if (design.geometry.size().isEmpty()) {
        widget->move(design.geometry.topLeft());
        widget->adjustSize();
    } else {
        widget->setGeometry(design.geometry);
    }
}

// A designed panel: a raised frame holding absolutely placed controls.
inline void raisePanel(QFrame *panel)
{
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(1);
}

// Places the window in the middle of its screen (done on its first showing
// only; later it reappears where it was left).
inline void centre(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace FormDesign
