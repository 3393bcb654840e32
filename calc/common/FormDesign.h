#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// A window as it was designed: its frame, its font and one row per control.
// The programs keep these tables apart from their handlers.
struct ControlDesign {
    enum class Kind {
        Label, // sized to its text by the designer
        WrappedLabel, // fixed size, text wrapped inside it
        Edit,
        Button,
        GroupBox,
        RadioButton,
    };

    QString name;
    Kind kind = Kind::Label;
    QRect geometry; // designed position, relative to the parent
    QString text;
    int tabOrder = -1; // -1: not a tab stop of its own
    QString parent; // empty: the window itself
    bool checked = false;

    static ControlDesign label(const QString &name, QRect geometry, const QString &text)
    {
        return { name, Kind::Label, geometry, text, -1, {}, false };
    }
    static ControlDesign wrappedLabel(const QString &name, QRect geometry, const QString &text = {})
    {
        return { name, Kind::WrappedLabel, geometry, text, -1, {}, false };
    }
    static ControlDesign edit(const QString &name, QRect geometry, int tabOrder)
    {
        return { name, Kind::Edit, geometry, {}, tabOrder, {}, false };
    }
    static ControlDesign button(const QString &name, QRect geometry, const QString &text, int tabOrder)
    {
        return { name, Kind::Button, geometry, text, tabOrder, {}, false };
    }
    static ControlDesign groupBox(const QString &name, QRect geometry, const QString &text, int tabOrder)
    {
        return { name, Kind::GroupBox, geometry, text, tabOrder, {}, false };
    }
    static ControlDesign radioButton(
        const QString &name, QRect geometry, const QString &text, const QString &parent, bool checked)
    {
        return { name, Kind::RadioButton, geometry, text, -1, parent, checked };
    }
};

struct FormDesign {
    QString name;
    QString caption;
    QSize outerSize; // including the window frame
    QPoint position; // of the frame's top-left corner on the screen
    QString fontFamily;
    int fontPixelSize = 0;
    // The window was saved scrolled this far to the right; on opening the
    // scroll position returns to 0 and the window's own controls shift right.
    int designScrollX = 0;
    QList<ControlDesign> controls;
};
