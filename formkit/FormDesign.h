#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// One control as designed: its name, caption, place and text style, and for
// windows built whole from a table, its kind, tab stop and container. Forms
// keep these in their layout headers, apart from the handlers.
struct ControlDesign {
    enum class Kind {
        Label, // sized to its text by the designer
        WrappedLabel, // fixed size, text wrapped inside it
        Edit,
        Button,
        GroupBox,
        RadioButton,
    };

    QString name = {};
    QString caption = {};
    QRect geometry = {}; // relative to the parent; an empty size: sized to its caption
    int fontPixels = 0; // 0: the parent's font
    bool bold = false;
    QColor colour = {}; // invalid: the usual text colour
    QStringList fontFamilies = {}; // empty: the parent's
    Kind kind = Kind::Label;
    int tabOrder = -1; // -1: not a tab stop of its own
    QString parent = {}; // empty: the window itself
    bool checked = false;

    static ControlDesign label(const QString &name, QRect geometry, const QString &text)
    {
        return { .name = name, .caption = text, .geometry = geometry, .kind = Kind::Label };
    }
    static ControlDesign wrappedLabel(const QString &name, QRect geometry, const QString &text = {})
    {
        return { .name = name, .caption = text, .geometry = geometry, .kind = Kind::WrappedLabel };
    }
    static ControlDesign edit(const QString &name, QRect geometry, int tabOrder)
    {
        return { .name = name, .geometry = geometry, .kind = Kind::Edit, .tabOrder = tabOrder };
    }
    static ControlDesign button(const QString &name, QRect geometry, const QString &text, int tabOrder)
    {
        return { .name = name, .caption = text, .geometry = geometry, .kind = Kind::Button, .tabOrder = tabOrder };
    }
    static ControlDesign groupBox(const QString &name, QRect geometry, const QString &text, int tabOrder)
    {
        return { .name = name, .caption = text, .geometry = geometry, .kind = Kind::GroupBox, .tabOrder = tabOrder };
    }
    static ControlDesign radioButton(
        const QString &name, QRect geometry, const QString &text, const QString &parent, bool checked)
    {
        return { .name = name,
            .caption = text,
            .geometry = geometry,
            .kind = Kind::RadioButton,
            .parent = parent,
            .checked = checked };
    }
};

// A window designed whole: its frame, its font and one row per control.
struct FormDesign {
    QString name = {};
    QString caption = {};
    QSize outerSize; // including the window frame
    QPoint position; // of the frame's top-left corner on the screen
    QString fontFamily;
    int fontPixelSize = 0;
    // The window was saved scrolled this far to the right; on opening the
    // scroll position returns to 0 and the window's own controls shift right.
    int designScrollX = 0;
    QList<ControlDesign> controls;
};
